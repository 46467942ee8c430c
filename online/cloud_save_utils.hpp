// CloudSave_Utils: small text helpers shared by the cloud code and the save records.
#pragma once

#include <string>
#include <string_view>

class CloudSave_Utils {
 public:
  // Standard Base64 of the text's UTF-8 bytes.
  [[nodiscard]] static std::string EncodeBase64(std::string_view plain);
};
