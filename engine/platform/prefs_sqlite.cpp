/*
 * Keeps preferences in one SQLite table mirrored in memory. A constructor runs open(), which
 * creates the table, loads its usable rows into `values` and prepares the statements that save()
 * reuses. Setters change `values` and note the name in `dirty`; save() replays those names in one
 * transaction, using the value each has by then. With a `key`, rows are sealed and found by the
 * HMAC of their name, but the flow is the same. An error while opening ends in fail(), which
 * leaves an empty store that works in memory only.
 */
#include <sqlite3.h>

#include <bit>
#include <limits>
#include <set>
#include <system_error>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/platform/crypto.hpp"
#include "engine/platform/prefs.hpp"

namespace eng {
namespace {

// Value kinds as stored in the plain table and as the first byte of an encrypted value.
enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

// One prepared statement, reset after every use so it can be bound again.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql) {
    // A failed prepare leaves a null statement. Callers test for it through operator bool before
    // the first use.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) {}
  // Swapping hands the old statement to the right-hand side, whose destructor finalizes it.
  // close() relies on this when it assigns an empty Statement.
  Statement& operator=(Statement&& o) noexcept {
    std::swap(stmt_, o.stmt_);
    return *this;
  }
  explicit operator bool() const { return stmt_ != nullptr; }
  sqlite3_stmt* get() const { return stmt_; }

  // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary such as the
  // result of lookupHash() may be passed. Parameters count from 1, while the columns read below
  // count from 0.
  void bindText(int i, std::string_view s) {
    sqlite3_bind_text(stmt_, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  void bindBlob(int i, const std::vector<std::uint8_t>& b) {
    sqlite3_bind_blob(stmt_, i, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
  }
  // Runs a statement that returns no rows; true on success. Leaves the statement reusable.
  bool run() {
    // The reset and the clearing happen on failure too, so one row's bindings cannot carry over
    // into the next.
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    return rc == SQLITE_DONE;
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

std::string columnText(sqlite3_stmt* s, int i) {
  // The text is fetched before its length because the fetch may convert the value, and the length
  // must describe the converted form. Using the length keeps embedded zero bytes; NULL becomes an
  // empty string.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(s, i))) : std::string();
}

std::vector<std::uint8_t> columnBlob(sqlite3_stmt* s, int i) {
  // SQLite returns a null pointer for a zero-length blob as well as for NULL; both become an empty
  // vector.
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, i));
  const int n = sqlite3_column_bytes(s, i);
  return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

// Encrypted values are a kind byte followed by the little-endian int or float bits, or the
// string's bytes.
std::string encodeValue(const PrefValues::Value& v) {
  // The int 300 is 0x12C and becomes 00 2C 01 00 00; the float 1.0 has the bits 0x3F800000 and
  // becomes 01 00 00 80 3F.
  std::string out;
  auto put32 = [&](std::uint32_t x) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((x >> (8 * i)) & 0xFF));
  };
  if (const int* i = std::get_if<int>(&v)) {
    out.push_back(static_cast<char>(kInt));
    put32(static_cast<std::uint32_t>(*i));
  } else if (const float* f = std::get_if<float>(&v)) {
    out.push_back(static_cast<char>(kFloat));
    put32(std::bit_cast<std::uint32_t>(*f));
  } else {
    out.push_back(static_cast<char>(kString));
    out += std::get<std::string>(v);
  }
  return out;
}

std::optional<PrefValues::Value> decodeValue(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  const int kind = static_cast<unsigned char>(bytes[0]);
  bytes.remove_prefix(1);
  // Reads four bytes without checking, so each numeric case must test the size first. A string
  // needs no such test: a lone kind byte is the empty string.
  auto get32 = [&]() {
    std::uint32_t x = 0;
    for (int i = 0; i < 4; ++i) x |= std::uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return x;
  };
  switch (kind) {
    case kInt:
      if (bytes.size() != 4) return std::nullopt;
      return PrefValues::Value(static_cast<int>(get32()));
    case kFloat:
      if (bytes.size() != 4) return std::nullopt;
      return PrefValues::Value(std::bit_cast<float>(get32()));
    case kString: return PrefValues::Value(std::string(bytes));
    default: return std::nullopt;
  }
}

// The two prefixes tie a box to its column as well as its row: a name box copied into the value
// column of the same row does not open.
std::string nameAad(std::string_view hash) { return "name:" + std::string(hash); }
std::string valueAad(std::string_view hash) { return "value:" + std::string(hash); }

}  // namespace

struct SqlitePrefs::Impl {
  std::filesystem::path path;
  std::optional<EncryptionKey> key;
  // Once open() has returned, this is non-null only if every step of it succeeded; isOpen() and
  // save() rely on that.
  sqlite3* db = nullptr;
  PrefValues values;
  // Keys changed since the last save; a key missing from `values` was deleted.
  std::set<std::string, std::less<>> dirty;
  // deleteAll() was called since the last save: the table is emptied before `dirty` is applied.
  bool clearPending = false;
  Statement begin, commit, rollback, upsert, remove, clear;

  ~Impl() { close(); }

  void close() {
    // Statements go first, since sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    for (Statement* s : {&begin, &commit, &rollback, &upsert, &remove, &clear}) *s = Statement();
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  [[nodiscard]] std::string lastError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  // Gives the same text for the same name each time, so a replace or delete finds its row without
  // opening any name box. Needs `key` to be set.
  std::string lookupHash(std::string_view name) const {
    const auto& k = key->lookupKey();
    const std::string_view macKey(reinterpret_cast<const char*>(k.data()), k.size());
    const auto digest = crypto::hmacSha256(macKey, name);
    return crypto::toHex(digest);
  }

  void open() {
    std::error_code ec;
    // The error is not checked here: if the folder is missing, opening the file fails next and is
    // reported there.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      fail("open");
      return;
    }
    // Another connection holding the file briefly (a backup tool, a second window) should not
    // make a save fail at once, but a stuck lock must not freeze the frame for long either.
    sqlite3_busy_timeout(db, 100);
    // The plain `value` column has no declared type, so SQLite keeps what was bound: the string
    // "12" stays text and does not turn into a number.
    const char* create = key ? "CREATE TABLE IF NOT EXISTS secure_prefs (key TEXT PRIMARY KEY NOT NULL, "
                               "name BLOB NOT NULL, value BLOB NOT NULL)"
                             : "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                               "kind INTEGER NOT NULL, value)";
    Statement createTable(db, create);
    if (!createTable || !createTable.run()) return fail("create table in");
    if (!(key ? loadEncrypted() : loadPlain())) return fail("read");

    // Prepared after the table exists, because preparing a statement on a missing table fails.
    // IMMEDIATE takes the write lock at the start, so a file locked by another writer stops save()
    // before any row is touched.
    begin = Statement(db, "BEGIN IMMEDIATE");
    commit = Statement(db, "COMMIT");
    rollback = Statement(db, "ROLLBACK");
    if (key) {
      upsert = Statement(db, "INSERT OR REPLACE INTO secure_prefs (key, name, value) VALUES (?1, ?2, ?3)");
      remove = Statement(db, "DELETE FROM secure_prefs WHERE key = ?1");
      clear = Statement(db, "DELETE FROM secure_prefs");
    } else {
      upsert = Statement(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)");
      remove = Statement(db, "DELETE FROM prefs WHERE key = ?1");
      clear = Statement(db, "DELETE FROM prefs");
    }
    if (!begin || !commit || !rollback || !upsert || !remove || !clear) fail("prepare");
  }

  void fail(std::string_view what) {
    // Logged before close(), which clears the handle lastError() reads from. Emptying `values`
    // drops rows loaded before the error, so the store starts empty and not half loaded.
    log::error("prefs: cannot {} {}: {}", what, path.string(), lastError());
    values.clear();
    close();
  }

  bool loadPlain() {
    Statement select(db, "SELECT key, kind, value FROM prefs");
    if (!select) return false;
    int skipped = 0;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      sqlite3_stmt* s = select.get();
      std::string name = columnText(s, 0);
      switch (sqlite3_column_int(s, 1)) {
        case kInt: values.set(name, sqlite3_column_int(s, 2)); break;
        case kFloat:
          // SQLite stores a NaN as NULL, so NULL under a float kind reads back as NaN.
          values.set(name, sqlite3_column_type(s, 2) == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                                                    : static_cast<float>(sqlite3_column_double(s, 2)));
          break;
        case kString: values.set(name, columnText(s, 2)); break;
        default: ++skipped;
      }
    }
    if (skipped > 0) log::warn("prefs: ignored {} records of unknown kind in {}", skipped, path.string());
    // The loop also ends on a read error; only SQLITE_DONE means that the whole table was seen.
    return rc == SQLITE_DONE;
  }

  bool loadEncrypted() {
    Statement select(db, "SELECT key, name, value FROM secure_prefs");
    if (!select) return false;
    const auto& cipherKey = key->cipherKey();
    int rejected = 0;
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
      sqlite3_stmt* s = select.get();
      const std::string hash = columnText(s, 0);
      // Both boxes are opened against the hash in their own row. A failure skips that row alone
      // and the load goes on.
      const auto name = crypto::aes128GcmOpen(cipherKey, columnBlob(s, 1), nameAad(hash));
      const auto plain = crypto::aes128GcmOpen(cipherKey, columnBlob(s, 2), valueAad(hash));
      const auto value = plain ? decodeValue(*plain) : std::nullopt;
      // The hash check catches a row whose lookup column was edited on its own.
      if (!name || !value || lookupHash(*name) != hash) {
        ++rejected;
        continue;
      }
      values.set(*name, *value);
    }
    if (rejected > 0) {
      log::error("prefs: ignored {} record(s) in {} that failed authentication", rejected, path.string());
    }
    return rc == SQLITE_DONE;
  }

  // Only binds the row to `upsert`; the caller has to run it.
  void writeRow(const std::string& name, const PrefValues::Value& v) {
    if (key) {
      const std::string hash = lookupHash(name);
      const auto& cipherKey = key->cipherKey();
      upsert.bindText(1, hash);
      upsert.bindBlob(2, crypto::aes128GcmSeal(cipherKey, name, nameAad(hash)));
      upsert.bindBlob(3, crypto::aes128GcmSeal(cipherKey, encodeValue(v), valueAad(hash)));
      return;
    }
    upsert.bindText(1, name);
    sqlite3_stmt* s = upsert.get();
    if (const int* i = std::get_if<int>(&v)) {
      sqlite3_bind_int(s, 2, kInt);
      sqlite3_bind_int(s, 3, *i);
    } else if (const float* f = std::get_if<float>(&v)) {
      sqlite3_bind_int(s, 2, kFloat);
      // Widening a float to double is exact, so the cast back in loadPlain() returns the same
      // number.
      sqlite3_bind_double(s, 3, *f);
    } else {
      sqlite3_bind_int(s, 2, kString);
      upsert.bindText(3, std::get<std::string>(v));
    }
  }

  bool applyPending() {
    // Must run inside the transaction, with the clear first. After deleteAll() and setInt("a", 1),
    // the table is emptied and then "a" is inserted; the other order would lose "a".
    if (clearPending && !clear.run()) return false;
    for (const std::string& name : dirty) {
      if (const auto* v = values.find(name)) {
        writeRow(name, *v);
        if (!upsert.run()) return false;
      } else {
        remove.bindText(1, key ? lookupHash(name) : name);
        if (!remove.run()) return false;
      }
    }
    return true;
  }

  bool save() {
    if (dirty.empty() && !clearPending) return true;
    if (!db) return false;
    if (!begin.run()) {
      log::warn("prefs: cannot save {}: {}", path.string(), lastError());
      return false;
    }
    // The error text is read before the rollback can replace it. A failed COMMIT may leave the
    // transaction open, and without the rollback the next BEGIN would fail.
    if (!applyPending() || !commit.run()) {
      log::warn("prefs: cannot save {}: {}", path.string(), lastError());
      rollback.run();
      return false;
    }
    // Reached only after a successful commit, so a failed save keeps its changes for the next try.
    dirty.clear();
    clearPending = false;
    return true;
  }

  // Looks the name up first, so a key that is already marked costs no new string.
  void touch(std::string_view name) {
    if (dirty.find(name) == dirty.end()) dirty.emplace(name);
  }
};

SqlitePrefs::SqlitePrefs(const std::filesystem::path& path) : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  impl_->open();
}

SqlitePrefs::SqlitePrefs(const std::filesystem::path& path, const EncryptionKey& key)
    : impl_(std::make_unique<Impl>()) {
  impl_->path = path;
  // Must be set before open(), which picks the table, the loader and the statements by it.
  impl_->key = key;
  impl_->open();
}

// Defined here because unique_ptr needs the complete Impl to destroy it.
SqlitePrefs::~SqlitePrefs() = default;

bool SqlitePrefs::has(std::string_view key) const { return impl_->values.has(key); }
int SqlitePrefs::getInt(std::string_view key, int def) const { return impl_->values.get(key, def); }
float SqlitePrefs::getFloat(std::string_view key, float def) const { return impl_->values.get(key, def); }
std::string SqlitePrefs::getString(std::string_view key, std::string_view def) const {
  const auto* v = impl_->values.find(key);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(def);
}

void SqlitePrefs::setInt(std::string_view key, int value) {
  impl_->values.set(key, value);
  impl_->touch(key);
}
void SqlitePrefs::setFloat(std::string_view key, float value) {
  impl_->values.set(key, value);
  impl_->touch(key);
}
void SqlitePrefs::setString(std::string_view key, std::string_view value) {
  impl_->values.set(key, std::string(value));
  impl_->touch(key);
}
void SqlitePrefs::deleteKey(std::string_view key) {
  // A key that is not in memory marks nothing. One that was set and deleted between two saves is
  // still marked, and its DELETE simply matches no row.
  if (impl_->values.erase(key)) impl_->touch(key);
}
void SqlitePrefs::deleteAll() {
  impl_->values.clear();
  // Emptying the table supersedes the earlier pending changes, so only names touched after this
  // call need replaying.
  impl_->dirty.clear();
  impl_->clearPending = true;
}
bool SqlitePrefs::save() { return impl_->save(); }

bool SqlitePrefs::isOpen() const { return impl_->db != nullptr; }
// `clearPending` counts by itself, since `dirty` is empty right after deleteAll().
bool SqlitePrefs::hasUnsavedChanges() const { return !impl_->dirty.empty() || impl_->clearPending; }
const std::filesystem::path& SqlitePrefs::path() const { return impl_->path; }

}  // namespace eng
