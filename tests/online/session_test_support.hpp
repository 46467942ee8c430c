// A logged-in cloud session for tests that need one (no server involved).
#pragma once

#include "online/cloud_save_user_session.hpp"

namespace sessiontest {

inline void logIn() {
  CloudSave_UserSession::logged_email = "pilot@example.org";
  CloudSave_UserSession::logged_password = "secret";
  CloudSave_UserSession::logged_account_id = 77;
}

}  // namespace sessiontest
