#include "core/testing_helper.hpp"

#include <algorithm>

#include "core/platform.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_user_session.hpp"

ENG_REFLECT(TestingHelper) {
  t.field("dontUseColorSetup", &TestingHelper::dontUseColorSetup);
  t.field("testerAccountIds", &TestingHelper::testerAccountIds);
}

bool TestingHelper::IsTesterAccountLoggedIn() {
  if (testerSeen_) return true;
  if (Platform::editor()) {
    testerSeen_ = true;
    return true;
  }
  if (!instance || !CloudSave_UserSession::IsLoggedIn()) return false;
  const std::uint32_t account = CloudSave_UserSession::logged_account_id;
  // Ids below 1 are no accounts; a stored id never matches them.
  testerSeen_ =
      account != 0 && std::any_of(instance->testerAccountIds.begin(), instance->testerAccountIds.end(),
                                  [account](int id) { return id > 0 && static_cast<std::uint32_t>(id) == account; });
  if (testerSeen_) eng::log::info("TestingHelper - tester account {} logged in", account);
  return testerSeen_;
}

void TestingHelper::awake() { eng::claimKeptInstance(instance, *this); }

void TestingHelper::onDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void TestingHelper::resetStatics() {
  instance = nullptr;
  testerSeen_ = false;
}
