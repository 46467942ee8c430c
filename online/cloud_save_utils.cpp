/*
 * Reads tagged server replies by plain text searches, with no state between calls, and holds the
 * address, digest and e-mail helpers used around them. The tag readers that return a bool clear
 * their outputs first and fill them only on a match, so the return value tells an empty value from
 * a missing one. GetIntValueOfTag builds on GetValueOfTag, and the salted digest on the plain one.
 */
#include "online/cloud_save_utils.hpp"

#include "core/text_rules.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/crypto.hpp"
#include "online/cloud_save_config.hpp"

std::string CloudSave_Utils::EncodeBase64(std::string_view plain) { return eng::crypto::base64Encode(plain); }

std::optional<std::string> CloudSave_Utils::DecodeBase64(std::string_view encoded) {
  return eng::crypto::base64Decode(encoded);
}

std::string CloudSave_Utils::GetUrlWithSecureProtocol(std::string_view url) {
  constexpr std::string_view kSecure = "https://";
  constexpr std::string_view kPlain = "http://";
  if (textrules::startsWithIgnoreCase(url, kSecure)) return std::string(url);
  if (textrules::startsWithIgnoreCase(url, kPlain))
    return std::string(kSecure) + std::string(url.substr(kPlain.size()));
  return std::string(kSecure) + std::string(url);
}

std::string CloudSave_Utils::MD5_encrypt(std::string_view input) { return eng::crypto::md5Hex(input); }

std::string CloudSave_Utils::MD5_encryptWithSalt(std::string_view input) {
  std::string salted(input);
  // The salt goes after the input; another order or another salt gives digests that no longer
  // match those made before.
  salted += CloudSave_Config::md5salt;
  return MD5_encrypt(salted);
}

bool CloudSave_Utils::TestValidEmailFormat(std::string_view email) {
  const auto parts = textrules::split(email, '@');
  if (parts.size() != 2) return false;
  const auto domain = textrules::split(parts[1], '.');
  return domain.size() >= 2 && !domain.back().empty();
}

std::string_view CloudSave_Utils::GetReplyHead(std::string_view text) {
  const std::size_t block = text.find("<##SAVE");
  // The result is a view into text, so the reply has to outlive it.
  return block == std::string_view::npos ? text : text.substr(0, block);
}

namespace {

// Only logs and lets the search go on: the readers add the brackets themselves, so a tag passed as
// "<X>" is searched for as "<<X>>".
void checkBareTag(std::string_view who, std::string_view tag) {
  if (tag.find('<') != std::string_view::npos) eng::log::error("{} - {} shouldn't contain <>", who, tag);
}

}  // namespace

bool CloudSave_Utils::GetValueInsideTag(std::string_view text, std::string_view tag, std::string& value) {
  checkBareTag("GetValueInsideTag", tag);
  // Cleared before the search, so text must not be a view of the string passed as value.
  value.clear();
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  const std::size_t start = text.find(open);
  if (start == std::string_view::npos) return false;
  const std::size_t from = start + open.size();
  // Searching from the end of the opening tag ignores a stray closing tag that stands before it.
  const std::size_t end = text.find(close, from);
  if (end == std::string_view::npos) return false;
  value = std::string(text.substr(from, end - from));
  return true;
}

std::vector<std::string> CloudSave_Utils::GetValuesInsideTags(std::string_view text, std::string_view tag) {
  checkBareTag("GetValuesInsideTags", tag);
  const std::string open = "<" + std::string(tag) + ">";
  const std::string close = "</" + std::string(tag) + ">";
  std::vector<std::string> values;
  std::size_t searchFrom = 0;
  while (searchFrom < text.size()) {
    const std::size_t start = text.find(open, searchFrom);
    if (start == std::string_view::npos) break;
    const std::size_t from = start + open.size();
    const std::size_t end = text.find(close, from);
    if (end == std::string_view::npos) break;
    // In "<S>a</S><S>b</S>" the first block yields "a" and the search resumes at 4, finding the
    // second opening tag at 8.
    values.emplace_back(text.substr(from, end - from));
    // The next search starts a closing tag's length after this opening tag, as the server's
    // replies were always read; a block never holds its own opening tag, so no block is lost.
    searchFrom = start + close.size();
  }
  return values;
}

bool CloudSave_Utils::GetValueOfTag(std::string_view text, std::string_view valTag, std::string& outval) {
  outval.clear();
  // An empty tag would match at position 0 and return the text up to the first ">".
  if (valTag.empty()) return false;
  const std::size_t start = text.find(valTag);
  if (start == std::string_view::npos) return false;
  const std::size_t from = start + valTag.size();
  const std::size_t end = text.find('>', from);
  if (end == std::string_view::npos) return false;
  outval = std::string(text.substr(from, end - from));
  return true;
}

bool CloudSave_Utils::GetIntValueOfTag(std::string_view text, std::string_view valTag, int& outval) {
  outval = 0;
  std::string value;
  if (!GetValueOfTag(text, valTag, value)) return false;
  const std::optional<int> n = textrules::parseInt(textrules::trim(value));
  if (!n) return false;
  outval = *n;
  return true;
}

std::map<std::string, std::string> CloudSave_Utils::ParseKeysAssignedValues(std::string_view text, char delimeter) {
  std::map<std::string, std::string> out;
  for (std::string_view piece : textrules::split(text, delimeter)) {
    piece = textrules::trim(piece);
    // Tested after trimming, so blanks between two delimiters make no key either.
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      out[std::string(piece)] = std::string();
    } else {
      // Only the first "=" splits: "k=x=y" gives key "k" and value "x=y".
      out[std::string(textrules::trim(piece.substr(0, eq)))] = std::string(textrules::trim(piece.substr(eq + 1)));
    }
  }
  return out;
}

bool CloudSave_Utils::ParseErrorCode(std::string_view text, std::string& errorText, std::string& errorExtCode) {
  errorText.clear();
  errorExtCode.clear();
  constexpr std::string_view kError = "<ERROR=";
  const std::size_t start = text.find(kError);
  if (start == std::string_view::npos) return false;
  const std::size_t from = start + kError.size();
  const std::size_t end = text.find('>', from);
  // Without a closing ">" the whole text stands for the key.
  std::string_view code = end == std::string_view::npos ? text : text.substr(from, end - from);
  // "k#1#2" gives key "k" and extra "1#2"; a bare "<ERROR=>" still returns true, with both strings
  // empty.
  if (const std::size_t hash = code.find('#'); hash != std::string_view::npos) {
    errorExtCode = std::string(code.substr(hash + 1));
    code = code.substr(0, hash);
  }
  errorText = std::string(code);
  return true;
}
