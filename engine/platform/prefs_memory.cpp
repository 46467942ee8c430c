/*
 * Provides the in-memory store, derives the encrypted store's two keys from one text, and holds
 * the two process-wide stores. plain() and encrypted() both go through ensureInstalled(), which
 * puts a MemoryPrefs into an empty slot, so neither dereferences null. install() overwrites both
 * slots and thereby destroys the stores they held.
 */
#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/platform/crypto.hpp"
#include "engine/platform/prefs.hpp"

namespace eng {

bool MemoryPrefs::has(std::string_view key) const { return values_.has(key); }
int MemoryPrefs::getInt(std::string_view key, int def) const { return values_.get(key, def); }
float MemoryPrefs::getFloat(std::string_view key, float def) const { return values_.get(key, def); }
// PrefValues::get() would deduce string_view here, which the variant cannot hold. The lookup by
// hand also builds the default string only when it is needed.
std::string MemoryPrefs::getString(std::string_view key, std::string_view def) const {
  const auto* v = values_.find(key);
  const auto* s = v ? std::get_if<std::string>(v) : nullptr;
  return s ? *s : std::string(def);
}
void MemoryPrefs::setInt(std::string_view key, int value) { values_.set(key, value); }
void MemoryPrefs::setFloat(std::string_view key, float value) { values_.set(key, value); }
void MemoryPrefs::setString(std::string_view key, std::string_view value) { values_.set(key, std::string(value)); }
void MemoryPrefs::deleteKey(std::string_view key) { values_.erase(key); }
void MemoryPrefs::deleteAll() { values_.clear(); }
bool MemoryPrefs::save() {
  ++saveCount_;
  return true;
}

// The key text is not used directly: the cipher key and the lookup key are derived from it
// under different labels, so the same secret never serves two algorithms.
EncryptionKey::EncryptionKey(std::string_view text) {
  // HMAC-SHA256 gives 32 bytes: the cipher key takes the first 16, the lookup key all of them.
  // Changing a label changes its key, and rows saved before no longer load.
  const auto cipher = crypto::hmacSha256(text, "aerodrome prefs cipher");
  std::copy_n(cipher.begin(), cipher_.size(), cipher_.begin());
  lookup_ = crypto::hmacSha256(text, "aerodrome prefs lookup");
}

std::optional<EncryptionKey> EncryptionKey::fromText(std::string_view text) {
  if (text.size() != 16) return std::nullopt;
  return EncryptionKey(text);
}

EncryptionKey EncryptionKey::defaultKey() { return EncryptionKey(kDefaultPrefsKey); }

namespace prefs {
namespace {
std::unique_ptr<Prefs> gPlain;
std::unique_ptr<Prefs> gEncrypted;

// Fills only null slots: after install(store, nullptr) the given plain store stays and just the
// encrypted one falls back.
void ensureInstalled() {
  if (gPlain && gEncrypted) return;
  log::warn("prefs: no preference stores installed, keeping preferences in memory only");
  if (!gPlain) gPlain = std::make_unique<MemoryPrefs>();
  if (!gEncrypted) gEncrypted = std::make_unique<MemoryPrefs>();
}
}  // namespace

Prefs& plain() {
  ensureInstalled();
  return *gPlain;
}

Prefs& encrypted() {
  ensureInstalled();
  return *gEncrypted;
}

void install(std::unique_ptr<Prefs> plainStore, std::unique_ptr<Prefs> encryptedStore) {
  gPlain = std::move(plainStore);
  gEncrypted = std::move(encryptedStore);
}

}  // namespace prefs
}  // namespace eng
