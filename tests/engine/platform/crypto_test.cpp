/*
 * Holds the hashing, encoding, random and AES-GCM functions to known answers and round trips.
 * Digests and encoders are compared as exact text, while the decoders must also return an empty
 * optional for malformed input. Each seal draws a fresh nonce, so the GCM tests cannot compare
 * with stored output: they seal, open again, then damage one input at a time and expect opening to
 * fail.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/platform/crypto.hpp"

namespace eng {
namespace {

using namespace crypto;

struct HashCase {
  std::string input;
  std::string md5;
  std::string sha256;
};

TEST(PlatformCrypto, DigestsMatchKnownValues) {
  // The literal is closed between \xBC and "ber" because a hex escape swallows all hex digits that
  // follow it, and b and e are hex digits.
  const HashCase cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
       "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
      // UTF-8 is hashed byte for byte, not as some other encoding.
      {"Fokker Dr.I \xC3\xBC"
       "ber alles",
       "185dcca6a8fbd4d5f05203fdb6ef7386", "af457851221d538437a86ae7aa5454dd82387c7381effb9f49baac0742833659"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(md5Hex(c.input), c.md5) << c.input;
    EXPECT_EQ(sha256Hex(c.input), c.sha256) << c.input;
  }
}

TEST(PlatformCrypto, HmacMatchesPublishedVector) {
  // RFC 4231, test case 2.
  EXPECT_EQ(toHex(hmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(PlatformCrypto, Base64MatchesPublishedVectorsBothWays) {
  // RFC 4648, section 10: every padding length.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64Encode(plain), encoded);
    EXPECT_EQ(base64Decode(encoded), plain) << encoded;
  }
  // The two bytes are fifteen ones and a zero. Cut into sixes and padded with zeros they give 63,
  // 63 and 56, which are /, / and 4, plus one = for the absent third byte.
  const std::array<std::uint8_t, 2> high = {0xFF, 0xFE};
  EXPECT_EQ(base64Encode(std::span<const std::uint8_t>(high)), "//4=");
}

TEST(PlatformCrypto, Base64RoundTripsEveryByteValue) {
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // Divided by three these lengths leave 2, 0 and 1, so each padding form occurs. Only 256 takes
  // in all the byte values.
  for (std::size_t len : {254u, 255u, 256u}) {
    const std::string part = all.substr(0, len);
    EXPECT_EQ(base64Decode(base64Encode(part)), part) << len;
  }
}

TEST(PlatformCrypto, Base64RejectsAnythingMalformed) {
  // In Zh== the h stands for 33, binary 100001, and its low four bits lie past the single decoded
  // byte, so they must be zero as in Zg==. Zm9= fails the same way: 9 stands for 61, whose low two
  // bits are 01.
  const char* bad[] = {
      "Zg",        // missing padding
      "Zg=",       // short padding
      "Zm9vY",     // length not a multiple of four
      "Z===",      // too much padding
      "====",      // only padding
      "=Zg=",      // padding first
      "Zg=a",      // data after padding
      "Zg==Zg==",  // padding in the middle
      "Zm9v!A==",  // character outside the alphabet
      "Zm 9v",     // whitespace
      "Zm9v\n",    // line break
      "Zm9-",      // URL-safe alphabet is not standard base64
      "Zh==",      // non-zero bits under the padding
      "Zm9=",
  };
  for (const char* text : bad) {
    EXPECT_NO_THROW(EXPECT_FALSE(base64Decode(text).has_value()) << text);
  }
  // The explicit length keeps the NUL as a fourth character; as a plain C string the text would
  // end after Zm9.
  EXPECT_FALSE(base64Decode(std::string("Zm9\0", 4)).has_value());
}

TEST(PlatformCrypto, RandomBytesHaveTheLengthAskedForAndDiffer) {
  EXPECT_TRUE(randomBytes(0).empty());
  const auto a = randomBytes(32);
  const auto b = randomBytes(32);
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
}

TEST(PlatformCrypto, UrlEscapeKeepsOnlyUnreservedCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"AZaz09-._~", "AZaz09-._~"}, {"Red Baron", "Red%20Baron"},
      {"a+b&c=d", "a%2Bb%26c%3Dd"}, {"/?#[]@!$'()*,;:%", "%2F%3F%23%5B%5D%40%21%24%27%28%29%2A%2C%3B%3A%25"},
      {"\xC3\xBC", "%C3%BC"},       {std::string("\0\n\x7F", 3), "%00%0A%7F"},
  };
  for (const auto& [plain, escaped] : cases) {
    EXPECT_EQ(urlEscape(plain), escaped);
    EXPECT_EQ(urlUnescape(escaped), plain);
  }
}

TEST(PlatformCrypto, UrlUnescapeEdgeCases) {
  EXPECT_EQ(urlUnescape("%c3%bc"), "\xC3\xBC");  // lower-case hex is fine
  EXPECT_EQ(urlUnescape("a+b"), "a+b");          // '+' is not a space outside form decoding
  EXPECT_EQ(urlUnescape("%2525"), "%25");        // decoded once only
  // In %%41 the first percent sign is followed by another one instead of two hex digits, so the
  // whole text is refused, although %41 alone would decode.
  for (const char* bad : {"%", "%4", "abc%", "%zz", "%4g", "%%41"}) {
    EXPECT_FALSE(urlUnescape(bad).has_value()) << bad;
  }
}

class PlatformCryptoGcm : public ::testing::Test {
 protected:
  std::array<std::uint8_t, 16> key{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
};

TEST_F(PlatformCryptoGcm, RoundTripsAndUsesAFreshNoncePerSeal) {
  for (const std::string& plain : {std::string(), std::string("x"), std::string(1000, 'q')}) {
    const auto box = aes128GcmSeal(key, plain, "aad");
    // A box is a 12-byte nonce, ciphertext as long as the text and a 16-byte tag, so even an empty
    // text gives 28 bytes.
    EXPECT_EQ(box.size(), 12 + plain.size() + 16);
    EXPECT_EQ(aes128GcmOpen(key, box, "aad"), plain);
  }
  const auto a = aes128GcmSeal(key, "same text");
  const auto b = aes128GcmSeal(key, "same text");
  EXPECT_NE(a, b);
  // The nonces are compared on their own because using one twice under the same key breaks GCM.
  EXPECT_NE(std::vector<std::uint8_t>(a.begin(), a.begin() + 12), std::vector<std::uint8_t>(b.begin(), b.begin() + 12));
}

TEST_F(PlatformCryptoGcm, AnyChangeFailsToOpen) {
  const auto box = aes128GcmSeal(key, "ammunition: 500", "row-7");
  // A flipped bit in the nonce, the ciphertext and the tag.
  for (std::size_t at : {std::size_t{0}, std::size_t{12}, box.size() - 1}) {
    auto bad = box;
    bad[at] ^= 0x01;
    EXPECT_FALSE(aes128GcmOpen(key, bad, "row-7").has_value()) << at;
  }
  // The extra text is not stored in the box but is covered by the tag, so the opener must supply
  // the same text; leaving it out counts as a change too.
  EXPECT_FALSE(aes128GcmOpen(key, box, "row-8").has_value());
  EXPECT_FALSE(aes128GcmOpen(key, box).has_value());
  auto otherKey = key;
  otherKey[0] ^= 0x80;
  EXPECT_FALSE(aes128GcmOpen(otherKey, box, "row-7").has_value());
  EXPECT_FALSE(aes128GcmOpen(key, std::span(box).first(box.size() - 1), "row-7").has_value());
  // With 27 bytes the box is one short of nonce plus tag, so it cannot hold even an empty text.
  EXPECT_FALSE(aes128GcmOpen(key, std::span(box).first(27), "row-7").has_value());
}

}  // namespace
}  // namespace eng
