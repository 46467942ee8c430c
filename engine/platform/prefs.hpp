// Player preferences: small typed values under string keys that survive restarts.
//
// Two stores exist per process: a plain one for settings and an encrypted one for things the
// player should not edit by hand (purchases, progress tokens). Reads come from memory; writes
// are visible at once but reach the disk only on save(), which commits all of them together,
// so a crash or a kill between saves never leaves half a save behind.
//
// Values are typed: a key written with setInt answers getFloat and getString with the given
// default, as if the key were absent for that type. Everything here is main-thread only.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace eng {

// The key the encrypted store uses unless a setting passes another. Exactly 16 characters.
inline constexpr std::string_view kDefaultPrefsKey = "q8mzr2vkx7hn4dwc";

// The interface every preference store offers.
class Prefs {
 public:
  virtual ~Prefs() = default;

  // True if `key` holds a value of any type.
  [[nodiscard]] virtual bool has(std::string_view key) const = 0;
  // The int stored under `key`, or `def` if absent or of another type.
  [[nodiscard]] virtual int getInt(std::string_view key, int def = 0) const = 0;
  // The float stored under `key`, or `def` if absent or of another type (ints are not widened).
  [[nodiscard]] virtual float getFloat(std::string_view key, float def = 0.f) const = 0;
  // The string stored under `key`, or `def` if absent or of another type.
  [[nodiscard]] virtual std::string getString(std::string_view key, std::string_view def = {}) const = 0;

  // Stores a value under `key`, replacing any value of any type. Visible to reads at once.
  virtual void setInt(std::string_view key, int value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual void setString(std::string_view key, std::string_view value) = 0;

  // Removes `key` (no-op if absent).
  virtual void deleteKey(std::string_view key) = 0;
  // Removes every key.
  virtual void deleteAll() = 0;

  // Writes every change since the last save in one all-or-nothing step. False (and the
  // changes stay pending for the next save) if the store could not be written.
  virtual bool save() = 0;
};

// The typed in-memory table the stores keep their values in. Lookups take a string_view
// without building a std::string, since the game reads settings every frame.
class PrefValues {
 public:
  using Value = std::variant<int, float, std::string>;
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

  // The value under `key`, or nullptr. The pointer lives until the next change to the table.
  [[nodiscard]] const Value* find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  [[nodiscard]] bool has(std::string_view key) const { return find(key) != nullptr; }
  // The value under `key` if it holds a T, otherwise `def`.
  template <class T>
  [[nodiscard]] T get(std::string_view key, T def) const {
    const Value* v = find(key);
    const T* typed = v ? std::get_if<T>(v) : nullptr;
    return typed ? *typed : def;
  }
  void set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
      values_.emplace(std::string(key), std::move(value));
    } else {
      it->second = std::move(value);
    }
  }
  // Removes `key`; true if it was there.
  bool erase(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
  }
  void clear() { values_.clear(); }
  [[nodiscard]] std::size_t size() const { return values_.size(); }
  [[nodiscard]] const Map& all() const { return values_; }

 private:
  Map values_;
};

// A preference store that lives only in memory, for tests and as a fallback.
class MemoryPrefs final : public Prefs {
 public:
  [[nodiscard]] bool has(std::string_view key) const override;
  [[nodiscard]] int getInt(std::string_view key, int def = 0) const override;
  [[nodiscard]] float getFloat(std::string_view key, float def = 0.f) const override;
  [[nodiscard]] std::string getString(std::string_view key, std::string_view def = {}) const override;
  void setInt(std::string_view key, int value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  // Writes nothing; counts the call and returns true.
  bool save() override;

  // How many times save() was called since construction.
  [[nodiscard]] int saveCount() const { return saveCount_; }

 private:
  PrefValues values_;
  int saveCount_ = 0;
};

// The secret the encrypted store derives its cipher and lookup keys from.
class EncryptionKey {
 public:
  // A key from a 16-character text, or std::nullopt if the text has another length.
  [[nodiscard]] static std::optional<EncryptionKey> fromText(std::string_view text);
  // The build's default key, kDefaultPrefsKey.
  [[nodiscard]] static EncryptionKey defaultKey();

  // AES-128 key for names and values (derived, not the text itself).
  [[nodiscard]] const std::array<std::uint8_t, 16>& cipherKey() const { return cipher_; }
  // HMAC key for the stored lookup column (derived separately from the cipher key).
  [[nodiscard]] const std::array<std::uint8_t, 32>& lookupKey() const { return lookup_; }

 private:
  explicit EncryptionKey(std::string_view text);
  std::array<std::uint8_t, 16> cipher_{};
  std::array<std::uint8_t, 32> lookup_{};
};

// A preference store in an SQLite file. The whole table is loaded at construction, so reads
// never touch the disk; save() writes the changed keys in one transaction.
//
// Without a key it uses the table `prefs (key TEXT PRIMARY KEY, kind INTEGER, value)`.
// With a key it uses `secure_prefs (key TEXT PRIMARY KEY, name BLOB, value BLOB)`: `key` is the
// hex HMAC-SHA256 of the name, `name` and `value` are AES-128-GCM boxes (nonce|cipher|tag)
// bound to that hash, so nothing readable is stored and rows cannot be swapped unnoticed. A row
// that fails to authenticate is logged and treated as absent.
//
// If the file cannot be opened or read, the store still works in memory, isOpen() is false
// and save() returns false.
class SqlitePrefs final : public Prefs {
 public:
  // Opens (creating if needed, with parent folders) a plain store at `path`.
  explicit SqlitePrefs(const std::filesystem::path& path);
  // Opens an encrypted store at `path` under `key`.
  SqlitePrefs(const std::filesystem::path& path, const EncryptionKey& key);
  // Closes the file. Writes not saved are dropped, exactly as a crash would drop them.
  ~SqlitePrefs() override;
  SqlitePrefs(const SqlitePrefs&) = delete;
  SqlitePrefs& operator=(const SqlitePrefs&) = delete;

  [[nodiscard]] bool has(std::string_view key) const override;
  [[nodiscard]] int getInt(std::string_view key, int def = 0) const override;
  [[nodiscard]] float getFloat(std::string_view key, float def = 0.f) const override;
  [[nodiscard]] std::string getString(std::string_view key, std::string_view def = {}) const override;
  void setInt(std::string_view key, int value) override;
  void setFloat(std::string_view key, float value) override;
  void setString(std::string_view key, std::string_view value) override;
  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  bool save() override;

  // True if the file was opened and loaded.
  [[nodiscard]] bool isOpen() const;
  // True if there are writes that save() has not committed yet.
  [[nodiscard]] bool hasUnsavedChanges() const;
  [[nodiscard]] const std::filesystem::path& path() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

namespace prefs {

// The process-wide plain store. If none is installed, in-memory stores are installed for both
// and one warning is logged.
[[nodiscard]] Prefs& plain();
// The process-wide encrypted store (same fallback as plain()).
[[nodiscard]] Prefs& encrypted();
// Replaces both process-wide stores (takes ownership; nullptr means "fall back on next use").
// References from plain()/encrypted() obtained earlier become invalid.
void install(std::unique_ptr<Prefs> plain, std::unique_ptr<Prefs> encrypted);

}  // namespace prefs

}  // namespace eng
