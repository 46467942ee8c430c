// Click actions: each kind of action on "Click", the setters list builders use, the fading
// scene load (one at a time, paused games, its timing), addresses from configuration and the
// web-only rule, and the press feedback with its sounds and disabled state.
#include <gtest/gtest.h>

#include "core/mui_data.hpp"
#include "core/mui_sound.hpp"
#include "core/pause_manager.hpp"
#include "core/platform.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/prefs.hpp"
#include "engine/platform/system.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/world.hpp"
#include "screens/fade.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_message.hpp"
#include "ui/ui_test_support.hpp"

using eng::Vec3;
using uitest::journal;
using uitest::MuiProbe;

namespace {

// The target and the button are separate bare objects. Each test puts the actions it needs on the
// button, and the probe on the target records what arrives, both in its own fields and as
// "Target:Message" entries in the shared journal.
class ClickActions : public uitest::UiTest {
 protected:
  ClickActions() {
    target = eng::SceneObject::create("Target");
    probe = target->addComponent<MuiProbe>();
    button = eng::SceneObject::create("Button");
  }
  // The click goes out as a message rather than a method call, so it reaches all the actions on
  // the button at once. An action added early in a test therefore still runs on later clicks,
  // which the expected log counts have to include.
  void click() { eng::sendMessage(*button, mui_msg::Click); }
  eng::SceneObject* target = nullptr;
  MuiProbe* probe = nullptr;
  eng::SceneObject* button = nullptr;
};

TEST_F(ClickActions, CallFunctionSendsItsMessageAndReportsAMissingTarget) {
  auto* a = button->addComponent<MUI_click_CallFunction>();
  a->objectToCall = target;
  a->functionToCall = "Ping";
  click();
  EXPECT_EQ(journal(), (std::vector<std::string>{"Target:Ping"}));

  a->functionToCall = "NobodyAnswers";
  click();
  EXPECT_EQ(e.log().count("Message \"NobodyAnswers\" has no receiver on \"Target\""), 1u)
      << "every call of a click action needs a receiver";

  a->objectToCall.reset();
  click();
  EXPECT_EQ(e.log().count("Button - MUI:  no object to call"), 1u);
  // The first action stays on the button with its target cleared. The next click makes both
  // actions report, which takes the count from 1 to 3.
  auto* u = button->addComponent<MUI_click_CallFunction_OpenUrl>();
  click();
  EXPECT_EQ(e.log().count("Button - MUI:  no object to call"), 3u) << "the open-address variant reports alike";
  EXPECT_EQ(eng::sendMessage(*button, mui_msg::Down), 1) << "and answers Down, doing nothing";
  (void)u;
}

// Four actions share one button, so a single click drives them all. Each kind writes its own field
// of the probe, so no result can hide another.
TEST_F(ClickActions, EachCallKindSendsItsArgument) {
  auto* i = button->addComponent<MUI_click_CallFunction_Int>();
  i->objectToCall = target;
  i->functionToCall = "TakeInt";
  i->param = 4;
  auto* s = button->addComponent<MUI_click_CallFunction_String>();
  s->objectToCall = target;
  s->functionToCall = "TakeText";
  s->param = "gold";
  auto* v = button->addComponent<MUI_click_CallFunction_V3>();
  v->objectToCall = target;
  v->functionToCall = "TakeVec";
  v->param = {1, 2, 3};
  auto* o = button->addComponent<MUI_click_CallFunction_Object>();
  o->objectToCall = target;
  o->functionToCall = "TakeObject";
  o->param = button;
  click();
  EXPECT_EQ(probe->lastInt, 4);
  EXPECT_EQ(probe->lastText, "gold");
  EXPECT_EQ(probe->lastVec, (Vec3{1, 2, 3}));
  EXPECT_EQ(probe->lastObject.get(), button);

  // An empty object parameter still goes out; the integer and vector kinds need a name.
  o->param.reset();
  i->functionToCall.clear();
  v->functionToCall.clear();
  // Emptied so that only the second click is compared. The two remaining entries come in the order
  // their actions were added, text before object.
  journal().clear();
  click();
  EXPECT_EQ(journal(), (std::vector<std::string>{"Target:TakeText", "Target:TakeObject"}));
  EXPECT_FALSE(probe->lastObject);
  // An action with an empty function name skips its call silently. It is not reported as an error,
  // unlike an action without a target.
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST_F(ClickActions, ListBuildersAimRowsThroughMessages) {
  // A row made from a template is pointed at its receiver and told its index.
  auto* row = button->addComponent<MUI_click_CallFunction_Int>();
  eng::sendMessage(*button, "MUI_SetObject", eng::Ref<eng::SceneObject>(target));
  eng::sendMessage(*button, "MUI_SetFunction", std::string("TakeInt"));
  // The index arrives last, after receiver and function name, and all three must be in place
  // before the click. The row then sends the 7 it was told.
  eng::sendMessage(*button, mui_msg::MUI_SetParam, 7);
  click();
  EXPECT_EQ(row->param, 7);
  EXPECT_EQ(probe->lastInt, 7);

  // The open-address variant is aimed the same way and also answers Down, doing nothing.
  eng::SceneObject* linkRow = eng::SceneObject::create("LinkRow");
  auto* link = linkRow->addComponent<MUI_click_CallFunction_Int_OpenUrl>();
  eng::sendMessage(*linkRow, "MUI_SetObject", eng::Ref<eng::SceneObject>(target));
  eng::sendMessage(*linkRow, "MUI_SetFunction", std::string("TakeInt"));
  eng::sendMessage(*linkRow, mui_msg::MUI_SetParam, 9);
  EXPECT_EQ(eng::sendMessage(*linkRow, mui_msg::Down), 1);
  // Still the 7 from the first row. Had Down made the call, the 9 already stored in this row would
  // be here.
  EXPECT_EQ(probe->lastInt, 7);
  eng::sendMessage(*linkRow, mui_msg::Click);
  EXPECT_EQ(link->param, 9);
  EXPECT_EQ(probe->lastInt, 9);

  auto* named = eng::SceneObject::create("Nation_ger");
  // This kind has no parameter to set: it sends the name of the object it sits on, so a list row
  // can be identified just by naming it.
  auto* self = named->addComponent<MUI_click_CallFunction_SelfName>();
  self->objectToCall = target;
  self->functionToCall = "TakeText";
  eng::sendMessage(*named, mui_msg::Click);
  EXPECT_EQ(probe->lastText, "Nation_ger");
}

TEST_F(ClickActions, LoadSceneLoadsByNameAndIgnoresAnEmptyName) {
  // Registering the scene in memory lets the load by name find it without a file in the content
  // folders. The name "Hangar" maps to "Scenes/Hangar.scene.json".
  e.resources().registerMemory("Scenes/Hangar.scene.json", R"({"objects":[{"id":1,"name":"Hangar"}]})");
  auto* a = button->addComponent<MUI_click_LoadScene>();
  click();
  EXPECT_FALSE(e.world().sceneLoadPending());
  a->sceneName = "Hangar";
  click();
  // The click only requests the load. The test steps one frame before it looks at the scene name.
  e.step();
  EXPECT_EQ(e.world().sceneName(), "Hangar");
}

TEST_F(ClickActions, ShowHideHidesFirstThenShowsAndSkipsEmptyEntries) {
  eng::SceneObject* a = eng::SceneObject::create("A");
  eng::SceneObject* b = eng::SceneObject::create("B");
  b->setActive(false);
  auto* sh = button->addComponent<MUI_click_ShowHideObjects>();
  sh->objectToHide = {a, nullptr, b};
  sh->objectToShow = {b, nullptr};
  click();
  EXPECT_FALSE(a->ownActive());
  EXPECT_TRUE(b->ownActive()) << "listed in both: hidden, then shown";

  eng::SceneObject* c = eng::SceneObject::create("C");
  // The setter replaces the first entry of the list, here b, and does so only when that entry
  // holds an object.
  sh->SetObjectToShow(c);
  EXPECT_EQ(sh->objectToShow.front().get(), c);
  sh->objectToShow = {nullptr};
  sh->SetObjectToShow(a);
  EXPECT_FALSE(sh->objectToShow.front()) << "an empty first entry is not replaced";
}

TEST_F(ClickActions, SelectPlacesTheMarkerInFrontAndHidesOthers) {
  // The marker takes the button's x and y and sits 0.5 nearer in z, so a button at (2, 3, 5) puts
  // it at (2, 3, 4.5). It starts inactive to show that the click also activates it.
  button->transform().setPosition({2, 3, 5});
  eng::SceneObject* marker = eng::SceneObject::create("Marker");
  marker->setActive(false);
  eng::SceneObject* old = eng::SceneObject::create("OldMarker");
  auto* sel = button->addComponent<MUI_click_Select>();
  sel->target = marker;
  sel->hideTarget = old;
  click();
  EXPECT_EQ(marker->transform().position(), (Vec3{2, 3, 4.5f}));
  EXPECT_TRUE(marker->activeInHierarchy());
  EXPECT_FALSE(old->activeInHierarchy());
}

TEST_F(ClickActions, QuitAndSaveSettings) {
  button->addComponent<MUI_click_ApplicationQuit>();
  button->addComponent<MUI_click_SaveData>();
  MUI_data::Init();
  MUI_data::Set(eCheck::autoFire, true);
  // Changing a setting alters only the value in memory. Nothing is in the preferences until the
  // save action runs.
  EXPECT_FALSE(e.plainPrefs().has("MUI_data8"));
  click();
  // Quitting is only a request flag at this point, so the save action on the same button still
  // runs and the test can go on to read the preferences.
  EXPECT_TRUE(e.engine().quitRequested());
  ASSERT_TRUE(e.plainPrefs().has("MUI_data8"));
  EXPECT_EQ(e.plainPrefs().getString("MUI_data8", "").substr(10, 1), "1") << "flag 10 saved on";
}

// ---- the fading scene load -------------------------------------------------------------------

class FadingLoad : public ClickActions {
 protected:
  FadingLoad() {
    e.resources().registerMemory("Scenes/Base.scene.json", R"({"objects":[{"id":1,"name":"BaseRoot"}]})");
    // Records the name of each scene that finishes loading, so the tests can check how many loads
    // happened as well as which scene came up.
    e.world().subscribeSceneLoaded([this](const std::string& n) { loads.push_back(n); });
    fader = button->addComponent<MUI_click_LoadScene_Fade>();
    fader->sceneName = "Base";
    // Deliberately between two frame times: 0.55 s is 16.5 frames of 1/30 s. The frame on which
    // the fade ends then does not hang on float rounding.
    fader->fadeTime = 0.55f;
  }
  std::vector<std::string> loads;
  MUI_click_LoadScene_Fade* fader = nullptr;
};

TEST_F(FadingLoad, LoadsOnceOnTheFirstFrameAfterTheFadeTime) {
  e.step();
  // Taken before the click, as the expected frame is counted from here. The loader starts one
  // frame later; 16 more frames make 0.533 s, still short of 0.55, and 17 make 0.567 s, so the
  // load falls on frame 1 + 17 = 18.
  const std::int64_t clickFrame = e.frame();
  click();
  click();  // the second click of the same button is refused
  EXPECT_TRUE(MUI_click_LoadScene_Fade::IsLoading());
  ASSERT_TRUE(e.world().find("Loading scene Base"));
  // This scene has no Fade, so starting one logs an error. A count of 0 right after the clicks
  // shows that the loader has not begun yet; the single error at the end shows that it began once.
  EXPECT_EQ(e.log().count("Add Fade Script to MUI_Camera object"), 0u) << "the fade starts with the loader";
  ASSERT_TRUE(e.stepUntil([&] { return !loads.empty(); }, 100));
  // The loader starts in the frame after the click; 0.55 s are over 17 frames of 1/30 s later.
  EXPECT_EQ(e.frame() - clickFrame, 18);
  // Longer than another whole fade of 17 frames, so a load started by the second click would have
  // shown up in the list by now.
  e.stepFrames(40);
  EXPECT_EQ(loads, (std::vector<std::string>{"Base"}));
  EXPECT_FALSE(MUI_click_LoadScene_Fade::IsLoading());
  EXPECT_FALSE(e.world().find("Loading scene Base")) << "the loader is not kept across the load";
  EXPECT_EQ(e.log().count("Add Fade Script to MUI_Camera object"), 1u) << "no fade here: only its own error";
}

TEST_F(FadingLoad, AnotherFadingLoadDuringTheFadeIsRefused) {
  // Menu is a loadable scene, so its absence from the list below can only mean that the requests
  // for it were refused.
  e.resources().registerMemory("Scenes/Menu.scene.json", R"({"objects":[{"id":1,"name":"MenuRoot"}]})");
  EXPECT_TRUE(MUI_click_LoadScene_Fade::LoadScane("Base", 0.2f));
  eng::SceneObject* other = eng::SceneObject::create("Other");
  // The progress variant is a different class but obeys the same one-at-a-time rule, even though
  // the running load was started by the static call and not by a button.
  auto* progress = other->addComponent<MUI_click_LoadScene_Progress_Fade>();
  progress->sceneName = "Menu";
  eng::sendMessage(*other, mui_msg::Click);
  EXPECT_FALSE(MUI_click_LoadScene_Fade::LoadScane("Menu", 0.2f));
  // 20 frames are about 0.67 s, well past the 0.2 s fade, so the accepted load has finished.
  e.stepFrames(20);
  EXPECT_EQ(loads, (std::vector<std::string>{"Base"}));
}

TEST_F(FadingLoad, APausedGameRunsAgainSoTheFadeAndLoadHappen) {
  // With a time scale of 0 the scaled game time stands still, and a fade counted in it would not
  // end. The click therefore sets the scale back to 1.
  PauseManager::SetTimeScale(0);
  click();
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  PauseManager::SetTimeScale(0);  // paused again during the fade
  // 60 frames are 2 s for a fade of 0.55 s. The load has to arrive within them although the pause
  // came back after the click had lifted it.
  EXPECT_TRUE(e.stepUntil([&] { return !loads.empty(); }, 60));
}

TEST_F(FadingLoad, TheSceneFadeGoesToBlackWhileLoading) {
  eng::SceneObject* cam = eng::SceneObject::create("MUI_Camera");
  // Kept inactive while the component is set up, so that its own fade-in is already switched off
  // when the object becomes active. Otherwise that fade could mix with the one under test.
  cam->setActive(false);
  cam->addComponent<Fade>()->fadeInWhenCreated = false;
  cam->setActive(true);
  click();
  // The loader starts the fade in the frame after the click, so one step is needed before asking.
  e.step();
  EXPECT_TRUE(Fade::IsFadingOut());
  EXPECT_EQ(e.log().count("Add Fade Script to MUI_Camera object"), 0u);
}

// ---- addresses -------------------------------------------------------------------------------

class Addresses : public ClickActions {
 protected:
  Addresses() {
    e.resources().registerMemory("Localization/GameConfig.txt",
                                 "ConfigVersion=1\nTestLink=https://example.org/page\nBadLink=file:///etc/passwd\n");
    // Addresses are recorded here instead of being handed to the system. Returning true reports
    // each one as opened.
    eng::system::setUrlOpener([this](std::string_view u) {
      opened.emplace_back(u);
      return true;
    });
  }
  // A button whose url is set before its creation, as a scene sets it.
  MUI_click_OpenUrl* makeLink(const std::string& url) {
    eng::SceneObject* o = eng::SceneObject::create("Link");
    o->setActive(false);
    auto* link = o->addComponent<MUI_click_OpenUrl>();
    link->url = url;
    o->setActive(true);
    return link;
  }
  std::vector<std::string> opened;
};

TEST_F(Addresses, ConfiguredAddressesAreLookedUpOnCreation) {
  MUI_click_OpenUrl* link = makeLink("#TestLink");
  EXPECT_EQ(link->url, "https://example.org/page");
  eng::sendMessage(link->object(), mui_msg::Click);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/page"}));

  // The failed lookup leaves the link without a usable address, so the click adds nothing and the
  // count stays at the 1 from the link before.
  MUI_click_OpenUrl* missing = makeLink("#NoSuchKey");
  eng::sendMessage(missing->object(), mui_msg::Click);
  EXPECT_EQ(opened.size(), 1u) << "a missing key opens nothing";

  // "SetUrl" takes the address as it is, without a lookup.
  eng::sendMessage(missing->object(), mui_msg::SetUrl, std::string("https://example.org/update"));
  eng::sendMessage(missing->object(), mui_msg::Click);
  EXPECT_EQ(opened.back(), "https://example.org/update");
}

TEST_F(Addresses, OnlyWebAddressesAreOpened) {
  for (const char* url :
       {"file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "http://", "ftp://x.org", "#TestLink"}) {
    SCOPED_TRACE(url);
    // The button is created with a placeholder and given its address afterwards, because SetUrl
    // does no lookup. "#TestLink" therefore stays literal text and is refused, although the same
    // key set before creation resolves to a web address.
    MUI_click_OpenUrl* link = makeLink("x");
    link->SetUrl(url);
    eng::sendMessage(link->object(), mui_msg::Click);
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(e.log().countContaining("OpenUrl - not a web address, not opened"), 6u);
  MUI_click_OpenUrl* bad = makeLink("#BadLink");
  eng::sendMessage(bad->object(), mui_msg::Click);
  EXPECT_TRUE(opened.empty()) << "configured addresses follow the same rule";
  // The scheme is compared without regard to case, and the address is passed on exactly as
  // written. The empty one opens nothing.
  OpenUrl::Open("HTTPS://EXAMPLE.ORG");
  OpenUrl::Open("");
  EXPECT_EQ(opened, (std::vector<std::string>{"HTTPS://EXAMPLE.ORG"}));
}

// ---- press feedback --------------------------------------------------------------------------

class PressFeedback : public ClickActions {
 protected:
  PressFeedback() {
    MUI_data::Init();  // interface volume 0.8
    eng::SceneObject* bank = eng::SceneObject::create("Sounds");
    sounds = bank->addComponent<MUI_Sound>();
    button->transform().setLocalPosition({1, 2, 3});
    // A different scale on each axis shows which axes the press changes: x and y shrink, z does
    // not.
    button->transform().setLocalScale({4, 2, 1});
    button->addComponent<eng::MeshFilter>();
    renderer = button->addComponent<eng::MeshRenderer>();
    // The look the button has before any press, and the one the tests expect back after it is
    // enabled again.
    renderer->setSharedMaterial(normal);
    collider = button->addComponent<eng::BoxCollider>();
    effect = button->addComponent<MUI_click_Effect>();
  }
  // All three use the same shader and differ only in identity, which is enough because the tests
  // compare the pointers.
  std::shared_ptr<eng::Material> normal = std::make_shared<eng::Material>("UI/Unlit");
  std::shared_ptr<eng::Material> pressed = std::make_shared<eng::Material>("UI/Unlit");
  std::shared_ptr<eng::Material> grey = std::make_shared<eng::Material>("UI/Unlit");
  MUI_Sound* sounds = nullptr;
  eng::MeshRenderer* renderer = nullptr;
  eng::BoxCollider* collider = nullptr;
  MUI_click_Effect* effect = nullptr;
};

TEST_F(PressFeedback, DefaultsShrinkTheButtonAndPlaySoundZeroOnThePress) {
  eng::sendMessage(*button, mui_msg::Down);
  // Only x and y are scaled by 0.95, giving (3.8, 1.9, 1).
  EXPECT_EQ(button->transform().localScale(), (Vec3{4 * 0.95f, 2 * 0.95f, 1}));
  EXPECT_EQ(button->transform().localPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(sounds->clipToPlay, 0);
  // Overwritten by hand so that a sound requested by the release or the click would be noticed.
  // Without this the 0 from the press would still be standing.
  sounds->clipToPlay = -1;
  eng::sendMessage(*button, mui_msg::Up);
  eng::sendMessage(*button, mui_msg::Click);
  EXPECT_EQ(sounds->clipToPlay, -1) << "nothing on release or click";
  EXPECT_EQ(button->transform().localScale(), (Vec3{4, 2, 1}));
  BoolRef isDown;
  // The question is answered through the pointer in the message: the effect writes its state into
  // the caller's BoolRef.
  eng::sendMessage(*button, "IsDown", std::any(&isDown));
  EXPECT_FALSE(isDown.val);
}

TEST_F(PressFeedback, DisablingAHeldButtonReleasesItFirst) {
  effect->material = pressed;
  effect->materialDisabled = grey;
  effect->offset2 = {0, -0.1f, 0};
  effect->SoundNumUp = 3;
  eng::sendMessage(*button, mui_msg::Down);
  EXPECT_EQ(renderer->sharedMaterial(), pressed);
  // The offset is added to the resting position: 2 - 0.1 = 1.9.
  EXPECT_NEAR(button->transform().localPosition().y, 1.9f, 1e-6f);
  BoolRef isDown;
  eng::sendMessage(*button, "IsDown", std::any(&isDown));
  EXPECT_TRUE(isDown.val);

  // The order inside matters. The release puts back scale, position and material and plays its
  // sound, and the disabled material goes on after it; the other way round, the release would
  // cover the grey look again.
  eng::sendMessage(*button, mui_msg::SetDisabled, true);
  EXPECT_TRUE(effect->IsDisabled());
  EXPECT_EQ(sounds->clipToPlay, 3) << "the release sound plays";
  EXPECT_EQ(button->transform().localScale(), (Vec3{4, 2, 1}));
  EXPECT_EQ(button->transform().localPosition(), (Vec3{1, 2, 3}));
  EXPECT_EQ(renderer->sharedMaterial(), grey);
  EXPECT_FALSE(collider->enabled()) << "the pointer can no longer hit it";

  eng::sendMessage(*button, mui_msg::Down);
  EXPECT_FALSE(effect->down) << "a disabled button ignores presses";
  eng::sendMessage(*button, mui_msg::SetEnabled, true);
  EXPECT_TRUE(effect->IsEnabled());
  // The button was disabled while it wore the pressed material. The look to return to must be the
  // one from before the press, or the button would come back looking held.
  EXPECT_EQ(renderer->sharedMaterial(), normal) << "the look from before the press";
  EXPECT_TRUE(collider->enabled());
  // Enabling a button that is already enabled must leave its material and collider as they are.
  effect->SetEnabled(true);
  EXPECT_EQ(renderer->sharedMaterial(), normal);
  EXPECT_TRUE(collider->enabled());
}

TEST_F(PressFeedback, NoSoundPlaysBelowATenthOfInterfaceVolume) {
  MUI_data::SetFloat(eSlider::volumeInterface, 0.05f);
  eng::sendMessage(*button, mui_msg::Down);
  // -1 means that no sound was requested. The same press at the default volume of 0.8 leaves 0
  // here.
  EXPECT_EQ(sounds->clipToPlay, -1);
}

}  // namespace
