/*
 * Builds the column of token tags and switches booster tags on and off. When a Tokens window is
 * enabled, or a token is added through `addToken`, a task rebuilds the list from Premium: it
 * copies the template for each held kind and sends the copy its number. A click on a tag only
 * stores its kind in a static selection. The next finished layout uses the token choice to place
 * the gamepad focus and then clears it. Booster tags ask Premium on every update whether to show.
 */
#include "core/tokens.hpp"

#include "core/mui_data.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "ui/controller_selection_window.hpp"

namespace {
// Must stay above the highest kind LayoutTask tries, 47, because tags are stored by a running
// index without a bounds check.
constexpr int kListSlots = 48;

// Tags show themselves and their texts; both sides are optional in a scene.
void setActive(eng::Component* c, bool on) {
  if (c) c->object().setActive(on);
}
}  // namespace

// ---- Tokens ----

int Tokens::GetTagsCount() const {
  int n = 0;
  for (const auto& t : tokens)
    if (t) ++n;
  return n;
}

void Tokens::resetStatics() {
  token = eToken::none;
  booster = eBooster::none;
  mission = false;
}

void Tokens::onEnable() { StartLayout(); }

void Tokens::StartLayout() { startTask(LayoutTask(), "TokensLayout"); }

void Tokens::update() {
  // Each request is reset to none once handled, so it acts once and not on every frame.
  if (addToken != eToken::none) {
    Premium::AddToken(addToken);
    addToken = eToken::none;
    StartLayout();
  }
  if (addBooster != eBooster::none) {
    (void)Premium::AddBooster(addBooster, 15);
    addBooster = eBooster::none;
  }
  if (dailyChallenge != eDailyChallenge::none) {
    Premium::StartDC(static_cast<int>(dailyChallenge));
    dailyChallenge = eDailyChallenge::none;
  }
}

eng::Task Tokens::LayoutTask() {
  // Everything below runs a frame later, so a `missionWindow` set in the same frame as the
  // enabling still counts, and GetTagsCount reports the previous layout until then.
  co_await eng::NextFrame{};
  mission = missionWindow;
  auto& world = eng::World::current();
  // The old tags must be destroyed before assign() drops the references to them, or they would
  // stay in the scene beside the new ones.
  for (auto& old : tokens)
    if (eng::SceneObject* o = old.get()) world.destroy(o);
  tokens.assign(kListSlots, {});

  eng::SceneObject* tpl = tokenGO.get();
  if (!tpl) co_return;
  // The template is active while it is copied and is hidden again after the loop, so it does not
  // show as a tag itself.
  tpl->setActive(true);
  eng::Transform& tt = tpl->transform();
  const eng::Vec3 origin = tt.position();
  const eng::Quat rotation = tt.rotation();
  const eng::Vec3 up = eng::Vec3::up();
  const auto* tplBox = tpl->getComponent<eng::BoxCollider>();
  eng::SceneObject* shownTag = nullptr;
  int j = 0;
  for (int k = 1; k <= 47; ++k) {
    // The group marker 20 is no token: a save that carries it keeps it, but no list shows it.
    const bool listed = missionWindow ? k >= 41 : (k <= 39 && k != static_cast<int>(eToken::_currencyTokens));
    // Kind 40 falls in neither list: base windows stop at 39 and mission windows start at 41.
    if (!listed || !Premium::HasToken(static_cast<eToken>(k))) continue;
    eng::SceneObject* copy = world.instantiate(*tpl, tt.parent());
    eng::Transform& ct = copy->transform();
    // `j` counts the tags made, not the kinds tried, so missing kinds leave no gaps. With offsetY
    // 1 and a scale of 2, the third tag (j = 2) sits 4 units below the template's position, along
    // the world's up axis.
    ct.setPositionAndRotation(origin - up * (offsetY * static_cast<float>(j) * MUI_data::scale), rotation);
    ct.setLocalScale(tt.localScale());
    if (auto* box = copy->getComponent<eng::BoxCollider>(); box && tplBox) {
      box->setCenter(tplBox->center());
      box->setSize(tplBox->size());
    }
    // The message is matched by name with the one TokenTag registers below, so both strings must
    // change together.
    eng::sendMessage(*copy, "SetupToken", k);
    tokens[static_cast<std::size_t>(j)] = eng::Ref<eng::SceneObject>(copy);
    if (static_cast<int>(token) == k) shownTag = copy;
    ++j;
  }
  tpl->setActive(false);
  // Coming back from the token window, the gamepad focus returns to the token just shown. (The
  // window's video-reward page, which would keep it elsewhere, is not part of this build.)
  if (shownTag)
    if (auto* window = shownTag->getComponentInParent<ControllerSelectionWindow>(true))
      window->OneTimeChangeDefaultFirstSelected(shownTag);
  // Cleared only after the loop has compared it, so one click moves the focus for one layout.
  token = eToken::none;
}

// ---- TokenTag ----

void TokenTag::SetupToken(int t) {
  tokenType = static_cast<eToken>(t);
  if (eng::TextMesh* text = tm.get()) {
    text->setText(std::to_string(Premium::GetTokenCount(tokenType)) + "x " + Premium::GetTokenName(t));
    // Only a used kind is recoloured; other tags keep the colour copied from the template.
    if (Premium::IsUsed(t)) text->setColor(eng::Color(0.7f, 1.0f, 0.8f, 1.0f));
  }
  if (eng::Renderer* r = icon.get()) r->setSharedMaterial(Premium::GetTokenMaterial(t));
}

void TokenTag::Click() { Tokens::token = tokenType; }

// ---- BoosterTag ----

void BoosterTag::Hide() {
  setActive(icon.get(), false);
  setActive(tm.get(), false);
  visible = false;
}

void BoosterTag::Show() {
  eng::TextMesh* text = tm.get();
  // Check() calls this on every update while the booster runs; a text already on screen is left as
  // it is, so the time is written when the tag appears.
  if (text && text->object().activeInHierarchy()) return;
  setActive(icon.get(), true);
  setActive(text, true);
  UpdateTime();
  visible = true;
}

void BoosterTag::Check() {
  if (Premium::HasBooster(static_cast<int>(booster)))
    Show();
  else
    Hide();
}

void BoosterTag::UpdateTime() {
  eng::TextMesh* text = tm.get();
  if (!text) return;
  text->setText(Premium::GetBoosterTimeText(booster, false));
  eng::sendMessage(text->object(), "TextChanged");
}

void BoosterTag::Click() { Tokens::booster = booster; }

void BoosterTag::start() {
  Hide();
  if (eng::Renderer* r = icon.get()) r->setSharedMaterial(Premium::GetBoosterMaterial(static_cast<int>(booster)));
}

void BoosterTag::update() { Check(); }

void BoosterTag::onEnable() {
  // Show() would skip a text that is still active, so a tag that was visible before it was
  // disabled gets its time rewritten here.
  if (visible) UpdateTime();
}

ENG_REFLECT(Tokens) {
  t.field("offsetY", &Tokens::offsetY);
  t.field("addToken", &Tokens::addToken);
  t.field("addBooster", &Tokens::addBooster);
  t.field("dailyChallenge", &Tokens::dailyChallenge);
  t.field("tokenGO", &Tokens::tokenGO);
  t.field("missionWindow", &Tokens::missionWindow);
  t.field("textTokens", &Tokens::textTokens);
  t.field("textNoTokens", &Tokens::textNoTokens);
}

ENG_REFLECT(TokenTag) {
  t.field("icon", &TokenTag::icon);
  t.field("tm", &TokenTag::tm);
  t.message("SetupToken", &TokenTag::SetupToken);
  t.message("Click", &TokenTag::Click);
}

ENG_REFLECT(BoosterTag) {
  t.field("booster", &BoosterTag::booster);
  t.field("icon", &BoosterTag::icon);
  t.field("tm", &BoosterTag::tm);
  t.message("Click", &BoosterTag::Click);
}
