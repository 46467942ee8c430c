// Hashes, encodings and the small amount of authenticated encryption the game needs.
//
// Everything here is stateless and safe to call from any thread. Text in and out is UTF-8
// held in std::string; binary data is std::vector<std::uint8_t>. Decoders never throw:
// malformed input comes back as std::nullopt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::crypto {

// MD5 of the bytes of `utf8`, as 32 lower-case hex digits. Only for checksums the servers ask
// for; never use it for anything that must resist an attacker.
[[nodiscard]] std::string md5Hex(std::string_view utf8);

// SHA-256 of the bytes of `data`, as 64 lower-case hex digits.
[[nodiscard]] std::string sha256Hex(std::string_view data);

// HMAC-SHA256 of `data` under `key` (any length), as the raw 32-byte digest.
[[nodiscard]] std::array<std::uint8_t, 32> hmacSha256(std::string_view key, std::string_view data);

// Lower-case hex of arbitrary bytes, two digits per byte.
[[nodiscard]] std::string toHex(std::span<const std::uint8_t> bytes);

// Standard base64 (RFC 4648 alphabet "+/", '=' padding, no line breaks).
[[nodiscard]] std::string base64Encode(std::string_view data);
[[nodiscard]] std::string base64Encode(std::span<const std::uint8_t> data);

// Strict base64 decoding: the length must be a multiple of four, only alphabet characters,
// at most two '=' and only at the end, and unused low bits of the last symbol must be zero.
// Anything else (including whitespace) gives std::nullopt. The empty string decodes to "".
[[nodiscard]] std::optional<std::string> base64Decode(std::string_view text);

// `n` bytes from the operating system's secure random source. Throws std::runtime_error only
// if that source fails, which would make every nonce and id unsafe to continue with.
[[nodiscard]] std::vector<std::uint8_t> randomBytes(std::size_t n);

// Percent-encodes every byte except the RFC 3986 unreserved set (A-Z a-z 0-9 - . _ ~), using
// upper-case hex. Multi-byte UTF-8 characters become one %XX per byte.
[[nodiscard]] std::string urlEscape(std::string_view text);

// Reverses urlEscape: every %XX becomes its byte, other characters are kept ('+' stays '+').
// A '%' not followed by two hex digits gives std::nullopt.
[[nodiscard]] std::optional<std::string> urlUnescape(std::string_view text);

// AES-128-GCM with a fresh random 12-byte nonce. Returns nonce | ciphertext | 16-byte tag.
// `aad` is authenticated but not stored; the same bytes must be given to open(). Throws
// std::runtime_error only if the random source or the cipher itself fails.
[[nodiscard]] std::vector<std::uint8_t> aes128GcmSeal(std::span<const std::uint8_t, 16> key, std::string_view plaintext,
                                                      std::string_view aad = {});

// Opens a box made by aes128GcmSeal. std::nullopt when it is too short, was altered, or the
// key or aad differ.
[[nodiscard]] std::optional<std::string> aes128GcmOpen(std::span<const std::uint8_t, 16> key,
                                                       std::span<const std::uint8_t> sealed, std::string_view aad = {});

}  // namespace eng::crypto
