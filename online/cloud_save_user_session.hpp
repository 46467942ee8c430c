// CloudSave_UserSession: the logged-in cloud account of this process (never stored).
//
// It starts empty with every process; a successful login fills it. Other subsystems ask whether
// someone is logged in, which account id that is, and what the account's cloud copy of the
// saves was when it was last received or stored.
#pragma once

#include <cstdint>
#include <string>

#include "online/cloud_save_saves.hpp"

class CloudSave_UserSession {
 public:
  static inline std::string logged_email;             // e-mail of the logged-in account, as typed
  static inline std::string logged_password;          // its password as typed, in memory only
  static inline std::uint32_t logged_account_id = 0;  // account id from the login reply; 0 = none
  static inline bool cloudSaveReceived = false;       // cloudSaves holds the account's known cloud copy
  // The last set received from the cloud, or the last set stored there, with the server's
  // properties; empty when nobody is logged in.
  static inline CloudSave_Saves cloudSaves;
  // Least minutes between two background stores; the login reply may change it.
  static inline int minimumDelayBetweenSavesInMinutes = 1;

  // True when both the e-mail and the password of the logged-in account are non-empty.
  [[nodiscard]] static bool IsLoggedIn() { return !logged_email.empty() && !logged_password.empty(); }
  // Forgets the account and its cloud copy; the server-given delay stays.
  static void clearUser() {
    logged_email.clear();
    logged_password.clear();
    logged_account_id = 0;
    cloudSaveReceived = false;
    cloudSaves.Clear();
  }
  // Back to the program-start state (tests).
  static void resetStatics() {
    clearUser();
    minimumDelayBetweenSavesInMinutes = 1;
  }
};
