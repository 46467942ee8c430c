// CloudSave_UserSession: the logged-in cloud account of this process (never stored).
//
// It starts empty with every process; a successful login fills it. Other subsystems only ask
// whether someone is logged in and which account id that is.
#pragma once

#include <cstdint>
#include <string>

class CloudSave_UserSession {
 public:
  static inline std::string logged_email;          // e-mail of the logged-in account, as typed
  static inline std::string logged_password;       // its password as typed, in memory only
  static inline std::uint32_t logged_account_id = 0;  // account id from the login reply; 0 = none

  // True when both the e-mail and the password of the logged-in account are non-empty.
  [[nodiscard]] static bool IsLoggedIn() { return !logged_email.empty() && !logged_password.empty(); }
  // Back to the program-start state (tests).
  static void resetStatics() {
    logged_email.clear();
    logged_password.clear();
    logged_account_id = 0;
  }
};
