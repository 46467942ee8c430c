// A logged-in cloud session for tests that need one (no server involved), and a count of the
// store requests a test engine's fake web client was asked to send.
#pragma once

#include <cstddef>

#include "engine/app/test_engine.hpp"
#include "engine/platform/http.hpp"
#include "online/cloud_save_user_session.hpp"

namespace sessiontest {

inline void logIn() {
  CloudSave_UserSession::logged_email = "pilot@example.org";
  CloudSave_UserSession::logged_password = "secret";
  CloudSave_UserSession::logged_account_id = 77;
}

// Store requests posted so far (a background store posts in the frame it starts).
inline std::size_t storesSent(eng::TestEngine& e) {
  std::size_t n = 0;
  for (const auto& r : e.http().requests())
    for (const auto& [k, v] : r.fields)
      if (k == "Action" && v == "StoreGameSaveV2") ++n;
  return n;
}

}  // namespace sessiontest
