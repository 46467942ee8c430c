/*
 * Empties the shared session, and turns account ids into public codes and back. Encoding packs
 * checksum and id into 32 bits, applies the mask and writes the result in base 26. Decoding undoes
 * these steps and accepts the id only if its recomputed checksum agrees.
 */
#include "online/cloud_save_user_session.hpp"

#include "engine/core/log.hpp"
#include "online/cloud_save_config.hpp"

void CloudSave_UserSession::clearUser() {
  logged_email.clear();
  logged_password.clear();
  logged_account_id = 0;
  logged_player_name.clear();
  newsletter_agree = false;
  logged_ban_info.clear();
  cloudSaveReceived = false;
  cloudSaves.Clear();
}

namespace {
constexpr std::uint32_t kIdLimit = 1u << 28;
constexpr std::uint32_t kIdBits = kIdLimit - 1;
}  // namespace

std::uint32_t CloudSave_UserSession::GetAccountIDChecksum(std::uint32_t id) {
  if (id >= kIdLimit) {
    eng::log::error("Account ID too big");
    return 0;
  }
  if (id == 0) return CloudSave_Config::uidCheck;
  std::uint32_t sum = 0;
  // Adds the digits and keeps the sum within 1 to 15: id 987 gives 7, then 15, then 24 - 15 = 9.
  for (std::uint32_t rest = id; rest > 0; rest /= 10) {
    sum += rest % 10;
    if (sum > 15) sum -= 15;
  }
  // uidCheck has to fit in 4 bits, or the comparison in GetAccountIDFromStringUID could not match.
  return (sum & 0xFu) ^ CloudSave_Config::uidCheck;
}

std::uint32_t CloudSave_UserSession::GetUIDFromAccountID(std::uint32_t id) {
  return ((GetAccountIDChecksum(id) << 28) | (id & kIdBits)) ^ CloudSave_Config::uidMask;
}

std::string CloudSave_UserSession::GetStringUIDFromAccountID(std::uint32_t id) {
  std::uint32_t n = GetUIDFromAccountID(id);
  std::string digits;
  const auto base = static_cast<std::uint32_t>(uidAlphabet.size());
  while (n > 0) {
    digits.insert(digits.begin(), uidAlphabet[n % base]);
    n /= base;
  }
  // The letter A is digit zero, so padding keeps the value: 27 becomes BB, then AAAAABB.
  if (digits.size() < static_cast<std::size_t>(uidLength))
    digits.insert(0, static_cast<std::size_t>(uidLength) - digits.size(), uidAlphabet.front());
  // Seven letters cover 26^7 values, more than 2^32, so any masked number fits.
  if (digits.size() != static_cast<std::size_t>(uidLength)) eng::log::error("suid - invalid length");
  return digits;
}

bool CloudSave_UserSession::GetAccountIDFromStringUID(std::string_view suid, std::uint32_t& id) {
  id = 0;
  if (suid.size() != static_cast<std::size_t>(uidLength)) return false;
  std::uint32_t n = 0;
  for (char c : suid) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::size_t digit = uidAlphabet.find(c);
    if (digit == std::string_view::npos) return false;
    // Wraps at 32 bits like the number it came from.
    n = n * static_cast<std::uint32_t>(uidAlphabet.size()) + static_cast<std::uint32_t>(digit);
  }
  n ^= CloudSave_Config::uidMask;
  const std::uint32_t candidate = n & kIdBits;
  // The id is written only after this check, so a failed one leaves it 0.
  if (GetAccountIDChecksum(candidate) != (n >> 28)) return false;
  id = candidate;
  return true;
}
