/*
 * Answers questions about the build from one replaceable table of flags. The accessors read the
 * active table at the time of the call, so a swapped profile takes effect at once, and some
 * answers are combined from several flags. The mouse and the Android SDK level do not come from
 * the table: they are asked for at run time, and the SDK level is then cached.
 */
#include "core/platform.hpp"

#include <stdexcept>

#include "engine/input/raw_input.hpp"

namespace {

// A local static is built on first use, so the flags can be read even while other globals are
// still being initialised.
PlatformProfile& activeProfile() {
  static PlatformProfile profile = PlatformProfile::phoneStore();
  return profile;
}

}  // namespace

const PlatformProfile& Platform::profile() { return activeProfile(); }
// Copies into the same object, so a reference obtained earlier from profile() stays valid and
// shows the new values.
void Platform::useProfile(const PlatformProfile& profile) { activeProfile() = profile; }

void Platform::resetStatics() {
  activeProfile() = PlatformProfile::phoneStore();
  isDeviceSimulator = false;
  portalStoreEdition = false;
  inappsForGold = true;
  // Cleared together with the reader, so a level obtained through a replaced reader does not
  // survive the reset.
  androidVersionCached = -1;
  androidSdkReader = nullptr;
}

bool Platform::editor() { return profile().editor; }
bool Platform::amazonAppstore() { return profile().amazonAppstore; }
bool Platform::amazonUnderground() { return profile().amazonUnderground; }
bool Platform::amazon() { return amazonAppstore() || amazonUnderground(); }
bool Platform::portalStore() { return profile().portalStore; }
bool Platform::android() { return profile().android; }
// Decided after amazon: an Amazon edition is an Android build but not the Google one.
bool Platform::google() { return android() && !amazon(); }
bool Platform::winStore() { return profile().winStore; }
bool Platform::winPhone() { return profile().winPhone; }
bool Platform::winStandalone() { return profile().winStandalone; }
bool Platform::iOS() { return profile().iOS; }
bool Platform::quarnel() { return profile().quarnel; }
bool Platform::nintendoSwitch() { return profile().nintendoSwitch; }
bool Platform::macOsStandalone() { return profile().macOsStandalone; }
bool Platform::standalone() { return winStandalone() || macOsStandalone() || linuxStandalone(); }
bool Platform::linuxStandalone() { return profile().linuxStandalone; }
bool Platform::steam() { return profile().steam; }
bool Platform::webGL() { return profile().webGL; }
bool Platform::facebook() { return profile().facebook; }
bool Platform::mobile() { return profile().mobile; }
bool Platform::PC() { return profile().PC; }
bool Platform::console() { return profile().console; }
bool Platform::haveAccelerometer() { return mobile(); }
bool Platform::haveTouch() { return mobile(); }
bool Platform::keyboardAvailable() { return profile().keyboardAvailable; }
bool Platform::mouseAvailable() { return eng::RawInput::mousePresent(); }
bool Platform::noAds() { return profile().noAds; }
bool Platform::testVersionWithoutSaves() { return profile().testVersionWithoutSaves; }

// The table holds a string_view, which owns no text: a custom profile must point to characters
// that outlive it.
std::string Platform::GetPlatformID() { return std::string(profile().platformID); }

int Platform::GetAndroidVersion() {
  if (androidVersionCached >= 0) return androidVersionCached;
  // The failure reaches the caller and the cache stays unset, so a later call tries again.
  if (!androidSdkReader) throw std::runtime_error("GetAndroidVersion: no Android runtime to read SDK_INT from");
  const int level = androidSdkReader();
  // Reached only when the reader returned normally. A negative level is handed back too, but the
  // next call reads again because the cache test wants 0 or more.
  androidVersionCached = level;
  return level;
}
