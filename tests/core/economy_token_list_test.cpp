// The base's token list and booster tags as scene components: the layout of one tag per held
// kind (base or mission list) on the next frame, the tag's text, picture and armed colour, the
// editor requests, and a booster tag appearing and disappearing with its booster.
#include "economy_fixture.hpp"

#include "core/mui_data.hpp"
#include "core/tokens.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/transform.hpp"

using econtest::EconomyTest;

namespace {

// Builds token lists by hand, without a scene file. makeList returns a hidden list; a test
// activates it and steps a frame, and only then are there tags to look at through tagAt.
class TokenListTest : public EconomyTest {
 protected:
  // The chosen token, the chosen booster and the kind of list are static in Tokens and outlive a
  // test's scene, so they are reset before and after.
  TokenListTest() { Tokens::resetStatics(); }
  ~TokenListTest() override {
    Tokens::resetStatics();
    // One test sets this global scale to 2; left there, it would double the row spacing in later
    // tests.
    MUI_data::scale = 1;
  }

  // A list window with a tag template (icon, text and a box collider) under a panel.
  Tokens* makeList(bool missionWindow) {
    // The template hangs under a panel so that the tags have a parent to share with it. The list
    // itself is kept outside.
    auto* panel = eng::SceneObject::create("Panel");
    auto* tpl = eng::SceneObject::create("Tag");
    tpl->transform().setParent(&panel->transform());
    tpl->transform().setPosition({1, 5, 0});
    tpl->transform().setLocalScale({2, 2, 2});
    auto* tag = tpl->addComponent<TokenTag>();
    tag->icon = eng::Ref<eng::Renderer>(tpl->addComponent<eng::MeshRenderer>());
    auto* textObject = eng::SceneObject::create("Text");
    textObject->transform().setParent(&tpl->transform());
    tag->tm = eng::Ref<eng::TextMesh>(textObject->addComponent<eng::TextMesh>());
    auto* box = tpl->addComponent<eng::BoxCollider>();
    box->setCenter({0.5f, 0, 0});
    box->setSize({4, 1, 1});

    auto* listObject = eng::SceneObject::create("List");
    // Switched off before the component is added, so the template, the kind of window and the row
    // offset are filled in before the list is first enabled.
    listObject->setActive(false);
    auto* list = listObject->addComponent<Tokens>();
    list->tokenGO = eng::Ref<eng::SceneObject>(tpl);
    list->missionWindow = missionWindow;
    list->offsetY = 1.5f;
    return list;
  }

  // Gives null for an empty slot, but j itself is not checked: it has to stay inside list.tokens,
  // so call this after a layout and with j below GetTagsCount().
  static TokenTag* tagAt(const Tokens& list, int j) {
    eng::SceneObject* o = list.tokens[static_cast<std::size_t>(j)].get();
    return o ? o->getComponent<TokenTag>() : nullptr;
  }
};

}  // namespace

// Six tokens of five kinds give three tags: the two healAll share one, callBombers belongs to the
// mission list, and the marker 20 is no token to show. The tags do not follow the order of adding,
// since fixAll was added first but comes second.
TEST_F(TokenListTest, BaseListShowsHeldBaseKindsOnTheNextFrame) {
  newCareer(eNation::en, true);
  for (eToken t : {eToken::fixAll, eToken::healAll, eToken::healAll, eToken::callBombers, eToken::learnSkill})
    Premium::AddToken(t);
  Premium::AddToken(static_cast<eToken>(20));  // a group marker read from a save
  MUI_data::scale = 2;
  Tokens* list = makeList(false);
  list->object().setActive(true);
  EXPECT_EQ(list->GetTagsCount(), 0) << "the layout waits one frame";
  // Set before the step so that the none checked at the end shows the layout clearing the choice.
  Tokens::token = eToken::healAll;
  e.step();

  ASSERT_EQ(list->GetTagsCount(), 3);
  // The slots outnumber the tags, so use GetTagsCount and not the size to find how many are shown.
  EXPECT_EQ(list->tokens.size(), 48u);
  const eToken order[] = {eToken::healAll, eToken::fixAll, eToken::learnSkill};
  for (int j = 0; j < 3; ++j) {
    TokenTag* tag = tagAt(*list, j);
    ASSERT_NE(tag, nullptr) << j;
    EXPECT_EQ(tag->tokenType, order[j]) << j;
    const eng::Transform& tt = tag->object().transform();
    // Rows go down by offsetY times the global scale, 1.5 x 2 = 3, starting at the template's
    // height: 5, 2 and -1.
    EXPECT_NEAR(tt.position().y, 5.0f - 1.5f * static_cast<float>(j) * 2.0f, 1e-4) << j;
    EXPECT_NEAR(tt.position().x, 1.0f, 1e-4);
    // The tag keeps the template's own scale of 2; the global scale affects the spacing and is not
    // multiplied in, which would give 4.
    EXPECT_NEAR(tt.localScale().x, 2.0f, 1e-5);
    EXPECT_EQ(tt.parent(), list->tokenGO.get()->transform().parent());
    const auto* box = tag->object().getComponent<eng::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_NEAR(box->size().x, 4.0f, 1e-5);
  }
  EXPECT_EQ(tagAt(*list, 0)->tm.get()->text(), "2x " + Premium::GetTokenName(1));
  EXPECT_NE(tagAt(*list, 0)->icon.get()->sharedMaterial(), nullptr);
  EXPECT_FALSE(list->tokenGO.get()->activeInHierarchy()) << "the template is hidden again";
  EXPECT_FALSE(Tokens::mission);
  EXPECT_EQ(Tokens::token, eToken::none);
}

TEST_F(TokenListTest, MissionListShowsMissionKindsAndMarksArmedOnes) {
  newCareer(eNation::rus, true);
  for (eToken t : {eToken::healAll, eToken::usePlane4, eToken::callFighters}) Premium::AddToken(t);
  // Armed before the list is shown, so the layout already finds the flag when it colours the text.
  Premium::SetUsed(static_cast<int>(eToken::usePlane4), true);
  Tokens* list = makeList(true);
  list->object().setActive(true);
  e.step();
  ASSERT_EQ(list->GetTagsCount(), 2);
  EXPECT_EQ(tagAt(*list, 0)->tokenType, eToken::callFighters);
  EXPECT_EQ(tagAt(*list, 1)->tokenType, eToken::usePlane4);
  EXPECT_EQ(tagAt(*list, 1)->tm.get()->color(), eng::Color(0.7f, 1.0f, 0.8f, 1.0f));
  EXPECT_EQ(tagAt(*list, 0)->tm.get()->color(), eng::Color::white());
  EXPECT_TRUE(Tokens::mission);

  // A click hands the tag's kind over through the static Tokens::token.
  tagAt(*list, 1)->Click();
  EXPECT_EQ(Tokens::token, eToken::usePlane4);
}

// The requests are plain fields set on a running list. Two frames are stepped after them because a
// new layout comes a frame after it is asked for.
TEST_F(TokenListTest, EditorRequestsAddAndRelayout) {
  newCareer(eNation::en, true);
  Tokens* list = makeList(false);
  list->object().setActive(true);
  e.step();
  EXPECT_EQ(list->GetTagsCount(), 0);
  eng::SceneObject* previous = nullptr;

  list->addToken = eToken::doubleGold;
  list->addBooster = eBooster::builder;
  list->dailyChallenge = eDailyChallenge::destroyBombers;
  e.stepFrames(2);
  // The request is cleared once it is served; otherwise every further frame would add another
  // token.
  EXPECT_EQ(list->addToken, eToken::none);
  ASSERT_EQ(list->GetTagsCount(), 1);
  // Kept only to compare addresses. It must not be dereferenced after the next layout, which
  // replaces the tags.
  previous = list->tokens[0].get();
  EXPECT_EQ(Premium::GetBooster(eBooster::builder)->time, 15);
  EXPECT_EQ(Premium::dailyChallengeType, static_cast<int>(eDailyChallenge::destroyBombers));

  list->addToken = eToken::doubleGold;
  e.stepFrames(2);
  EXPECT_EQ(list->GetTagsCount(), 1) << "one tag per kind";
  EXPECT_FALSE(list->tokens[0].get() == previous && previous != nullptr) << "the old tags were replaced";
  EXPECT_EQ(tagAt(*list, 0)->tm.get()->text(), "2x " + Premium::GetTokenName(5));
}

// The icon and the text are separate objects, so the tag can hide them while its own object stays
// active and goes on watching for the booster.
TEST_F(TokenListTest, BoosterTagFollowsItsBooster) {
  auto* o = eng::SceneObject::create("BoosterTag");
  auto* iconObject = eng::SceneObject::create("Icon");
  auto* textObject = eng::SceneObject::create("Text");
  auto* tag = o->addComponent<BoosterTag>();
  tag->booster = eBooster::coach;
  tag->icon = eng::Ref<eng::Renderer>(iconObject->addComponent<eng::MeshRenderer>());
  tag->tm = eng::Ref<eng::TextMesh>(textObject->addComponent<eng::TextMesh>());
  showKey("tTimeLeftFormat_minute", 3);
  e.step();
  EXPECT_FALSE(tag->visible);
  EXPECT_FALSE(iconObject->activeInHierarchy());
  EXPECT_FALSE(textObject->activeInHierarchy());
  EXPECT_NE(tag->icon.get()->sharedMaterial(), nullptr);

  // Added at 10:00 for 20 minutes, so it runs out at 10:20.
  Premium::AddBooster(eBooster::coach, 20);
  e.step();
  EXPECT_TRUE(tag->visible);
  EXPECT_TRUE(textObject->activeInHierarchy());
  EXPECT_EQ(tag->tm.get()->text(), "tTimeLeftFormat_minute:0,0,20");

  // Five minutes pass, but the text still says 20, as an ordinary frame does not rewrite it.
  setClock(2026, 6, 15, 10, 5);
  e.step();
  EXPECT_EQ(tag->tm.get()->text(), "tTimeLeftFormat_minute:0,0,20") << "not rewritten every frame";
  // Switching off and on rewrites the text at once, with no frame in between: 20 - 5 = 15 minutes.
  o->setActive(false);
  o->setActive(true);
  EXPECT_EQ(tag->tm.get()->text(), "tTimeLeftFormat_minute:0,0,15") << "rewritten when enabled again";

  // Exactly at the end no time is left, and that already counts as expired.
  setClock(2026, 6, 15, 10, 20);
  e.step();
  EXPECT_FALSE(tag->visible);
  EXPECT_FALSE(iconObject->activeInHierarchy());

  tag->Click();
  EXPECT_EQ(Tokens::booster, eBooster::coach);
}
