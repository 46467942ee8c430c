// CloudSave_Utils: small text helpers shared by the cloud code, the configuration downloads and
// the save records: Base64, the secure address, the digests, the e-mail check and the readers of
// the server's tagged replies.
//
// A reply is plain text in which tags stand anywhere: flags ("<LOGIN_OK>"), valued tags
// ("<ACCOUNT_ID=12>", the value runs to the next ">"), blocks ("<SCORE>...</SCORE>") and the
// error tag ("<ERROR=key#extra>"). Every search is ordinal and case-sensitive and takes the first
// occurrence. The readers are total: any text gives an answer, none throws.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

  // Lower-case hex MD5 of the text's UTF-8 bytes (32 digits), without salt.
  [[nodiscard]] static std::string MD5_encrypt(std::string_view input);
  // The save digest: MD5_encrypt(input + the build's save salt).
  [[nodiscard]] static std::string MD5_encryptWithSalt(std::string_view input);
  // The wire form of a form field: unchanged, or its MD5 when asked.
  [[nodiscard]] static std::string AES_encrypt(std::string_view input) { return std::string(input); }
  [[nodiscard]] static std::string AES_encrypt(std::string_view input, bool md5) {
    return md5 ? MD5_encrypt(input) : std::string(input);
  }
  // A save text as it arrives inside a reply block: Base64, so that no text a player wrote can
  // pass for a tag of the reply. None when the block is not Base64.
  [[nodiscard]] static std::optional<std::string> AES_decrypt(std::string_view input) { return DecodeBase64(input); }

  // Exactly one "@"; after it at least one "." and a non-empty last piece. Nothing else.
  [[nodiscard]] static bool TestValidEmailFormat(std::string_view email);

  // The part of a reply before its first save block ("<##SAVE"). The server writes every tag of
  // the reply there, so the readers of tags look only at it: whatever follows is save data.
  [[nodiscard]] static std::string_view GetReplyHead(std::string_view text);
  // The text of the first block "<tag>...</tag>"; false ("" out) when either tag is missing.
  static bool GetValueInsideTag(std::string_view text, std::string_view tag, std::string& value);
  // The text of every block of that tag, in order; an opening tag without a closing one ends it.
  [[nodiscard]] static std::vector<std::string> GetValuesInsideTags(std::string_view text, std::string_view tag);
  // The value of the first valued tag `valTag` (its opening part with "=", such as
  // "<BAN_INFO="), up to the next ">"; false ("" out) when the tag or the ">" is missing.
  static bool GetValueOfTag(std::string_view text, std::string_view valTag, std::string& outval);
  // The same value read as a 32-bit signed decimal (blanks around it and a sign allowed);
  // false with 0 when it is missing, empty or not such a number.
  static bool GetIntValueOfTag(std::string_view text, std::string_view valTag, int& outval);
  // "a=1, b = 2,c" split at `delimeter`: trimmed pieces, empty ones skipped, key before the
  // first "=", a piece without "=" a key with "", a repeated key the later value.
  [[nodiscard]] static std::map<std::string, std::string> ParseKeysAssignedValues(std::string_view text,
                                                                                  char delimeter);
  // The error tag "<ERROR=key#extra>": key and extra ("" without "#"); without a closing ">" the
  // rest of the text is the key. False with both "" when the text has no error tag.
  static bool ParseErrorCode(std::string_view text, std::string& errorText, std::string& errorExtCode);
};
