// CloudSave_UserSession: the logged-in cloud account of this process (never stored).
//
// It starts empty with every process; a successful login fills it. Other subsystems ask whether
// someone is logged in, which account id that is, and what the account's cloud copy of the
// saves was when it was last received or stored. The password is kept only as its digest (the
// lower-case hex MD5 the server knows it by), and requests send that digest unchanged.
//
// The account's public code (StringUID) is 7 capital letters made from the account id, a
// checksum of its digits and the build's mask, so that a mistyped code is recognised.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "online/cloud_save_saves.hpp"

class CloudSave_UserSession {
 public:
  static inline std::string logged_email;             // e-mail of the logged-in account, as typed
  static inline std::string logged_password;          // MD5 digest of its password, in memory only
  static inline std::uint32_t logged_account_id = 0;  // account id from the login reply; 0 = none
  static inline std::string logged_player_name;       // public player name from the login reply
  static inline bool newsletter_agree = false;        // the account receives the newsletter
  static inline std::string logged_ban_info;          // non-empty: the account may not publish
  static inline bool cloudSaveReceived = false;       // cloudSaves holds the account's known cloud copy
  // The last set received from the cloud, or the last set stored there, with the server's
  // properties; empty when nobody is logged in.
  static inline CloudSave_Saves cloudSaves;
  // Least minutes between two background stores; the login reply may change it.
  static inline int minimumDelayBetweenSavesInMinutes = 1;
  // Set by the login reply: every entry to the cloud scene logs in again.
  static inline bool everyCloudEnterLoginsToServer = false;
  static inline std::string session_id;  // sent as "SID"; nothing sets it
  static constexpr std::string_view uidAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr int uidLength = 7;

  // True when both the e-mail and the password of the logged-in account are non-empty.
  [[nodiscard]] static bool IsLoggedIn() { return !logged_email.empty() && !logged_password.empty(); }
  // Forgets the account and its cloud copy; the server-given delay, the re-login flag and the
  // session id stay.
  static void clearUser();
  // clearUser(), and the session id is forgotten too.
  static void clearUserAndSession() {
    clearUser();
    session_id.clear();
  }

  // The checksum of an id's decimal digits (4 bits); ids of 2^28 or more log and give 0.
  [[nodiscard]] static std::uint32_t GetAccountIDChecksum(std::uint32_t id);
  // The 32-bit number behind the code: checksum in the top 4 bits, the id's low 28 bits, masked.
  [[nodiscard]] static std::uint32_t GetUIDFromAccountID(std::uint32_t id);
  // The 7-letter code of an account id.
  [[nodiscard]] static std::string GetStringUIDFromAccountID(std::uint32_t id);
  // The id of a code typed in either case; false (id 0) when it is not a valid code.
  static bool GetAccountIDFromStringUID(std::string_view suid, std::uint32_t& id);

  // Back to the program-start state (tests).
  static void resetStatics() {
    clearUserAndSession();
    minimumDelayBetweenSavesInMinutes = 1;
    everyCloudEnterLoginsToServer = false;
  }
};
