/*
 * Builds the forms of the login, load and store requests, posts them through the base class and
 * turns the replies into result flags, session values and save sets. A Run announces its start,
 * ends early when the credentials or the session login are missing, posts, returns at once when
 * abandoned, and otherwise judges the reply and announces its end. Login and load share
 * ParseSavesFromServer; the login also passes its local set, so that a block can refer to a local
 * text instead of carrying it. StoreFields leaves out texts found in the session's cloud copy, so
 * that copy has to match the server before a store.
 */
#include "online/cloud_save_save_requests.hpp"

#include <algorithm>

#include "core/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/system.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_save_utils.hpp"

ENG_REFLECT(CloudSave_ServerCoroutine_Login) {}
ENG_REFLECT(CloudSave_ServerCoroutine_LoadGameSave) {}
ENG_REFLECT(CloudSave_ServerCoroutine_StoreGameSave) {}

namespace {

constexpr std::string_view kLoginOk = "<LOGIN_OK>";
constexpr std::string_view kSaveOk = "<SAVE_OK>";
constexpr std::string_view kNoSave = "<NO_SAVE>";
// Has no closing '>': the save's name, digest and properties follow inside the same tag.
constexpr std::string_view kBlockOpen = "<##SAVE_";
constexpr std::string_view kBlockClose = "</##SAVE>";

// Tests the shape only: an MD5 has 16 bytes, written here as 32 hex digits. Upper-case digits
// fail.
bool isDigest(std::string_view s) {
  return s.size() == 32 &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

bool contains(std::string_view text, std::string_view what) { return text.find(what) != std::string_view::npos; }

// The value of a valued tag read as an integer: none when the tag is absent, and none with a
// warning when it is present but not a whole number.
std::optional<int> intTag(std::string_view head, std::string_view tag) {
  // The tag is looked up twice to tell absent from malformed: the first lookup finds whether it is
  // there, the second whether its value is a number. The raw text is kept for the warning.
  std::string raw;
  if (!CloudSave_Utils::GetValueOfTag(head, tag, raw)) return std::nullopt;
  int value = 0;
  if (!CloudSave_Utils::GetIntValueOfTag(head, tag, value)) {
    eng::log::warn("CloudSave - login reply: {} \"{}\" is not a whole number, ignored", tag, raw.substr(0, 40));
    return std::nullopt;
  }
  return value;
}

}  // namespace

// ---- login ----

void CloudSave_ServerCoroutine_Login::InitParams(bool _register, std::string_view _email, std::string_view _password,
                                                 bool _newsletter, const CloudSave_Saves& _localSavesToCompare,
                                                 bool passwordIsDigest) {
  register_ = _register;
  email = std::string(_email);
  newsletter = _newsletter;
  // Run reads this set for the form and again after the reply has arrived, when the caller's set
  // may be gone or changed.
  localSavesToCompare.Copy(_localSavesToCompare);
  // Has to come before the password is assigned below: clearing the flag is what sends the text
  // through MD5. A ten-letter "digest" goes out hashed, while one of 32 hex digits passes
  // unchanged, as hashing it again would give a different password.
  if (passwordIsDigest && !_password.empty() && !isDigest(_password)) {
    // A login stored before passwords were kept as digests holds the typed text.
    eng::log::warn("CloudSave - the stored password is no digest; it is sent digested");
    passwordIsDigest = false;
  }
  // An empty password stays empty, so that the guard refuses it instead of sending a digest.
  password = passwordIsDigest || _password.empty() ? std::string(_password) : CloudSave_Utils::MD5_encrypt(_password);
}

// The error is only logged and the reference is returned either way. It points into this
// component, so a caller that needs the saves longer has to copy them before the request is
// destroyed.
const CloudSave_Saves& CloudSave_ServerCoroutine_Login::GetLoadedSaves() const {
  if (!loadSaveResult) eng::log::error("result is false");
  return loadedSaves;
}

// Each value is handled on its own, so a bad one does not keep the later ones from being taken.
void CloudSave_ServerCoroutine_Login::ReadAccountValues(std::string_view head) {
  // The condition asks whether a number was found, not whether it is nonzero: a delay of 0 is
  // stored too, and -5 is stored as 0.
  if (const std::optional<int> delay = intTag(head, "<MIN_SAVE_DELAY=")) {
    if (*delay < 0) eng::log::warn("CloudSave - login reply: minimum save delay {} taken as 0", *delay);
    CloudSave_UserSession::minimumDelayBetweenSavesInMinutes = std::max(*delay, 0);
  }
  if (const std::optional<int> every = intTag(head, "<EVERY_ENTER_LOGINS="))
    CloudSave_UserSession::everyCloudEnterLoginsToServer = *every > 0;
  // The sign is tested before the cast, because -1 as std::uint32_t would become the account id
  // 4294967295.
  if (const std::optional<int> id = intTag(head, "<ACCOUNT_ID=")) {
    if (*id < 0)
      eng::log::warn("CloudSave - login reply: account id {} is negative, ignored", *id);
    else
      CloudSave_UserSession::logged_account_id = static_cast<std::uint32_t>(*id);
  }
  // Any number but 0 counts as agreement here, even a negative one, while the login flag above
  // needs a positive number.
  if (const std::optional<int> letter = intTag(head, "<NEWSLETTER="))
    CloudSave_UserSession::newsletter_agree = *letter != 0;
  std::string text;
  // Base64 has no '<' or '>', so a player's name cannot break up the tags around it.
  if (CloudSave_Utils::GetValueOfTag(head, "<PLAYER_NAME=", text)) {
    if (std::optional<std::string> name = CloudSave_Utils::DecodeBase64(text))
      CloudSave_UserSession::logged_player_name = std::move(*name);
    else
      eng::log::warn("CloudSave - login reply: the player name is not Base64, the previous one kept");
  }
  if (CloudSave_Utils::GetValueOfTag(head, "<BAN_INFO=", text)) CloudSave_UserSession::logged_ban_info = text;
}

// One reply yields two results: loginResult says that the account was accepted, loadSaveResult
// that its saves could be read. The first can be true without the second, so test both before
// using the loaded saves.
eng::Task CloudSave_ServerCoroutine_Login::Run() {
  CallOnStart();
  loginResult = false;
  // The end is announced here as well, so a callback that was told of the start is not left
  // waiting; it finds GetResult false. firstLogin keeps its value, since nothing was sent.
  if (email.empty() || password.empty()) {
    CallOnEnd();
    co_return;
  }
  eng::HttpPairs form = ServerRequestForm(register_ ? "RegisterV2" : "LoginV2");
  form.emplace_back("Mail", CloudSave_Utils::AES_encrypt(email));
  form.emplace_back("Password", password);
  if (register_) form.emplace_back("Newsletter", newsletter ? "1" : "0");
  form.emplace_back("DeviceId", eng::system::deviceId());
  // The flag is static and shared by all login requests, so the field goes out with the first one
  // sent, be it a login or a registration.
  if (firstLogin) {
    // Cleared when sent, whatever the reply.
    firstLogin = false;
    form.emplace_back("FirstLogin", "1");
  }
  // With these digests the server can answer a save it finds unchanged by an empty block, which
  // the parser fills from the same local set.
  if (!register_)
    for (int i = 0; i < localSavesToCompare.GetSavesCount(); ++i)
      form.emplace_back("DataMD5_" + localSavesToCompare.GetSaveName(i),
                        CloudSave_Utils::MD5_encryptWithSalt(localSavesToCompare.GetSave(i)));
  Reply reply;
  co_await PostToServer(std::move(form), reply);
  // This object may be destroyed by now, so no member may be touched, not even to announce the
  // end. The reply can still be read because it lives in the coroutine's own frame.
  if (reply.abandoned) co_return;
  if (reply.reached) {
    const std::string_view head = CloudSave_Utils::GetReplyHead(reply.text);
    if (contains(head, kLoginOk)) {
      loginResult = true;
      if (CloudSave_ServerCoroutine_LoadGameSave::ParseSavesFromServer(reply.text, &localSavesToCompare, loadedSaves))
        loadSaveResult = true;
      else
        eng::log::error("server should reply with save / saveMD5");
      // Runs even when the saves were unreadable, since the account itself was accepted.
      ReadAccountValues(head);
    } else {
      Refused(reply.text);
    }
  }
  // Comes last, so that the callback finds the result flags and the session values complete.
  CallOnEnd();
}

// ---- load ----

const CloudSave_Saves& CloudSave_ServerCoroutine_LoadGameSave::GetResultLoadedSaves() const {
  if (!loadSaveResult) eng::log::error("result is false");
  return loadedSaves;
}

bool CloudSave_ServerCoroutine_LoadGameSave::ParseSavesFromServer(std::string_view text,
                                                                  const CloudSave_Saves* localSaves,
                                                                  CloudSave_Saves& outSaves) {
  outSaves.Clear();
  // An account without saves is a success with an empty set; a reply without one usable block also
  // leaves the set empty but returns false.
  if (contains(CloudSave_Utils::GetReplyHead(text), kNoSave)) return true;
  std::size_t p = 0;
  while (p < text.size()) {
    // A block that is cut off before its closing tag ends the scan. Blocks added before it stay in
    // the set and still count for the result.
    const std::size_t open = text.find(kBlockOpen, p);
    if (open == std::string_view::npos) break;
    const std::size_t nameFrom = open + kBlockOpen.size();
    const std::size_t eq = text.find('=', nameFrom);
    if (eq == std::string_view::npos) break;
    const std::size_t headEnd = text.find('>', eq + 1);
    if (headEnd == std::string_view::npos) break;
    const std::size_t close = text.find(kBlockClose, headEnd + 1);
    if (close == std::string_view::npos) break;
    // Moved on before the block is judged, so that each "continue" below goes to the next block;
    // otherwise a dropped block would be found again without end.
    p = close + kBlockClose.size();

    // For "<##SAVE_a=D k=v>T</##SAVE>" the name is "a", the block head "D k=v" and the body "T".
    // The head splits at its space into the digest "D" and the property k with value v.
    const std::string_view name = text.substr(nameFrom, eq - nameFrom);
    const std::string_view blockHead = text.substr(eq + 1, headEnd - eq - 1);
    const std::string_view body = text.substr(headEnd + 1, close - headEnd - 1);
    std::string_view digest = blockHead;
    CloudSave_Properties properties;
    if (contains(blockHead, " ")) {
      const auto pieces = textrules::split(blockHead, ' ');
      digest = pieces.front();
      // Starts at 1 because piece 0 is the digest. A piece is cut at its first '=', so "k=x=y"
      // gives the key "k" and the value "x=y"; a piece without '=' is passed over.
      for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::size_t at = pieces[i].find('=');
        if (at == std::string_view::npos) continue;
        properties.emplace_back(std::string(pieces[i].substr(0, at)), std::string(pieces[i].substr(at + 1)));
      }
    }

    std::string candidate;
    const bool fromLocal = body.empty();
    if (fromLocal) {
      if (localSaves == nullptr || !localSaves->HaveSave(name)) continue;
      candidate = localSaves->GetSave(name);
    } else if (std::optional<std::string> decoded = CloudSave_Utils::AES_decrypt(body)) {
      candidate = std::move(*decoded);
    } else {
      eng::log::error("ParseSavesFromServer - save {} is not Base64, dropped", name.substr(0, 64));
      continue;
    }
    // The digest is taken over the plain text, as in the DataMD5_ fields. For a local text a match
    // shows that the server means the same content; for a sent one, that it was decoded to what
    // the server described.
    if (digest != CloudSave_Utils::MD5_encryptWithSalt(candidate)) {
      if (fromLocal)
        eng::log::error("ParseSavesFromServer - Invalid md5 of local save");
      else
        eng::log::error("ParseSavesFromServer - Invalid md5 of loaded save");
      continue;
    }
    outSaves.AddSave(name, candidate, properties);
  }
  // One good block is enough: of three blocks with one wrong digest, two are kept and the answer
  // is true.
  return outSaves.GetSavesCount() > 0;
}

eng::Task CloudSave_ServerCoroutine_LoadGameSave::Run() {
  CallOnStart();
  // Emptied before the login test, so that a run that ends early does not leave the saves of a
  // previous one.
  loadedSaves.Clear();
  loadSaveResult = false;
  if (!CloudSave_UserSession::IsLoggedIn()) {
    CallOnEnd();
    co_return;
  }
  eng::HttpPairs form = ServerRequestForm("LoadGameSaveV2");
  AddSessionLogin(form);
  Reply reply;
  co_await PostToServer(std::move(form), reply);
  if (reply.abandoned) co_return;
  if (reply.reached) {
    // No local set is passed because this request sends no digests, so a block with an empty text
    // is skipped. A reply that yields nothing usable is treated as a refusal.
    if (ParseSavesFromServer(reply.text, nullptr, loadedSaves))
      loadSaveResult = true;
    else
      Refused(reply.text);
  }
  CallOnEnd();
}

// ---- store ----

eng::HttpPairs CloudSave_ServerCoroutine_StoreGameSave::StoreFields(const CloudSave_Saves& saves) {
  // With three saves of which one differs from the cloud copy, the fields hold three digests but
  // only one text.
  eng::HttpPairs fields;
  for (int i = 0; i < saves.GetSavesCount(); ++i) {
    const std::string name = saves.GetSaveName(i);
    const std::string text = saves.GetSave(i);
    fields.emplace_back("DataMD5_" + name, CloudSave_Utils::MD5_encryptWithSalt(text));
    // A save the server already holds goes as its digest alone, without its properties.
    if (text == CloudSave_UserSession::cloudSaves.GetSave(name)) continue;
    const std::string field = "SaveData_" + name;
    fields.emplace_back(field, text);
    const CloudSave_Properties& properties = saves.GetSaveProperties(i);
    // The position names the fields because keys may repeat: the second property of "Gameplay"
    // travels as SaveData_Gameplay_prop_1_name and SaveData_Gameplay_prop_1_value.
    for (std::size_t j = 0; j < properties.size(); ++j) {
      const std::string prop = field + "_prop_" + std::to_string(j);
      fields.emplace_back(prop + "_name", properties[j].first);
      fields.emplace_back(prop + "_value", properties[j].second);
    }
  }
  return fields;
}

eng::Task CloudSave_ServerCoroutine_StoreGameSave::Run() {
  CallOnStart();
  storeGameResult = false;
  if (!CloudSave_UserSession::IsLoggedIn()) {
    CallOnEnd();
    co_return;
  }
  eng::HttpPairs form = ServerRequestForm("StoreGameSaveV2");
  AddSessionLogin(form);
  // Comes after the session test, since the fields are chosen against the session's cloud copy.
  // The returned list is a temporary that lives as long as the loop, so its strings can be moved
  // out.
  for (auto& field : StoreFields(storeSaves)) form.push_back(std::move(field));
  Reply reply;
  co_await PostToServer(std::move(form), reply);
  if (reply.abandoned) co_return;
  if (reply.reached) {
    if (contains(CloudSave_Utils::GetReplyHead(reply.text), kSaveOk))
      storeGameResult = true;
    else
      Refused(reply.text);
  }
  CallOnEnd();
}
