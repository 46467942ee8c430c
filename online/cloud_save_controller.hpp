// CloudSave_Controller: the one owner of the cloud-save flow, kept across scene loads.
//
// The game reaches it for two things: after an important change it forgets when it last stored
// and asks for an upload of the changed local saves, and after every save was deleted it asks
// for an immediate upload of the now empty set. The controller decides whether an upload really
// starts: only for a logged-in account, only when the local set is newer than the account's
// known cloud copy, and at most once per the account's minimum delay between stores.
#pragma once

#include "engine/core/time.hpp"
#include "engine/scene/reflect.hpp"
#include "online/cloud_save_saves.hpp"

class CloudSave_Controller : public eng::Component {
  ENG_COMPONENT(CloudSave_Controller, eng::Component)
 public:
  // The first controller created; later copies remove themselves.
  static inline eng::Ref<CloudSave_Controller> instance;

  // The controller; without one a new object "CloudSave_Controller" with a controller is
  // created (it has no screens and serves the background work only).
  static CloudSave_Controller& Instance();
  // When a controller exists: the next background store is not held back by the delay.
  static void ResetLastSendTime();

  // The background upload of the exported local saves (see the class comment for the rules).
  void TrySendChangedLocalSave();
  // When logged in, an upload of the exported local saves at once, without comparison or
  // delay, and without counting as the last store.
  void TrySendDeletedSave();
  // The last store attempt is now.
  void SetLastStoreTime();

  eng::DateTime lastStoreTime;      // start of the last background or menu store
  bool lastStoreTimeValid = false;  // lastStoreTime holds a store
  bool destroyingUnwantedThis = false;

  void awake() override;
  void onDestroy() override;

  static void resetStatics() { instance = nullptr; }

 private:
  // Hands a set to the server's store request.
  void StartBackgroundStore(const CloudSave_Saves& local);
};
