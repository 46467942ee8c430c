// The cloud screens' frame: the info line, the translation of server replies with an error tag,
// the information screen's dots and the icon that keeps beside a text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mui_data.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/scene_object.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_screen_frame.hpp"

namespace {

// Translates the keys it knows, and nothing else.
class TranslatingGame : public CloudSave_GameInterface {
  ENG_COMPONENT(TranslatingGame, CloudSave_GameInterface)
 public:
  // An unknown key comes back unchanged, so the row "plain server text" can expect the very text
  // it passed in.
  std::string TranslateText(const std::string& trl) override {
    if (trl == "tCloudErrorWrongLogin") return "Wrong login.";
    if (trl == "tCloudInformationSend") return "Sending...";
    return trl;
  }
};

ENG_REFLECT(TranslatingGame) {}

class CloudFrameTest : public ::testing::Test {
 protected:
  // The engine member is built before this body runs, so scene objects can be created here. The
  // statics are cleared first, so that a game interface left from an earlier test can't answer in
  // place of the new one.
  CloudFrameTest() {
    CloudSave_GameInterface::resetStatics();
    eng::SceneObject::create("game")->addComponent<TranslatingGame>();
  }
  ~CloudFrameTest() override { CloudSave_GameInterface::resetStatics(); }
  eng::TestEngine e;
};

TEST_F(CloudFrameTest, InfoLineShowsTranslatedTextsAndTheWarningIconOnlyForWarnings) {
  auto* screen = eng::SceneObject::create("Screen")->addComponent<CloudSave_Screen>();
  auto* lineObject = eng::SceneObject::create("InfoLine");
  auto* line = lineObject->addComponent<CloudSave_InfoMessage>();
  line->text = eng::SceneObject::create("Text")->addComponent<eng::TextMesh>();
  line->warningIcon = eng::SceneObject::create("Icon");
  screen->infoMessage = line;

  struct Case {
    std::string msg, msg2;
    bool warning;
    std::string shown;
  };
  // A tag has the form <ERROR=key#extra>: the key is translated and the extra text joined with one
  // space, so "#3 tries left" gives "Wrong login. 3 tries left". An empty extra leaves no trailing
  // space. In the last row each message is translated by itself before the two are joined, and the
  // flag stays false although the second carries an error tag.
  const std::vector<Case> cases{
      {"<ERROR=tCloudErrorWrongLogin#3 tries left>", "", true, "Wrong login. 3 tries left"},
      {"<ERROR=tCloudErrorWrongLogin>", "", true, "Wrong login."},
      {"<ERROR=tCloudErrorWrongLogin#>", "", true, "Wrong login."},
      {"tCloudInformationSend", "", false, "Sending..."},
      {"plain server text", "", true, "plain server text"},
      {"tCloudInformationSend", "<ERROR=tCloudErrorWrongLogin#x>", false, "Sending... Wrong login. x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    // The one-text and two-text overloads are both covered; an empty second text picks the shorter
    // one.
    if (c.msg2.empty())
      screen->InfoMessage(c.msg, c.warning);
    else
      screen->InfoMessage(c.msg, c.msg2, c.warning);
    EXPECT_EQ(line->GetText(), c.shown);
    EXPECT_TRUE(lineObject->ownActive());
    EXPECT_EQ(line->IsWarning(), c.warning);
    EXPECT_EQ(line->warningIcon->ownActive(), c.warning);
    EXPECT_EQ(line->text->color(), c.warning ? line->textColorWarning : line->textColorInfo);
  }
  screen->ClearInfoMessage();
  EXPECT_FALSE(lineObject->ownActive()) << "an empty text hides the line";
  EXPECT_EQ(line->GetText(), "");
  EXPECT_FALSE(line->IsWarning());

  // A screen without an info line ignores every message.
  auto* bare = eng::SceneObject::create("Bare")->addComponent<CloudSave_Screen>();
  bare->InfoMessage("tCloudInformationSend", true);
  EXPECT_EQ(bare->GetInfoMessageText(), "");
}

TEST_F(CloudFrameTest, TheDotsSwellOneAfterTheOtherAndStartAgainWithEachShowing) {
  auto* screenObject = eng::SceneObject::create("Info");
  // Inactive while it is put together, so that the component first wakes with its dots and the big
  // dot already assigned.
  screenObject->setActive(false);
  auto* info = screenObject->addComponent<CloudSave_Screen_CloudInfo>();
  std::vector<eng::SceneObject*> dots;
  for (int i = 0; i < 2; ++i) {
    dots.push_back(eng::SceneObject::create("Dot"));
    dots.back()->transform().setParent(&screenObject->transform(), false);
    dots.back()->transform().setLocalScale({1, 1, 1});
    info->animDots.emplace_back(dots.back());
  }
  auto* big = eng::SceneObject::create("Big");
  big->transform().setParent(&screenObject->transform(), false);
  // The big dot's scale is the peak of the swelling: small dots go from 1 to 3, which is the
  // factor 2 in the expectation further down.
  big->transform().setLocalScale({3, 3, 1});
  info->animDotBig = big;
  screenObject->setActive(true);
  EXPECT_FALSE(big->ownActive()) << "the model of the big dot is hidden";
  EXPECT_EQ(info->scaleDotBig.x, 3.0f);

  // 0.25 s to grow, 0.25 s to shrink (30 frames a second): halfway up after 4 frames.
  e.stepFrames(4);
  // Four frames are 0.133 s, so the expected scale is 1 + 2 * 0.133 / 0.25, about 2.07. The
  // tolerance of 0.15 is a little more than half a frame's growth of 0.27.
  EXPECT_NEAR(dots[0]->transform().localScale().x, 1 + 2 * (4.0 / 30) / 0.25, 0.15);
  EXPECT_EQ(dots[1]->transform().localScale().x, 1.0f);
  // About 0.63 s have now passed: the first dot's 0.5 s are over and the second is some 0.13 s
  // into its growth.
  e.stepSeconds(0.5);
  EXPECT_EQ(dots[0]->transform().localScale().x, 1.0f) << "back to its normal size";
  EXPECT_GT(dots[1]->transform().localScale().x, 1.0f) << "the second dot's turn";

  // Shown again: the first dot begins anew.
  screenObject->setActive(false);
  screenObject->setActive(true);
  e.stepFrames(2);
  EXPECT_GT(dots[0]->transform().localScale().x, 1.0f);
  EXPECT_EQ(dots[1]->transform().localScale().x, 1.0f);

  // One dot swells and shrinks again and again; no dots, nothing moves.
  info->animDots.resize(1);
  screenObject->setActive(false);
  screenObject->setActive(true);
  // With a single dot the cycle lasts 0.5 s, so 0.6 s lands 0.1 s into the second growth.
  e.stepSeconds(0.6);
  EXPECT_GT(dots[0]->transform().localScale().x, 1.0f) << "its second swelling";
  info->animDots.clear();
  screenObject->setActive(false);
  screenObject->setActive(true);
  e.stepSeconds(0.3);
  EXPECT_EQ(dots[1]->transform().localScale().x, 1.0f);
}

TEST_F(CloudFrameTest, TheIconKeepsItsGapBesideTheText) {
  // The scale is a static shared with other tests, so it is saved here and put back at the end.
  const float savedScale = MUI_data::scale;
  MUI_data::scale = 0.5f;
  auto* text = eng::SceneObject::create("Text");
  text->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
  text->addComponent<eng::MeshRenderer>();
  text->transform().setLocalScale({4, 1, 1});  // spans x from -2 to 2
  auto* iconObject = eng::SceneObject::create("Icon");
  iconObject->addComponent<eng::MeshFilter>()->mesh = eng::Mesh::quad();
  iconObject->addComponent<eng::MeshRenderer>();
  iconObject->transform().setPosition({7, 0.5f, 3});
  auto* icon = iconObject->addComponent<CloudSave_AdjustIconToText>();
  icon->textObject = text;
  icon->margin = 2;
  // No frame is stepped before the checks: PlaceNow works at once, unlike the message used below.
  icon->PlaceNow();
  // Left of the text: its centre a gap of 1 (2 at scale 0.5) plus half its width (0.5) away.
  EXPECT_NEAR(iconObject->transform().position().x, -2 - 1 - 0.5f, 1e-4);
  EXPECT_NEAR(iconObject->transform().position().y, 0.5f, 1e-6) << "only x moves";
  icon->toRight = true;
  icon->PlaceNow();
  EXPECT_NEAR(iconObject->transform().position().x, 2 + 1 + 0.5f, 1e-4);

  // "AdjustToText" places it at the end of the next frame, when a changed text has its size.
  text->transform().setLocalScale({6, 1, 1});
  eng::sendMessage(*iconObject, "AdjustToText");
  EXPECT_NEAR(iconObject->transform().position().x, 3.5f, 1e-4);
  e.stepFrames(2);
  EXPECT_NEAR(iconObject->transform().position().x, 3 + 1 + 0.5f, 1e-4);
  MUI_data::scale = savedScale;
}

}  // namespace
