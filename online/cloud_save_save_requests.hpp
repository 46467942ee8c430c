// The three requests that move the player's saves between this device and the account: the
// login (or registration), which also answers with the account's values and its cloud copy of
// the saves; the load of the cloud copy; and the store of the local saves.
//
// Save texts come back Base64 inside "<##SAVE_name=digest key=value ...>text</##SAVE>" blocks,
// each checked against its digest (an empty text stands for the local copy the login sent a
// digest for). The server writes every tag before the first block, so tags are looked for only
// there: nothing a player wrote into a save can pass for a tag. None of the requests writes the
// session's e-mail, password digest or cloud copy: the caller does that after a success.
#pragma once

#include <string>
#include <string_view>

#include "online/cloud_save_saves.hpp"
#include "online/cloud_save_server_coroutine.hpp"

class CloudSave_ServerCoroutine_Login : public CloudSave_ServerCoroutine {
  ENG_COMPONENT(CloudSave_ServerCoroutine_Login, CloudSave_ServerCoroutine)
 public:
  bool register_ = false;               // true creates a new account, false logs in
  std::string email;                    // as typed
  std::string password;                 // the password's digest (lower-case hex MD5)
  bool newsletter = false;              // sent with a registration
  CloudSave_Saves localSavesToCompare;  // their digests go with a login
  bool loginResult = false;
  bool loadSaveResult = false;  // the reply held a readable save set
  CloudSave_Saves loadedSaves;
  // No login or registration request has been sent yet in this process.
  static inline bool firstLogin = true;

  // Sets the values; the local set is copied. A typed password is digested here; a stored
  // login passes the digest it keeps (passwordIsDigest), which is sent unchanged. A "digest"
  // that is not 32 lower-case hex digits is taken for a typed password, with a warning.
  void InitParams(bool _register, std::string_view _email, std::string_view _password, bool _newsletter,
                  const CloudSave_Saves& _localSavesToCompare, bool passwordIsDigest = false);
  [[nodiscard]] CoroutineType GetCoroutineType() override { return CoroutineType::Login; }
  [[nodiscard]] bool GetResult() override { return loginResult; }
  [[nodiscard]] bool GetLoadSaveResult() const { return loadSaveResult; }
  // The cloud saves read from the reply; logs "result is false" when there were none readable.
  [[nodiscard]] const CloudSave_Saves& GetLoadedSaves() const;
  // The digest sent as "Password" (what the caller keeps as the session's password).
  [[nodiscard]] const std::string& GetPasswordDigest() const { return password; }
  [[nodiscard]] eng::Task Run() override;

  static void resetStatics() { firstLogin = true; }

 private:
  // The account values of an accepted login reply's head into the session; a value that is
  // absent or unreadable leaves its field as it was.
  static void ReadAccountValues(std::string_view head);
};

class CloudSave_ServerCoroutine_LoadGameSave : public CloudSave_ServerCoroutine {
  ENG_COMPONENT(CloudSave_ServerCoroutine_LoadGameSave, CloudSave_ServerCoroutine)
 public:
  CloudSave_Saves loadedSaves;
  bool loadSaveResult = false;

  [[nodiscard]] CoroutineType GetCoroutineType() override { return CoroutineType::LoadGameSave; }
  [[nodiscard]] bool GetResult() override { return loadSaveResult; }
  // As the login's GetLoadedSaves.
  [[nodiscard]] const CloudSave_Saves& GetResultLoadedSaves() const;
  [[nodiscard]] eng::Task Run() override;

  // Reads the save blocks of a reply into outSaves (emptied first). True when the reply's head
  // says "<NO_SAVE>" (with an empty set) or at least one block passed its digest test. A block
  // with an empty text takes the text of the local save of its name when there is a local set
  // and it has one, and is skipped without a message otherwise; a block that is not Base64 or
  // whose digest does not match is dropped with an error log; a later block of the same name
  // replaces an earlier one.
  static bool ParseSavesFromServer(std::string_view text, const CloudSave_Saves* localSaves, CloudSave_Saves& outSaves);
};

class CloudSave_ServerCoroutine_StoreGameSave : public CloudSave_ServerCoroutine {
  ENG_COMPONENT(CloudSave_ServerCoroutine_StoreGameSave, CloudSave_ServerCoroutine)
 public:
  CloudSave_Saves storeSaves;
  bool storeGameResult = false;

  // The saves to store (copied).
  void InitParams(const CloudSave_Saves& _storeSaves) { storeSaves.Copy(_storeSaves); }
  [[nodiscard]] CoroutineType GetCoroutineType() override { return CoroutineType::StoreGameSave; }
  [[nodiscard]] bool GetResult() override { return storeGameResult; }
  [[nodiscard]] const CloudSave_Saves& GetStoringSaves() const { return storeSaves; }
  // The form after its head and login: a digest per save, and the text and properties of each
  // save that differs from the session's cloud copy.
  [[nodiscard]] static eng::HttpPairs StoreFields(const CloudSave_Saves& saves);
  [[nodiscard]] eng::Task Run() override;
};
