/*
 * Checks the preference stores at three levels: typed reads and writes that must behave alike
 * everywhere, persistence across reopening for the two file-backed stores, and details particular
 * to the plain file, the encrypted file and the process-wide pair. Changes stay in memory until
 * save(), so many tests write, save, open a second store on the same path and compare. RawDb
 * reaches the same file through its own connection to lock it, edit it or count rows, while
 * LogCapture checks what was logged.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/core/log.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/temp_dir.hpp"

namespace eng {
namespace {

using platform_test::rawFile;
using platform_test::TempDir;

// Runs SQL against a store's file behind its back (tampering, locking, simulated crashes).
class RawDb {
 public:
  // EXPECT rather than ASSERT, because a fatal gtest assertion returns from the function and
  // cannot be used in a constructor.
  explicit RawDb(const std::filesystem::path& path) { EXPECT_EQ(sqlite3_open(path.string().c_str(), &db_), SQLITE_OK); }
  ~RawDb() { sqlite3_close(db_); }
  void exec(const std::string& sql) {
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  }
  // Gives -1 when the count cannot be read. A failed prepare leaves s null, stepping it then does
  // not yield SQLITE_ROW, and finalizing a null statement does nothing. An expected count of 0 or
  // more can therefore not be met by a failed query.
  int count(const std::string& table) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, ("SELECT count(*) FROM " + table).c_str(), -1, &s, nullptr);
    const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
  }

 private:
  sqlite3* db_ = nullptr;
};

// ---- typed semantics, the same for every store -----------------------------------------------

struct StoreKind {
  const char* name;
  // Makes a fresh store for the given path. The Memory entry ignores the path, so it takes part in
  // the typed tests but cannot take part in the reopening ones.
  std::function<std::unique_ptr<Prefs>(const std::filesystem::path&)> open;
};

// gtest finds this by argument lookup and prints the store's name in failure messages; without it
// the parameter would show up as raw bytes.
void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.name; }

// The order matters: the persistence suite picks its stores by position and relies on Memory being
// first.
const StoreKind kStores[] = {
    {"Memory", [](const std::filesystem::path&) { return std::make_unique<MemoryPrefs>(); }},
    {"Sqlite", [](const std::filesystem::path& p) { return std::make_unique<SqlitePrefs>(p); }},
    {"Encrypted",
     [](const std::filesystem::path& p) { return std::make_unique<SqlitePrefs>(p, EncryptionKey::defaultKey()); }},
};

class PrefsAllStores : public ::testing::TestWithParam<StoreKind> {
 protected:
  TempDir dir;
  // Declared after dir, so it is built once the folder exists and destroyed before the folder is
  // removed.
  std::unique_ptr<Prefs> store = GetParam().open(dir / "prefs.db");
};

TEST_P(PrefsAllStores, ReadsOnlyAnswerForTheStoredType) {
  store->setInt("Int", 5);
  store->setFloat("Float", 2.5f);
  store->setString("String", "Camel");

  // The fallbacks differ from what a conversion would give. If the stored int 5 were converted for
  // getFloat, the result would be 5, not -1, and the check would fail.
  EXPECT_EQ(store->getInt("Int", -1), 5);
  EXPECT_EQ(store->getFloat("Int", -1.f), -1.f);
  EXPECT_EQ(store->getString("Int", "def"), "def");

  EXPECT_EQ(store->getFloat("Float", -1.f), 2.5f);
  EXPECT_EQ(store->getInt("Float", -1), -1);
  EXPECT_EQ(store->getString("Float", "def"), "def");

  EXPECT_EQ(store->getString("String", "def"), "Camel");
  EXPECT_EQ(store->getInt("String", -1), -1);
  EXPECT_EQ(store->getFloat("String", -1.f), -1.f);

  EXPECT_FALSE(store->has("Missing"));
  EXPECT_EQ(store->getInt("Missing"), 0);
  EXPECT_EQ(store->getFloat("Missing"), 0.f);
  EXPECT_EQ(store->getString("Missing"), "");
}

// One key holds one value of one type. After the string is written, the old int 7 must be gone, so
// getInt answers with its fallback even though the key still exists.
TEST_P(PrefsAllStores, WritingAnotherTypeReplacesTheValue) {
  store->setInt("Volume", 7);
  store->setString("Volume", "loud");
  EXPECT_TRUE(store->has("Volume"));
  EXPECT_EQ(store->getInt("Volume", -1), -1);
  EXPECT_EQ(store->getString("Volume"), "loud");
}

TEST_P(PrefsAllStores, DeleteKeyAndDeleteAll) {
  store->setInt("A", 1);
  store->setInt("B", 2);
  store->deleteKey("A");
  // Deleting a key that was never set must be accepted quietly.
  store->deleteKey("NeverThere");
  EXPECT_FALSE(store->has("A"));
  EXPECT_EQ(store->getInt("A", 9), 9);
  EXPECT_TRUE(store->has("B"));
  store->deleteAll();
  EXPECT_FALSE(store->has("B"));
  store->setInt("C", 3);  // the store stays usable after clearing
  EXPECT_EQ(store->getInt("C"), 3);
}

INSTANTIATE_TEST_SUITE_P(PlatformPrefs, PrefsAllStores, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- persistence, for both file stores ------------------------------------------------------

class PrefsFileStores : public ::testing::TestWithParam<StoreKind> {
 protected:
  std::unique_ptr<Prefs> reopen() { return GetParam().open(path); }
  TempDir dir;
  // Neither sub nor folder is created here, so opening the store has to create the missing
  // parents. The initializer uses dir, which must therefore stay declared above it.
  std::filesystem::path path = dir / "sub" / "folder" / "prefs.db";
};

TEST_P(PrefsFileStores, SavedValuesSurviveReopeningExactly) {
  using namespace std::string_literals;
  // The s suffix builds the string from the literal's full length. As a plain C string it would
  // end at "nul" and the embedded zero byte would go untested.
  const std::string awkward = "nul\0inside, \xC3\xBC and 'quotes'"s;
  {
    auto s = reopen();
    s->setInt("Max", std::numeric_limits<int>::max());
    s->setInt("Min", std::numeric_limits<int>::min());
    s->setFloat("Tiny", std::numeric_limits<float>::denorm_min());
    s->setFloat("NegZero", -0.f);
    s->setFloat("Inf", std::numeric_limits<float>::infinity());
    s->setFloat("NaN", std::numeric_limits<float>::quiet_NaN());
    s->setString("Awkward", awkward);
    s->setString("", "empty key");
    s->setString("EmptyValue", "");
    ASSERT_TRUE(s->save());
  }
  auto s = reopen();
  EXPECT_EQ(s->getInt("Max"), std::numeric_limits<int>::max());
  EXPECT_EQ(s->getInt("Min"), std::numeric_limits<int>::min());
  EXPECT_EQ(s->getFloat("Tiny"), std::numeric_limits<float>::denorm_min());
  // Comparing with == would not do, as -0 equals 0. The fallback of 1 has no sign bit, so a
  // missing key fails here too.
  EXPECT_TRUE(std::signbit(s->getFloat("NegZero", 1.f)));
  EXPECT_EQ(s->getFloat("Inf"), std::numeric_limits<float>::infinity());
  // NaN is unequal even to itself, so it needs isnan instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(s->getFloat("NaN")));
  EXPECT_EQ(s->getString("Awkward"), awkward);
  EXPECT_EQ(s->getString(""), "empty key");
  EXPECT_TRUE(s->has("EmptyValue"));
  // The non-empty fallback tells a stored empty string from a missing key.
  EXPECT_EQ(s->getString("EmptyValue", "def"), "");
  // Types survive too: the int is still not a float after the round trip.
  EXPECT_EQ(s->getFloat("Max", -1.f), -1.f);
}

TEST_P(PrefsFileStores, UnsavedWritesAndDeletesAreLostOnReopen) {
  {
    auto s = reopen();
    s->setInt("Kept", 1);
    s->setInt("Doomed", 2);
    ASSERT_TRUE(s->save());
    // These three changes cover an overwrite, a new key and a delete, all pending when the store
    // goes out of scope. Its destructor must discard them, not save them.
    s->setInt("Kept", 100);
    s->setInt("New", 3);
    s->deleteKey("Doomed");
  }
  auto s = reopen();
  EXPECT_EQ(s->getInt("Kept"), 1);
  EXPECT_FALSE(s->has("New"));
  EXPECT_EQ(s->getInt("Doomed"), 2);
}

TEST_P(PrefsFileStores, SavedDeletesAndClearsReachTheFile) {
  {
    auto s = reopen();
    s->setInt("A", 1);
    s->setInt("B", 2);
    s->setInt("C", 3);
    ASSERT_TRUE(s->save());
    // A delete saved on its own, after the row is already in the file, shows that save() also
    // removes rows and does not just write the values still present.
    s->deleteKey("A");
    ASSERT_TRUE(s->save());
  }
  {
    auto s = reopen();
    EXPECT_FALSE(s->has("A"));
    EXPECT_TRUE(s->has("B"));
    // Clearing and then writing before the save keeps only what came after the clear.
    s->deleteAll();
    s->setInt("D", 4);
    ASSERT_TRUE(s->save());
  }
  auto s = reopen();
  EXPECT_FALSE(s->has("B"));
  EXPECT_FALSE(s->has("C"));
  EXPECT_EQ(s->getInt("D"), 4);
}

TEST_P(PrefsFileStores, ExitWithoutSaveKeepsTheLastSave) {
  // The child saves once, writes more and dies without cleaning up, as a crash would.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No gtest assertions in the child: a failure recorded there would stay in its copy of the
    // process. The outcome of save() travels back as the exit code instead.
    auto s = reopen();
    s->setString("Callsign", "Saved");
    const bool ok = s->save();
    s->setString("Callsign", "Unsaved");
    s->setInt("Extra", 1);
    // _exit skips destructors, so the store gets no chance to write on closing. It also keeps the
    // child's copy of TempDir from deleting the folder that the parent is about to read.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto s = reopen();
  EXPECT_EQ(s->getString("Callsign"), "Saved");
  EXPECT_FALSE(s->has("Extra"));
}

// The end of the range is exclusive, so kStores + 1 to kStores + 3 covers Sqlite and Encrypted and
// leaves out Memory, which has no file to reopen.
INSTANTIATE_TEST_SUITE_P(PlatformPrefs, PrefsFileStores, ::testing::ValuesIn(kStores + 1, kStores + 3),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the plain SQLite store --------------------------------------------------------------

TEST(PlatformSqlitePrefs, UnsavedWritesNeverReachTheFile) {
  TempDir dir;
  const auto path = dir / "prefs.db";
  SqlitePrefs s(path);
  ASSERT_TRUE(s.isOpen());
  s.setString("Callsign", "UnsavedMarker");
  EXPECT_TRUE(s.hasUnsavedChanges());
  // Searches the bytes on disk while the store is still open, so a value written early inside an
  // open transaction could be noticed as well.
  EXPECT_EQ(rawFile(path).find("UnsavedMarker"), std::string::npos);
  ASSERT_TRUE(s.save());
  EXPECT_FALSE(s.hasUnsavedChanges());
  // The plain store keeps text readable, which also shows the search above can find it.
  EXPECT_NE(rawFile(path).find("UnsavedMarker"), std::string::npos);
}

TEST(PlatformSqlitePrefs, FailedSaveLeavesFileAloneAndRetriesLater) {
  TempDir dir;
  const auto path = dir / "prefs.db";
  SqlitePrefs s(path);
  s.setInt("Level", 1);
  ASSERT_TRUE(s.save());
  s.setInt("Level", 2);
  s.setInt("Medals", 5);
  {
    RawDb other(path);
    // The second connection now holds the lock that a writer needs, so save() has to fail until
    // the ROLLBACK below.
    other.exec("BEGIN EXCLUSIVE");
    LogCapture cap;
    EXPECT_FALSE(s.save());
    EXPECT_EQ(cap.countContaining("prefs: cannot save"), 1u);
    // A failed save must keep its changes pending. That is what lets the later save() write Level
    // 2 and Medals 5 without either being set again.
    EXPECT_TRUE(s.hasUnsavedChanges());
    other.exec("ROLLBACK");
  }
  // Reads through a separate temporary store, because s itself would answer with its unsaved 2.
  EXPECT_EQ(SqlitePrefs(path).getInt("Level"), 1);
  ASSERT_TRUE(s.save());
  SqlitePrefs again(path);
  EXPECT_EQ(again.getInt("Level"), 2);
  EXPECT_EQ(again.getInt("Medals"), 5);
}

TEST(PlatformSqlitePrefs, SaveCutOffMidwayIsRolledBack) {
  TempDir dir;
  const auto path = dir / "prefs.db";
  {
    SqlitePrefs s(path);
    s.setInt("A", 1);
    s.setInt("B", 2);
    ASSERT_TRUE(s.save());
  }
  // A child process starts a save the way the store does and is killed halfway through,
  // leaving a hot journal behind.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Uses SQLite directly because the store's save() cannot be stopped halfway. At the moment of
    // death, A has become 100 and B is gone, values that the checks at the end would notice if
    // they survived.
    sqlite3* db = nullptr;
    sqlite3_open(path.string().c_str(), &db);
    sqlite3_exec(db,
                 "BEGIN IMMEDIATE; DELETE FROM prefs;"
                 "INSERT INTO prefs (key, kind, value) VALUES ('A', 0, 100)",
                 nullptr, nullptr, nullptr);
    // Without the flush the changed pages could still sit in the child's memory when it exits. The
    // database file would then be untouched and nothing would need rolling back.
    sqlite3_db_cacheflush(db);  // force the half-written pages into the file itself
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  auto journal = path;
  // += appends to the file name itself and gives prefs.db-journal, the name SQLite uses for its
  // rollback journal. The / operator would add a path component instead.
  journal += "-journal";
  ASSERT_TRUE(files::exists(journal));  // the crash really happened mid-transaction
  // Opening and reading the database makes SQLite find the leftover journal and restore the pages
  // saved in it, so both original values return.
  SqlitePrefs s(path);
  EXPECT_EQ(s.getInt("A"), 1);
  EXPECT_EQ(s.getInt("B"), 2);
}

TEST(PlatformSqlitePrefs, SaveWithNothingPendingIsHarmless) {
  TempDir dir;
  SqlitePrefs s(dir / "prefs.db");
  EXPECT_TRUE(s.save());
  // Removing an absent key changes nothing, so it must not mark the store as having something to
  // save.
  s.deleteKey("NotThere");
  EXPECT_FALSE(s.hasUnsavedChanges());
}

TEST(PlatformSqlitePrefs, UnreadableFileStillWorksInMemory) {
  TempDir dir;
  const auto path = dir / "prefs.db";
  ASSERT_TRUE(files::writeText(path, std::string(4096, 'x')));  // not a database
  LogCapture cap;
  SqlitePrefs s(path);
  EXPECT_FALSE(s.isOpen());
  EXPECT_EQ(cap.countContaining("prefs: cannot"), 1u);
  s.setInt("Volume", 3);
  EXPECT_EQ(s.getInt("Volume"), 3);
  // Reads and writes go on in memory, but save() has no open database to write to and must report
  // failure so that the caller does not assume the value was kept.
  EXPECT_FALSE(s.save());
  EXPECT_EQ(rawFile(path), std::string(4096, 'x'));  // the broken file is not overwritten
}

// ---- the encrypted store ----------------------------------------------------------------

TEST(PlatformEncryptedPrefs, FileHoldsNoNameOrValueInTheClear) {
  TempDir dir;
  const auto path = dir / "secure.db";
  {
    SqlitePrefs s(path, EncryptionKey::defaultKey());
    s.setString("PilotCallsignKey", "RedBaronSecretValue");
    s.setInt("CoinBalanceKey", 1234567890);
    ASSERT_TRUE(s.save());
    // The second save replaces a value already on disk, so the search below covers both the old
    // text and the new one.
    s.setString("PilotCallsignKey", "OverwrittenSecret");
    ASSERT_TRUE(s.save());
  }
  const std::string raw = rawFile(path);
  ASSERT_FALSE(raw.empty());
  // Mostly shorter pieces of the names and values are searched, so that a partly readable one is
  // found as well. The number is looked for in its decimal text form.
  for (const char* secret :
       {"PilotCallsign", "RedBaronSecret", "OverwrittenSecret", "CoinBalance", "1234567890", "q8unl8qnd4ko1bej"}) {
    EXPECT_EQ(raw.find(secret), std::string::npos) << secret;
  }
  SqlitePrefs s(path, EncryptionKey::defaultKey());
  EXPECT_EQ(s.getString("PilotCallsignKey"), "OverwrittenSecret");
  EXPECT_EQ(s.getInt("CoinBalanceKey"), 1234567890);
  // Three writes to two names must leave two rows. A third would mean that the overwrite had added
  // a row and not found the existing one.
  EXPECT_EQ(RawDb(path).count("secure_prefs"), 2);  // an overwrite replaces its row
}

TEST(PlatformEncryptedPrefs, KeyTextMustBeSixteenCharacters) {
  // The three texts have 5, 17 and 16 characters, so the length is tested on both sides of the
  // limit.
  EXPECT_FALSE(EncryptionKey::fromText("short").has_value());
  EXPECT_FALSE(EncryptionKey::fromText("seventeen chars!!").has_value());
  EXPECT_TRUE(EncryptionKey::fromText("exactly16chars!!").has_value());
}

TEST(PlatformEncryptedPrefs, WrongKeySeesNothingAndSaysSo) {
  TempDir dir;
  const auto path = dir / "secure.db";
  {
    SqlitePrefs s(path, EncryptionKey::defaultKey());
    s.setInt("A", 1);
    s.setInt("B", 2);
    ASSERT_TRUE(s.save());
  }
  LogCapture cap;
  // This text has exactly 16 characters, so fromText returns a value and the dereference is valid.
  SqlitePrefs s(path, *EncryptionKey::fromText("another16charkey"));
  EXPECT_FALSE(s.has("A"));
  EXPECT_FALSE(s.has("B"));
  // Both rows are reported in a single line with a count, not one line for each row.
  EXPECT_EQ(cap.count("prefs: ignored 2 record(s) in " + path.string() + " that failed authentication"), 1u);
}

// Each edit breaks the row stored first; the other row must still load.
struct Tamper {
  const char* name;
  // Run as it stands on the encrypted table, with no store open on the file.
  const char* sql;
};

void PrintTo(const Tamper& t, std::ostream* os) { *os << t.name; }

class EncryptedPrefsTamper : public ::testing::TestWithParam<Tamper> {};

TEST_P(EncryptedPrefsTamper, AlteredRowIsDroppedOthersKept) {
  TempDir dir;
  const auto path = dir / "secure.db";
  {
    SqlitePrefs s(path, EncryptionKey::defaultKey());
    s.setString("First", "one");
    // Saving before Second exists gives First the lower rowid, and min(rowid) in the edits then
    // selects it. A single save for both would leave their order to the store.
    ASSERT_TRUE(s.save());
    s.setString("Second", "two");
    ASSERT_TRUE(s.save());
  }
  // The temporary RawDb closes its connection at the end of this statement, so the edit is
  // complete before the store opens the file.
  RawDb(path).exec(GetParam().sql);
  LogCapture cap;
  SqlitePrefs s(path, EncryptionKey::defaultKey());
  EXPECT_FALSE(s.has("First"));
  EXPECT_EQ(s.getString("Second"), "two");
  EXPECT_EQ(cap.count("prefs: ignored 1 record(s) in " + path.string() + " that failed authentication"), 1u);
}

// A macro and not a constant, because the compiler joins adjacent string literals only. It is
// undefined again right after the table.
#define FIRST_ROW " WHERE rowid = (SELECT min(rowid) FROM secure_prefs)"
// The edits range from damaged bytes to misplaced ones. Copying the value or the name from the
// other row uses bytes the store wrote itself, so the row is dropped only if the check ties name
// and value together. A new edit must hit just the first row, since the test expects one ignored
// record and a readable Second.
const Tamper kTampers[] = {
    {"RandomValue", "UPDATE secure_prefs SET value = randomblob(length(value))" FIRST_ROW},
    {"TruncatedValue", "UPDATE secure_prefs SET value = substr(value, 1, length(value) - 1)" FIRST_ROW},
    {"ValueFromOtherRow",
     "UPDATE secure_prefs SET value = (SELECT value FROM secure_prefs ORDER BY rowid DESC LIMIT 1)" FIRST_ROW},
    {"NameFromOtherRow",
     "UPDATE secure_prefs SET name = (SELECT name FROM secure_prefs ORDER BY rowid DESC LIMIT 1)" FIRST_ROW},
    {"LookupColumnEdited", "UPDATE secure_prefs SET key = 'f' || substr(key, 2)" FIRST_ROW},
    {"EmptyBlobs", "UPDATE secure_prefs SET name = x'', value = x''" FIRST_ROW},
};
#undef FIRST_ROW

INSTANTIATE_TEST_SUITE_P(PlatformPrefs, EncryptedPrefsTamper, ::testing::ValuesIn(kTampers),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- process-wide stores ----------------------------------------------------------------

TEST(PlatformPrefsGlobal, FallsBackToMemoryWithOneWarning) {
  // Passing null for both stores returns the process to having none installed, so the first access
  // below has to create the memory fallback.
  prefs::install(nullptr, nullptr);
  LogCapture cap;
  prefs::plain().setInt("X", 1);
  prefs::encrypted().setInt("X", 2);
  EXPECT_EQ(prefs::plain().getInt("X"), 1);
  EXPECT_EQ(prefs::encrypted().getInt("X"), 2);  // two separate stores
  // Four calls on two stores share one warning; it is not repeated for each store or each access.
  EXPECT_EQ(cap.countLevel(LogLevel::Warning), 1u);
  EXPECT_EQ(cap.count("prefs: no preference stores installed, keeping preferences in memory only"), 1u);
  // The stores are global to the process, so values left here would be visible to later tests.
  prefs::install(nullptr, nullptr);
}

TEST(PlatformPrefsGlobal, InstalledStoresAreTheOnesUsed) {
  auto plain = std::make_unique<MemoryPrefs>();
  auto secure = std::make_unique<MemoryPrefs>();
  // Taken before the unique_ptrs are moved away. The pointers stay valid while prefs owns the
  // stores, which ends at the install call at the bottom.
  MemoryPrefs* plainPtr = plain.get();
  MemoryPrefs* securePtr = secure.get();
  LogCapture cap;
  prefs::install(std::move(plain), std::move(secure));
  EXPECT_EQ(&prefs::plain(), plainPtr);
  EXPECT_EQ(&prefs::encrypted(), securePtr);
  EXPECT_TRUE(prefs::plain().save());
  EXPECT_EQ(plainPtr->saveCount(), 1);
  // Saving one store must not save the other.
  EXPECT_EQ(securePtr->saveCount(), 0);
  EXPECT_EQ(cap.countLevel(LogLevel::Warning), 0u);
  prefs::install(nullptr, nullptr);
}

}  // namespace
}  // namespace eng
