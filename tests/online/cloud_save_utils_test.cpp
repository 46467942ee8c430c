// Request addresses always go over the secure protocol, and Base64 that arrives damaged is
// refused without a throw.
#include "online/cloud_save_utils.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CloudSaveUtils, AddressesAreMadeSecure) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"https://example.org/KZ3/Android", "https://example.org/KZ3/Android"},
      {"HTTPS://Example.org/a", "HTTPS://Example.org/a"},  // already secure, kept as written
      {"http://example.org/KZ3", "https://example.org/KZ3"},
      {"HtTp://example.org/x?y=http://z", "https://example.org/x?y=http://z"},  // only the scheme changes
      {"example.org/KZ3", "https://example.org/KZ3"},
      {"ftp://example.org", "https://ftp://example.org"},  // any other scheme is treated as a bare host
      {"http:/example.org", "https://http:/example.org"},
      {"", "https://"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CloudSave_Utils::GetUrlWithSecureProtocol(c.in), c.out) << c.in;
    EXPECT_EQ(CloudSave_Utils::GetWebGLUrlProxy(c.in), c.in);
  }
}

TEST(CloudSaveUtils, Base64RoundTripsUtf8AndRefusesDamagedText) {
  const std::string title = "Flieger über Flandern";
  const std::string encoded = CloudSave_Utils::EncodeBase64(title);
  EXPECT_EQ(CloudSave_Utils::DecodeBase64(encoded), title);
  EXPECT_EQ(CloudSave_Utils::DecodeBase64(""), std::string());
  for (const char* bad : {"abc", "ab!d", "=abc", "ab=c", "Zm9v\n"})
    EXPECT_FALSE(CloudSave_Utils::DecodeBase64(bad)) << bad;
}

}  // namespace
