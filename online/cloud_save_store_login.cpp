/*
 * Passes each call straight to the engine's encrypting preferences store and hands back its
 * answer, holding no state here.
 */
#include "online/cloud_save_store_login.hpp"

#include "engine/platform/prefs.hpp"

bool CloudSave_StoreLogin::HasKey(const std::string& key) { return eng::prefs::encrypted().has(key); }

std::string CloudSave_StoreLogin::GetString(const std::string& key) { return eng::prefs::encrypted().getString(key); }

void CloudSave_StoreLogin::SetString(const std::string& key, const std::string& val) {
  eng::prefs::encrypted().setString(key, val);
}

int CloudSave_StoreLogin::GetInt(const std::string& key) { return eng::prefs::encrypted().getInt(key); }

void CloudSave_StoreLogin::SetInt(const std::string& key, int val) { eng::prefs::encrypted().setInt(key, val); }

void CloudSave_StoreLogin::DeleteKey(const std::string& key) { eng::prefs::encrypted().deleteKey(key); }

// Neither the setters nor DeleteKey call this, so call it after the last change when the values
// have to be written.
bool CloudSave_StoreLogin::Save() { return eng::prefs::encrypted().save(); }
