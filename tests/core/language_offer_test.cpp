// The offer of a language the configuration lists, as the main menu takes it: the question is
// shown once in the message box, accepting switches the game and keeps the choice, and the
// newer-version notice reads in the language then in use.
#include <gtest/gtest.h>

#include <string>

#include "core/game_config.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/scene/world.hpp"
#include "screens/message_box.hpp"
#include "tests/core/core_fixture.hpp"
#include "world/color_setup.hpp"

namespace {

using coretest::CoreTest;

constexpr const char* kBoxScene = R"({"objects":[
  {"id":1,"name":"Box","components":[{"type":"MessageBox","buttons":[{"ref":2},{"ref":3},{"ref":4}]}]},
  {"id":2,"name":"OK","parent":1},{"id":3,"name":"Yes","parent":1},{"id":4,"name":"No","parent":1},
  {"id":5,"name":"Config","components":[{"type":"GameConfig"}]}]})";

void resetScreens() {
  MessageBox::resetStatics();
  ColorSetup::resetStatics();
  Player::resetStatics();
}

class LanguageOffer : public CoreTest {
 protected:
  explicit LanguageOffer(const eng::TestEngineOptions& options = {}) : CoreTest(options) {
    resetScreens();
    e->resources().registerMemory("Scenes/Menu.scene.json", kBoxScene);
  }
  ~LanguageOffer() override { resetScreens(); }

  // What the configuration download records when it finds a device language to offer.
  static void forceOffer(const std::string& code) {
    for (const LocalizationInfo& info : GameConfig::GetLocalizationsInfo()) {
      if (info.languageCode != code) continue;
      GameConfig::newLanguageInfoCode = info.languageCode;
      GameConfig::newLanguageInfoVersion = info.version;
      GameConfig::newLanguageInfoMessage = info.changeLanguageQuestion;
    }
    ASSERT_EQ(GameConfig::newLanguageInfoCode, code) << "the configuration lists no " << code;
  }
  // The main menu's frame: a pending offer is put to the player.
  static void menuFrame() {
    if (GameConfig::HaveNewLanguageInfo()) MessageBox::ShowYesNo(GameConfig::GetNewLanguageInfoMessage());
  }
  // The player presses Yes, and the menu passes an accepted offer on.
  static void answerYes() {
    MessageBox::instance->Yes();
    MessageBox::instance->object().setActive(false);
    if (MessageBox::yes) GameConfig::instance->OnApplyNewLanguageChange();
  }
  static int available(const std::string& code) { return eng::prefs::plain().getInt("loc" + code + "_available"); }
};

// The game's own configuration and tables.
class BuiltInLanguageOffer : public LanguageOffer {
 protected:
  BuiltInLanguageOffer() : LanguageOffer(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {}
};

TEST_F(BuiltInLanguageOffer, QuestionShowsOnceAndYesSwitchesToTheLanguageForGood) {
  ASSERT_TRUE(e->loadSceneNow("Menu"));
  ASSERT_EQ(Trl::GetLanguage(), "EN");
  forceOffer("DE");
  GameConfig::newerApplicationVersionAvailable = "1.4.0";

  menuFrame();
  ASSERT_TRUE(MessageBox::IsOpen());
  EXPECT_NE(MessageBox::instance->text.find("Soll das Spiel auf Deutsch umgestellt werden?"), std::string::npos)
      << MessageBox::instance->text;
  EXPECT_FALSE(GameConfig::HaveNewLanguageInfo()) << "taking the offer ends it";
  EXPECT_EQ(available("DE"), 1) << "a device language is offered once per device";

  answerYes();
  EXPECT_EQ(Trl::GetLanguage(), "DE");
  EXPECT_EQ(eng::prefs::plain().getString(GameConfig::languagePlayerProfileKey), "DE") << "kept for later starts";
  menuFrame();
  EXPECT_FALSE(MessageBox::IsOpen()) << "no second question";

  // The update notice, in the language just chosen.
  MessageBox::Show(Trl::GetFormat("tAppUpdateAvailableInfo", GameConfig::newerApplicationVersionAvailable));
  ASSERT_TRUE(MessageBox::IsOpen());
  EXPECT_EQ(MessageBox::instance->text.rfind("Die neue Version 1.4.0", 0), 0u) << MessageBox::instance->text;
}

TEST_F(LanguageOffer, DecliningOrAcceptingATableThatIsNotHereKeepsTheLanguage) {
  config(
      "ConfigVersion=1\nloc=locEN.txt 1.0 English Q?\nloc=locFR.txt 2.0 Francais Passer au français ?\n"
      "loc=locDE.txt 1.0 Deutsch Auf Deutsch?");
  text("Localization/locEN", "tHello=Hello");
  text("Localization/locDE", "tHello=Hallo");
  ASSERT_TRUE(e->loadSceneNow("Menu"));
  ASSERT_EQ(Trl::Get("tHello"), "Hello");

  // An offer not yet put to the player cannot be accepted.
  forceOffer("DE");
  GameConfig::instance->OnApplyNewLanguageChange();
  EXPECT_EQ(Trl::GetLanguage(), "EN");
  EXPECT_TRUE(GameConfig::HaveNewLanguageInfo());

  // Declined: the box closes with No and nothing more happens with the code.
  menuFrame();
  MessageBox::instance->object().setActive(false);
  EXPECT_FALSE(MessageBox::yes);
  EXPECT_EQ(Trl::GetLanguage(), "EN");
  EXPECT_EQ(available("DE"), 1) << "declined counts as offered";

  // Accepted, but this build holds no French table.
  forceOffer("FR");
  menuFrame();
  EXPECT_NE(MessageBox::instance->text.find("Passer au français ?"), std::string::npos);
  answerYes();
  EXPECT_TRUE(e->log().contains("offered language FR (version 2.0) has no table"));
  EXPECT_EQ(Trl::Get("tHello"), "Hello");
  EXPECT_EQ(eng::prefs::plain().getString(GameConfig::languagePlayerProfileKey), "EN") << "the choice stays";
  EXPECT_TRUE(GameConfig::applyNewLanguageInfoCode.empty()) << "the shown offer is dropped";
}

}  // namespace
