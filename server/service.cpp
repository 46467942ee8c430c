/*
 * Answers the game's form POSTs and the password-reset page. handle() decodes the body, applies
 * the request limit and the game hash, and lets Impl::dispatch run the action, which proves the
 * account first where one is needed; the Reply carries the text for the client and the tag for the
 * log. A reset runs through doSendReset, resetPage and resetSubmit, linked by a random token of
 * which the storage gets just the digest. Requests may run in parallel, so the event counters, the
 * cache of proven logins, the public host and the log each have a mutex. The constructor must set
 * the storage and the community before a request arrives.
 */
#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <semaphore>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform/crypto.hpp"
#include "server/community.hpp"
#include "server/form.hpp"
#include "server/mail.hpp"
#include "server/server.hpp"

#ifndef AERODROME_GAME_HASH
#error "AERODROME_GAME_HASH must be set by the build"
#endif
#ifndef AERODROME_SAVE_SALT
#error "AERODROME_SAVE_SALT must be set by the build"
#endif

namespace server {

// The order must follow the fields of SharedSettings: first the hash, then the salt.
SharedSettings SharedSettings::built() { return {AERODROME_GAME_HASH, AERODROME_SAVE_SALT}; }

namespace {

using Clock = std::chrono::steady_clock;

// Given both for an unknown e-mail and for a wrong password, so the reply does not tell which it
// was.
const char* const kWrongLogin = "tCloudErrorWrongLogin";
const char* const kAccountExists = "tCloudErrorAccountExists";
const char* const kTooManyRequests = "tCloudErrorTooManyRequests";
const char* const kBadRequest = "tCloudErrorBadRequest";
const char* const kSaveTooLarge = "tCloudErrorSaveTooLarge";
const char* const kStaleSave = "tCloudErrorStaleSave";
const char* const kServerError = "tCloudErrorServer";

// The actions this server knows, so that a log line never repeats a name a client made up.
const std::set<std::string, std::less<>> kActions = {"RegisterV2",
                                                     "LoginV2",
                                                     "LoadGameSaveV2",
                                                     "StoreGameSaveV2",
                                                     "ChangePassword",
                                                     "SendResetPassword",
                                                     "SetNewsletter",
                                                     "DeleteAccount",
                                                     "Multi_ChangePlayerName",
                                                     "GetGameSavesListV2",
                                                     "GetGameSaveV2",
                                                     "SetGameSaveParamsV2",
                                                     "CompletedChallangeOfTheDay",
                                                     "GetChallangeOfTheDayLeaderboard"};

// Plain ranges instead of std::isalnum, whose result depends on the locale and which must not be
// given a negative char.
bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A reply under construction: the success tag and valued tags first, blocks after them, so a
// save text can never stand where the game looks for a tag.
struct Reply {
  std::string text;
  std::string logTag;  // what the log line says after the action

  static Reply error(const char* key) { return {std::string("<ERROR=") + key + ">", std::string("ERROR=") + key}; }
  static Reply ok(const char* tag) { return {std::string("<") + tag + ">", tag}; }
};

// Events per key inside a sliding window; old events fall out as time passes.
class WindowCounter {
 public:
  // With a limit of 0 nothing is allowed, which is why handle() skips the counter when the request
  // limit is turned off. The steady clock keeps the windows right when the system time is changed.
  WindowCounter(std::size_t limit, Clock::duration window) : limit_(limit), window_(window) {}

  // True when fewer than the limit happened inside the window (and the key may go on).
  bool allows(const std::string& key) {
    // Looks without counting. authenticate() pairs it with note() so that failed logins count and
    // successful ones use up nothing.
    std::lock_guard lock(mutex_);
    return prune(key) < limit_;
  }
  void note(const std::string& key) {
    std::lock_guard lock(mutex_);
    // May erase the key's entry, so the line below looks it up afresh and creates it again if
    // needed.
    prune(key);
    events_[key].push_back(Clock::now());
  }
  // allows() and note() together: true and counted, or false and not counted.
  bool take(const std::string& key) {
    std::lock_guard lock(mutex_);
    // A refused event is not counted, so a key that keeps trying gets in again once its oldest
    // event ages out. With 3 per hour and events at minutes 0, 10 and 20, minute 30 is refused and
    // minute 60 passes.
    if (prune(key) >= limit_) return false;
    events_[key].push_back(Clock::now());
    return true;
  }

 private:
  // The caller must hold mutex_. Events are appended in time order, so dropping from the front
  // until a fresh one appears is enough; what remains is the count. A key without events leaves
  // the map.
  std::size_t prune(const std::string& key) {
    const auto it = events_.find(key);
    if (it == events_.end()) return 0;
    const auto cutoff = Clock::now() - window_;
    while (!it->second.empty() && it->second.front() <= cutoff) it->second.pop_front();
    if (it->second.empty()) {
      events_.erase(it);
      return 0;
    }
    return it->second.size();
  }

  std::size_t limit_;
  Clock::duration window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
};

// Angle brackets would end the tag early and control bytes would break the line, so both are
// dropped: "a<b>\n" becomes "ab". The cast keeps UTF-8 bytes, which may be negative as plain char.
std::string banInfoForTag(std::string_view ban) {
  std::string out;
  for (char c : ban)
    if (c != '<' && c != '>' && static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
  return out;
}

}  // namespace

bool isLowerHexDigest(std::string_view text) {
  return text.size() == 32 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// block() writes these names unescaped into the reply, so the permitted characters must not
// include a blank, "=" or an angle bracket.
bool isSaveName(std::string_view name) {
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(), [](char c) { return isAlnum(c) || c == '_'; });
}

// An empty value passes. Blanks and angle brackets do not, because block() separates properties by
// a blank and ends its header with ">".
bool isPropertyValue(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    return isAlnum(c) || c == '+' || c == '/' || c == '=' || c == '.' || c == '_' || c == '-';
  });
}

// block() writes key=value, so a "=" in the key would blur where the value starts.
bool isPropertyKey(std::string_view key) {
  return !key.empty() && key.find('=') == std::string_view::npos && isPropertyValue(key);
}

bool acceptableEmail(std::string_view email) {
  if (email.size() > kMaxEmailBytes) return false;
  for (char c : email) {
    const auto u = static_cast<unsigned char>(c);
    // Below 0x21 lie the control characters and the blank, and 0x7F is DEL. Bytes from 0x80 up
    // pass, so UTF-8 letters are accepted.
    if (u < 0x21 || u == 0x7F || c == '<' || c == '>') return false;
  }
  const std::size_t at = email.find('@');
  if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) return false;
  const std::string_view domain = email.substr(at + 1);
  const std::size_t dot = domain.find('.');
  return dot != std::string_view::npos && domain.back() != '.';
}

struct CloudService::Impl {
  ServerOptions options;
  // Not owned: CloudService::storage_ holds it, and the CloudService constructor sets this pointer
  // before it makes the community.
  Storage* storage = nullptr;
  // Random for each Impl, so the cached MACs mean nothing outside this one service object.
  std::array<std::uint8_t, 32> cacheKey{};
  mutable std::mutex logMutex;

  // Argon2id is memory-hard by design; at most this many run at once so that a burst of
  // logins cannot exhaust the server's memory.
  std::counting_semaphore<4> hashSlots{4};

  // Account id -> HMAC over the account's verified credential and its password stamp. A new
  // password changes the stamp, so an old entry never matches again.
  std::mutex cacheMutex;
  std::unordered_map<std::int64_t, std::array<std::uint8_t, 32>> verified;

  // The constructor's own initializer replaces the 50 here with the limit from the options.
  WindowCounter perSecond{50, std::chrono::seconds(1)};
  // Two counters for failed logins: by address against one sender trying many accounts, by e-mail
  // key against many senders trying one account. Either of them being full refuses the login.
  WindowCounter failedLoginsByAddress{10, std::chrono::minutes(10)};
  WindowCounter failedLoginsByAccount{10, std::chrono::minutes(10)};
  WindowCounter registrationsByAddress{10, std::chrono::hours(1)};
  WindowCounter resetsByAddress{10, std::chrono::hours(1)};
  WindowCounter resetsByEmail{3, std::chrono::hours(1)};
  std::map<std::string, std::string> mailTemplates;  // by language, "EN" and "DE"
  // Guards publicHost, which setPublicHost() may replace while a request is building a link.
  std::mutex hostMutex;
  std::string publicHost;
  std::unique_ptr<Community> community;  // made once the storage is known

  // `options` is declared before `perSecond` and so is ready when the limit is read from it. A
  // negative limit is raised to 0 first, as the cast to std::size_t would turn it into a huge one.
  explicit Impl(ServerOptions o)
      : options(std::move(o)),
        perSecond(static_cast<std::size_t>(std::max(options.requestsPerSecond, 0)), std::chrono::seconds(1)) {
    const auto key = eng::crypto::randomBytes(cacheKey.size());
    std::copy(key.begin(), key.end(), cacheKey.begin());
    publicHost = options.publicHost;
    for (const char* lang : {"EN", "DE"}) {
      std::ifstream in(std::filesystem::path(options.mailDir) / (std::string("reset_") + lang + ".txt"),
                       std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      // A missing or empty file leaves no entry, and doSendReset then falls back to "EN".
      if (!text.str().empty()) mailTemplates[lang] = text.str();
    }
    // Without its texts the server still answers; the reset mail then says only the link.
    if (!mailTemplates.count("EN")) mailTemplates["EN"] = "Aerodrome password\n{link}\n({minutes} minutes)\n";
  }

  // Wall-clock time, unlike the counters: the expiry of a reset token is stored and must still
  // mean the same after a restart.
  std::int64_t now() const {
    if (options.unixNow) return options.unixNow();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }

  // Always the same answer, whether or not the e-mail has an account.
  Reply doSendReset(const Form& form, const std::string& address) {
    const std::string mail = form.value("Mail");
    const std::string emailKey = lowerAscii(mail);
    // The address is charged first and stays charged when the e-mail's own limit refuses. An
    // oversized e-mail is turned away before it can become a key of resetsByEmail.
    if (!resetsByAddress.take(address)) return Reply::error(kTooManyRequests);
    if (mail.size() > kMaxEmailBytes || !resetsByEmail.take(emailKey)) return Reply::error(kTooManyRequests);
    if (const auto account = acceptableEmail(mail) ? storage->findAccountByEmailKey(emailKey) : std::nullopt) {
      // 32 bytes give 64 hex digits, the shape isResetToken() asks for.
      const std::string token = eng::crypto::toHex(eng::crypto::randomBytes(32));
      const std::int64_t t = now();
      // The storage gets the token's SHA-256, so its rows do not contain a working link.
      // resetSubmit() hashes the token from the form again to find the row. The link ends 60 * 60
      // = 3600 seconds after `t`.
      storage->addResetToken(eng::crypto::sha256Hex(token), account->id, t, t + std::int64_t{kResetMinutes} * 60);
      std::string host;
      {
        // The host is copied so that the lock is not held while the mail goes out, which can take
        // many seconds over SMTP.
        std::lock_guard lock(hostMutex);
        host = publicHost;
      }
      const std::string link = "https://" + host + "/Game/ResetPassword?token=" + token;
      const std::string lang = form.value("lang") == "DE" || form.value("lang") == "de" ? "DE" : "EN";
      const auto it = mailTemplates.count(lang) ? mailTemplates.find(lang) : mailTemplates.find("EN");
      // Addressed to the e-mail as stored with the account, not as typed in this request.
      const auto message = fillMailTemplate(it->second, account->email, link, kResetMinutes);
      std::string why;
      MailSettings settings{options.smtpUrl, options.mailFrom,
                            (std::filesystem::path(options.dataDir) / "mail-spool").string()};
      // A mail that could not be sent shows up in the log alone; telling the client would reveal
      // that the account exists.
      if (message && !deliverMail(settings, *message, &why)) log("aerodrome-server: reset mail not sent: " + why);
    }
    return Reply::ok("SEND_RESETPASSWORD_OK");
  }

  void log(const std::string& line) const {
    // One lock for both ways out, so lines of parallel requests do not mix. A custom options.log
    // must not call log() again, or it would wait for itself.
    std::lock_guard lock(logMutex);
    if (options.log) {
      options.log(line);
    } else {
      std::fputs(line.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
    }
  }

  // Takes the MD5 text the game sends, not the password. libsodium puts the salt and the cost into
  // the resulting string, so verifying needs no other data.
  std::string hashPassword(const std::string& md5) {
    std::array<char, crypto_pwhash_STRBYTES> out{};
    hashSlots.acquire();
    const int rc =
        crypto_pwhash_str(out.data(), md5.data(), md5.size(), options.hashCost.opsLimit, options.hashCost.memLimit);
    // Released by hand and before the throw below. Code added between acquire and release must not
    // throw or return, or one of the four slots is lost for good.
    hashSlots.release();
    if (rc != 0) throw StorageError("password hash failed (out of memory)");
    return out.data();
  }

  // The cost is read from the stored hash, so accounts keep working when options.hashCost changes.
  bool verifyPassword(const std::string& hash, const std::string& md5) {
    hashSlots.acquire();
    const bool ok = crypto_pwhash_str_verify(hash.c_str(), md5.data(), md5.size()) == 0;
    hashSlots.release();
    return ok;
  }

  std::array<std::uint8_t, 32> credentialMac(const Account& a, const std::string& md5) const {
    // The line breaks keep neighbouring numbers apart: id 1 with stamp 23 must not give the same
    // text as id 12 with stamp 3.
    const std::string data =
        std::to_string(a.id) + "\n" + std::to_string(a.passwordStamp) + "\n" + a.passwordHash + "\n" + md5;
    return eng::crypto::hmacSha256(std::string_view(reinterpret_cast<const char*>(cacheKey.data()), cacheKey.size()),
                                   data);
  }

  // A stamp no earlier password of any account had: random, so it says nothing about when.
  static std::int64_t newStamp() {
    std::int64_t v = 0;
    const auto bytes = eng::crypto::randomBytes(sizeof v);
    // Eight random bytes fill the value, and the mask then clears the sign bit, leaving 0 to 2^63
    // - 1.
    for (auto b : bytes) v = (v << 8) | b;
    return v & 0x7FFFFFFFFFFFFFFF;
  }

  // The account the request's "Mail" and "Password" prove, or the refusal.
  std::variant<Account, Reply> authenticate(const Form& form, const std::string& address) {
    const std::string mail = form.value("Mail");
    const std::string md5 = form.value("Password");
    // A malformed digest is refused before it costs a counter entry, a database lookup or a hash.
    if (!isLowerHexDigest(md5)) return Reply::error(kBadRequest);
    const std::string emailKey = lowerAscii(mail);
    // Checked before hashing, so a throttled request stays cheap. While the limit holds, the right
    // password is refused too.
    if (!failedLoginsByAddress.allows(address) || !failedLoginsByAccount.allows(emailKey))
      return Reply::error(kTooManyRequests);
    std::optional<Account> account;
    // An empty or oversized e-mail is not looked up and takes the same path as an unknown one.
    if (!mail.empty() && mail.size() <= kMaxEmailBytes) account = storage->findAccountByEmailKey(emailKey);
    bool ok = false;
    if (account) {
      // Actions that need an account prove it anew with each request, so a login that matched
      // before is recognised by its MAC and spared the slow hash. The comparison takes the same
      // time wherever the bytes differ.
      const auto mac = credentialMac(*account, md5);
      {
        std::lock_guard lock(cacheMutex);
        const auto it = verified.find(account->id);
        ok = it != verified.end() && sodium_memcmp(it->second.data(), mac.data(), mac.size()) == 0;
      }
      if (!ok && verifyPassword(account->passwordHash, md5)) {
        ok = true;
        std::lock_guard lock(cacheMutex);
        // Bounds the cache in the simplest way. Clearing loses nothing but time: the next request
        // of an account hashes once more.
        if (verified.size() > 200000) verified.clear();
        verified[account->id] = mac;
      }
    } else {
      // An unknown e-mail costs the same hash as a wrong password, so timing does not tell
      // which accounts exist.
      (void)verifyPassword(dummyHash(), md5);
    }
    if (!ok) {
      // Both counters are charged for unknown e-mails too, so the throttling does not tell them
      // from existing accounts.
      failedLoginsByAddress.note(address);
      failedLoginsByAccount.note(emailKey);
      return Reply::error(kWrongLogin);
    }
    return *account;
  }

  const std::string& dummyHash() {
    static std::once_flag once;
    static std::string hash;
    // Made on first use with the configured cost, then shared by the whole process. If hashing
    // throws, call_once counts as not done and the next call tries again. It takes and gives back
    // its hash slot before verifyPassword() asks for one.
    std::call_once(once, [&] { hash = hashPassword(std::string(32, '0')); });
    return hash;
  }

  // Gives "<##SAVE_Slot1=digest key=value>text</##SAVE>". The text is Base64, which has no "<", so
  // a save cannot close its own block. With sameAsLocal the header and properties still go out,
  // with nothing between the tags.
  std::string block(const StoredSave& s, bool sameAsLocal) const {
    std::string out = "<##SAVE_" + s.name + "=" + s.digest;
    for (const auto& [key, value] : s.properties) {
      out += ' ';
      out += key;
      out += '=';
      out += value;
    }
    out += ">";
    if (!sameAsLocal) out += eng::crypto::base64Encode(s.text);
    out += "</##SAVE>";
    return out;
  }

  // The reply of a login or registration: every tag first, then the saves.
  Reply loginReply(const Account& a, const Form* digests) {
    // `digests` is the login form, or null after a registration. The player name is sent as Base64
    // so that no character in it can end its tag.
    Reply r = Reply::ok("LOGIN_OK");
    r.text += "<MIN_SAVE_DELAY=1><EVERY_ENTER_LOGINS=0>";
    r.text += "<ACCOUNT_ID=" + std::to_string(a.id) + ">";
    r.text += std::string("<NEWSLETTER=") + (a.newsletter ? "1" : "0") + ">";
    r.text += "<PLAYER_NAME=" + eng::crypto::base64Encode(a.playerName) + ">";
    r.text += "<BAN_INFO=" + banInfoForTag(a.banInfo) + ">";
    r.text += saveBlocks(a.id, digests);
    return r;
  }

  // The account's saves as blocks, or "<NO_SAVE>". With the game's digests, a save it already
  // has travels without its text.
  std::string saveBlocks(std::int64_t id, const Form* digests) {
    const auto saves = storage->loadSaves(id);
    if (saves.empty()) return "<NO_SAVE>";
    // "Custom_" saves also carry what players made of the campaign.
    const auto custom = community->blockProperties(id, saves);
    std::map<std::string, std::string> sent;
    if (digests)
      for (const auto& [name, value] : digests->fields())
        if (name.rfind("DataMD5_", 0) == 0) sent[lowerAscii(name.substr(8))] = value;
    std::string out;
    for (const StoredSave& s : saves) {
      const auto it = sent.find(lowerAscii(s.name));
      const bool same = it != sent.end() && it->second == s.digest;
      const auto extra = custom.find(s.name);
      if (extra == custom.end()) {
        out += block(s, same);
      } else {
        // The community's properties take the place of the stored ones. The text is left out when
        // it will not be sent, which spares a copy of up to a megabyte.
        StoredSave withFigures{s.name, s.digest, same ? std::string() : s.text, extra->second};
        out += block(withFigures, same);
      }
    }
    return out;
  }

  Reply doRegister(const Form& form, const std::string& address) {
    const std::string mail = form.value("Mail");
    const std::string md5 = form.value("Password");
    if (!isLowerHexDigest(md5) || !acceptableEmail(mail)) return Reply::error(kBadRequest);
    // Malformed requests were refused above and use up nothing. From here on an attempt counts,
    // even if the e-mail turns out to be taken.
    if (!registrationsByAddress.take(address)) return Reply::error(kTooManyRequests);
    Account a;
    a.email = mail;
    a.emailKey = lowerAscii(mail);
    // Hashed once before the loop, so a second try with another id does not pay for it again.
    a.passwordHash = hashPassword(md5);
    a.passwordStamp = newStamp();
    a.newsletter = form.value("Newsletter") == "1";
    for (int attempt = 0; attempt < 16; ++attempt) {
      const auto bytes = eng::crypto::randomBytes(4);
      std::int64_t id = 0;
      for (auto b : bytes) id = (id << 8) | b;
      // Keeps the low 28 bits, which works because kAccountIdLimit is a power of two: 0xF2345678
      // becomes 0x02345678. Id 0 is skipped, as optionalLogin() uses it for "no account".
      id &= kAccountIdLimit - 1;
      if (id == 0) continue;
      a.id = id;
      switch (storage->createAccount(a)) {
        case CreateResult::Created: return loginReply(a, nullptr);
        case CreateResult::EmailTaken: return Reply::error(kAccountExists);
        // Leaves just the switch; the loop goes on and draws a new id. After 16 draws without
        // success the client gets the server error below.
        case CreateResult::IdTaken: break;
      }
    }
    return Reply::error(kServerError);
  }

  // Collects the whole upload and checks it before the storage is touched, so one bad save refuses
  // the request without storing a part of it.
  Reply doStore(const Account& a, const Form& form) {
    std::vector<SaveUpload> uploads;
    std::set<std::string> keys;
    for (const auto& [field, digest] : form.fields()) {
      if (field.rfind("DataMD5_", 0) != 0) continue;
      SaveUpload u;
      u.name = field.substr(8);
      u.digest = digest;
      if (!isSaveName(u.name) || !isLowerHexDigest(u.digest)) return Reply::error(kBadRequest);
      // "DataMD5_A" and "DataMD5_a" are two fields to the form but one save here, so the pair is
      // refused.
      if (!keys.insert(lowerAscii(u.name)).second) return Reply::error(kBadRequest);
      // Counted after the insert: the 100th save passes, the 101st is refused.
      if (keys.size() > kMaxSaves) return Reply::error(kSaveTooLarge);
      const std::string prefix = "SaveData_" + u.name;
      // A digest may come without its text. The upload then carries the name and digest, and
      // storeSaves() decides what that means.
      if (const std::string* text = form.find(prefix)) {
        if (text->size() > kMaxSaveBytes) return Reply::error(kSaveTooLarge);
        // The salt follows the text directly, with nothing between. The digest in the form must
        // have been taken the same way.
        if (eng::crypto::md5Hex(*text + options.shared.saveSalt) != u.digest) return Reply::error(kBadRequest);
        u.text = *text;
        // Properties are numbered from 0 without gaps: with 0, 1 and 3 present the loop ends at 2,
        // and number 3 is not read. Numbers 0 to 15 are accepted, and a 17th property refuses the
        // upload.
        for (std::size_t j = 0;; ++j) {
          const std::string base = prefix + "_prop_" + std::to_string(j);
          const std::string* key = form.find(base + "_name");
          if (!key) break;
          if (j >= kMaxProperties) return Reply::error(kSaveTooLarge);
          const std::string* value = form.find(base + "_value");
          if (!value || !isPropertyKey(*key) || !isPropertyValue(*value)) return Reply::error(kBadRequest);
          u.properties.emplace_back(*key, *value);
        }
      }
      uploads.push_back(std::move(u));
    }
    // An empty set would wipe the cloud copy; the game never means that by a store.
    if (uploads.empty()) return Reply::error(kBadRequest);
    switch (storage->storeSaves(a.id, uploads)) {
      case StoreResult::Stored: return Reply::ok("SAVE_OK");
      case StoreResult::StaleSave: return Reply::error(kStaleSave);
      // The account went away between the login check and the store, so the client is told that
      // its login is wrong.
      case StoreResult::NoAccount: break;
    }
    return Reply::error(kWrongLogin);
  }

  static Reply fromCommunity(CommunityAnswer a) { return {std::move(a.text), std::move(a.logTag)}; }

  // The account a request proves when it carries a login although the action needs none: 0
  // without "Mail" and "Password", else the account or the refusal.
  std::variant<std::int64_t, Reply> optionalLogin(const Form& form, const std::string& address) {
    // One of the two fields is enough to count as a login attempt, and authenticate() then refuses
    // the incomplete pair.
    if (!form.has("Mail") && !form.has("Password")) return std::int64_t{0};
    const auto auth = authenticate(form, address);
    if (const Reply* refused = std::get_if<Reply>(&auth)) return *refused;
    return std::get<Account>(auth).id;
  }

  // The community actions open to everybody; votes and the player's own score need a login.
  std::optional<Reply> dispatchPublic(const std::string& action, const Form& form, const std::string& address) {
    // A result of std::nullopt means that the action is not a public one, and dispatch() goes on
    // to the login check.
    if (action == "GetGameSavesListV2") return fromCommunity(community->listCampaigns(form));
    if (action == "GetGameSaveV2") return fromCommunity(community->getCampaign(form));
    if (action == "SetGameSaveParamsV2") {
      // Stays 0 for a change without a vote, which needs no login.
      std::int64_t voter = 0;
      if (Community::hasVote(form)) {
        const auto login = optionalLogin(form, address);
        if (const Reply* refused = std::get_if<Reply>(&login)) {
          // A vote without a valid login is refused as such, unless the login was throttled.
          if (refused->text.find(kTooManyRequests) != std::string::npos) return *refused;
          return Reply::error("tCommunityErrorVoteNeedsLogin");
        }
        voter = std::get<std::int64_t>(login);
      }
      return fromCommunity(community->setCampaignParams(form, voter, address));
    }
    if (action == "GetChallangeOfTheDayLeaderboard") {
      std::int64_t player = 0;
      // With another value the leaderboard is asked for player 0, and login fields in the form are
      // ignored.
      if (form.value("IncludePlayerScore") == "2") {
        const auto login = optionalLogin(form, address);
        if (const Reply* refused = std::get_if<Reply>(&login)) return *refused;
        player = std::get<std::int64_t>(login);
      }
      return fromCommunity(community->leaderboard(player));
    }
    return std::nullopt;
  }

  Reply dispatch(const std::string& action, const Form& form, const std::string& address) {
    // These two come before the login check because their callers have no valid login yet or have
    // lost it.
    if (action == "RegisterV2") return doRegister(form, address);
    if (action == "SendResetPassword") return doSendReset(form, address);
    if (auto reply = dispatchPublic(action, form, address)) return std::move(*reply);
    const auto auth = authenticate(form, address);
    if (const Reply* refused = std::get_if<Reply>(&auth)) return *refused;
    // Refers into `auth`, which must therefore stay alive and unchanged for the rest of the
    // function.
    const Account& a = std::get<Account>(auth);
    if (action == "LoginV2") return loginReply(a, &form);
    if (action == "LoadGameSaveV2") {
      // Without digests the texts of the saves are sent in full, even those the game already has.
      Reply r{saveBlocks(a.id, nullptr), ""};
      r.logTag = r.text == "<NO_SAVE>" ? "NO_SAVE" : "SAVES";
      return r;
    }
    if (action == "StoreGameSaveV2") return doStore(a, form);
    if (action == "ChangePassword") {
      const std::string md5 = form.value("NewPassword");
      if (!isLowerHexDigest(md5)) return Reply::error(kBadRequest);
      // The new stamp and hash change credentialMac(), so a cached login with the old password
      // stops matching without the cache being touched. A false result means that the account is
      // gone.
      if (!storage->setPassword(a.id, hashPassword(md5), newStamp())) return Reply::error(kWrongLogin);
      return Reply::ok("CHANGE_OK");
    }
    if (action == "SetNewsletter") {
      const std::string v = form.value("Newsletter");
      if (v != "0" && v != "1") return Reply::error(kBadRequest);
      storage->setNewsletter(a.id, v == "1");
      return Reply::ok("OK");
    }
    if (action == "DeleteAccount") {
      storage->deleteAccount(a.id);
      // Frees the entry; the login is already dead, since authenticate() consults the cache after
      // finding the account in the storage.
      std::lock_guard lock(cacheMutex);
      verified.erase(a.id);
      return Reply::ok("OK");
    }
    if (action == "Multi_ChangePlayerName") return fromCommunity(community->changePlayerName(a, form));
    if (action == "CompletedChallangeOfTheDay") return fromCommunity(community->completedChallenge(a, form));
    // handle() lets through the names in kActions alone, and each has a branch above. A name added
    // there without a branch ends here.
    return Reply::error(kServerError);
  }
};

CloudService::CloudService(ServerOptions options, std::shared_ptr<Storage> storage)
    : impl_(std::make_unique<Impl>(std::move(options))), storage_(std::move(storage)) {
  impl_->storage = storage_.get();
  // Player names are checked against the game's own list of words not to use.
  std::ifstream words(std::filesystem::path(AERODROME_CONTENT_DIR) / "Profanity" / "BadWords.txt", std::ios::binary);
  std::stringstream wordList;
  wordList << words.rdbuf();
  if (wordList.str().empty())
    impl_->log("aerodrome-server: no word list for player names; only their characters are checked");
  // The clock lambda keeps a plain pointer to Impl. It stays valid because Impl lives on the heap
  // and owns the community that uses it.
  impl_->community = std::make_unique<Community>(
      *storage_, [impl = impl_.get()] { return impl->now(); }, wordList.str());
  // Returns 1 when libsodium is already running, so a second service in the same process is no
  // error. A negative result stops construction.
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

CloudService::~CloudService() = default;

void CloudService::log(const std::string& line) const { impl_->log(line); }

void CloudService::setPublicHost(std::string host) {
  std::lock_guard lock(impl_->hostMutex);
  impl_->publicHost = std::move(host);
}

namespace {

bool isResetToken(std::string_view t) {
  return t.size() == 64 &&
         std::all_of(t.begin(), t.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Both texts go into the page unescaped, so callers must pass fixed text or values whose
// characters were checked before.
std::string page(const std::string& title, const std::string& inner) {
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width\"><title>" +
         title + "</title></head><body><h1>" + title + "</h1>" + inner + "</body></html>\n";
}

// Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 continue a character: "é" is
// 0xC3 0xA9 and counts as one.
std::size_t codePoints(std::string_view s) {
  return static_cast<std::size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

std::string CloudService::resetPage(std::string_view token) {
  // Only a token of the server's own shape is put into the page, so nothing else can be.
  if (!isResetToken(token)) return page("Aerodrome", "<p>This link is not valid.</p>");
  // Showing the form neither looks up nor uses the token, so opening the link twice does no harm;
  // an expired one is noticed on submit. The browser's minlength is a help for the user, and
  // resetSubmit() checks the length itself.
  return page("Aerodrome: new password",
              "<form method=\"post\" action=\"/Game/ResetPassword\">"
              "<input type=\"hidden\" name=\"token\" value=\"" +
                  std::string(token) +
                  "\"><p><label>New password <input type=\"password\" name=\"password\" minlength=\"4\" "
                  "required></label></p><p><label>Repeat it <input type=\"password\" name=\"repeat\" "
                  "minlength=\"4\" required></label></p><p><button type=\"submit\">Save</button></p></form>");
}

std::string CloudService::resetSubmit(std::string_view body) {
  std::string result = "ERROR=form";
  std::string answer;
  try {
    const auto form = Form::decode(body);
    const std::string token = form ? form->value("token") : std::string();
    const std::string password = form ? form->value("password") : std::string();
    if (!form || !isResetToken(token)) {
      answer = page("Aerodrome", "<p>This link is not valid.</p>");
    } else if (password != form->value("repeat")) {
      result = "ERROR=repeat";
      answer = page("Aerodrome", "<p>The two passwords differ. Go back and type them again.</p>");
    } else if (codePoints(password) < 4 || password.size() > 256) {
      // The lower bound counts characters and the upper one bytes, so four accented letters are
      // enough.
      result = "ERROR=length";
      answer = page("Aerodrome", "<p>A password has 4 to 256 characters. Go back and choose another.</p>");
    } else {
      // The game logs in with the MD5 text of the password, so that is what gets hashed.
      const std::string hash = impl_->hashPassword(eng::crypto::md5Hex(password));
      // Expiry, earlier use and the new password are settled in this one storage call. The fresh
      // stamp also ends cached logins with the old password.
      if (storage_->useResetToken(eng::crypto::sha256Hex(token), impl_->now(), hash, Impl::newStamp())) {
        result = "PASSWORD_CHANGED";
        answer = page("Aerodrome", "<p>Your new password is set. You can log in with it in the game.</p>");
      } else {
        result = "ERROR=token";
        answer = page("Aerodrome", "<p>This link has expired or was already used.</p>");
      }
    }
  } catch (const std::exception&) {
    result = "ERROR=server";
    answer = page("Aerodrome", "<p>The server could not save the password. Please try again later.</p>");
  }
  // Logs the result word, with neither the token nor the password.
  log("aerodrome-server: ResetPassword " + result);
  return answer;
}

std::string CloudService::handle(std::string_view body, std::string_view address) {
  const std::string addr(address);
  std::string action = "unknown";
  Reply reply;
  try {
    auto form = Form::decode(body);
    if (form) {
      const std::string named = form->value("Action");
      // `action` keeps "unknown" for names outside the list, and that word then serves as the
      // refusal test below.
      if (kActions.count(named)) action = named;
    }
    // The limit comes after decoding, so the log line can still name the action, but before the
    // hash check, so requests with a wrong hash use up the limit too.
    if (impl_->options.requestsPerSecond > 0 && !impl_->perSecond.take(addr)) {
      reply = Reply::error(kTooManyRequests);
    } else if (!form || action == "unknown" || form->value("Hash") != impl_->options.shared.gameHash) {
      reply = Reply::error(kBadRequest);
    } else {
      reply = impl_->dispatch(action, *form, addr);
    }
  } catch (const std::exception&) {
    // A database failure rolled back whatever the request had begun; the game may try later.
    reply = Reply::error(kServerError);
  }
  log("aerodrome-server: " + action + " " + reply.logTag);
  return reply.text;
}

}  // namespace server
