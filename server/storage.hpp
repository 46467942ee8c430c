// Where the server keeps accounts and their cloud saves.
//
// One interface, more than one backend. Every statement of a backend is prepared with bound
// parameters: no text of a request is ever part of a statement. Every operation is safe to
// call from the request threads at the same time; a failure of the database comes back as
// StorageError and leaves the stored data as it was.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// The database failed (disk full, connection lost, corrupt file). The request is refused with
// the server error; nothing it asked for was written.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The key form of e-mails, save names and player names: ASCII letters in lower case, every
// other byte as it is, so keys compare without regard to letter case.
[[nodiscard]] inline std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct Account {
  std::int64_t id = 0;             // 1 to 2^28 - 1
  std::string email;               // as first registered
  std::string emailKey;            // the e-mail in lower case: unique over all accounts
  std::string passwordHash;        // Argon2id string of the password's MD5 text
  std::int64_t passwordStamp = 0;  // changes with every new password
  bool newsletter = false;
  std::string playerName;  // UTF-8, "" until chosen
  std::string banInfo;     // "" unless banned from publishing
};

using SaveProperties = std::vector<std::pair<std::string, std::string>>;

struct StoredSave {
  std::string name;    // as the game sent it
  std::string digest;  // the salted MD5 of the text, lower-case hex
  std::string text;
  SaveProperties properties;
};

// One save of a store request: with `text` a changed save, without it a save the game says is
// unchanged, which must then match what is stored.
struct SaveUpload {
  std::string name;
  std::string digest;
  std::optional<std::string> text;
  SaveProperties properties;
};

enum class CreateResult { Created, EmailTaken, IdTaken };
enum class StoreResult { Stored, StaleSave, NoAccount };

// What players have said about one published campaign. Sums of votes never overflow: a vote is
// at most 5 and there is one per account.
struct CampaignStats {
  std::int64_t ratingCount = 0;
  std::int64_t ratingSum = 0;
  std::int64_t difficultyCount = 0;
  std::int64_t difficultySum = 0;
  std::int64_t games = 0;   // missions won, reported by players
  std::int64_t games2 = 0;  // whole runs of the campaign
  // Rises with every campaign seen published for the first time; 0 when never recorded.
  std::int64_t publishedOrder = 0;
};

// A published user campaign: a "Custom_<uid>" save whose property "active" is set, of an
// account without a ban text.
struct CampaignRecord {
  std::int64_t guid = 0;
  std::int64_t accountId = 0;
  std::string authorName;     // the author's player name, "" when none is chosen
  SaveProperties properties;  // as the author's game stored them
  CampaignStats stats;
  std::string text;  // the campaign itself, only when asked for
};

// The change one "SetGameSaveParamsV2" makes. A vote of an account replaces that account's
// earlier vote of the same kind.
struct CampaignUpdate {
  std::int64_t voterId = 0;  // 0: no vote
  int rating = -1;           // -1: not voted
  int difficulty = -1;
  bool addGame = false;
  bool addGame2 = false;
};

// One account's points of one day.
struct DailyScore {
  std::int64_t accountId = 0;
  std::string playerName;
  std::int64_t points = 0;
  std::int64_t reports = 0;
};

enum class NameResult { Changed, Taken, NoAccount };
enum class ScoreResult { Added, LimitReached, NoAccount };

class Storage {
 public:
  virtual ~Storage() = default;

  // "sqlite" or "postgresql".
  [[nodiscard]] virtual std::string backendName() const = 0;

  [[nodiscard]] virtual std::optional<Account> findAccountByEmailKey(std::string_view emailKey) = 0;
  [[nodiscard]] virtual std::optional<Account> findAccount(std::int64_t id) = 0;
  // Adds the account with its given id; an e-mail or id already in use adds nothing.
  [[nodiscard]] virtual CreateResult createAccount(const Account& account) = 0;
  // New password hash and stamp; false when there is no such account.
  virtual bool setPassword(std::int64_t id, std::string_view hash, std::int64_t stamp) = 0;
  virtual bool setNewsletter(std::int64_t id, bool on) = 0;
  // Removes the account and every row that belongs to it.
  virtual bool deleteAccount(std::int64_t id) = 0;

  // The account's cloud copy, in name order.
  [[nodiscard]] virtual std::vector<StoredSave> loadSaves(std::int64_t id) = 0;
  // Makes `saves` the account's whole cloud copy in one transaction: saves not named are
  // removed, uploads with a text replace the stored save and its properties, uploads without
  // one keep the stored save, whose digest must equal theirs (else StaleSave and nothing
  // changes). Returns once the transaction is durable.
  [[nodiscard]] virtual StoreResult storeSaves(std::int64_t id, const std::vector<SaveUpload>& saves) = 0;

  // Remembers a password-reset token (only its hash is kept) until `expiresAt` (Unix seconds),
  // dropping the account's tokens that are spent or expired at `now`.
  virtual void addResetToken(std::string_view tokenHash, std::int64_t accountId, std::int64_t now,
                             std::int64_t expiresAt) = 0;
  // Uses the token once: when it is known, unused and not expired at `now`, marks it used and
  // sets the account's new password in the same transaction; returns the account id.
  [[nodiscard]] virtual std::optional<std::int64_t> useResetToken(std::string_view tokenHash, std::int64_t now,
                                                                  std::string_view newHash, std::int64_t stamp) = 0;

  // Gives the account the public name `name`; `nameKey` (the name in lower case) must be free
  // or already the account's own.
  [[nodiscard]] virtual NameResult setPlayerName(std::int64_t id, std::string_view name, std::string_view nameKey) = 0;
  // The account whose player name has this lower-case key.
  [[nodiscard]] virtual std::optional<std::int64_t> findAccountByPlayerName(std::string_view nameKey) = 0;

  // Every published campaign, without its text.
  [[nodiscard]] virtual std::vector<CampaignRecord> loadCampaigns() = 0;
  // The published campaign of this public id, with its text when `withText`.
  [[nodiscard]] virtual std::optional<CampaignRecord> loadCampaign(std::int64_t guid, bool withText) = 0;
  // The figures of every campaign of the account that players have voted on or played, by id.
  [[nodiscard]] virtual std::map<std::int64_t, CampaignStats> campaignStats(std::int64_t accountId) = 0;
  // Applies votes and play counts to the campaign in one transaction; false when its author's
  // account (or the voter's) no longer exists, and then nothing changes.
  virtual bool updateCampaign(std::int64_t guid, const CampaignUpdate& update) = 0;

  // Adds points of the day `day` (Unix days) unless the account reported `maxReports` times
  // that day already. Days long past are dropped on the way.
  [[nodiscard]] virtual ScoreResult addDailyScore(std::int64_t id, std::int64_t day, std::int64_t points,
                                                  std::int64_t maxReports) = 0;
  // The day's scores, most points first.
  [[nodiscard]] virtual std::vector<DailyScore> dailyScores(std::int64_t day) = 0;

  // Rows per table that holds account data, "accounts" first.
  [[nodiscard]] virtual std::vector<std::pair<std::string, std::int64_t>> tableCounts() = 0;
};

// Opens (and at the first start creates) the SQLite database at `file`. Throws StorageError
// when it cannot be opened or set up.
[[nodiscard]] std::unique_ptr<Storage> openSqliteStorage(const std::string& file);
// Connects to the PostgreSQL database at `url` ("postgresql://user@host:port/db") and sets up
// its tables when they are missing. Throws StorageError when it cannot.
[[nodiscard]] std::unique_ptr<Storage> openPostgresStorage(const std::string& url);

}  // namespace server
