// PlatformCondition: shows its interface object only in the builds it names.
//
// Placed on objects that exist only in some builds (store buttons, desktop hints). When the
// object is created it is shown when any set field's build test holds, hidden otherwise, and
// removed when hidden and destroyIfNotShow is set. It acts once.
#pragma once

#include "engine/scene/reflect.hpp"

class PlatformCondition : public eng::Component {
  ENG_COMPONENT(PlatformCondition, eng::Component)
 public:
  bool showIfGoogle = true;
  bool showIfAmazonUnderground = true;
  bool showIfAmazonAppstore = true;
  bool showIfAndroidOtherNoCommerce = true;    // no such store in any current build
  bool showIfAndroidOtherWithCommerce = true;  // no such store in any current build
  bool showIfWindowsPhone = true;
  bool showIfWindowsStore = true;
  bool showIfWindowsSteam = true;
  bool showIfWindowsOther = true;
  bool showIfIOS = true;
  bool showIfMacOsAppStore = true;
  bool showIfMacOsSteam = true;
  bool showIfLinuxSteam = true;
  bool showIfNintendoSwitch = true;
  bool destroyIfNotShow = false;  // remove the object when it ends hidden

  // Whether the object should show in this build.
  [[nodiscard]] bool ShouldShow() const;
  void awake() override;
};
