// CloudSave_Save and CloudSave_Saves: the ordered set of named save texts that is the only
// currency between the game's saves and the cloud code.
//
// The game exports its records as such a set, requests send and receive such sets, the session
// keeps the last known cloud copy as one, and the game imports one. Names are compared without
// regard to case ("Gameplay" and "gameplay" are one save); the set keeps its order of insertion
// and a replaced save keeps its position. A set is a value: copying it copies every save.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Ordered key/value pairs that travel with a save; keys may repeat.
using CloudSave_Properties = std::vector<std::pair<std::string, std::string>>;

class CloudSave_Save {
 public:
  CloudSave_Save() = default;
  explicit CloudSave_Save(std::string _save) : save(std::move(_save)) {}
  CloudSave_Save(std::string _save, CloudSave_Properties _properties)
      : save(std::move(_save)), properties(std::move(_properties)) {}
  // A new save with the same text and a copy of the properties.
  [[nodiscard]] CloudSave_Save Clone() const { return *this; }

  std::string save;                 // the content, sent and stored unchanged
  CloudSave_Properties properties;  // values that travel with it
};

class CloudSave_Saves {
 public:
  CloudSave_Saves() = default;
  // A deep copy (as Copy).
  CloudSave_Saves(const CloudSave_Saves& fromSaves) = default;
  CloudSave_Saves& operator=(const CloudSave_Saves&) = default;
  CloudSave_Saves(CloudSave_Saves&&) noexcept = default;
  CloudSave_Saves& operator=(CloudSave_Saves&&) noexcept = default;

  // Empties this set, then adds a clone of every save of fromSaves, in order.
  void Copy(const CloudSave_Saves& fromSaves);
  // Replaces the save of that name (case ignored) in place, taking the new name, or appends it.
  void AddSave(std::string_view name, std::string_view save);
  void AddSave(std::string_view name, std::string_view save, const CloudSave_Properties& properties);
  void Clear() { saves_.clear(); }
  [[nodiscard]] int GetSavesCount() const { return static_cast<int>(saves_.size()); }
  // The name at a position; outside the set: logged, "".
  [[nodiscard]] std::string GetSaveName(int idx) const;
  // The text at a position; outside the set: logged, "".
  [[nodiscard]] std::string GetSave(int idx) const;
  // The text of that name (case ignored); "" when absent, without a log.
  [[nodiscard]] std::string GetSave(std::string_view name) const;
  [[nodiscard]] bool HaveSave(std::string_view name) const;
  // The save's own property list (changes to it change the set); outside the set: logged and
  // a list of its own that belongs to no save. Valid until the set changes.
  [[nodiscard]] CloudSave_Properties& GetSaveProperties(int idx);
  // The own property list of that save (case ignored), or an empty list of its own when absent.
  [[nodiscard]] CloudSave_Properties& GetSaveProperties(std::string_view name);
  // Read-only forms of the two; an empty list for a save that does not exist (the position
  // logged as above).
  [[nodiscard]] const CloudSave_Properties& GetSaveProperties(int idx) const;
  [[nodiscard]] const CloudSave_Properties& GetSaveProperties(std::string_view name) const;

 private:
  [[nodiscard]] int IndexOf(std::string_view name) const;
  std::vector<std::pair<std::string, CloudSave_Save>> saves_;
  CloudSave_Properties detached_;  // handed out for saves that do not exist
};
