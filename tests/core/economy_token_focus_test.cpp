// The token list gives the gamepad focus back: after the token window closes, the list's new tag
// of the token just shown becomes the one-time first selection of the window around the list.
#include "economy_fixture.hpp"

#include "core/tokens.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/transform.hpp"
#include "ui/controller_selection_window.hpp"

using econtest::EconomyTest;

namespace {

class TokenFocusTest : public EconomyTest {
 protected:
  TokenFocusTest() {
    Tokens::resetStatics();
    ControllerSelectionWindow::ResetStatics();
  }
  ~TokenFocusTest() override {
    Tokens::resetStatics();
    ControllerSelectionWindow::ResetStatics();
  }

  // A list under `parent` with a tag template; the list starts hidden.
  Tokens* makeList(eng::SceneObject* parent) {
    auto* tpl = eng::SceneObject::create("Tag");
    tpl->transform().setParent(&parent->transform());
    auto* tag = tpl->addComponent<TokenTag>();
    tag->icon = eng::Ref<eng::Renderer>(tpl->addComponent<eng::MeshRenderer>());
    tag->tm = eng::Ref<eng::TextMesh>(tpl->addComponent<eng::TextMesh>());
    auto* listObject = eng::SceneObject::create("List");
    listObject->transform().setParent(&parent->transform());
    listObject->setActive(false);
    auto* list = listObject->addComponent<Tokens>();
    list->tokenGO = eng::Ref<eng::SceneObject>(tpl);
    return list;
  }
};

}  // namespace

TEST_F(TokenFocusTest, TheTagOfTheTokenJustShownIsSelectedFirstNextTime) {
  newCareer(eNation::en, true);
  for (eToken t : {eToken::fixAll, eToken::healAll, eToken::learnSkill}) Premium::AddToken(t);
  auto* windowObject = eng::SceneObject::create("Window");
  auto* window = windowObject->addComponent<ControllerSelectionWindow>();
  Tokens* list = makeList(windowObject);

  Tokens::token = eToken::fixAll;  // the token window showed this kind
  list->object().setActive(true);
  e.step();
  ASSERT_EQ(list->GetTagsCount(), 3);
  eng::SceneObject* shown = nullptr;
  for (const auto& ref : list->tokens)
    if (eng::SceneObject* o = ref.get(); o && o->getComponent<TokenTag>()->tokenType == eToken::fixAll) shown = o;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(window->oneTimeFirstSelected.get(), shown);
  EXPECT_EQ(Tokens::token, eToken::none);

  // A layout with no token chosen leaves the preset alone (the old tag is gone with the layout).
  window->oneTimeFirstSelected = nullptr;
  list->object().setActive(false);
  list->object().setActive(true);
  e.step();
  EXPECT_FALSE(window->oneTimeFirstSelected);
}

TEST_F(TokenFocusTest, AListOutsideAnyWindowLaysOutAsBefore) {
  newCareer(eNation::en, true);
  Premium::AddToken(eToken::healAll);
  auto* panel = eng::SceneObject::create("Panel");
  Tokens* list = makeList(panel);
  Tokens::token = eToken::healAll;
  list->object().setActive(true);
  e.step();
  EXPECT_EQ(list->GetTagsCount(), 1);
  EXPECT_EQ(Tokens::token, eToken::none);
}
