// Small services of the operating system: the web browser, the clipboard, a stable device id
// and the player's language. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace eng::system {

// Opens `url` in the player's browser. Only http:// and https:// addresses with a host and no
// spaces or control characters are opened; anything else is refused with a warning. True if
// the address was accepted and handed over successfully.
bool openUrl(std::string_view url);

// Replaces how accepted addresses are opened (tests: record instead of launching a browser).
// An empty function restores the system browser.
void setUrlOpener(std::function<bool(std::string_view)> opener);

// The clipboard text ("" if empty). Uses the system clipboard while SDL video runs, otherwise
// a clipboard private to this process.
[[nodiscard]] std::string getClipboardText();
// Puts `text` (UTF-8) on the clipboard; true on success.
bool setClipboardText(std::string_view text);

// A random id for this installation (8-4-4-4-12 lower-case hex), created on first use and kept
// in prefs::plain() under "DeviceId", so it stays the same across runs.
[[nodiscard]] std::string deviceId();

// The player's preferred language as a lower-case ISO 639 code ("en", "de"), "en" if unknown.
// $AERODROME_LANGUAGE (e.g. "fr" or "pt_BR") overrides the system setting.
[[nodiscard]] std::string preferredLanguageCode();

}  // namespace eng::system
