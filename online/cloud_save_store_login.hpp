// CloudSave_StoreLogin: the stored cloud login and the cloud screens' own counters, kept in the
// encrypting preferences store so that neither the e-mail nor the password is ever written in
// the clear.
//
// Keys: "CloudSave_email" (the e-mail of the last manual login), "CloudSave_password" (its
// password's digest), "CloudSave_noAutoLoginNextTime" (1 after a logout or an account deletion),
// "CloudSave_FirstTime" (the first start of the cloud scene, yyyy-MM-ddTHH:mm:ss) and
// "CloudInfoScreenCount".
#pragma once

#include <string>

class CloudSave_StoreLogin {
 public:
  [[nodiscard]] static bool HasKey(const std::string& key);
  // "" when absent.
  [[nodiscard]] static std::string GetString(const std::string& key);
  static void SetString(const std::string& key, const std::string& val);
  // 0 when absent.
  [[nodiscard]] static int GetInt(const std::string& key);
  static void SetInt(const std::string& key, int val);
  static void DeleteKey(const std::string& key);
  // Writes the store; false when it could not be written.
  static bool Save();
};
