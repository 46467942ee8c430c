/*
 * Decides once, when the object awakes, whether it belongs in the running build. The registered
 * flags each name a build, ShouldShow compares the set ones with Platform, and awake applies the
 * answer to the object.
 */
#include "core/platform_condition.hpp"

#include "core/platform.hpp"

ENG_REFLECT(PlatformCondition) {
  t.field("showIfGoogle", &PlatformCondition::showIfGoogle);
  t.field("showIfAmazonUnderground", &PlatformCondition::showIfAmazonUnderground);
  t.field("showIfAmazonAppstore", &PlatformCondition::showIfAmazonAppstore);
  t.field("showIfAndroidOtherNoCommerce", &PlatformCondition::showIfAndroidOtherNoCommerce);
  t.field("showIfAndroidOtherWithCommerce", &PlatformCondition::showIfAndroidOtherWithCommerce);
  t.field("showIfWindowsPhone", &PlatformCondition::showIfWindowsPhone);
  t.field("showIfWindowsStore", &PlatformCondition::showIfWindowsStore);
  t.field("showIfWindowsSteam", &PlatformCondition::showIfWindowsSteam);
  t.field("showIfWindowsOther", &PlatformCondition::showIfWindowsOther);
  t.field("showIfIOS", &PlatformCondition::showIfIOS);
  t.field("showIfMacOsAppStore", &PlatformCondition::showIfMacOsAppStore);
  t.field("showIfMacOsSteam", &PlatformCondition::showIfMacOsSteam);
  t.field("showIfLinuxSteam", &PlatformCondition::showIfLinuxSteam);
  t.field("showIfNintendoSwitch", &PlatformCondition::showIfNintendoSwitch);
  t.field("destroyIfNotShow", &PlatformCondition::destroyIfNotShow);
}

// The set fields are joined by OR, so a field can add a build but never exclude one. In the
// default phone store profile showIfGoogle alone is enough to show the object; with only showIfIOS
// set, or with no field set, it is hidden.
bool PlatformCondition::ShouldShow() const {
  bool show = false;
  if (showIfGoogle) show |= Platform::google();
  if (showIfAmazonUnderground) show |= Platform::amazonUnderground();
  if (showIfAmazonAppstore) show |= Platform::amazonAppstore();
  // The two other-Android-store fields have no build that answers them.
  if (showIfWindowsPhone) show |= Platform::winPhone();
  if (showIfWindowsStore) show |= Platform::winStore();
  // The Steam flag splits the Windows desktop build in two, so at most one of this test and the
  // next holds. The macOS pair further down works the same way, while Linux has a test for Steam
  // alone.
  if (showIfWindowsSteam) show |= Platform::winStandalone() && Platform::steam();
  if (showIfWindowsOther) show |= Platform::winStandalone() && !Platform::steam();
  if (showIfIOS) show |= Platform::iOS();
  if (showIfMacOsAppStore) show |= Platform::macOsStandalone() && !Platform::steam();
  if (showIfMacOsSteam) show |= Platform::macOsStandalone() && Platform::steam();
  if (showIfLinuxSteam) show |= Platform::linuxStandalone() && Platform::steam();
  if (showIfNintendoSwitch) show |= Platform::nintendoSwitch();
  return show;
}

void PlatformCondition::awake() {
  const bool show = ShouldShow();
  object().setActive(show);
  // The destroy flag counts only after a failed test; a shown object is kept whatever its value.
  if (!show && destroyIfNotShow) eng::destroy(&object());
}
