// CloudSave_Utils: small text helpers shared by the cloud code, the configuration downloads and
// the save records.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CloudSave_Utils {
 public:
  // Standard Base64 of the text's UTF-8 bytes.
  [[nodiscard]] static std::string EncodeBase64(std::string_view plain);
  // The bytes of a standard Base64 text; none for a text that is not Base64 (wrong length,
  // characters outside the alphabet, misplaced padding), so a damaged reply cannot throw.
  [[nodiscard]] static std::optional<std::string> DecodeBase64(std::string_view encoded);
  // Every request goes over the secure protocol: "https://..." (any case) unchanged, "http://"
  // (any case) replaced by "https://", anything else with "https://" put in front.
  [[nodiscard]] static std::string GetUrlWithSecureProtocol(std::string_view url);
  // The hook where a browser build would route requests through its proxy; this build sends
  // them directly, so the address comes back unchanged.
  [[nodiscard]] static std::string GetWebGLUrlProxy(std::string_view url) { return std::string(url); }
};
