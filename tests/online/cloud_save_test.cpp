// The save set that travels between the game and the cloud, and the game's side of the cloud
// binding as far as the game core uses it.
#include <gtest/gtest.h>

#include "../core/core_fixture.hpp"
#include "core/mui_sound.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_config.hpp"
#include "online/cloud_save_game.hpp"
#include "online/cloud_save_saves.hpp"
#include "online/cloud_save_user_session.hpp"

using coretest::CoreTest;

namespace {

// Exercises a save set as a plain value and the game binding inside small scenes built in memory.
// The save-set tests fill a set by hand, then read it by name and by position, with the engine log
// telling a tolerated miss from a bad index. The binding tests first set up a language, then load
// scenes and follow the one binding kept in a static instance across scene changes. Login state is
// static too, so the last test relies on starting with no e-mail and no password.
class CloudSaveSaves : public CoreTest {};

TEST_F(CloudSaveSaves, NamesIgnoreCaseAndAReplacedSaveKeepsItsPlace) {
  CloudSave_Saves set;
  set.AddSave("gameplay", "g1");
  set.AddSave("Custom_7", "c7", {{"title", "Skies"}});
  // Matches the entry at position 0 despite the capital G, so the count stays at 2 and Custom_7
  // stays at position 1.
  set.AddSave("Gameplay", "g2");
  ASSERT_EQ(set.GetSavesCount(), 2);
  EXPECT_EQ(set.GetSaveName(0), "Gameplay") << "the entry takes the new name";
  EXPECT_EQ(set.GetSave(0), "g2");
  EXPECT_TRUE(set.GetSaveProperties(0).empty()) << "a replaced save gets the new, empty properties";
  EXPECT_EQ(set.GetSave("GAMEPLAY"), "g2");
  EXPECT_TRUE(set.HaveSave("custom_7"));
  EXPECT_EQ(set.GetSaveProperties("CUSTOM_7"), (CloudSave_Properties{{"title", "Skies"}}));
  // A lookup by name may miss in normal use and answers with an empty string, the same answer a
  // save with empty data would give.
  EXPECT_EQ(set.GetSave("missing"), "");
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u) << "a missing name is no error";
}

// With one save the only valid position is 0, so -1 and 1 test both edges. The log checks match
// the full wording, index and size included, so rewording a message breaks them.
TEST_F(CloudSaveSaves, PositionsOutsideTheSetAreLoggedAndAnsweredEmpty) {
  CloudSave_Saves set;
  set.AddSave("a", "1");
  EXPECT_EQ(set.GetSave(-1), "");
  EXPECT_EQ(set.GetSaveName(1), "");
  // The method returns a reference, so even a bad position needs a list to refer to; writing into
  // it must not reach save "a".
  CloudSave_Properties& detached = set.GetSaveProperties(3);
  detached.emplace_back("k", "v");
  EXPECT_TRUE(set.GetSaveProperties("a").empty()) << "the stand-in list belongs to no save";
  EXPECT_EQ(e->log().count("CloudSave_Saves.GetSaveData - index -1 outside size 1"), 1u);
  EXPECT_EQ(e->log().count("CloudSave_Saves.GetSaveName - index 1 outside size 1"), 1u);
  EXPECT_EQ(e->log().count("CloudSave_Saves.GetSavePropertis - index 3 outside size 1"), 1u);
}

TEST_F(CloudSaveSaves, PropertiesAreSharedWithTheSetButCopiesAreDeep) {
  CloudSave_Saves set;
  set.AddSave("Custom_1", "c", {{"title", "A"}});
  // Edits the stored list itself: one property from AddSave plus this one gives the 2 read back by
  // name.
  set.GetSaveProperties(0).emplace_back("rating", "5");
  EXPECT_EQ(set.GetSaveProperties("custom_1").size(), 2u);
  CloudSave_Saves copy(set);
  copy.GetSaveProperties(0).clear();
  // Replaces data in the copy after its properties were cleared; the original must still hold "c"
  // and both properties.
  copy.AddSave("Custom_1", "changed");
  EXPECT_EQ(set.GetSave(0), "c");
  EXPECT_EQ(set.GetSaveProperties(0).size(), 2u);
  CloudSave_Saves other;
  other.AddSave("x", "y");
  // Copy replaces the old contents instead of merging: a merge would leave "x" in place and give a
  // count of 2.
  other.Copy(set);
  EXPECT_EQ(other.GetSavesCount(), 1);
  EXPECT_EQ(other.GetSaveName(0), "Custom_1");
}

class CloudSaveGameTest : public CoreTest {
 protected:
  // The configuration names locEN.txt and the text is supplied under the matching path. It holds a
  // single key, so any other key is a miss.
  CloudSaveGameTest() {
    config("loc=locEN.txt 1 English Q?");
    text("Localization/locEN", "tCloudLoggedAsInfo=Logged in as\n");
  }
};

TEST_F(CloudSaveGameTest, TheCloudIsOnExceptInBuildsWithoutSaves) {
  EXPECT_TRUE(CloudSave_Game::IsCloudEnabled());
  EXPECT_EQ(CloudSave_Config::cloudSaveSceneName, "CloudSave");
  EXPECT_EQ(CloudSave_Game::gameID, "KZ3");
  EXPECT_EQ(CloudSave_Game::gameplaySaveName, "gameplay");
  PlatformProfile p;
  p.testVersionWithoutSaves = true;
  // The profile is switched after a first call answered true, so the answer must follow the active
  // profile and not be remembered.
  Platform::useProfile(p);
  EXPECT_FALSE(CloudSave_Game::IsCloudEnabled());
}

TEST_F(CloudSaveGameTest, OnlyTextKeysAreTranslated) {
  auto* game = eng::SceneObject::create("CloudSave_Game")->addComponent<CloudSave_Game>();
  EXPECT_EQ(game->TranslateText("tCloudLoggedAsInfo"), "Logged in as");
  // An unknown key comes back as itself, so a caller gets readable text and not an empty string.
  // Case counts as well: the capital T below is not matched.
  EXPECT_EQ(game->TranslateText("tNoSuchKey"), "tNoSuchKey");
  EXPECT_EQ(game->TranslateText("pilot@example.com"), "pilot@example.com");
  EXPECT_EQ(game->TranslateText("TCloudLoggedAsInfo"), "TCloudLoggedAsInfo");
  EXPECT_EQ(game->TranslateText(""), "");
  EXPECT_EQ(game->GetTextsLanguageID(), "EN");
  EXPECT_EQ(game->GetGameVersion(), "1.0.0.0");
}

TEST_F(CloudSaveGameTest, TheFirstBindingStaysAndLaterCopiesRemoveThemselves) {
  e->resources().registerMemory("Scenes/Cloud.scene.json",
                                R"({"objects":[{"id":1,"name":"Game","components":[{"type":"CloudSave_Game"}]}]})");
  ASSERT_TRUE(e->loadSceneNow("Cloud"));
  const eng::Ref<CloudSave_GameInterface> first = CloudSave_GameInterface::instance;
  ASSERT_TRUE(first);
  // Loads the same scene again, which brings a second binding. The frames that follow let the
  // requested load happen and the newcomer remove itself.
  ASSERT_TRUE(e->loadScene("Cloud"));
  e->stepFrames(2);
  EXPECT_EQ(CloudSave_GameInterface::instance.get(), first.get());
  EXPECT_EQ(e->world().findComponents<CloudSave_GameInterface>(true).size(), 1u);
  first->BackToMainMenuScene();
  EXPECT_FALSE(e->world().sceneLoadPending()) << "no scene \"menu\" here: refused";
}

TEST_F(CloudSaveGameTest, TheConflictBoxShowsOnlyInTheMainMenu) {
  const char* menu = R"({"objects":[
      {"id":1,"name":"MUI_Camera"},
      {"id":2,"name":"CloudConflictMessage","parent":1,"active":false},
      {"id":3,"name":"MENU","parent":1},
      {"id":4,"name":"Anchor lower left","parent":3},
      {"id":5,"name":"Cloud_Status_Text","parent":4},
      {"id":6,"name":"Game","components":[{"type":"CloudSave_Game"}]}]})";
  e->resources().registerMemory("Scenes/menu.scene.json", menu);
  // Both scenes share one content, so only the scene name can explain why the box is refused in
  // one and shown in the other.
  e->resources().registerMemory("Scenes/other.scene.json", menu);
  ASSERT_TRUE(e->loadSceneNow("other"));
  // Fetched in "other" and still used after "menu" is loaded; this works because the first binding
  // outlives the scene change.
  auto* game = CloudSave_GameInterface::instance.get();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->ShowCloudSavesConflictMessageBox()) << "not the main menu";
  // Unlike the conflict box, the status line is found outside the main menu too.
  ASSERT_NE(game->GetCloudStatusLineObject(), nullptr);
  EXPECT_EQ(game->GetCloudStatusLineObject()->name(), "Cloud_Status_Text");

  ASSERT_TRUE(e->loadSceneNow("menu"));
  eng::Transform* box = eng::SceneObject::find("MUI_Camera")->transform().find("CloudConflictMessage");
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->object().ownActive());
  EXPECT_TRUE(game->ShowCloudSavesConflictMessageBox());
  EXPECT_TRUE(box->object().ownActive());
}

TEST_F(CloudSaveGameTest, NobodyIsLoggedInUntilBothEmailAndPasswordAreKnown) {
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
  CloudSave_UserSession::logged_email = "pilot@example.com";
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
  CloudSave_UserSession::logged_password = "secret";
  EXPECT_TRUE(CloudSave_UserSession::IsLoggedIn());
  // The account id is still 0 while IsLoggedIn answers true, so the id plays no part in that
  // answer.
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 0u);
}

}  // namespace
