/*
 * Keeps named saves in a plain list and finds them by a linear search that ignores case. Name
 * lookups go through IndexOf, and AddSave uses it to replace instead of append, so no two entries
 * share a name. Bad positions and unknown names get empty answers, which for the writable property
 * lists means the member detached_.
 */
#include "online/cloud_save_saves.hpp"

#include "core/text_rules.hpp"
#include "engine/core/log.hpp"

void CloudSave_Saves::Copy(const CloudSave_Saves& fromSaves) {
  // Without this test, copying a set onto itself would clear the saves before they are read.
  if (&fromSaves == this) return;
  saves_.clear();
  for (const auto& [name, save] : fromSaves.saves_) saves_.emplace_back(name, save.Clone());
}

int CloudSave_Saves::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < saves_.size(); ++i)
    if (textrules::equalsIgnoreCase(saves_[i].first, name)) return static_cast<int>(i);
  return -1;
}

void CloudSave_Saves::AddSave(std::string_view name, std::string_view save) { AddSave(name, save, {}); }

void CloudSave_Saves::AddSave(std::string_view name, std::string_view save, const CloudSave_Properties& properties) {
  // Built before the list is touched, because the arguments may refer into this very set, such as
  // a property list from GetSaveProperties; replacing or appending could invalidate them.
  std::pair<std::string, CloudSave_Save> entry{std::string(name), CloudSave_Save(std::string(save), properties)};
  if (const int at = IndexOf(name); at >= 0) {
    saves_[at] = std::move(entry);
  } else {
    saves_.push_back(std::move(entry));
  }
}

std::string CloudSave_Saves::GetSaveName(int idx) const {
  if (idx < 0 || idx >= GetSavesCount()) {
    eng::log::error("CloudSave_Saves.GetSaveName - index {} outside size {}", idx, GetSavesCount());
    return {};
  }
  return saves_[idx].first;
}

std::string CloudSave_Saves::GetSave(int idx) const {
  if (idx < 0 || idx >= GetSavesCount()) {
    eng::log::error("CloudSave_Saves.GetSaveData - index {} outside size {}", idx, GetSavesCount());
    return {};
  }
  return saves_[idx].second.save;
}

std::string CloudSave_Saves::GetSave(std::string_view name) const {
  const int at = IndexOf(name);
  return at >= 0 ? saves_[at].second.save : std::string();
}

bool CloudSave_Saves::HaveSave(std::string_view name) const { return IndexOf(name) >= 0; }

CloudSave_Properties& CloudSave_Saves::GetSaveProperties(int idx) {
  if (idx < 0 || idx >= GetSavesCount()) {
    eng::log::error("CloudSave_Saves.GetSavePropertis - index {} outside size {}", idx, GetSavesCount());
    // An earlier caller may have written into this list, so it is emptied each time it is handed
    // out. Two misses in a row return the same list.
    detached_.clear();
    return detached_;
  }
  return saves_[idx].second.properties;
}

CloudSave_Properties& CloudSave_Saves::GetSaveProperties(std::string_view name) {
  const int at = IndexOf(name);
  if (at < 0) {
    detached_.clear();
    return detached_;
  }
  return saves_[at].second.properties;
}

namespace {
// The const accessors cannot clear detached_, so they share this list, which nobody can write to.
const CloudSave_Properties kNoProperties;
}  // namespace

const CloudSave_Properties& CloudSave_Saves::GetSaveProperties(int idx) const {
  if (idx < 0 || idx >= GetSavesCount()) {
    eng::log::error("CloudSave_Saves.GetSavePropertis - index {} outside size {}", idx, GetSavesCount());
    return kNoProperties;
  }
  return saves_[idx].second.properties;
}

const CloudSave_Properties& CloudSave_Saves::GetSaveProperties(std::string_view name) const {
  const int at = IndexOf(name);
  return at < 0 ? kNoProperties : saves_[at].second.properties;
}
