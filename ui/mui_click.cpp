/*
 * Runs the actions behind interface buttons: an incoming "Click" message reads the component's
 * settings and turns into a named message to another object, a scene load, an opened address, a
 * quit request, a save or a change of what is shown. The reflection blocks tie message names to
 * methods, so the name sent need not match the method that answers. Fading loads share one static
 * slot, which lets a single loader run at a time; that loader then advances frame by frame in
 * update. The press feedback keeps the button's normal look in its org fields, so presses,
 * releases, disabling and enabling must pass through its guards in order.
 */
#include "ui/mui_click.hpp"

#include <cctype>

#include "core/game_config.hpp"
#include "core/mui_data.hpp"
#include "core/mui_sound.hpp"
#include "core/pause_manager.hpp"
#include "core/platform.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/system.hpp"
#include "engine/scene/world.hpp"
#include "screens/fade.hpp"

namespace {

// Every message a click action sends needs someone to answer it.
void sendRequired(eng::SceneObject& target, std::string_view name, const eng::MsgArg& arg = {}) {
  eng::sendMessage(target, name, arg, eng::Receiver::Required);
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Shared by the two actions without an argument. An unset target is logged under the name of the
// calling component, whereas the actions with an argument skip an unset target silently.
void callWithoutObjectLogged(eng::Component& self, const eng::Ref<eng::SceneObject>& target,
                             const std::string& function) {
  eng::SceneObject* o = target.get();
  if (!o) {
    eng::log::error("{} - MUI:  no object to call", self.name());
    return;
  }
  sendRequired(*o, function);
}

}  // namespace

// ---- OpenUrl ---------------------------------------------------------------------------------

bool OpenUrl::IsOpenable(std::string_view url) {
  for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
    if (startsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
  return false;
}

void OpenUrl::Open(std::string_view url) { Open(url, ""); }

// The second argument is ignored, so both overloads behave alike. An empty address returns without
// a log line, a refused one is logged and never reaches the platform, and a failed browser call is
// logged as well.
void OpenUrl::Open(std::string_view url, std::string_view) {
  if (url.empty()) return;
  // Addresses can come from configuration downloaded at run time: only web pages are opened,
  // and through the platform's browser call, never a command line.
  if (!IsOpenable(url)) {
    eng::log::warn("OpenUrl - not a web address, not opened: {}", url);
    return;
  }
  if (!eng::system::openUrl(url)) eng::log::warn("OpenUrl - the browser did not take the address: {}", url);
}

// ---- calls by name ---------------------------------------------------------------------------

void MUI_click_CallFunction::Click() { callWithoutObjectLogged(*this, objectToCall, functionToCall); }

ENG_REFLECT(MUI_click_CallFunction) {
  t.field("objectToCall", &MUI_click_CallFunction::objectToCall);
  t.field("functionToCall", &MUI_click_CallFunction::functionToCall);
  t.message("Click", &MUI_click_CallFunction::Click);
}

void MUI_click_CallFunction_OpenUrl::Call() { callWithoutObjectLogged(*this, objectToCall, functionToCall); }

ENG_REFLECT(MUI_click_CallFunction_OpenUrl) {
  t.field("objectToCall", &MUI_click_CallFunction_OpenUrl::objectToCall);
  t.field("functionToCall", &MUI_click_CallFunction_OpenUrl::functionToCall);
  // "Click" is answered by Call here, since this class has no Click method; renaming Call does not
  // change what scenes and senders use.
  t.message("Click", &MUI_click_CallFunction_OpenUrl::Call);
  // Down does nothing, but registering it gives a "Down" message a receiver, so a sender that
  // requires one is answered.
  t.message("Down", &MUI_click_CallFunction_OpenUrl::Down);
}

// An unset target or an empty function name makes the click do nothing, without a log line. A row
// that its builder has not aimed yet therefore stays quiet.
void MUI_click_CallFunction_Int::Click() {
  if (eng::SceneObject* o = objectToCall.get(); o && !functionToCall.empty()) sendRequired(*o, functionToCall, param);
}

ENG_REFLECT(MUI_click_CallFunction_Int) {
  t.field("objectToCall", &MUI_click_CallFunction_Int::objectToCall);
  t.field("functionToCall", &MUI_click_CallFunction_Int::functionToCall);
  t.field("param", &MUI_click_CallFunction_Int::param);
  t.message("Click", &MUI_click_CallFunction_Int::Click);
  // The setters are messages too, so code that builds a list can aim a row by name without knowing
  // this class. They only store values, so they may come in any order as long as all arrive before
  // the click.
  t.message("MUI_SetObject", &MUI_click_CallFunction_Int::MUI_SetObject);
  t.message("MUI_SetFunction", &MUI_click_CallFunction_Int::MUI_SetFunction);
  t.message("MUI_SetParam", &MUI_click_CallFunction_Int::MUI_SetParam);
}

void MUI_click_CallFunction_Int_OpenUrl::Call() {
  if (eng::SceneObject* o = objectToCall.get(); o && !functionToCall.empty()) sendRequired(*o, functionToCall, param);
}

ENG_REFLECT(MUI_click_CallFunction_Int_OpenUrl) {
  t.field("objectToCall", &MUI_click_CallFunction_Int_OpenUrl::objectToCall);
  t.field("functionToCall", &MUI_click_CallFunction_Int_OpenUrl::functionToCall);
  t.field("param", &MUI_click_CallFunction_Int_OpenUrl::param);
  t.message("Click", &MUI_click_CallFunction_Int_OpenUrl::Call);
  t.message("Down", &MUI_click_CallFunction_Int_OpenUrl::Down);
  t.message("MUI_SetObject", &MUI_click_CallFunction_Int_OpenUrl::MUI_SetObject);
  t.message("MUI_SetFunction", &MUI_click_CallFunction_Int_OpenUrl::MUI_SetFunction);
  t.message("MUI_SetParam", &MUI_click_CallFunction_Int_OpenUrl::MUI_SetParam);
}

// Only the target is tested. An empty param is still sent, and the receiver has to cope with a
// null object.
void MUI_click_CallFunction_Object::Click() {
  if (eng::SceneObject* o = objectToCall.get()) sendRequired(*o, functionToCall, param);
}

ENG_REFLECT(MUI_click_CallFunction_Object) {
  t.field("objectToCall", &MUI_click_CallFunction_Object::objectToCall);
  t.field("functionToCall", &MUI_click_CallFunction_Object::functionToCall);
  t.field("param", &MUI_click_CallFunction_Object::param);
  t.message("Click", &MUI_click_CallFunction_Object::Click);
  t.message("SetObjectToCall", &MUI_click_CallFunction_Object::SetObjectToCall);
  t.message("SetFunctionToCall", &MUI_click_CallFunction_Object::SetFunctionToCall);
  t.message("SetParam", &MUI_click_CallFunction_Object::SetParam);
}

void MUI_click_CallFunction_String::Click() {
  if (eng::SceneObject* o = objectToCall.get()) sendRequired(*o, functionToCall, param);
}

ENG_REFLECT(MUI_click_CallFunction_String) {
  t.field("objectToCall", &MUI_click_CallFunction_String::objectToCall);
  t.field("functionToCall", &MUI_click_CallFunction_String::functionToCall);
  t.field("param", &MUI_click_CallFunction_String::param);
  t.message("Click", &MUI_click_CallFunction_String::Click);
  t.message("SetObjectToCall", &MUI_click_CallFunction_String::SetObjectToCall);
  t.message("SetFunctionToCall", &MUI_click_CallFunction_String::SetFunctionToCall);
  t.message("SetParam", &MUI_click_CallFunction_String::SetParam);
}

void MUI_click_CallFunction_V3::Click() {
  if (eng::SceneObject* o = objectToCall.get(); o && !functionToCall.empty()) sendRequired(*o, functionToCall, param);
}

ENG_REFLECT(MUI_click_CallFunction_V3) {
  t.field("objectToCall", &MUI_click_CallFunction_V3::objectToCall);
  t.field("functionToCall", &MUI_click_CallFunction_V3::functionToCall);
  t.field("param", &MUI_click_CallFunction_V3::param);
  t.message("Click", &MUI_click_CallFunction_V3::Click);
  t.message("MUI_SetObject", &MUI_click_CallFunction_V3::MUI_SetObject);
  t.message("MUI_SetFunction", &MUI_click_CallFunction_V3::MUI_SetFunction);
  t.message("MUI_SetParam", &MUI_click_CallFunction_V3::MUI_SetParam);
}

// The name is read at the moment of the click, so renaming the object changes what the next click
// sends.
void MUI_click_CallFunction_SelfName::Click() {
  if (eng::SceneObject* o = objectToCall.get()) sendRequired(*o, functionToCall, object().name());
}

ENG_REFLECT(MUI_click_CallFunction_SelfName) {
  t.field("objectToCall", &MUI_click_CallFunction_SelfName::objectToCall);
  t.field("functionToCall", &MUI_click_CallFunction_SelfName::functionToCall);
  t.message("Click", &MUI_click_CallFunction_SelfName::Click);
}

// ---- scene loads -----------------------------------------------------------------------------

void MUI_click_LoadScene::Click() {
  // The result of the request is dropped, so a load that is turned down leaves no trace here. An
  // empty scene name requests nothing.
  if (!sceneName.empty()) (void)eng::World::current().requestSceneLoad(sceneName);
}

ENG_REFLECT(MUI_click_LoadScene) {
  t.field("sceneName", &MUI_click_LoadScene::sceneName);
  t.message("Click", &MUI_click_LoadScene::Click);
}

// Creates the loader that update then drives. The steps depend on order: the object's name is
// built from sceneName before that string is moved into the loader, and load is set last, once the
// scene and the fade time are in place.
bool MUI_click_LoadScene_Fade::LoadScane(std::string sceneName, float fadeTime) {
  // The slot is shared by every button of both fading classes, so a second click during a fade
  // changes neither the scene nor the time of the load under way.
  if (fadeLoad) return false;
  // A load asked for while paused must still fade and happen.
  PauseManager::SetTimeScale(1);
  // The loader gets an object of its own instead of using the button's component, so the button's
  // settings stay as they were and its load flag stays false.
  eng::SceneObject* o = eng::SceneObject::create("Loading scene " + sceneName);
  auto* loader = o->addComponent<MUI_click_LoadScene_Fade>();
  fadeLoad = loader;
  loader->sceneName = std::move(sceneName);
  loader->fadeTime = fadeTime;
  loader->load = true;
  return true;
}

void MUI_click_LoadScene_Fade::Click() { (void)LoadScane(sceneName, fadeTime); }

// Buttons and loaders share this class. A button's load flag is false, so its update ends at once;
// only a component set up by LoadScane goes further.
void MUI_click_LoadScene_Fade::update() {
  if (!load) return;
  if (!begun_) {
    // The loader's first frame is the frame after the click: the fade starts from here.
    begun_ = true;
    startTime = static_cast<float>(eng::Time::time());
    Fade::Out(fadeTime);
  }
  // Checked each frame, because the game may be paused again during the fade. At time scale 0 game
  // time stands still, and the wait below would never end.
  if (eng::Time::timeScale() == 0) PauseManager::SetTimeScale(1);
  // The comparison is strict. With a start at 12.0 and a fadeTime of 1, a frame at exactly 13.0
  // still waits and one at 13.02 loads. With a fadeTime of 0 the first frame gives 0 > 0, which is
  // false, so the load comes on a later frame.
  if (static_cast<float>(eng::Time::time()) - startTime > fadeTime) {
    // Clearing load first makes the request happen once, even if this object still gets updates
    // before the scene changes. Freeing the slot lets a new fading load start.
    load = false;
    if (fadeLoad.get() == this) fadeLoad.reset();
    (void)eng::World::current().requestSceneLoad(sceneName);
  }
}

// Frees the slot when the loader goes away before its fade ends, so later loads are not refused.
// The test for this matters because buttons have the same class: destroying one must not release a
// loader that is still running.
void MUI_click_LoadScene_Fade::onDestroy() {
  if (fadeLoad.get() == this) fadeLoad.reset();
}

// load and startTime are left out of the reflected fields, as LoadScane and update set them at run
// time.
ENG_REFLECT(MUI_click_LoadScene_Fade) {
  t.field("sceneName", &MUI_click_LoadScene_Fade::sceneName);
  t.field("fadeTime", &MUI_click_LoadScene_Fade::fadeTime);
  t.message("Click", &MUI_click_LoadScene_Fade::Click);
}

// Goes through the other class's static function, so the loader is a MUI_click_LoadScene_Fade and
// both kinds of button block each other while a load runs.
void MUI_click_LoadScene_Progress_Fade::Click() { (void)MUI_click_LoadScene_Fade::LoadScane(sceneName, fadeTime); }

ENG_REFLECT(MUI_click_LoadScene_Progress_Fade) {
  t.field("sceneName", &MUI_click_LoadScene_Progress_Fade::sceneName);
  t.field("fadeTime", &MUI_click_LoadScene_Progress_Fade::fadeTime);
  t.message("Click", &MUI_click_LoadScene_Progress_Fade::Click);
}

// ---- addresses, quit, settings ---------------------------------------------------------------

void MUI_click_OpenUrl::awake() {
  // The '#' is cut off before the lookup, so "#MoreGamesURL" asks for the key "MoreGamesURL". This
  // happens once, in awake: a "#Key" given later through SetUrl stays as it is and is refused by
  // OpenUrl as not being a web address.
  if (!url.empty() && url.front() == '#') url = GameConfig::GetConfigValue(std::string_view(url).substr(1));
}

void MUI_click_OpenUrl::Click() {
  if (!url.empty()) OpenUrl::Open(url);
}

ENG_REFLECT(MUI_click_OpenUrl) {
  t.field("url", &MUI_click_OpenUrl::url);
  t.message("Click", &MUI_click_OpenUrl::Click);
  t.message("SetUrl", &MUI_click_OpenUrl::SetUrl);
}

void MUI_click_ApplicationQuit::Click() {
  // Without a current engine there is nothing to quit and the click is ignored.
  if (eng::Engine* e = eng::Engine::current()) e->requestQuit();
}

ENG_REFLECT(MUI_click_ApplicationQuit) { t.message("Click", &MUI_click_ApplicationQuit::Click); }

void MUI_click_SaveData::Click() { MUI_data::Save(); }

ENG_REFLECT(MUI_click_SaveData) { t.message("Click", &MUI_click_SaveData::Click); }

// ---- selection marker, show and hide ---------------------------------------------------------

void MUI_click_Select::Click() {
  if (eng::SceneObject* t = target.get()) {
    eng::Vec3 p = transform().position();
    // Works on a copy of the button's position, so the button itself stays put: a button at z 2
    // puts the marker at z 1.5.
    p.z -= 0.5f;  // in front of the button, toward the interface camera
    t->transform().setPosition(p);
    t->setActive(true);
  }
  if (eng::SceneObject* h = hideTarget.get()) h->setActive(false);
  if (eng::SceneObject* h = hideTarget2.get()) h->setActive(false);
}

ENG_REFLECT(MUI_click_Select) {
  t.field("target", &MUI_click_Select::target);
  t.field("hideTarget", &MUI_click_Select::hideTarget);
  t.field("hideTarget2", &MUI_click_Select::hideTarget2);
  t.message("Click", &MUI_click_Select::Click);
}

// Hiding runs before showing, so an object in both lists ends up shown. Unset entries are skipped.
void MUI_click_ShowHideObjects::Click() {
  for (const auto& o : objectToHide)
    if (eng::SceneObject* p = o.get()) p->setActive(false);
  for (const auto& o : objectToShow)
    if (eng::SceneObject* p = o.get()) p->setActive(true);
}

void MUI_click_ShowHideObjects::SetObjectToShow(eng::SceneObject* obj) {
  if (!objectToShow.empty() && objectToShow.front()) objectToShow.front() = obj;
}

ENG_REFLECT(MUI_click_ShowHideObjects) {
  t.field("objectToShow", &MUI_click_ShowHideObjects::objectToShow);
  t.field("objectToHide", &MUI_click_ShowHideObjects::objectToHide);
  t.message("Click", &MUI_click_ShowHideObjects::Click);
  t.message("SetObjectToShow", &MUI_click_ShowHideObjects::SetObjectToShow);
}

// ---- press feedback --------------------------------------------------------------------------

void MUI_click_Effect::awake() {
  // Colliders follow their object's scale by themselves here, so a squashed button needs no
  // physics body to keep its collider in step.
  r = getComponent<eng::Renderer>();
}

// Saves the resting scale, position and material, then applies the pressed look. The guard on down
// protects those saved values: a second "Down" would otherwise store the shrunken state as the
// original, and a scale of 1 would go to 0.95, then 0.9025, and come back only to 0.95.
void MUI_click_Effect::Down() {
  if (disabled || down) return;
  down = true;
  eng::Transform& t = transform();
  orgScale = t.localScale();
  t.setLocalScale(eng::Vec3::scale(orgScale, scaleMul));
  orgPos = t.localPosition();
  t.setLocalPosition(orgPos + offset2);
  // The material is saved only when a pressed one is set. Up tests the same condition, so it puts
  // back a material only if one was taken here.
  if (eng::Renderer* rr = r.get(); rr && material) {
    orgMaterial = rr->sharedMaterial();
    rr->setSharedMaterial(material);
  }
  if (SoundNumDown >= 0) MUI_Sound::Play(SoundNumDown);
}

// Puts back exactly what Down saved, so a move or rescale made by other code while the button is
// held is lost. Without an earlier Down there is nothing valid to restore, hence the test.
void MUI_click_Effect::Up() {
  if (disabled || !down) return;
  down = false;
  transform().setLocalScale(orgScale);
  transform().setLocalPosition(orgPos);
  if (eng::Renderer* rr = r.get(); rr && material) rr->setSharedMaterial(orgMaterial);
  if (SoundNumUp >= 0) MUI_Sound::Play(SoundNumUp);
}

void MUI_click_Effect::Click() {
  if (SoundNumClick >= 0) MUI_Sound::Play(SoundNumClick);
}

void MUI_click_Effect::IsDown(BoolRef& isDown) { isDown.val = down; }

void MUI_click_Effect::Disable() {
  if (disabled) return;
  // A held button is released first, while disabled is still false, because Up does nothing once
  // it is set. This also brings back the normal material before the next lines save it; otherwise
  // Enable would restore the pressed look.
  if (down) Up();
  disabled = true;
  if (eng::Renderer* rr = r.get(); rr && materialDisabled) {
    // orgMaterial serves both the pressed and the disabled look. The two never overlap, since
    // Disable releases a press and Down is refused while disabled.
    orgMaterial = rr->sharedMaterial();
    rr->setSharedMaterial(materialDisabled);
  }
  setColliders(false);
}

// The early return keeps an enabled button from receiving an orgMaterial that Disable never saved.
void MUI_click_Effect::Enable() {
  if (!disabled) return;
  disabled = false;
  if (eng::Renderer* rr = r.get(); rr && materialDisabled) rr->setSharedMaterial(orgMaterial);
  setColliders(true);
}

// Repeated calls with the same value change nothing, because Enable and Disable both return early
// when already in that state.
void MUI_click_Effect::SetEnabled(bool enabled) {
  if (enabled)
    Enable();
  else
    Disable();
}

void MUI_click_Effect::SetDisabled(bool isDisabled) {
  if (isDisabled)
    Disable();
  else
    Enable();
}

// Covers the box and mesh colliders on this object only; other collider types are left alone.
// Earlier states are not remembered, so Enable also turns on a collider that was already off
// before Disable.
void MUI_click_Effect::setColliders(bool on) {
  for (auto* c : object().getComponents<eng::BoxCollider>()) c->setEnabled(on);
  for (auto* c : object().getComponents<eng::MeshCollider>()) c->setEnabled(on);
}

ENG_REFLECT(MUI_click_Effect) {
  t.field("offset2", &MUI_click_Effect::offset2);
  t.field("scaleMul", &MUI_click_Effect::scaleMul);
  t.field("material", &MUI_click_Effect::material);
  t.field("materialDisabled", &MUI_click_Effect::materialDisabled);
  t.field("SoundNumDown", &MUI_click_Effect::SoundNumDown);
  t.field("SoundNumUp", &MUI_click_Effect::SoundNumUp);
  t.field("SoundNumClick", &MUI_click_Effect::SoundNumClick);
  t.message("Down", &MUI_click_Effect::Down);
  t.message("Up", &MUI_click_Effect::Up);
  t.message("Click", &MUI_click_Effect::Click);
  // The sender passes a BoolRef and reads the pressed state from its val after the call.
  t.message("IsDown", &MUI_click_Effect::IsDown);
  t.message("Disable", &MUI_click_Effect::Disable);
  t.message("Enable", &MUI_click_Effect::Enable);
  t.message("SetEnabled", &MUI_click_Effect::SetEnabled);
  t.message("SetDisabled", &MUI_click_Effect::SetDisabled);
}
