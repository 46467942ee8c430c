/*
 * Wraps OpenSSL for digests, HMAC, random bytes and AES-128-GCM, and implements hex, base64 and
 * percent-encoding by hand. Digests pass through the hex encoder, and sealing draws its nonce from
 * the random source and places it at the front of the output, where opening looks for it. Failures
 * in hashing, randomness or sealing throw, while decoding and opening report bad input as an empty
 * optional. The functions share only constants, so calls may come in any order.
 */
#include "engine/platform/crypto.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace eng::crypto {
namespace {

// Sealing and opening both compute their offsets from these two sizes. Changing either makes boxes
// sealed earlier impossible to open.
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr char kHexDigits[] = "0123456789abcdef";
// A character's position is its 6-bit value. base64Value computes the inverse by ranges, so the
// two must be changed together.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Lets unique_ptr release the context on every way out, including the throw in aes128GcmSeal.
struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

std::string digestHex(const EVP_MD* md, std::string_view data) {
  // The buffer fits the largest digest OpenSSL produces, and len says how much was filled. MD5
  // fills 16 bytes and SHA-256 fills 32, giving 32 and 64 hex digits.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out, &len, md, nullptr) != 1) {
    throw std::runtime_error("digest failed");
  }
  return toHex({out, len});
}

// Accepts both cases, although toHex writes lower case and urlEscape upper case. For example 'c'
// gives 12; -1 marks a character that is not a hex digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '=' also yields -1, so base64Decode has to deal with the padding before it asks for a value.
int base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Only the pointer type changes and nothing is copied, so the result lives no longer than the
// characters behind s.
const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

std::string md5Hex(std::string_view utf8) { return digestHex(EVP_md5(), utf8); }

std::string sha256Hex(std::string_view data) { return digestHex(EVP_sha256(), data); }

std::array<std::uint8_t, 32> hmacSha256(std::string_view key, std::string_view data) {
  std::array<std::uint8_t, 32> out{};
  unsigned int len = 0;
  // HMAC() is the one-shot form; it is deprecated only in favour of EVP_MAC for streaming use.
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytesOf(data), data.size(), out.data(), &len) ||
      len != out.size()) {
    throw std::runtime_error("HMAC-SHA256 failed");
  }
  return out;
}

std::string toHex(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 0xF]);
  }
  return out;
}

std::string base64Encode(std::string_view data) {
  return base64Encode(std::span<const std::uint8_t>(bytesOf(data), data.size()));
}

std::string base64Encode(std::span<const std::uint8_t> data) {
  std::string out;
  // Rounds up to whole groups of four: 3 bytes need 4 characters and 4 bytes need 8.
  out.reserve((data.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    // Three bytes form one 24-bit number that is cut into four 6-bit indexes. "Man" is 0x4D616E,
    // which splits into 19, 22, 5 and 46 and gives "TWFu".
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out.push_back(kBase64Alphabet[(v >> 18) & 63]);
    out.push_back(kBase64Alphabet[(v >> 12) & 63]);
    out.push_back(kBase64Alphabet[(v >> 6) & 63]);
    out.push_back(kBase64Alphabet[v & 63]);
  }
  // At most two bytes remain. They are placed at the top of the 24 bits with zeros below, so "M"
  // becomes "TQ==" and "Ma" becomes "TWE=". With nothing left over, neither branch runs.
  const std::size_t rest = data.size() - i;
  if (rest == 1) {
    const std::uint32_t v = data[i] << 16;
    out.push_back(kBase64Alphabet[(v >> 18) & 63]);
    out.push_back(kBase64Alphabet[(v >> 12) & 63]);
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    out.push_back(kBase64Alphabet[(v >> 18) & 63]);
    out.push_back(kBase64Alphabet[(v >> 12) & 63]);
    out.push_back(kBase64Alphabet[(v >> 6) & 63]);
    out.push_back('=');
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  // The length is a non-zero multiple of four here, so reading the second-last character stays in
  // range.
  if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Only the last group may be short. "TQ==" has 2 symbols and yields 1 byte; "====" also counts
    // as 2, but its first '=' then fails the lookup.
    const std::size_t symbols = last ? 4 - padding : 4;
    std::uint32_t v = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      if (j >= symbols) {
        // Only the trailing padding may be '=', which the count above already confirmed.
        v <<= 6;
        continue;
      }
      const int d = base64Value(text[i + j]);
      if (d < 0) return std::nullopt;  // a stray '=' in the middle lands here too
      v = (v << 6) | static_cast<std::uint32_t>(d);
    }
    // "TQ==" builds 0x4D0000 and yields "M". "TR==" builds 0x4D1000, whose leftover bits are not
    // zero, so it is refused. The byte is appended before that check, which does no harm because
    // returning nullopt discards out.
    out.push_back(static_cast<char>((v >> 16) & 0xFF));
    if (symbols >= 3) out.push_back(static_cast<char>((v >> 8) & 0xFF));
    if (symbols == 4) out.push_back(static_cast<char>(v & 0xFF));
    // Bits that fall into the padding must be zero, otherwise two texts would decode alike.
    if (symbols == 2 && (v & 0xFFFF) != 0) return std::nullopt;
    if (symbols == 3 && (v & 0xFF) != 0) return std::nullopt;
  }
  return out;
}

std::vector<std::uint8_t> randomBytes(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  // For n = 0 the random source is not called and the result is empty.
  if (n > 0 && RAND_bytes(out.data(), static_cast<int>(n)) != 1) {
    throw std::runtime_error("secure random source failed");
  }
  return out;
}

std::string urlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The loop variable is unsigned so that bytes from 0x80 up give a table index between 0 and 15
  // when shifted. The two bytes C3 A9 become "%C3%A9".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back("0123456789ABCDEF"[c >> 4]);
      out.push_back("0123456789ABCDEF"[c & 0xF]);
    }
  }
  return out;
}

std::optional<std::string> urlUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits must lie inside the text: "%4" fails because 2 >= 2, while "%41" passes and
    // gives "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]);
    const int lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>((hi << 4) | lo));
    // Skips the two digits, and the loop's own increment skips the '%'. Decoded bytes are not
    // scanned again, so "%2541" becomes "%41" and not "A".
    i += 2;
  }
  return out;
}

std::vector<std::uint8_t> aes128GcmSeal(std::span<const std::uint8_t, 16> key, std::string_view plaintext,
                                        std::string_view aad) {
  std::vector<std::uint8_t> out = randomBytes(kNonceBytes);
  // Growing keeps the nonce in front but may move the buffer, so pointers into out are taken only
  // afterwards. A 5-byte plaintext gives 33 bytes: nonce at 0, ciphertext at 12 and tag at 17.
  out.resize(kNonceBytes + plaintext.size() + kTagBytes);
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The order matters: the cipher is chosen first, then the nonce length is set for it, and only
  // then are key and nonce supplied. The first failing step skips the rest.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
            EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), out.data()) == 1;
  if (ok && !aad.empty()) {
    // A null output pointer tells OpenSSL that these bytes are authenticated only. They must go in
    // before any plaintext.
    ok = EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytesOf(aad), static_cast<int>(aad.size())) == 1;
  }
  std::uint8_t* cipher = out.data() + kNonceBytes;
  if (ok && !plaintext.empty()) {
    ok = EVP_EncryptUpdate(ctx.get(), cipher, &len, bytesOf(plaintext), static_cast<int>(plaintext.size())) == 1;
  }
  // The tag exists only after the final call. GCM does not pad, so that call adds no bytes and the
  // tag directly follows the ciphertext.
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), cipher + plaintext.size(), &len) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, cipher + plaintext.size()) == 1;
  if (!ok) throw std::runtime_error("AES-GCM encryption failed");
  return out;
}

std::optional<std::string> aes128GcmOpen(std::span<const std::uint8_t, 16> key, std::span<const std::uint8_t> sealed,
                                         std::string_view aad) {
  // The shortest valid box is 28 bytes and holds an empty plaintext. This check also keeps the
  // subtraction below from wrapping around.
  if (sealed.size() < kNonceBytes + kTagBytes) return std::nullopt;
  const std::size_t cipherLen = sealed.size() - kNonceBytes - kTagBytes;
  const std::uint8_t* cipher = sealed.data() + kNonceBytes;
  // The tag is read through a copy because OpenSSL's ctrl interface takes a non-const pointer.
  std::array<std::uint8_t, kTagBytes> tag{};
  std::copy_n(cipher + cipherLen, kTagBytes, tag.begin());
  std::string plain(cipherLen, '\0');
  CipherCtx ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
            EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), sealed.data()) == 1;
  if (ok && !aad.empty()) {
    ok = EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytesOf(aad), static_cast<int>(aad.size())) == 1;
  }
  auto* plainOut = reinterpret_cast<unsigned char*>(plain.data());
  if (ok && cipherLen > 0) {
    ok = EVP_DecryptUpdate(ctx.get(), plainOut, &len, cipher, static_cast<int>(cipherLen)) == 1;
  }
  // The expected tag must be set before the final call, which is where OpenSSL compares it. Until
  // that succeeds, plain holds unverified bytes, so it is returned only after the check.
  ok = ok && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
       EVP_DecryptFinal_ex(ctx.get(), plainOut + cipherLen, &len) == 1;
  // A wrong key, a different aad, altered bytes and an OpenSSL failure all give the same result,
  // so callers cannot tell them apart.
  if (!ok) return std::nullopt;
  return plain;
}

}  // namespace eng::crypto
