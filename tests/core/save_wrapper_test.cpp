// The preferences facade: values in the encrypting store, the off-by-default JSON record, and
// values that survive a restart of the executable.
#include <gtest/gtest.h>

#include "run_game.hpp"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core_fixture.hpp"
#include "engine/platform/crypto.hpp"

using coretest::CoreTest;

namespace {

// Adds nothing to the fixture; it only gives these tests a group name of their own.
class SaveWrapperTest : public CoreTest {};

TEST_F(SaveWrapperTest, ValuesLiveInTheEncryptingStore) {
  EXPECT_FALSE(SaveWrapper::IsUseWrapper());
  // A key that was not set reads as an empty text or zero, unless the caller passes a default of
  // its own.
  EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_0"), "");
  EXPECT_EQ(SaveWrapper::GetInt("n"), 0);
  EXPECT_EQ(SaveWrapper::GetFloat("f"), 0.f);
  EXPECT_EQ(SaveWrapper::GetInt("n", 5), 5);
  EXPECT_EQ(SaveWrapper::GetFloat("f", 1.5f), 1.5f);
  EXPECT_EQ(SaveWrapper::GetString("s", "dflt"), "dflt");

  // The fixture may have saved before, so the checks below compare with this count and not with
  // zero.
  const int saves = e->encryptedPrefs().saveCount();
  SaveWrapper::SetString("Save_ZQ_0", "2;1;");
  SaveWrapper::SetInt("n", -3);
  SaveWrapper::SetFloat("f", 0.25f);
  EXPECT_EQ(SaveWrapper::GetString("Save_ZQ_0"), "2;1;");
  EXPECT_EQ(SaveWrapper::GetInt("n"), -3);
  EXPECT_EQ(SaveWrapper::GetFloat("f"), 0.25f);
  // Asks the store directly, past the facade, to show where the value really went.
  EXPECT_EQ(e->encryptedPrefs().getString("Save_ZQ_0"), "2;1;");
  EXPECT_FALSE(e->plainPrefs().has("Save_ZQ_0")) << "never in the plain store";

  EXPECT_EQ(e->encryptedPrefs().saveCount(), saves) << "the three sets wrote nothing to disk by themselves";
  SaveWrapper::Save();
  EXPECT_EQ(e->encryptedPrefs().saveCount(), saves + 1);

  SaveWrapper::DeleteKey("n");
  EXPECT_EQ(e->encryptedPrefs().saveCount(), saves + 1) << "nor does a delete";
  EXPECT_FALSE(SaveWrapper::HasKey("n")) << "gone at once, before any Save";
  EXPECT_TRUE(SaveWrapper::HasKey("f"));
}

TEST_F(SaveWrapperTest, TheJsonRecordLoadsOnceAndStoresOnlyWhenLoaded) {
  // Without a loaded record, storing does nothing. Otherwise it could replace a stored record with
  // an empty one.
  SaveWrapper::StoreWrapper();
  EXPECT_FALSE(e->encryptedPrefs().has("saveGame")) << "nothing loaded, nothing written";
  e->encryptedPrefs().setString("saveGame", R"({"a":1})");
  SaveWrapper::LoadWrapper();
  ASSERT_TRUE(SaveWrapper::jsonSave);
  EXPECT_EQ((*SaveWrapper::jsonSave)["a"], 1);
  // Changes the stored text behind the loaded record. The second load must not read it, or changes
  // made in memory since the first load would be lost.
  e->encryptedPrefs().setString("saveGame", R"({"a":2})");
  SaveWrapper::LoadWrapper();
  EXPECT_EQ((*SaveWrapper::jsonSave)["a"], 1) << "the first loaded record is kept";
  (*SaveWrapper::jsonSave)["b"] = "x";
  const int saves = e->encryptedPrefs().saveCount();
  // Writes the record as it is in memory, so the 2 stored in between is overwritten by 1, and
  // saves the store once in the same call.
  SaveWrapper::StoreWrapper();
  EXPECT_EQ(e->encryptedPrefs().getString("saveGame"), R"({"a":1,"b":"x"})");
  EXPECT_EQ(e->encryptedPrefs().saveCount(), saves + 1);
}

TEST_F(SaveWrapperTest, AStoredRecordThatIsNoObjectStartsEmpty) {
  // An array that is cut off cannot be parsed. The load reports one error and goes on with an
  // empty object, so callers can still set fields in it.
  e->encryptedPrefs().setString("saveGame", "[1,2");
  SaveWrapper::LoadWrapper();
  ASSERT_TRUE(SaveWrapper::jsonSave);
  EXPECT_TRUE(SaveWrapper::jsonSave->is_object());
  EXPECT_TRUE(SaveWrapper::jsonSave->empty());
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 1u);
}

TEST_F(SaveWrapperTest, TheStoreSetUpRunsOnceAndNamesNoKey) {
  // The second call must find the set-up done and return quietly, hence the single log line
  // expected below.
  SaveWrapper::SetupEncryptedStore();
  SaveWrapper::SetupEncryptedStore();
  EXPECT_TRUE(SaveWrapper::IsEncryptedStoreSetUp());
  EXPECT_EQ(
      e->log().count("SaveWrapper: encrypted preferences set up (in-memory store, plain copy off, device lock off)"),
      1u);
  // Looks through the whole log, not just the set-up line, since the key must not be printed by
  // any other message either.
  for (const auto& line : e->log().lines()) EXPECT_EQ(line.text.find(eng::kDefaultPrefsKey), std::string::npos);
}

using coretest::runGame;

TEST(SaveWrapperRestart, ValuesSurviveARestartOfTheExecutable) {
  const std::filesystem::path binary = std::filesystem::path(AERODROME_BINARY_DIR) / "aerodrome";
  ASSERT_TRUE(std::filesystem::exists(binary)) << "build the aerodrome target first: " << binary;
  // Six random bytes give twelve hex digits, so each test run gets a folder of its own and the
  // first start finds no stored values.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("aerodrome-restart-" + eng::crypto::toHex(eng::crypto::randomBytes(6)));
  int code = -1;
  const std::string first = runGame(dir, "--headless --fixed-step --frames 2 --prefs-check", &code);
  EXPECT_EQ(code, 0) << first;
  EXPECT_NE(first.find("SaveWrapper run check: run 1"), std::string::npos) << first;
  // The same folder again: the run number goes from 1 to 2 only if the first process left its
  // value on disk.
  const std::string second = runGame(dir, "--headless --fixed-step --frames 2 --prefs-check", &code);
  EXPECT_EQ(code, 0) << second;
  EXPECT_NE(second.find("SaveWrapper run check: run 2"), std::string::npos) << second;

  // The value went to the encrypting store: its key name appears in neither file in clear.
  for (const char* file : {"prefs.db", "secure_prefs.db"}) {
    // Read as raw bytes, because the stores are not plain text files and the name could stand
    // anywhere in them.
    std::ifstream in(dir / file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find("SaveWrapper_RunCheck"), std::string::npos) << file;
  }
  // With an error code the removal does not throw, so a folder that cannot be deleted does not
  // fail the test.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
