// The PostgreSQL backend: a few connections shared by the request threads, each with the same
// prepared statements. Several servers may share one database; a store locks its account's
// row first, so two stores of one account never interleave.
#include <libpq-fe.h>

#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "server/community.hpp"
#include "server/storage.hpp"

namespace server {
namespace {

// Creates what is missing and leaves existing tables as they are, so a column added to this text
// does not reach a database that already has the table. The foreign keys with ON DELETE CASCADE
// carry much of the logic: deleting a save takes its properties along, and deleting an account
// takes its rows in the other tables. published_order is drawn from a sequence, so a later first
// publication gets a higher number, but the numbers may have gaps, since an insert that hits a
// conflict can still use one up.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  id BIGINT PRIMARY KEY,
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  password_stamp BIGINT NOT NULL,
  newsletter INTEGER NOT NULL,
  player_name TEXT NOT NULL,
  ban_info TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS saves (
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name_key TEXT NOT NULL,
  name TEXT NOT NULL,
  digest TEXT NOT NULL,
  body BYTEA NOT NULL,
  PRIMARY KEY (account_id, name_key)
);
CREATE TABLE IF NOT EXISTS save_properties (
  account_id BIGINT NOT NULL,
  name_key TEXT NOT NULL,
  position INTEGER NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (account_id, name_key, position),
  FOREIGN KEY (account_id, name_key) REFERENCES saves(account_id, name_key) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS reset_tokens (
  token_hash TEXT PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL,
  used INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS player_names (
  name_key TEXT PRIMARY KEY,
  account_id BIGINT NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS campaigns (
  guid BIGINT PRIMARY KEY,
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  published_order BIGSERIAL,
  games BIGINT NOT NULL,
  games2 BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS campaigns_account ON campaigns(account_id);
CREATE TABLE IF NOT EXISTS votes (
  guid BIGINT NOT NULL REFERENCES campaigns(guid) ON DELETE CASCADE,
  voter_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  rating INTEGER NOT NULL,
  difficulty INTEGER NOT NULL,
  PRIMARY KEY (guid, voter_id)
);
CREATE INDEX IF NOT EXISTS votes_voter ON votes(voter_id);
CREATE TABLE IF NOT EXISTS daily_scores (
  account_id BIGINT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  day BIGINT NOT NULL,
  points BIGINT NOT NULL,
  reports BIGINT NOT NULL,
  PRIMARY KEY (account_id, day)
);
CREATE INDEX IF NOT EXISTS daily_scores_day ON daily_scores(day);
)";

// Every statement, by name. Parameters are bound; the body of a save travels as bytes.
const std::map<std::string, std::string>& statements() {
  // Built once, on the first call, and then shared by all connections. The names are the contract
  // between prepareAll, which prepares each entry, and the run calls, which pass the same names as
  // plain strings; a misspelt name shows up only when it is run, as a StorageError. Parameter
  // types are left to the database to infer, so the casts matter: $1::bigint makes it read the
  // text "20000" as a number. Parameters are numbered in the order the caller lists them.
  static const std::map<std::string, std::string> s = {
      {"account_by_email",
       "SELECT id, email, email_key, password_hash, password_stamp, newsletter, player_name, ban_info FROM accounts "
       "WHERE email_key = $1"},
      {"account_by_id",
       "SELECT id, email, email_key, password_hash, password_stamp, newsletter, player_name, ban_info FROM accounts "
       "WHERE id = $1::bigint"},
      {"email_taken", "SELECT 1 FROM accounts WHERE email_key = $1"},
      {"insert_account",
       "INSERT INTO accounts (id, email, email_key, password_hash, password_stamp, newsletter, player_name, ban_info) "
       "VALUES ($1::bigint, $2, $3, $4, $5::bigint, $6::integer, $7, $8) ON CONFLICT DO NOTHING RETURNING id"},
      {"set_password", "UPDATE accounts SET password_hash = $2, password_stamp = $3::bigint WHERE id = $1::bigint"},
      {"set_newsletter", "UPDATE accounts SET newsletter = $2::integer WHERE id = $1::bigint"},
      {"delete_account", "DELETE FROM accounts WHERE id = $1::bigint"},
      {"lock_account", "SELECT 1 FROM accounts WHERE id = $1::bigint FOR UPDATE"},
      {"load_saves", "SELECT name_key, name, digest, body FROM saves WHERE account_id = $1::bigint ORDER BY name_key"},
      {"load_properties",
       "SELECT name_key, key, value FROM save_properties WHERE account_id = $1::bigint ORDER BY name_key, position"},
      {"save_digest", "SELECT digest FROM saves WHERE account_id = $1::bigint AND name_key = $2"},
      {"save_keys", "SELECT name_key FROM saves WHERE account_id = $1::bigint"},
      {"delete_save", "DELETE FROM saves WHERE account_id = $1::bigint AND name_key = $2"},
      {"insert_save",
       "INSERT INTO saves (account_id, name_key, name, digest, body) VALUES ($1::bigint, $2, $3, $4, $5::bytea)"},
      {"insert_property",
       "INSERT INTO save_properties (account_id, name_key, position, key, value) "
       "VALUES ($1::bigint, $2, $3::integer, $4, $5)"},
      {"prune_tokens",
       "DELETE FROM reset_tokens WHERE account_id = $1::bigint AND (used <> 0 OR expires_at <= $2::bigint)"},
      {"insert_token",
       "INSERT INTO reset_tokens (token_hash, account_id, expires_at, used) VALUES ($1, $2::bigint, $3::bigint, 0)"},
      {"find_token",
       "SELECT account_id FROM reset_tokens WHERE token_hash = $1 AND used = 0 AND expires_at > $2::bigint FOR UPDATE"},
      {"use_token", "UPDATE reset_tokens SET used = 1 WHERE token_hash = $1"},
      {"count_accounts", "SELECT COUNT(*) FROM accounts"},
      {"count_saves", "SELECT COUNT(*) FROM saves"},
      {"count_properties", "SELECT COUNT(*) FROM save_properties"},
      {"count_tokens", "SELECT COUNT(*) FROM reset_tokens"},
      {"count_names", "SELECT COUNT(*) FROM player_names"},
      {"count_campaigns", "SELECT COUNT(*) FROM campaigns"},
      {"count_votes", "SELECT COUNT(*) FROM votes"},
      {"count_scores", "SELECT COUNT(*) FROM daily_scores"},
      {"name_owner", "SELECT account_id FROM player_names WHERE name_key = $1"},
      {"drop_name", "DELETE FROM player_names WHERE account_id = $1::bigint"},
      {"insert_name",
       "INSERT INTO player_names (name_key, account_id) VALUES ($1, $2::bigint) ON CONFLICT DO NOTHING RETURNING "
       "account_id"},
      {"set_player_name", "UPDATE accounts SET player_name = $2 WHERE id = $1::bigint"},
      // The properties of published campaigns come with their author's name; the caller keeps
      // the saves whose flag is set.
      {"campaign_properties",
       "SELECT p.account_id, p.name_key, p.key, p.value, a.player_name FROM save_properties p JOIN accounts a ON "
       "a.id = p.account_id WHERE a.ban_info = '' AND substr(p.name_key, 1, 7) = 'custom_' ORDER BY p.account_id, "
       "p.name_key, p.position"},
      {"one_campaign_properties",
       "SELECT p.account_id, p.name_key, p.key, p.value, a.player_name FROM save_properties p JOIN accounts a ON "
       "a.id = p.account_id WHERE a.ban_info = '' AND p.account_id = $1::bigint AND p.name_key = $2 ORDER BY "
       "p.position"},
      {"campaign_body", "SELECT body FROM saves WHERE account_id = $1::bigint AND name_key = $2"},
      // Votes of -1 are kinds the voter left out.
      {"vote_sums",
       "SELECT guid, SUM(CASE WHEN rating >= 0 THEN 1 ELSE 0 END), SUM(CASE WHEN rating >= 0 THEN rating ELSE 0 "
       "END), SUM(CASE WHEN difficulty >= 0 THEN 1 ELSE 0 END), SUM(CASE WHEN difficulty >= 0 THEN difficulty ELSE "
       "0 END) FROM votes WHERE guid >= $1::bigint AND guid < $2::bigint GROUP BY guid"},
      {"campaign_figures",
       "SELECT guid, published_order, games, games2 FROM campaigns WHERE guid >= $1::bigint AND guid < $2::bigint"},
      {"note_campaign",
       "INSERT INTO campaigns (guid, account_id, games, games2) VALUES ($1::bigint, $2::bigint, 0, 0) ON CONFLICT "
       "DO NOTHING"},
      {"voter_exists", "SELECT 1 FROM accounts WHERE id = $1::bigint FOR SHARE"},
      {"vote",
       "INSERT INTO votes (guid, voter_id, rating, difficulty) VALUES ($1::bigint, $2::bigint, $3::integer, "
       "$4::integer) ON CONFLICT (guid, voter_id) DO UPDATE SET rating = CASE WHEN EXCLUDED.rating >= 0 THEN "
       "EXCLUDED.rating ELSE votes.rating END, difficulty = CASE WHEN EXCLUDED.difficulty >= 0 THEN "
       "EXCLUDED.difficulty ELSE votes.difficulty END"},
      {"count_play",
       "UPDATE campaigns SET games = games + $2::bigint, games2 = games2 + $3::bigint WHERE guid = $1::bigint"},
      {"prune_scores",
       "DELETE FROM daily_scores WHERE account_id = $1::bigint AND (day < $2::bigint - 1 OR day > $2::bigint + 1)"},
      {"score_reports", "SELECT reports FROM daily_scores WHERE account_id = $1::bigint AND day = $2::bigint"},
      {"add_score",
       "INSERT INTO daily_scores (account_id, day, points, reports) VALUES ($1::bigint, $2::bigint, $3::bigint, 1) "
       "ON CONFLICT (account_id, day) DO UPDATE SET points = daily_scores.points + EXCLUDED.points, reports = "
       "daily_scores.reports + 1"},
      {"day_scores",
       "SELECT s.account_id, a.player_name, s.points, s.reports FROM daily_scores s JOIN accounts a ON a.id = "
       "s.account_id WHERE s.day = $1::bigint ORDER BY s.points DESC, s.reports ASC, s.account_id ASC"},
  };
  return s;
}

// One result, freed when it goes.
class Result {
 public:
  // Takes ownership of the libpq result, which may be null when libpq ran out of memory; ok() then
  // reports failure.
  explicit Result(PGresult* r) : r_(r) {}
  // PQclear accepts null, so a moved-from Result is destroyed without effect.
  ~Result() { PQclear(r_); }
  // The source gives up its pointer; otherwise both objects would free the same result.
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  Result& operator=(Result&&) = delete;
  // Commands without rows and queries both count as success, and a query that finds nothing is
  // still ok. An empty answer is therefore told by rows() or changed(), not by an error.
  [[nodiscard]] bool ok() const {
    const ExecStatusType st = PQresultStatus(r_);
    return r_ && (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK);
  }
  // Copies the message into a string, because libpq's text is freed together with the result.
  [[nodiscard]] std::string error() const { return r_ ? PQresultErrorMessage(r_) : "out of memory"; }
  [[nodiscard]] int rows() const { return PQntuples(r_); }
  // Returns a copy, so the value outlives the Result. libpq gives an SQL NULL as empty text; the
  // columns read here are declared NOT NULL, so the two need not be told apart.
  [[nodiscard]] std::string text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
  }
  [[nodiscard]] std::int64_t integer(int row, int col) const {
    // The database's own decimal text of a BIGINT; never outside the range.
    const std::string t = text(row, col);
    // Digits are gathered from left to right and the sign is applied last: "-42" sets negative, v
    // becomes 4 and then 42, and the result is -42. Empty text gives 0.
    std::int64_t v = 0;
    bool negative = false;
    for (char c : t) {
      if (c == '-')
        negative = true;
      else if (c >= '0' && c <= '9')
        v = v * 10 + (c - '0');
    }
    return negative ? -v : v;
  }
  // Results are requested in text format, so a BYTEA column arrives escaped and has to be decoded
  // here, although it was sent as raw bytes. The explicit length n keeps zero bytes inside a body.
  [[nodiscard]] std::string bytes(int row, int col) const {
    std::size_t n = 0;
    unsigned char* q = PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, col)), &n);
    if (!q) throw StorageError("postgresql: cannot read a save body");
    std::string out(reinterpret_cast<const char*>(q), n);
    // The decoded buffer belongs to libpq's allocator and is released with PQfreemem once it has
    // been copied.
    PQfreemem(q);
    return out;
  }
  // The number of rows an INSERT, UPDATE or DELETE touched. libpq gives it as text, empty for
  // other commands, which yields 0. An UPDATE counts the rows it matched even when the new values
  // equal the old ones, so setting the same value again still reports success.
  [[nodiscard]] std::int64_t changed() const {
    const char* n = PQcmdTuples(r_);
    std::int64_t v = 0;
    for (; n && *n >= '0' && *n <= '9'; ++n) v = v * 10 + (*n - '0');
    return v;
  }

 private:
  // Owned; null after a move or when libpq could not allocate a result.
  PGresult* r_;
};

// A parameter: text, or bytes for a save body.
struct Param {
  std::string value;
  // Selects the wire format in Connection::run: false sends text for the database to parse, true
  // sends the bytes untouched with their length.
  bool binary = false;
};

// Numbers and strings both travel as text, so p(std::int64_t{5}) holds "5" and the cast in the
// statement turns it back into a number.
Param p(std::string_view s) { return {std::string(s), false}; }
Param p(std::int64_t v) { return {std::to_string(v), false}; }
// For BYTEA parameters. Sent as text, a body would be parsed for backslash escapes and would end
// at its first zero byte.
Param bytes(std::string_view s) { return {std::string(s), true}; }

// One libpq connection with its prepared statements. It has no lock of its own, and libpq does not
// allow two threads to use one connection at a time, so the pool in PostgresStorage lends it to
// one thread until it is given back.
class Connection {
 public:
  explicit Connection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
      // The message has to be copied before PQfinish, which frees the text along with the
      // connection.
      const std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
      // A constructor that throws does not run the destructor, so the connection is closed here.
      // libpq hands back an object even for a failed attempt, and that object must be freed too.
      PQfinish(conn_);
      conn_ = nullptr;
      throw StorageError("postgresql: cannot connect: " + why);
    }
    // The notices of a schema that already exists are not worth a line on the console.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
  }
  ~Connection() { PQfinish(conn_); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Fixed text only (schema, transaction control).
  void exec(const char* sql) { (void)checked(Result(PQexec(conn_, sql))); }

  // Prepared statements live in the database session, so each new connection needs this before its
  // first run. The tables must exist by then, because the database checks a statement against them
  // when it is prepared.
  void prepareAll() {
    for (const auto& [name, sql] : statements())
      (void)checked(Result(PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr)));
  }

  // Executes a prepared statement with params as $1, $2 and so on, and throws StorageError when
  // the database refuses it. The three arrays run in parallel, one entry per parameter.
  Result run(const std::string& name, const std::vector<Param>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const Param& q : params) {
      // Only the pointer is stored, so params must stay alive until the call below returns. For
      // text parameters libpq ignores the length and reads up to the terminating zero, which
      // std::string provides.
      values.push_back(q.value.data());
      lengths.push_back(static_cast<int>(q.value.size()));
      formats.push_back(q.binary ? 1 : 0);
    }
    return checked(Result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(),
                                         lengths.data(), formats.data(), 0)));
  }

  // Reflects what libpq learned from the last traffic and sends nothing itself, so a lost
  // connection is noticed only after a command on it has failed.
  [[nodiscard]] bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }
  // Used while another exception is on its way out. The outcome is ignored, so a rollback that
  // fails on a dead connection does not replace the first error.
  void rollbackQuietly() { PQclear(PQexec(conn_, "ROLLBACK")); }

 private:
  // The single place where a failed libpq result becomes a StorageError; exec, prepareAll and run
  // all pass through it.
  static Result checked(Result r) {
    if (!r.ok()) throw StorageError("postgresql: " + r.error());
    return r;
  }
  PGconn* conn_;
};

// A pool of connections behind the Storage interface. Each operation hands a lambda to with(), for
// single statements, or to transaction(), for steps that must take effect together. Both borrow a
// connection for the length of the lambda. A lambda must not call another operation of this class:
// that would wait for a second connection while holding the first, and could block for good once
// all are in use.
class PostgresStorage final : public Storage {
 public:
  // Opens the first connection at once, so a wrong address or an unreachable database shows at
  // startup and not with the first request.
  explicit PostgresStorage(std::string url) : url_(std::move(url)) {
    auto first = std::make_unique<Connection>(url_);
    // Two servers starting on one database set the schema up one after the other.
    first->exec("SELECT pg_advisory_lock(4711033)");
    // The advisory lock belongs to the session and not to a transaction, so a failed schema does
    // not release it; it is unlocked on both ways out.
    try {
      first->exec(kSchema);
    } catch (...) {
      first->exec("SELECT pg_advisory_unlock(4711033)");
      throw;
    }
    first->exec("SELECT pg_advisory_unlock(4711033)");
    // Has to follow the schema, since on an empty database the statements would name tables that
    // do not exist yet.
    first->prepareAll();
    idle_.push_back(std::move(first));
  }

  std::string backendName() const override { return "postgresql"; }

  // The comparison is exact, so the caller passes the key already in lower case.
  std::optional<Account> findAccountByEmailKey(std::string_view emailKey) override {
    return with([&](Connection& c) { return readAccount(c.run("account_by_email", {p(emailKey)})); });
  }

  std::optional<Account> findAccount(std::int64_t id) override {
    return with([&](Connection& c) { return readAccount(c.run("account_by_id", {p(id)})); });
  }

  CreateResult createAccount(const Account& a) override {
    return with([&](Connection& c) {
      // Asked first so that an account whose e-mail and id are both in use is reported as
      // EmailTaken.
      if (c.run("email_taken", {p(a.emailKey)}).rows() > 0) return CreateResult::EmailTaken;
      const Result r =
          c.run("insert_account", {p(a.id), p(a.email), p(a.emailKey), p(a.passwordHash), p(a.passwordStamp),
                                   p(std::int64_t{a.newsletter ? 1 : 0}), p(a.playerName), p(a.banInfo)});
      // The insert returns a row only when it added one; ON CONFLICT DO NOTHING turns a clash of
      // e-mail or id into an empty result instead of an error.
      if (r.rows() > 0) return CreateResult::Created;
      // Another server took the e-mail or the id a moment ago.
      return c.run("email_taken", {p(a.emailKey)}).rows() > 0 ? CreateResult::EmailTaken : CreateResult::IdTaken;
    });
  }

  bool setPassword(std::int64_t id, std::string_view hash, std::int64_t stamp) override {
    return with([&](Connection& c) { return c.run("set_password", {p(id), p(hash), p(stamp)}).changed() > 0; });
  }

  bool setNewsletter(std::int64_t id, bool on) override {
    return with([&](Connection& c) {
      return c.run("set_newsletter", {p(id), p(std::int64_t{on ? 1 : 0})}).changed() > 0;
    });
  }

  bool deleteAccount(std::int64_t id) override {
    // The saves, their properties, the reset tokens, the player name, the scores, the votes the
    // account gave and its campaigns with their votes go with the account (ON DELETE CASCADE).
    return with([&](Connection& c) { return c.run("delete_account", {p(id)}).changed() > 0; });
  }

  // Reads saves and properties with one statement each and joins them here, so a body is not
  // repeated for each of its properties.
  std::vector<StoredSave> loadSaves(std::int64_t id) override {
    return transaction([&](Connection& c) {
      std::vector<StoredSave> out;
      // Maps a save's key to its index in out. An index stays valid while out grows, where a
      // pointer or reference would not.
      std::map<std::string, std::size_t> byKey;
      const Result saves = c.run("load_saves", {p(id)});
      for (int i = 0; i < saves.rows(); ++i) {
        byKey[saves.text(i, 0)] = out.size();
        out.push_back({saves.text(i, 1), saves.text(i, 2), saves.bytes(i, 3), {}});
      }
      const Result props = c.run("load_properties", {p(id)});
      for (int i = 0; i < props.rows(); ++i) {
        // The two statements run one after the other, so a property may belong to a save the first
        // did not return; such a row is skipped.
        const auto it = byKey.find(props.text(i, 0));
        if (it != byKey.end()) out[it->second].properties.emplace_back(props.text(i, 1), props.text(i, 2));
      }
      return out;
    });
  }

  // Works in three passes under the account's row lock: check the saves said to be unchanged,
  // remove those not named, then write the changed ones. An empty list thus clears the account's
  // cloud copy. An empty optional from the lambda rolls back and becomes StaleSave. NoAccount is
  // an ordinary value and commits, which is harmless as nothing has been written by then.
  StoreResult storeSaves(std::int64_t id, const std::vector<SaveUpload>& saves) override {
    return transaction([&](Connection& c) -> std::optional<StoreResult> {
             if (c.run("lock_account", {p(id)}).rows() == 0) return StoreResult::NoAccount;
             std::set<std::string> keep;
             for (const SaveUpload& s : saves) {
               const std::string key = lowerAscii(s.name);
               // Unchanged saves enter the set as well, otherwise the removal pass would delete
               // them. Keys are in lower case, so "Slot1" and "slot1" are one save.
               keep.insert(key);
               if (s.text) continue;
               const Result r = c.run("save_digest", {p(id), p(key)});
               // A save the game calls unchanged but the server does not have is as stale as one
               // with another digest: there is no text to store for it.
               if (r.rows() == 0 || r.text(0, 0) != s.digest) return std::nullopt;  // rolled back
             }
             const Result keys = c.run("save_keys", {p(id)});
             for (int i = 0; i < keys.rows(); ++i)
               if (!keep.count(keys.text(i, 0))) c.run("delete_save", {p(id), p(keys.text(i, 0))});
             for (const SaveUpload& s : saves) {
               if (!s.text) continue;
               const std::string key = lowerAscii(s.name);
               // Deleting first also removes the old properties through the cascade, so the new
               // ones can be numbered from 0 without meeting old positions. It also lets a name
               // that appears twice in one upload work: the later entry replaces the earlier.
               c.run("delete_save", {p(id), p(key)});
               c.run("insert_save", {p(id), p(key), p(s.name), p(s.digest), bytes(*s.text)});
               for (std::size_t j = 0; j < s.properties.size(); ++j)
                 c.run("insert_property", {p(id), p(key), p(static_cast<std::int64_t>(j)), p(s.properties[j].first),
                                           p(s.properties[j].second)});
               // A campaign seen published for the first time gets its place in the list of new ones.
               if (const auto guid = campaignGuid(id, s.name); guid && publishedFlag(s.properties))
                 c.run("note_campaign", {p(*guid), p(id)});
             }
             return StoreResult::Stored;
           })
        .value_or(StoreResult::StaleSave);
  }

  void addResetToken(std::string_view tokenHash, std::int64_t accountId, std::int64_t now,
                     std::int64_t expiresAt) override {
    (void)transaction([&](Connection& c) {
      // Clears only tokens that can no longer be used. Other valid tokens of the account stay, so
      // several may be open at once.
      c.run("prune_tokens", {p(accountId), p(now)});
      c.run("insert_token", {p(tokenHash), p(accountId), p(expiresAt)});
      return true;
    });
  }

  // The lookup locks the token's row, so of two requests with the same token the second waits and
  // then finds it used. A token expires at the very second given: with expiresAt 1000 it works at
  // 999 and is refused at 1000. The mark and the new password commit together, so a failure in
  // between leaves the token usable.
  std::optional<std::int64_t> useResetToken(std::string_view tokenHash, std::int64_t now, std::string_view newHash,
                                            std::int64_t stamp) override {
    return transaction([&](Connection& c) -> std::optional<std::int64_t> {
      const Result r = c.run("find_token", {p(tokenHash), p(now)});
      if (r.rows() == 0) return std::nullopt;
      const std::int64_t account = r.integer(0, 0);
      c.run("use_token", {p(tokenHash)});
      c.run("set_password", {p(account), p(newHash), p(stamp)});
      return account;
    });
  }

  // Keeps two places in step: player_names, whose primary key makes a name unique without regard
  // to case, and the spelling shown, in accounts. Choosing one's own name again with other
  // capitals is allowed, because the owner found is then the account itself.
  NameResult setPlayerName(std::int64_t id, std::string_view name, std::string_view nameKey) override {
    return transaction([&](Connection& c) -> std::optional<NameResult> {
             if (c.run("lock_account", {p(id)}).rows() == 0) return NameResult::NoAccount;
             const Result owner = c.run("name_owner", {p(nameKey)});
             if (owner.rows() > 0 && owner.integer(0, 0) != id) return std::nullopt;
             // An account may have one row in player_names, so the old name must go before the new
             // one is inserted. If the new name turns out to be taken, the rollback brings the old
             // one back.
             c.run("drop_name", {p(id)});
             // Another server may have given the name away a moment ago: then it is taken.
             if (c.run("insert_name", {p(nameKey), p(id)}).rows() == 0) return std::nullopt;
             c.run("set_player_name", {p(id), p(name)});
             return NameResult::Changed;
           })
        .value_or(NameResult::Taken);
  }

  // Answers from player_names and not from accounts, so the lookup uses the table that holds the
  // key in lower case.
  std::optional<std::int64_t> findAccountByPlayerName(std::string_view nameKey) override {
    return with([&](Connection& c) -> std::optional<std::int64_t> {
      const Result r = c.run("name_owner", {p(nameKey)});
      if (r.rows() == 0) return std::nullopt;
      return r.integer(0, 0);
    });
  }

  std::vector<CampaignRecord> loadCampaigns() override {
    return transaction([&](Connection& c) {
      std::vector<CampaignRecord> out = readCampaigns(c.run("campaign_properties", {}));
      // The range covers all campaigns, so the figures come from two statements instead of two per
      // campaign.
      const auto stats = readStats(c, 0, std::numeric_limits<std::int64_t>::max());
      // A campaign without a row of figures keeps the zeros of CampaignStats.
      for (CampaignRecord& r : out)
        if (const auto it = stats.find(r.guid); it != stats.end()) r.stats = it->second;
      return out;
    });
  }

  std::optional<CampaignRecord> loadCampaign(std::int64_t guid, bool withText) override {
    // A guid holds both the account and the save, so it is taken apart before the database is
    // asked; one that does not decode costs no connection.
    const auto where = campaignOfGuid(guid);
    if (!where) return std::nullopt;
    return transaction([&](Connection& c) -> std::optional<CampaignRecord> {
      std::vector<CampaignRecord> found =
          readCampaigns(c.run("one_campaign_properties", {p(where->first), p(where->second)}));
      if (found.empty()) return std::nullopt;
      CampaignRecord r = std::move(found.front());
      // The half-open range from guid to guid + 1 holds just this campaign, so the same statements
      // serve one campaign, one account or all.
      if (const auto stats = readStats(c, guid, guid + 1); !stats.empty()) r.stats = stats.begin()->second;
      if (withText) {
        const Result body = c.run("campaign_body", {p(where->first), p(where->second)});
        // The properties were read by an earlier statement, and the save may have been removed
        // since; without its text the campaign counts as not found.
        if (body.rows() == 0) return std::nullopt;
        r.text = body.bytes(0, 0);
      }
      return r;
    });
  }

  std::map<std::int64_t, CampaignStats> campaignStats(std::int64_t accountId) override {
    // The account id sits above the low 32 bits of a guid, so one account's campaigns form one
    // range. For account 5 it runs from 21474836480 up to, but not including, 25769803776. With
    // ids below 2^28 the upper bound is at most 2^60 and does not overflow.
    return transaction([&](Connection& c) { return readStats(c, accountId << 32, (accountId + 1) << 32); });
  }

  // The author and the voter are read with a shared row lock, so neither account can be deleted
  // before the commit, while other votes on the same campaign go on in parallel.
  bool updateCampaign(std::int64_t guid, const CampaignUpdate& u) override {
    const auto where = campaignOfGuid(guid);
    if (!where) return false;
    return transaction([&](Connection& c) -> std::optional<bool> {
             if (c.run("voter_exists", {p(where->first)}).rows() == 0) return std::nullopt;
             if (u.voterId != 0 && c.run("voter_exists", {p(u.voterId)}).rows() == 0) return std::nullopt;
             // Makes sure the campaign has its row, which a vote refers to by foreign key and
             // which count_play updates; without it a play would change no row and be lost. An
             // existing row keeps its counts and its order. In the vote that follows, -1 leaves
             // the stored figure alone: a stored rating 4 and difficulty -1, met by rating -1 and
             // difficulty 3, become 4 and 3.
             c.run("note_campaign", {p(guid), p(where->first)});
             // A repeated vote replaces the voter's earlier one of the same kind.
             if (u.voterId != 0)
               c.run("vote", {p(guid), p(u.voterId), p(std::int64_t{u.rating}), p(std::int64_t{u.difficulty})});
             if (u.addGame || u.addGame2)
               c.run("count_play", {p(guid), p(std::int64_t{u.addGame ? 1 : 0}), p(std::int64_t{u.addGame2 ? 1 : 0})});
             return true;
           })
        .value_or(false);
  }

  ScoreResult addDailyScore(std::int64_t id, std::int64_t day, std::int64_t points, std::int64_t maxReports) override {
    return transaction([&](Connection& c) -> std::optional<ScoreResult> {
             // The account's row is locked first, so two servers count its reports one after the other.
             if (c.run("lock_account", {p(id)}).rows() == 0) return ScoreResult::NoAccount;
             // Keeps the day before and the day after as well: for day 20000, the account's rows
             // of 19999 to 20001 stay.
             c.run("prune_scores", {p(id), p(day)});
             const Result r = c.run("score_reports", {p(id), p(day)});
             // No row means no report yet that day. With maxReports 3, the third report finds 2
             // and is added, the fourth finds 3 and is refused. The refusal rolls back, which
             // undoes the pruning above too; the next accepted report does it again.
             if (r.rows() > 0 && r.integer(0, 0) >= maxReports) return std::nullopt;
             c.run("add_score", {p(id), p(day), p(points)});
             return ScoreResult::Added;
           })
        .value_or(ScoreResult::LimitReached);
  }

  // The order comes from the statement: with equal points, fewer reports come first, then the
  // lower account id, so ties are listed the same way each time.
  std::vector<DailyScore> dailyScores(std::int64_t day) override {
    return with([&](Connection& c) {
      const Result r = c.run("day_scores", {p(day)});
      std::vector<DailyScore> out;
      out.reserve(static_cast<std::size_t>(r.rows()));
      for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.integer(i, 0), r.text(i, 1), r.integer(i, 2), r.integer(i, 3)});
      return out;
    });
  }

  // The tables are counted one after another outside a transaction, so on a busy server the
  // figures may belong to slightly different moments. A new table with account data needs a count
  // statement and an entry in this list.
  std::vector<std::pair<std::string, std::int64_t>> tableCounts() override {
    return with([&](Connection& c) {
      std::vector<std::pair<std::string, std::int64_t>> out;
      for (const auto& [table, statement] :
           {std::pair{"accounts", "count_accounts"}, std::pair{"saves", "count_saves"},
            std::pair{"save_properties", "count_properties"}, std::pair{"reset_tokens", "count_tokens"},
            std::pair{"player_names", "count_names"}, std::pair{"campaigns", "count_campaigns"},
            std::pair{"votes", "count_votes"}, std::pair{"daily_scores", "count_scores"}})
        out.emplace_back(table, c.run(statement, {}).integer(0, 0));
      return out;
    });
  }

 private:
  // Opened only as requests need them. A store holds its connection while its commit is synced,
  // so there are enough for the reads of many players meanwhile; the database commits the
  // stores of several connections with one sync.
  static constexpr std::size_t kConnections = 32;

  // Runs `f` on a free connection; a connection that broke is dropped, not reused.
  template <typename F>
  std::invoke_result_t<F&, Connection&> with(F&& f) {
    // Waits when all connections are in use. Should opening a new one fail, the exception leaves
    // from here, and take() has already corrected the count.
    std::unique_ptr<Connection> c = take();
    try {
      // The result is complete before the connection goes back, so f must not return anything that
      // still points at the connection.
      auto result = f(*c);
      give(std::move(c));
      return result;
    } catch (...) {
      // An error such as a violated constraint leaves the connection usable, and it returns to the
      // pool. c is null when giving it back was itself what failed; the connection is then gone
      // and must leave the count as well.
      if (c && !c->broken()) {
        give(std::move(c));
      } else {
        std::lock_guard lock(mutex_);
        // Frees the slot so that a waiting thread can open a fresh connection in its place. The
        // request that met the break still fails; it is not tried again.
        --open_;
        freed_.notify_one();
      }
      throw;
    }
  }

  // `f` inside one transaction; an std::nullopt or a throw from `f` rolls it back.
  template <typename F>
  std::invoke_result_t<F&, Connection&> transaction(F&& f) {
    // The return type is spelled out because the lambda has to yield exactly what f yields,
    // optional or not.
    return with([&](Connection& c) -> std::invoke_result_t<F&, Connection&> {
      c.exec("BEGIN");
      try {
        auto result = f(c);
        // Only results of an optional type can ask for a rollback by being empty. Others, such as
        // the vectors of loadSaves, commit unless something throws. An optional<bool> holding
        // false would commit too: what counts is whether there is a value.
        if constexpr (requires { result.has_value(); }) {
          if (!result.has_value()) {
            c.exec("ROLLBACK");
            return result;
          }
        }
        // Inside the try on purpose: the caller gets its result only after the commit has
        // succeeded, and a commit that fails is reported as an error.
        c.exec("COMMIT");
        return result;
      } catch (...) {
        // Ends the transaction before with() puts the connection back, so the next borrower does
        // not start inside a failed one.
        c.rollbackQuietly();
        throw;
      }
    });
  }

  // Prefers an idle connection, then opens a new one below the limit, and otherwise waits until
  // one is given back or a broken one frees its slot.
  std::unique_ptr<Connection> take() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!idle_.empty()) {
        // The connection given back last is lent first, so under light load the same few stay in
        // use.
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return c;
      }
      if (open_ < kConnections) {
        // The slot is claimed before the lock is released, so threads connecting at the same time
        // cannot exceed the limit together. Connecting happens without the lock, as it can be slow
        // and would hold up those who return or borrow connections.
        ++open_;
        lock.unlock();
        try {
          auto c = std::make_unique<Connection>(url_);
          c->prepareAll();
          return c;
        } catch (...) {
          // open_ is shared, so the lock is taken again before the slot is handed back.
          lock.lock();
          --open_;
          throw;
        }
      }
      // Releases the lock while asleep. The loop then checks both conditions again, because
      // another thread may have taken the connection first or the wake-up may have had no cause.
      freed_.wait(lock);
    }
  }

  void give(std::unique_ptr<Connection> c) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(c));
    freed_.notify_one();
  }

  // Rows of campaign properties, grouped into the published campaigns.
  static std::vector<CampaignRecord> readCampaigns(const Result& r) {
    std::vector<CampaignRecord> out;
    for (int i = 0; i < r.rows(); ++i) {
      const std::int64_t account = r.integer(i, 0);
      const std::string key = r.text(i, 1);
      // A new campaign starts where the account or the save key differs from the row before. This
      // relies on the statement's ORDER BY; unsorted rows would split one campaign into several
      // records.
      if (i == 0 || account != r.integer(i - 1, 0) || key != r.text(i - 1, 1)) {
        CampaignRecord c;
        c.accountId = account;
        // 0 stands for a key that gives no campaign id; such records are removed at the end.
        c.guid = campaignGuid(account, key).value_or(0);
        c.authorName = r.text(i, 4);
        out.push_back(std::move(c));
      }
      out.back().properties.emplace_back(r.text(i, 2), r.text(i, 3));
    }
    // Filtering has to wait until the rows are grouped, because the published flag is itself one
    // of the properties and may come in any row.
    std::erase_if(out, [](const CampaignRecord& c) { return c.guid == 0 || !publishedFlag(c.properties); });
    return out;
  }

  // Collects the figures of the campaigns with from <= guid < to, from two statements into one
  // map. operator[] creates an entry with zeros, so a campaign with plays but no votes, or the
  // reverse, is still complete.
  static std::map<std::int64_t, CampaignStats> readStats(Connection& c, std::int64_t from, std::int64_t to) {
    std::map<std::int64_t, CampaignStats> out;
    const Result figures = c.run("campaign_figures", {p(from), p(to)});
    for (int i = 0; i < figures.rows(); ++i) {
      CampaignStats& s = out[figures.integer(i, 0)];
      s.publishedOrder = figures.integer(i, 1);
      s.games = figures.integer(i, 2);
      s.games2 = figures.integer(i, 3);
    }
    // Counts and sums leave out the kinds not voted: ratings 4, 5 and -1 give a count of 2 and a
    // sum of 9. No average is formed here, so a count of 0 causes no division.
    const Result votes = c.run("vote_sums", {p(from), p(to)});
    for (int i = 0; i < votes.rows(); ++i) {
      CampaignStats& s = out[votes.integer(i, 0)];
      s.ratingCount = votes.integer(i, 1);
      s.ratingSum = votes.integer(i, 2);
      s.difficultyCount = votes.integer(i, 3);
      s.difficultySum = votes.integer(i, 4);
    }
    return out;
  }

  // Columns are read by position, so the two account statements must keep the same column order as
  // this function. Both search by a unique column, so there is at most one row.
  static std::optional<Account> readAccount(const Result& r) {
    if (r.rows() == 0) return std::nullopt;
    Account a;
    a.id = r.integer(0, 0);
    a.email = r.text(0, 1);
    a.emailKey = r.text(0, 2);
    a.passwordHash = r.text(0, 3);
    a.passwordStamp = r.integer(0, 4);
    a.newsletter = r.integer(0, 5) != 0;
    a.playerName = r.text(0, 6);
    a.banInfo = r.text(0, 7);
    return a;
  }

  // Kept for the connections opened later, on demand.
  std::string url_;
  // Guards idle_ and open_. It is not held while a statement runs, so requests on different
  // connections do not wait for each other here.
  std::mutex mutex_;
  std::condition_variable freed_;
  // Connections nobody is using. A borrowed one belongs to the running with() call and is not
  // listed here.
  std::vector<std::unique_ptr<Connection>> idle_;
  // Connections that are idle, lent out or just being opened. Starts at 1 for the one the
  // constructor puts into idle_.
  std::size_t open_ = 1;
};

}  // namespace

std::unique_ptr<Storage> openPostgresStorage(const std::string& url) { return std::make_unique<PostgresStorage>(url); }

}  // namespace server
