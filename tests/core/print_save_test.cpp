// The --print-save command of the game executable: a career stored by the career code is printed
// from the data folder, the nation and mode pick the save, and a missing or unreadable save ends
// the run with exit code 1.
#include <gtest/gtest.h>

#include "run_game.hpp"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/player.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/core/career_fixture.hpp"
#include "tests/engine/platform/temp_dir.hpp"

namespace {

using careertest::CareerTest;
using coretest::runGame;

// The key the executable opens its encrypting store with, as the engine picks it.
eng::EncryptionKey storeKey() {
  const char* env = std::getenv("AERODROME_PREFS_KEY");
  auto key = eng::EncryptionKey::fromText(env && *env ? env : eng::kDefaultPrefsKey);
  return key ? *key : eng::EncryptionKey::defaultKey();
}

class PrintSave : public CareerTest {
 protected:
  // Writes `text` under `key` into the data folder's encrypting store, as a saving game would.
  void store(const std::string& key, const std::string& text) const {
    eng::SqlitePrefs prefs(dir.path() / "secure_prefs.db", storeKey());
    prefs.setString(key, text);
    ASSERT_TRUE(prefs.save());
  }
  [[nodiscard]] std::string stored(const std::string& key) const {
    const eng::SqlitePrefs prefs(dir.path() / "secure_prefs.db", storeKey());
    return prefs.getString(key);
  }

  eng::platform_test::TempDir dir;
};

TEST_F(PrintSave, TheStoredCareerIsPrintedAndLeftAsItWas) {
  newCareer(eNation::ger, false);
  Player::finishedMissions = 3;
  Player::AddGold(1234);
  const std::string key = Player::GetSaveKey();
  const std::string text = Player::GetSaveString();
  store(key, text);

  int code = -1;
  const std::string out = runGame(dir.path(), "--print-save ger basic", &code);
  ASSERT_EQ(code, 0) << out;
  for (const char* line : {"Career: ger (GER), basic mode\n", "Finished missions: 3\n",
                           "Resources: gold 1244, silver 0, fuel 0, reputation 0\n", "Planes: 2\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n--- in ---\n" << out;
  EXPECT_EQ(stored(key), text) << "printing writes nothing back";

  // The same nation's other mode and other nations have saves of their own.
  for (const char* args : {"--print-save ger advanced", "--print-save us basic", "--print-save 4 BASIC"}) {
    const std::string none = runGame(dir.path(), args, &code);
    EXPECT_EQ(code, 1) << args << "\n" << none;
    EXPECT_NE(none.find("No stored career of "), std::string::npos) << args << "\n" << none;
    EXPECT_EQ(none.find("Finished missions"), std::string::npos) << args << "\n" << none;
  }
  // Numbers and any case name the same save.
  const std::string again = runGame(dir.path(), "--print-save 3 Basic", &code);
  EXPECT_EQ(code, 0) << again;
  EXPECT_NE(again.find("Finished missions: 3\n"), std::string::npos) << again;
}

TEST_F(PrintSave, AnEmptyDataFolderOrAnUnreadableSaveEndsWithExitOne) {
  int code = -1;
  const std::string empty = runGame(dir.path(), "--print-save us advanced", &code);
  EXPECT_EQ(code, 1) << empty;
  EXPECT_NE(empty.find("No stored career of us in advanced mode in " + dir.path().string()), std::string::npos)
      << empty;

  // A text of another save version, and one that breaks off inside its planes.
  newCareer(eNation::en, true);
  const std::string good = Player::GetSaveString();
  for (const std::string& bad : {"7" + good.substr(1), good.substr(0, good.find('|', 20))}) {
    store(Player::GetSaveKey(), bad);
    const std::string out = runGame(dir.path(), "--print-save en advanced", &code);
    EXPECT_EQ(code, 1) << bad << "\n" << out;
    EXPECT_NE(out.find("The stored career of en in advanced mode cannot be read"), std::string::npos) << out;
    EXPECT_EQ(out.find("Finished missions"), std::string::npos) << "no new career passes for the stored one\n" << out;
  }
}

TEST_F(PrintSave, UnknownNationsAndModesAreRefused) {
  int code = -1;
  for (const char* args : {"--print-save fr basic", "--print-save 5 basic", "--print-save us expert"}) {
    const std::string out = runGame(dir.path(), args, &code);
    EXPECT_EQ(code, 2) << args << "\n" << out;
    EXPECT_NE(out.find("unknown "), std::string::npos) << args << "\n" << out;
  }
}

}  // namespace
