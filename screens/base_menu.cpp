#include "screens/base_menu.hpp"

#include "engine/core/log.hpp"

namespace {

void showAll(const std::vector<eng::Ref<eng::SceneObject>>& objects, bool shown) {
  for (const auto& o : objects)
    if (o) o->setActive(shown);
}

void increase(int& counter, const std::vector<eng::Ref<eng::SceneObject>>& buttons) {
  if (++counter == 1) showAll(buttons, false);
}

void decrease(int& counter, const std::vector<eng::Ref<eng::SceneObject>>& buttons) {
  if (counter <= 0) {
    eng::log::error("wrong counter");
    return;
  }
  if (--counter == 0) showAll(buttons, true);
}

}  // namespace

void BaseMenu::IncreaseHideBoostersButtons() {
  if (BaseMenu* m = instance.get()) increase(m->hideBoostersButtonsCounter, m->hideBoostersButtons);
}

void BaseMenu::DecreaseHideBoostersButtons() {
  if (BaseMenu* m = instance.get()) decrease(m->hideBoostersButtonsCounter, m->hideBoostersButtons);
}

void BaseMenu::IncreaseHideUtilsButtons() {
  if (BaseMenu* m = instance.get()) increase(m->hideUtilsButtonsCounter, m->hideUtilsButtons);
}

void BaseMenu::DecreaseHideUtilsButtons() {
  if (BaseMenu* m = instance.get()) decrease(m->hideUtilsButtonsCounter, m->hideUtilsButtons);
}

void BaseMenu::IncreaseOpenedBaseWindows() {
  if (BaseMenu* m = instance.get()) ++m->openedBaseWindowsCounter;
}

void BaseMenu::DecreaseOpenedBaseWindows() {
  if (BaseMenu* m = instance.get(); m && m->openedBaseWindowsCounter > 0) --m->openedBaseWindowsCounter;
}

bool BaseMenu::IsOpenedAnyBaseWindow() {
  const BaseMenu* m = instance.get();
  return m && m->openedBaseWindowsCounter > 0;
}

void BaseWindow::onEnable() {
  if (hideBoostersButtons) BaseMenu::IncreaseHideBoostersButtons();
  if (hideUtilsButtons) BaseMenu::IncreaseHideUtilsButtons();
  BaseMenu::IncreaseOpenedBaseWindows();
}

void BaseWindow::onDisable() {
  if (hideBoostersButtons) BaseMenu::DecreaseHideBoostersButtons();
  if (hideUtilsButtons) BaseMenu::DecreaseHideUtilsButtons();
  BaseMenu::DecreaseOpenedBaseWindows();
}

ENG_REFLECT(BaseMenu) {
  t.field("menuButtonPlanes", &BaseMenu::menuButtonPlanes);
  t.field("hideBoostersButtons", &BaseMenu::hideBoostersButtons);
  t.field("hideUtilsButtons", &BaseMenu::hideUtilsButtons);
}

ENG_REFLECT(BaseWindow) {
  t.field("lockCamera", &BaseWindow::lockCamera);
  t.field("hideBoostersButtons", &BaseWindow::hideBoostersButtons);
  t.field("hideUtilsButtons", &BaseWindow::hideUtilsButtons);
}
