#include "online/cloud_save_utils.hpp"

#include "core/text_rules.hpp"
#include "engine/platform/crypto.hpp"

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
