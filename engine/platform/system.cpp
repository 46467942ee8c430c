/*
 * Wraps a few operating system services behind free functions that share three pieces of process
 * state: a replaceable URL opener, a private clipboard string and the id kept in prefs. Addresses
 * are checked before any opener sees them. The clipboard functions choose between SDL and the
 * private string on each call, depending on whether SDL video is running. Failures are reported by
 * return value, log line or fallback value.
 */
#include "engine/platform/system.hpp"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/platform/crypto.hpp"
#include "engine/platform/http.hpp"
#include "engine/platform/prefs.hpp"

namespace eng::system {
namespace {

std::function<bool(std::string_view)> gOpener;
std::string gLocalClipboard;

constexpr std::string_view kDeviceIdKey = "DeviceId";

bool openWithSdl(std::string_view url) {
  // SDL needs a null-terminated string, which a string_view does not promise.
  const std::string copy(url);
  if (SDL_OpenURL(copy.c_str()) != 0) {
    log::warn("system: cannot open browser: {}", SDL_GetError());
    return false;
  }
  return true;
}

// "de", "pt" from "de", "de_DE.UTF-8", "pt-BR"; empty if the text is not a language code.
std::string languageOf(std::string_view locale) {
  // Without a separator, find returns npos and the whole text is taken. "pt_BR" gives "pt", while
  // "C" is rejected below for its length.
  const std::string_view code = locale.substr(0, locale.find_first_of("_-.@"));
  if (code.size() < 2 || code.size() > 3) return {};
  std::string out;
  for (char c : code) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c < 'a' || c > 'z') return {};
    out.push_back(c);
  }
  return out;
}

bool isDeviceId(std::string_view id) {
  if (id.size() != 36) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = id[i];
    // Upper-case hex digits fail too, so deviceId() replaces an id stored in that form.
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string newDeviceId() {
  auto b = crypto::randomBytes(16);
  // Marked as a random (version 4, variant 1) UUID so anything that parses it agrees.
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
  // Keeps the low six bits and sets the top two to binary 10, so 0xFF becomes 0xBF.
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
  const std::string hex = crypto::toHex(b);
  // 16 bytes make 32 hex digits, cut here into 8, 4, 4, 4 and 12.
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

// Addresses can hold anything; keep log lines on one line and printable.
std::string printable(std::string_view s) {
  std::string out;
  // At most 200 bytes are logged. The unsigned type matters: as signed chars, UTF-8 bytes from
  // 0x80 up would be negative and be replaced as control characters.
  for (unsigned char c : s.substr(0, 200)) {
    out.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
  }
  return out;
}

}  // namespace

bool openUrl(std::string_view url) {
  if (!http::isWebUrl(url)) {
    log::warn("system: refused to open {}", printable(url));
    return false;
  }
  return gOpener ? gOpener(url) : openWithSdl(url);
}

void setUrlOpener(std::function<bool(std::string_view)> opener) { gOpener = std::move(opener); }

std::string getClipboardText() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return gLocalClipboard;
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  // SDL allocated the text, so SDL must free it, after the copy is made.
  SDL_free(text);
  return out;
}

bool setClipboardText(std::string_view text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
    gLocalClipboard = std::string(text);
    return true;
  }
  const std::string copy(text);
  return SDL_SetClipboardText(copy.c_str()) == 0;
}

std::string deviceId() {
  Prefs& store = prefs::plain();
  std::string id = store.getString(kDeviceIdKey);
  // A missing or malformed stored value falls through and is overwritten with a new id.
  if (isDeviceId(id)) return id;
  id = newDeviceId();
  store.setString(kDeviceIdKey, id);
  // A failed save is only logged; the caller still gets the new id.
  if (!store.save()) log::warn("system: the device id could not be saved yet");
  return id;
}

std::string preferredLanguageCode() {
  if (const char* env = std::getenv("AERODROME_LANGUAGE"); env && *env) {
    // An unusable override such as "C" is ignored and the system setting is tried next.
    if (std::string code = languageOf(env); !code.empty()) return code;
  }
  std::string code;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // The array ends with an entry whose language is null. The first entry that yields a valid
    // code wins, in SDL's order of preference.
    for (const SDL_Locale* l = locales; l->language && code.empty(); ++l) code = languageOf(l->language);
    SDL_free(locales);
  }
  return code.empty() ? "en" : code;
}

}  // namespace eng::system
