// The SQLite backend: one file; one connection writes, under a lock, and a few more read at
// the same time (the journal written ahead lets readers see the last commit while a write goes
// on). The journal is written ahead and every commit is synced, so an acknowledged store
// survives a crash or power loss and one in flight is either whole or absent.
#include <sqlite3.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "server/community.hpp"
#include "server/storage.hpp"

namespace server {
namespace {

// Run at each start, so every statement has IF NOT EXISTS and leaves existing tables as they are.
// The UNIQUE on player_names.account_id allows an account one name at a time, and the composite
// keys allow one vote per voter and campaign and one score row per account and day. Deleting a
// parent row takes its children along only on a connection where foreign_keys is on.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  password_stamp INTEGER NOT NULL,
  newsletter INTEGER NOT NULL,
  player_name TEXT NOT NULL,
  ban_info TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS saves (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  name_key TEXT NOT NULL,
  name TEXT NOT NULL,
  digest TEXT NOT NULL,
  body BLOB NOT NULL,
  PRIMARY KEY (account_id, name_key)
);
CREATE TABLE IF NOT EXISTS save_properties (
  account_id INTEGER NOT NULL,
  name_key TEXT NOT NULL,
  position INTEGER NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  PRIMARY KEY (account_id, name_key, position),
  FOREIGN KEY (account_id, name_key) REFERENCES saves(account_id, name_key) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS reset_tokens (
  token_hash TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS player_names (
  name_key TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL UNIQUE REFERENCES accounts(id) ON DELETE CASCADE
);
CREATE TABLE IF NOT EXISTS campaigns (
  guid INTEGER PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  published_order INTEGER NOT NULL,
  games INTEGER NOT NULL,
  games2 INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS votes (
  guid INTEGER NOT NULL REFERENCES campaigns(guid) ON DELETE CASCADE,
  voter_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  rating INTEGER NOT NULL,
  difficulty INTEGER NOT NULL,
  PRIMARY KEY (guid, voter_id)
);
CREATE TABLE IF NOT EXISTS daily_scores (
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  day INTEGER NOT NULL,
  points INTEGER NOT NULL,
  reports INTEGER NOT NULL,
  PRIMARY KEY (account_id, day)
);
CREATE INDEX IF NOT EXISTS daily_scores_day ON daily_scores(day);
)";

// The properties of published campaigns come with their author's name; the caller keeps the
// saves whose flag is set.
const char* const kSelectCampaignProperties =
    "SELECT p.account_id, p.name_key, p.key, p.value, a.player_name FROM save_properties p JOIN accounts a ON a.id = "
    "p.account_id WHERE a.ban_info = '' AND substr(p.name_key, 1, 7) = 'custom_' ORDER BY p.account_id, p.name_key, "
    "p.position";
// The same columns in the same order as the query above, since readCampaigns reads both by index.
// Account and name key pick out one save, so position alone is enough to order the rows.
const char* const kSelectOneCampaignProperties =
    "SELECT p.account_id, p.name_key, p.key, p.value, a.player_name FROM save_properties p JOIN accounts a ON a.id = "
    "p.account_id WHERE a.ban_info = '' AND p.account_id = ?1 AND p.name_key = ?2 ORDER BY p.position";
// Votes of -1 are kinds the voter left out.
const char* const kSelectVoteSums =
    "SELECT guid, SUM(CASE WHEN rating >= 0 THEN 1 ELSE 0 END), SUM(CASE WHEN rating >= 0 THEN rating ELSE 0 END), "
    "SUM(CASE WHEN difficulty >= 0 THEN 1 ELSE 0 END), SUM(CASE WHEN difficulty >= 0 THEN difficulty ELSE 0 END) "
    "FROM votes WHERE guid >= ?1 AND guid < ?2 GROUP BY guid";
// The range is half open and has the same bounds as the vote sums, so statsLocked can run both
// queries with one pair of values and merge them by guid.
const char* const kSelectCampaignFigures =
    "SELECT guid, published_order, games, games2 FROM campaigns WHERE guid >= ?1 AND guid < ?2";
// Adding a guid that is already there changes nothing: it keeps its first published_order and its
// counts. A new one gets the highest order plus one, so 1 in an empty table and 8 when the highest
// is 7.
const char* const kNoteCampaign =
    "INSERT OR IGNORE INTO campaigns (guid, account_id, published_order, games, games2) VALUES (?1, ?2, (SELECT "
    "COALESCE(MAX(published_order), 0) + 1 FROM campaigns), 0, 0)";

// readAccount takes these columns by index, from id at 0 to ban_info at 7. A change in their order
// has to be made in both account queries and in readAccount together.
const char* const kSelectAccountByEmail =
    "SELECT id, email, email_key, password_hash, password_stamp, newsletter, player_name, ban_info FROM accounts WHERE "
    "email_key = ?1";
const char* const kSelectAccountById =
    "SELECT id, email, email_key, password_hash, password_stamp, newsletter, player_name, ban_info FROM accounts WHERE "
    "id = ?1";

// Methods follow one pattern: take mutex_ for the writing connection or a ReadLease for a reading
// one, open a Transaction if several statements belong together, then run Query objects. The
// declaration order matters, because destruction runs backwards: statements are reset first, then
// an uncommitted transaction is rolled back, and the connection is given up last. An early return
// in a writing method thus undoes what it had changed.
class SqliteStorage final : public Storage {
 public:
  // The writing connection comes first, because it creates the file, switches it to WAL and makes
  // the tables. The readers and the checkpoint connection are opened without the create flag and
  // count on that being done.
  explicit SqliteStorage(const std::string& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
      // SQLite normally hands out a connection even when opening fails. It carries the error text,
      // so the message is copied before the connection is closed.
      const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StorageError("cannot open the database " + file + ": " + why);
    }
    // A statement that meets a lock held by another connection retries for up to five seconds
    // before it fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
      // These pragmas and the schema are fixed text, not request data.
      exec("PRAGMA journal_mode=WAL");
      // In WAL mode FULL syncs the log at each commit. With NORMAL the last commits could be lost
      // in a power cut, although their stores had been acknowledged.
      exec("PRAGMA synchronous=FULL");
      // Foreign keys are enforced per connection and the setting has no effect inside a
      // transaction, so it is made here, before any begins.
      exec("PRAGMA foreign_keys=ON");
      // Room for a whole batch of stores, so that none of it is written out before its commit.
      exec("PRAGMA cache_size=-65536");
      // The WAL is copied back into the database by a thread of its own, so that no store waits
      // for that copy inside its commit.
      exec("PRAGMA wal_autocheckpoint=0");
      exec(kSchema);
      for (Reader& r : readers_) {
        if (sqlite3_open_v2(file.c_str(), &r.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
          throw StorageError("cannot open the database " + file + " for reading");
        sqlite3_busy_timeout(r.db, 5000);
        // A reader that was asked to write would be a mistake here: it fails instead.
        if (sqlite3_exec(r.db, "PRAGMA query_only=1", nullptr, nullptr, nullptr) != SQLITE_OK)
          throw StorageError("cannot set up a reading connection to " + file);
      }
      if (sqlite3_open_v2(file.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
          SQLITE_OK)
        throw StorageError("cannot open the database " + file + " for checkpoints");
      sqlite3_busy_timeout(checkpointDb_, 5000);
      // Started last: the thread uses checkpointDb_, which must be open by then, and nothing after
      // this line can fail and leave a running thread behind.
      checkpointer_ = std::thread([this] { checkpoints(); });
    } catch (...) {
      // The destructor does not run for an object whose constructor throws, so whatever was opened
      // so far is released here. close() copes with handles that are still null and a thread that
      // never started.
      close();
      throw;
    }
  }

  ~SqliteStorage() override { close(); }
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  std::string backendName() const override { return "sqlite"; }

  std::optional<Account> findAccountByEmailKey(std::string_view emailKey) override {
    // The lease has to be made before the Query, which picks its connection and statement cache at
    // construction. It also outlives the Query, so the statement is reset while this thread still
    // holds the connection.
    ReadLease lease(*this);
    Query q(*this, kSelectAccountByEmail);
    q.bind(1, emailKey);
    return q.step() ? std::optional(readAccount(q)) : std::nullopt;
  }

  std::optional<Account> findAccount(std::int64_t id) override {
    ReadLease lease(*this);
    Query q(*this, kSelectAccountById);
    q.bind(1, id);
    return q.step() ? std::optional(readAccount(q)) : std::nullopt;
  }

  // A taken email is reported ahead of a taken id when both clash. The checks and the insert share
  // one transaction, so no other write can slip in between them.
  CreateResult createAccount(const Account& a) override {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    {
      Query q(*this, "SELECT id, email_key = ?2 FROM accounts WHERE id = ?1 OR email_key = ?2");
      q.bind(1, a.id);
      q.bind(2, a.emailKey);
      // Up to two rows can come back, one matching the id and another the email, since both are
      // unique. All are looked at, because the first may match only the id.
      while (q.step())
        if (q.integer(1) != 0) return CreateResult::EmailTaken;
    }
    if (findIdLocked(a.id)) return CreateResult::IdTaken;
    Query q(*this,
            "INSERT INTO accounts (id, email, email_key, password_hash, password_stamp, newsletter, player_name, "
            "ban_info) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    q.bind(1, a.id);
    q.bind(2, a.email);
    q.bind(3, a.emailKey);
    q.bind(4, a.passwordHash);
    q.bind(5, a.passwordStamp);
    q.bind(6, static_cast<std::int64_t>(a.newsletter ? 1 : 0));
    q.bind(7, a.playerName);
    q.bind(8, a.banInfo);
    q.run();
    t.commit();
    return CreateResult::Created;
  }

  // One UPDATE commits by itself, so no Transaction is needed. The change count belongs to the
  // connection's latest statement and is read while mutex_ is still held. It counts matched rows,
  // so setting the same value again still returns true, and an unknown id returns false.
  bool setPassword(std::int64_t id, std::string_view hash, std::int64_t stamp) override {
    std::lock_guard lock(mutex_);
    Query q(*this, "UPDATE accounts SET password_hash = ?2, password_stamp = ?3 WHERE id = ?1");
    q.bind(1, id);
    q.bind(2, hash);
    q.bind(3, stamp);
    q.run();
    return sqlite3_changes(db_) > 0;
  }

  bool setNewsletter(std::int64_t id, bool on) override {
    std::lock_guard lock(mutex_);
    Query q(*this, "UPDATE accounts SET newsletter = ?2 WHERE id = ?1");
    q.bind(1, id);
    q.bind(2, static_cast<std::int64_t>(on ? 1 : 0));
    q.run();
    return sqlite3_changes(db_) > 0;
  }

  // Children go before the rows they refer to. Votes have to go before campaigns, because their
  // DELETE finds the votes cast on this account's campaigns by looking those campaigns up.
  bool deleteAccount(std::int64_t id) override {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    for (const char* sql :
         {"DELETE FROM save_properties WHERE account_id = ?1", "DELETE FROM saves WHERE account_id = ?1",
          "DELETE FROM reset_tokens WHERE account_id = ?1",
          "DELETE FROM votes WHERE voter_id = ?1 OR guid IN (SELECT guid FROM campaigns WHERE account_id = ?1)",
          "DELETE FROM campaigns WHERE account_id = ?1", "DELETE FROM daily_scores WHERE account_id = ?1",
          "DELETE FROM player_names WHERE account_id = ?1"}) {
      Query q(*this, sql);
      q.bind(1, id);
      q.run();
    }
    Query q(*this, "DELETE FROM accounts WHERE id = ?1");
    q.bind(1, id);
    q.run();
    // The count covers only the latest DELETE, the one on accounts, so the result is false for an
    // unknown id whatever the earlier statements removed.
    const bool removed = sqlite3_changes(db_) > 0;
    t.commit();
    return removed;
  }

  // Saves and properties are read by two queries inside one transaction, so both see the same
  // commit. Otherwise a store landing in between could pair an old body with new properties.
  std::vector<StoredSave> loadSaves(std::int64_t id) override {
    ReadLease lease(*this);
    Transaction t(*this);
    std::vector<StoredSave> out;
    std::map<std::string, std::size_t> byKey;
    {
      Query q(*this, "SELECT name_key, name, digest, body FROM saves WHERE account_id = ?1 ORDER BY name_key");
      q.bind(1, id);
      while (q.step()) {
        // Remembers the index at which this save is about to be added, so the second query can
        // attach each property row to its save. An index stays right when the vector grows, where
        // a pointer would not.
        byKey[q.text(0)] = out.size();
        out.push_back({q.text(1), q.text(2), q.text(3), {}});
      }
    }
    Query q(*this,
            "SELECT name_key, key, value FROM save_properties WHERE account_id = ?1 ORDER BY name_key, position");
    q.bind(1, id);
    while (q.step()) {
      const auto it = byKey.find(q.text(0));
      if (it != byKey.end()) out[it->second].properties.emplace_back(q.text(1), q.text(2));
    }
    t.commit();
    return out;
  }

  // Stores that arrive while another is being committed wait and are then committed together,
  // each inside a savepoint of its own: one synced commit for all of them, and each still whole
  // or absent. Every store returns once the commit that holds it is durable.
  StoreResult storeSaves(std::int64_t id, const std::vector<SaveUpload>& saves) override {
    // The job lives on this request's stack and points at the caller's saves. That holds because
    // the function does not return before done is set, and by then the committing thread is
    // finished with the job.
    StoreJob job{id, &saves};
    std::unique_lock queue(storeQueueMutex_);
    storeQueue_.push_back(&job);
    // Say A commits alone while B and C arrive and wait. When A finishes, both wake and neither is
    // done; B becomes the leader and takes B and C as one batch, while C waits again and then
    // finds its job done.
    while (!job.done) {
      if (storeLeader_) {
        storeQueueCv_.wait(queue);
        continue;
      }
      // No commit is under way: this request writes every store waiting, its own among them.
      storeLeader_ = true;
      std::vector<StoreJob*> batch;
      // Leaves an empty queue for later arrivals, which form the next batch. The lock is then
      // dropped for the slow commit, so they can line up meanwhile.
      batch.swap(storeQueue_);
      queue.unlock();
      commitStores(batch);
      queue.lock();
      // Set under the queue lock, after the commit. Once the lock is released the other requests
      // may return and their jobs cease to exist, so the batch must not be touched after that.
      for (StoreJob* j : batch) j->done = true;
      storeLeader_ = false;
      storeQueueCv_.notify_all();
    }
    // A failure caught on the committing thread is thrown again here, in the request whose store
    // it concerns.
    if (job.error) std::rethrow_exception(job.error);
    return job.result;
  }

 private:
  // The committing thread fills in result and error without holding the queue lock. The owner
  // reads them only after it has seen done under that lock, which orders the two.
  struct StoreJob {
    std::int64_t id = 0;
    const std::vector<SaveUpload>* saves = nullptr;
    StoreResult result = StoreResult::NoAccount;
    std::exception_ptr error;
    bool done = false;  // guarded by storeQueueMutex_
  };

  // Being noexcept, it lets the leader always go on to mark the batch done and give up its role.
  // Errors travel in each job instead, since an exception leaving storeSaves there would keep the
  // other requests waiting for good.
  void commitStores(const std::vector<StoreJob*>& batch) noexcept {
    std::lock_guard lock(mutex_);
    try {
      Transaction t(*this);
      for (StoreJob* j : batch) {
        exec("SAVEPOINT store");
        try {
          j->result = storeLocked(j->id, *j->saves);
        } catch (...) {
          // Some failures (a full disk) end the whole transaction: then nothing of the batch is
          // written and every store of it fails.
          if (sqlite3_get_autocommit(db_) != 0) throw;
          j->error = std::current_exception();
        }
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE follows in
        // either case. One stale store is undone this way while its neighbours in the batch stay.
        if (j->error || j->result != StoreResult::Stored) exec("ROLLBACK TO store");
        exec("RELEASE store");
      }
      t.commit();
    } catch (...) {
      // By now the transaction has been rolled back by its destructor, so jobs that already had
      // the result Stored are failed as well: nothing of theirs reached the database.
      for (StoreJob* j : batch) j->error = std::current_exception();
    }
  }

  // One store inside the caller's transaction; a result other than Stored leaves changes the
  // caller rolls back.
  StoreResult storeLocked(std::int64_t id, const std::vector<SaveUpload>& saves) {
    // For example, the cloud holds a, b and c, and the request sends a without text and b with
    // text. If the digest of a matches, a stays untouched, c is deleted and b is replaced. If it
    // differs, the result is StaleSave and nothing changes.
    if (!findIdLocked(id)) return StoreResult::NoAccount;
    std::set<std::string> keep;
    for (const SaveUpload& s : saves) {
      // Saves are identified by the lower-case name, so names that differ only in ASCII case are
      // one save. The name as sent is kept beside the key.
      const std::string key = lowerAscii(s.name);
      keep.insert(key);
      if (s.text) continue;
      Query q(*this, "SELECT digest FROM saves WHERE account_id = ?1 AND name_key = ?2");
      q.bind(1, id);
      q.bind(2, key);
      if (!q.step() || q.text(0) != s.digest) return StoreResult::StaleSave;  // rolled back by the caller
    }
    {
      // Saves the game no longer has are dropped: the set sent is the whole cloud copy.
      std::vector<std::string> gone;
      // The keys are collected and the SELECT is reset before anything is deleted, because SQLite
      // leaves it undefined what a running SELECT returns once its rows are being changed.
      Query q(*this, "SELECT name_key FROM saves WHERE account_id = ?1");
      q.bind(1, id);
      while (q.step())
        if (!keep.count(q.text(0))) gone.push_back(q.text(0));
      q.reset();
      for (const std::string& key : gone) removeSave(id, key);
    }
    for (const SaveUpload& s : saves) {
      if (!s.text) continue;
      const std::string key = lowerAscii(s.name);
      // The old row goes first, so the insert cannot collide with it and no property of the
      // earlier version is left. If a request holds the same key twice with text, the later entry
      // wins.
      removeSave(id, key);
      Query q(*this, "INSERT INTO saves (account_id, name_key, name, digest, body) VALUES (?1, ?2, ?3, ?4, ?5)");
      q.bind(1, id);
      q.bind(2, key);
      q.bind(3, s.name);
      q.bind(4, s.digest);
      q.bindBlob(5, *s.text);
      q.run();
      for (std::size_t j = 0; j < s.properties.size(); ++j) {
        Query p(*this,
                "INSERT INTO save_properties (account_id, name_key, position, key, value) VALUES (?1, ?2, ?3, ?4, ?5)");
        p.bind(1, id);
        p.bind(2, key);
        // The index keeps the order in which the properties were sent; reads sort by it. It is
        // also part of the primary key, so the same property key may occur more than once in a
        // save.
        p.bind(3, static_cast<std::int64_t>(j));
        p.bind(4, s.properties[j].first);
        p.bind(5, s.properties[j].second);
        p.run();
      }
      // A campaign seen published for the first time gets its place in the list of new ones.
      if (const auto guid = campaignGuid(id, s.name); guid && publishedFlag(s.properties)) noteCampaign(*guid, id);
    }
    return StoreResult::Stored;
  }

 public:
  // Only spent or expired tokens of this account are cleared; an earlier one that is still valid
  // stays usable beside the new one. The old rows go in the same transaction that adds the new.
  void addResetToken(std::string_view tokenHash, std::int64_t accountId, std::int64_t now,
                     std::int64_t expiresAt) override {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    {
      // Spent and expired tokens of the account are of no further use.
      Query q(*this, "DELETE FROM reset_tokens WHERE account_id = ?1 AND (used <> 0 OR expires_at <= ?2)");
      q.bind(1, accountId);
      q.bind(2, now);
      q.run();
    }
    Query q(*this, "INSERT INTO reset_tokens (token_hash, account_id, expires_at, used) VALUES (?1, ?2, ?3, 0)");
    q.bind(1, tokenHash);
    q.bind(2, accountId);
    q.bind(3, expiresAt);
    q.run();
    t.commit();
  }

  // The lookup, the marking as used and the new password are one transaction, so a token works
  // once and is not spent if the password change fails. A token expiring at 1000 works at 999 but
  // not at 1000. Unknown, used and expired tokens all give the same empty result.
  std::optional<std::int64_t> useResetToken(std::string_view tokenHash, std::int64_t now, std::string_view newHash,
                                            std::int64_t stamp) override {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    std::int64_t account = 0;
    {
      Query q(*this, "SELECT account_id FROM reset_tokens WHERE token_hash = ?1 AND used = 0 AND expires_at > ?2");
      q.bind(1, tokenHash);
      q.bind(2, now);
      if (!q.step()) return std::nullopt;
      account = q.integer(0);
    }
    {
      Query q(*this, "UPDATE reset_tokens SET used = 1 WHERE token_hash = ?1");
      q.bind(1, tokenHash);
      q.run();
    }
    Query q(*this, "UPDATE accounts SET password_hash = ?2, password_stamp = ?3 WHERE id = ?1");
    q.bind(1, account);
    q.bind(2, newHash);
    q.bind(3, stamp);
    q.run();
    t.commit();
    return account;
  }

  // The account's old name row is deleted before the new one is inserted, because account_id is
  // unique in player_names. The freed name is open to others once this commits.
  NameResult setPlayerName(std::int64_t id, std::string_view name, std::string_view nameKey) override {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    if (!findIdLocked(id)) return NameResult::NoAccount;
    {
      Query q(*this, "SELECT account_id FROM player_names WHERE name_key = ?1");
      q.bind(1, nameKey);
      // A key held by the account itself is not a clash, so players can change only the spelling
      // of their name when the key stays the same.
      if (q.step() && q.integer(0) != id) return NameResult::Taken;
    }
    {
      Query q(*this, "DELETE FROM player_names WHERE account_id = ?1");
      q.bind(1, id);
      q.run();
    }
    {
      Query q(*this, "INSERT INTO player_names (name_key, account_id) VALUES (?1, ?2)");
      q.bind(1, nameKey);
      q.bind(2, id);
      q.run();
    }
    {
      Query q(*this, "UPDATE accounts SET player_name = ?2 WHERE id = ?1");
      q.bind(1, id);
      q.bind(2, name);
      q.run();
    }
    t.commit();
    return NameResult::Changed;
  }

  std::optional<std::int64_t> findAccountByPlayerName(std::string_view nameKey) override {
    std::lock_guard lock(mutex_);
    Query q(*this, "SELECT account_id FROM player_names WHERE name_key = ?1");
    q.bind(1, nameKey);
    return q.step() ? std::optional(q.integer(0)) : std::nullopt;
  }

  // Properties and figures are read in one transaction and joined in memory by guid. A campaign
  // with neither a figures row nor votes keeps the default stats.
  std::vector<CampaignRecord> loadCampaigns() override {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    std::vector<CampaignRecord> out;
    {
      Query q(*this, kSelectCampaignProperties);
      readCampaigns(q, out);
    }
    std::map<std::int64_t, CampaignStats> stats = statsLocked(0, std::numeric_limits<std::int64_t>::max());
    t.commit();
    for (CampaignRecord& c : out)
      if (const auto it = stats.find(c.guid); it != stats.end()) c.stats = it->second;
    return out;
  }

  // The guid is turned back into the account and name key of a save. The result is empty if it
  // does not decode, or if no published campaign of an author without a ban is found there.
  std::optional<CampaignRecord> loadCampaign(std::int64_t guid, bool withText) override {
    const auto where = campaignOfGuid(guid);
    if (!where) return std::nullopt;
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    std::vector<CampaignRecord> found;
    {
      Query q(*this, kSelectOneCampaignProperties);
      q.bind(1, where->first);
      q.bind(2, where->second);
      readCampaigns(q, found);
    }
    if (found.empty()) return std::nullopt;
    CampaignRecord c = std::move(found.front());
    // The range from guid up to but not including guid + 1 holds this one campaign, so the map has
    // one entry at most.
    if (const auto stats = statsLocked(guid, guid + 1); !stats.empty()) c.stats = stats.begin()->second;
    if (withText) {
      Query q(*this, "SELECT body FROM saves WHERE account_id = ?1 AND name_key = ?2");
      q.bind(1, where->first);
      q.bind(2, where->second);
      if (!q.step()) return std::nullopt;
      c.text = q.text(0);
    }
    t.commit();
    return c;
  }

  std::map<std::int64_t, CampaignStats> campaignStats(std::int64_t accountId) override {
    ReadLease lease(*this);
    Transaction t(*this);
    // A guid carries the account id above its lower 32 bits, so one account's campaigns form a
    // single range. For account 3 it runs from 12884901888 up to, but not including, 17179869184.
    auto out = statsLocked(accountId << 32, (accountId + 1) << 32);
    t.commit();
    return out;
  }

  bool updateCampaign(std::int64_t guid, const CampaignUpdate& u) override {
    const auto where = campaignOfGuid(guid);
    if (!where) return false;
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    // Both accounts are checked first because the rows written below refer to them by foreign key.
    // A voterId of 0 means the update carries no vote.
    if (!findIdLocked(where->first) || (u.voterId != 0 && !findIdLocked(u.voterId))) return false;
    // Makes sure the campaign row exists: a vote refers to it, and the UPDATE of the game counts
    // would otherwise match no row and lose the count.
    noteCampaign(guid, where->first);
    if (u.voterId != 0) {
      // A repeated vote replaces the voter's earlier one of the same kind.
      Query q(*this,
              "INSERT INTO votes (guid, voter_id, rating, difficulty) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (guid, "
              "voter_id) DO UPDATE SET rating = CASE WHEN excluded.rating >= 0 THEN excluded.rating ELSE "
              "votes.rating END, difficulty = CASE WHEN excluded.difficulty >= 0 THEN excluded.difficulty ELSE "
              "votes.difficulty END");
      // A value of -1 leaves the stored one alone. An earlier vote of rating 4 and difficulty -1,
      // followed by rating -1 and difficulty 2, ends as 4 and 2.
      q.bind(1, guid);
      q.bind(2, u.voterId);
      q.bind(3, static_cast<std::int64_t>(u.rating));
      q.bind(4, static_cast<std::int64_t>(u.difficulty));
      q.run();
    }
    if (u.addGame || u.addGame2) {
      Query q(*this, "UPDATE campaigns SET games = games + ?2, games2 = games2 + ?3 WHERE guid = ?1");
      q.bind(1, guid);
      q.bind(2, static_cast<std::int64_t>(u.addGame ? 1 : 0));
      q.bind(3, static_cast<std::int64_t>(u.addGame2 ? 1 : 0));
      q.run();
    }
    t.commit();
    return true;
  }

  // Reports for one day add up in a single row. With 50 points from one report, another of 30
  // makes it 80 points and two reports. For day 100, the account's rows for days 99 to 101 are
  // kept and the others deleted.
  ScoreResult addDailyScore(std::int64_t id, std::int64_t day, std::int64_t points, std::int64_t maxReports) override {
    std::lock_guard lock(mutex_);
    Transaction t(*this);
    if (!findIdLocked(id)) return ScoreResult::NoAccount;
    {
      // Only today's table is shown; yesterday's stays for players whose day began earlier.
      Query q(*this, "DELETE FROM daily_scores WHERE account_id = ?1 AND (day < ?2 - 1 OR day > ?2 + 1)");
      q.bind(1, id);
      q.bind(2, day);
      q.run();
    }
    {
      Query q(*this, "SELECT reports FROM daily_scores WHERE account_id = ?1 AND day = ?2");
      q.bind(1, id);
      q.bind(2, day);
      // With a limit of 3, the third report is still added and the fourth refused. The refusal
      // also rolls back the clean-up above.
      if (q.step() && q.integer(0) >= maxReports) return ScoreResult::LimitReached;
    }
    Query q(*this,
            "INSERT INTO daily_scores (account_id, day, points, reports) VALUES (?1, ?2, ?3, 1) ON CONFLICT "
            "(account_id, day) DO UPDATE SET points = daily_scores.points + excluded.points, reports = "
            "daily_scores.reports + 1");
    q.bind(1, id);
    q.bind(2, day);
    q.bind(3, points);
    q.run();
    t.commit();
    return ScoreResult::Added;
  }

  // Ties in points go to the player with fewer reports, then to the lower account id, so the order
  // is the same on every call.
  std::vector<DailyScore> dailyScores(std::int64_t day) override {
    std::lock_guard lock(mutex_);
    Query q(*this,
            "SELECT s.account_id, a.player_name, s.points, s.reports FROM daily_scores s JOIN accounts a ON a.id = "
            "s.account_id WHERE s.day = ?1 ORDER BY s.points DESC, s.reports ASC, s.account_id ASC");
    q.bind(1, day);
    std::vector<DailyScore> out;
    while (q.step()) out.push_back({q.integer(0), q.text(1), q.integer(2), q.integer(3)});
    return out;
  }

  std::vector<std::pair<std::string, std::int64_t>> tableCounts() override {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, std::int64_t>> out;
    // Fixed statements over a fixed list of table names.
    for (const auto& [table, sql] :
         {std::pair{"accounts", "SELECT COUNT(*) FROM accounts"}, std::pair{"saves", "SELECT COUNT(*) FROM saves"},
          std::pair{"save_properties", "SELECT COUNT(*) FROM save_properties"},
          std::pair{"reset_tokens", "SELECT COUNT(*) FROM reset_tokens"},
          std::pair{"player_names", "SELECT COUNT(*) FROM player_names"},
          std::pair{"campaigns", "SELECT COUNT(*) FROM campaigns"}, std::pair{"votes", "SELECT COUNT(*) FROM votes"},
          std::pair{"daily_scores", "SELECT COUNT(*) FROM daily_scores"}}) {
      Query q(*this, sql);
      out.emplace_back(table, q.step() ? q.integer(0) : 0);
    }
    return out;
  }

 private:
  // A cached prepared statement, reset and cleared of its bindings when the query ends.
  class Query {
   public:
    // The statement belongs to the connection's cache, not to this object. Two live queries with
    // the same text on one connection would share it and disturb each other, which is why callers
    // end a query's scope before the text is used again.
    Query(SqliteStorage& s, const char* sql) : s_(s), stmt_(s.prepare(sql)) {}
    // Without the reset, a query left in the middle of its rows would keep its read of the
    // database open after the method has returned.
    ~Query() { reset(); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Parameters count from 1, while result columns count from 0. SQLITE_TRANSIENT makes SQLite
    // copy the bytes, so the caller's string need not outlive the call.
    void bind(int i, std::string_view v) {
      check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    void bindBlob(int i, std::string_view v) {
      check(sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    }
    void bind(int i, std::int64_t v) { check(sqlite3_bind_int64(stmt_, i, v)); }
    // True while a row is there.
    bool step() {
      const int rc = sqlite3_step(stmt_);
      if (rc == SQLITE_ROW) return true;
      if (rc == SQLITE_DONE) return false;
      throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(s_.connection()));
    }
    void run() {
      while (step()) {
      }
    }
    // The return value is ignored because sqlite3_reset only repeats the error of the last step,
    // which step() has already thrown.
    void reset() {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
    [[nodiscard]] std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
    [[nodiscard]] std::string text(int col) const {
      // The pointer is fetched before the length, the order SQLite asks for. Using the length
      // keeps zero bytes inside a save's body, and NULL or an empty blob, which come as a null
      // pointer, become an empty string.
      const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
      const int n = sqlite3_column_bytes(stmt_, col);
      return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
    }

   private:
    void check(int rc) const {
      if (rc != SQLITE_OK) throw StorageError(std::string("sqlite bind: ") + sqlite3_errmsg(s_.connection()));
    }
    SqliteStorage& s_;
    sqlite3_stmt* stmt_;
  };

  // Rolls back unless committed; a throw inside leaves the database as it was. On a reading
  // connection it holds one view of the database for every query inside it.
  class Transaction {
   public:
    // IMMEDIATE takes the write lock at the start, so a method that checks first and writes later
    // cannot be refused the lock halfway. A reading connection needs no such lock, only a stable
    // view.
    explicit Transaction(SqliteStorage& s) : s_(s) { s_.exec(leased_ ? "BEGIN" : "BEGIN IMMEDIATE"); }
    ~Transaction() {
      // The result is ignored: SQLite may already have ended the transaction after a serious
      // error, and then there is nothing left to roll back.
      if (!done_) sqlite3_exec(s_.connection(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
      s_.exec("COMMIT");
      // Set only once COMMIT has succeeded; if it throws, the destructor still rolls back.
      done_ = true;
    }

   private:
    SqliteStorage& s_;
    bool done_ = false;
  };

  // A connection that only reads, with its own prepared statements.
  struct Reader {
    sqlite3* db = nullptr;
    std::mutex mutex;
    std::map<const char*, sqlite3_stmt*> statements;
  };

  // While one lives, the queries of this thread go to one of the reading connections, which it
  // holds alone; a read then waits neither for a write nor for its commit.
  class ReadLease {
   public:
    // The search starts at a reader chosen by the thread's id, so a thread tends to return to the
    // same connection and its prepared statements. It takes the first free one; if all are busy,
    // it waits for its first choice.
    explicit ReadLease(SqliteStorage& s) {
      const std::size_t first = std::hash<std::thread::id>{}(std::this_thread::get_id()) % s.readers_.size();
      for (std::size_t i = 0; i < s.readers_.size() && !reader_; ++i) {
        Reader& r = s.readers_[(first + i) % s.readers_.size()];
        if (r.mutex.try_lock()) reader_ = &r;
      }
      if (!reader_) {
        reader_ = &s.readers_[first];
        reader_->mutex.lock();
      }
      leased_ = reader_;
    }
    ~ReadLease() {
      // Cleared before the unlock, so this thread no longer points at a connection another may
      // take. It is set to null rather than to an earlier value, so leases must not be nested in
      // one thread.
      leased_ = nullptr;
      reader_->mutex.unlock();
    }
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;

   private:
    Reader* reader_ = nullptr;
  };

  // The connection this thread's queries go to.
  [[nodiscard]] sqlite3* connection() const { return leased_ ? leased_->db : db_; }

  // Each connection has its own cache, since a statement works only on the connection that
  // prepared it. Two equal texts at different addresses are simply prepared twice; a text built at
  // run time must not be passed, as its address could be reused for another.
  sqlite3_stmt* prepare(const char* sql) {
    auto& statements = leased_ ? leased_->statements : statements_;
    auto it = statements.find(sql);
    if (it != statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(connection(), sql, -1, &stmt, nullptr) != SQLITE_OK)
      throw StorageError(std::string("sqlite prepare: ") + sqlite3_errmsg(connection()));
    statements.emplace(sql, stmt);
    return stmt;
  }

  // Copies what the WAL holds back into the database whenever it has grown, without blocking
  // readers or the writer (a passive checkpoint); a full copy lets the next commit start the WAL
  // from its beginning again.
  void checkpoints() {
    std::unique_lock lock(checkpointMutex_);
    while (!stopCheckpoints_) {
      // Waits 50 ms, or less when close() signals. The lock is released while waiting and again
      // during the copy, so close() can set the flag at any time.
      checkpointCv_.wait_for(lock, std::chrono::milliseconds(50));
      if (stopCheckpoints_) break;
      lock.unlock();
      // The result is ignored: what a busy database or an older reader kept from being copied is
      // tried again in the next round.
      sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
      lock.lock();
    }
  }

  // The thread is stopped first because it uses checkpointDb_. Statements are finalized before
  // their connection is closed, since sqlite3_close refuses a connection that still has some. No
  // other thread may be using the storage by then.
  void close() {
    {
      std::lock_guard lock(checkpointMutex_);
      stopCheckpoints_ = true;
    }
    checkpointCv_.notify_all();
    if (checkpointer_.joinable()) checkpointer_.join();
    if (checkpointDb_) sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    sqlite3_close(checkpointDb_);
    checkpointDb_ = nullptr;
    for (Reader& r : readers_) {
      for (auto& [sql, stmt] : r.statements) sqlite3_finalize(stmt);
      r.statements.clear();
      sqlite3_close(r.db);
      r.db = nullptr;
    }
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
  }

  void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(connection(), sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // The message is copied before its buffer is freed, as SQLite allocated it and the exception
      // outlives it.
      const std::string why = err ? err : "unknown";
      sqlite3_free(err);
      throw StorageError("sqlite: " + why);
    }
  }

  void noteCampaign(std::int64_t guid, std::int64_t accountId) {
    Query q(*this, kNoteCampaign);
    q.bind(1, guid);
    q.bind(2, accountId);
    q.run();
  }

  // Rows of campaign properties, grouped into the published campaigns.
  static void readCampaigns(Query& q, std::vector<CampaignRecord>& out) {
    std::int64_t lastAccount = -1;
    std::string lastKey;
    while (q.step()) {
      const std::int64_t account = q.integer(0);
      std::string key = q.text(1);
      // A new account or key starts a new record, which works only because the rows arrive sorted
      // by both. The check for an empty list makes the first row start one whatever its values.
      if (out.empty() || account != lastAccount || key != lastKey) {
        CampaignRecord c;
        c.accountId = account;
        c.guid = campaignGuid(account, key).value_or(0);
        c.authorName = q.text(4);
        out.push_back(std::move(c));
        lastAccount = account;
        lastKey = std::move(key);
      }
      out.back().properties.emplace_back(q.text(2), q.text(3));
    }
    // The filter runs after all rows are read, because the published flag may be in any row of a
    // save. A guid of 0 marks a name that campaignGuid did not accept.
    std::erase_if(out, [](const CampaignRecord& c) { return c.guid == 0 || !publishedFlag(c.properties); });
  }

  // Covers guids from the first bound up to but not including the second. The two queries fill one
  // map, so a guid found by only one of them still gets an entry, with the other fields at their
  // defaults. The caller holds the connection and the transaction.
  std::map<std::int64_t, CampaignStats> statsLocked(std::int64_t from, std::int64_t to) {
    std::map<std::int64_t, CampaignStats> out;
    {
      Query q(*this, kSelectCampaignFigures);
      q.bind(1, from);
      q.bind(2, to);
      while (q.step()) {
        CampaignStats& s = out[q.integer(0)];
        s.publishedOrder = q.integer(1);
        s.games = q.integer(2);
        s.games2 = q.integer(3);
      }
    }
    Query q(*this, kSelectVoteSums);
    q.bind(1, from);
    q.bind(2, to);
    while (q.step()) {
      CampaignStats& s = out[q.integer(0)];
      // Counts and sums leave out votes of -1: ratings of 4, -1 and 2 give a count of 2 and a sum
      // of 6.
      s.ratingCount = q.integer(1);
      s.ratingSum = q.integer(2);
      s.difficultyCount = q.integer(3);
      s.difficultySum = q.integer(4);
    }
    return out;
  }

  bool findIdLocked(std::int64_t id) {
    Query q(*this, "SELECT 1 FROM accounts WHERE id = ?1");
    q.bind(1, id);
    return q.step();
  }

  // Properties are deleted before the save they refer to. A key that does not exist is no error,
  // so a new save can go through here too.
  void removeSave(std::int64_t id, const std::string& key) {
    for (const char* sql : {"DELETE FROM save_properties WHERE account_id = ?1 AND name_key = ?2",
                            "DELETE FROM saves WHERE account_id = ?1 AND name_key = ?2"}) {
      Query q(*this, sql);
      q.bind(1, id);
      q.bind(2, key);
      q.run();
    }
  }

  static Account readAccount(const Query& q) {
    Account a;
    a.id = q.integer(0);
    a.email = q.text(1);
    a.emailKey = q.text(2);
    a.passwordHash = q.text(3);
    a.passwordStamp = q.integer(4);
    a.newsletter = q.integer(5) != 0;
    a.playerName = q.text(6);
    a.banInfo = q.text(7);
    return a;
  }

  sqlite3* db_ = nullptr;
  std::mutex mutex_;  // the writing connection's
  // Keyed by the address of the statement's text: every statement is a literal.
  std::map<const char*, sqlite3_stmt*> statements_;
  // Up to eight leased reads run at once; a ninth waits for one of them to end.
  std::array<Reader, 8> readers_;
  sqlite3* checkpointDb_ = nullptr;
  std::thread checkpointer_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointCv_;
  bool stopCheckpoints_ = false;
  // Set per thread by ReadLease. While it is null, queries go to the writing connection, and the
  // thread must then hold mutex_.
  static inline thread_local Reader* leased_ = nullptr;
  // Stores waiting for the next commit, and whether a request is committing a batch now.
  std::mutex storeQueueMutex_;
  std::condition_variable storeQueueCv_;
  std::vector<StoreJob*> storeQueue_;
  bool storeLeader_ = false;
};

}  // namespace

std::unique_ptr<Storage> openSqliteStorage(const std::string& file) {
  // SQLite's count of the memory in use is kept under one process-wide lock that every
  // connection takes for every allocation; the server never reads it. This only takes effect
  // before the first use of SQLite in the process, and does nothing after it.
  static std::once_flag once;
  // Done before the first connection is opened, and once per process, as SQLite rejects the
  // setting after it has been initialized.
  std::call_once(once, [] { (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  return std::make_unique<SqliteStorage>(file);
}

}  // namespace server
