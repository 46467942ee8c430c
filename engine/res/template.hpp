// Template: an inert object tree loaded from content (a scene or an object template).
//
// Its objects are never awake and never updated, so the fields of its components can be read
// without creating anything ("read a template without creating it"). World::instantiate makes
// live copies of it.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/scene_object.hpp"

namespace eng {

struct LoadContext;

class Template {
 public:
  // Empty containers and a null JSON value allocate nothing, so this cannot throw.
  Template() = default;  // NOLINT(bugprone-exception-escape)
  ~Template();
  Template(const Template&) = delete;
  Template& operator=(const Template&) = delete;

  // Builds the tree from a scene or template file. Problems (unknown types and fields, bad
  // values, dangling references, missing resources) are reported through ctx and skipped.
  // Returns nullptr only when the text is not a usable object list.
  static std::shared_ptr<Template> fromJson(const nlohmann::json& doc, LoadContext& ctx, bool isScene);

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] const std::vector<SceneObject*>& roots() const { return roots_; }
  // The first root; a template file has exactly one.
  [[nodiscard]] const SceneObject& root() const { return *roots_.front(); }
  template <class T>
  [[nodiscard]] const T* getComponent() const {
    return roots_.empty() ? nullptr : roots_.front()->getComponent<T>();
  }
  [[nodiscard]] const nlohmann::json& settings() const { return settings_; }
  [[nodiscard]] bool isScene() const { return isScene_; }

 private:
  friend class ModelLoader;
  std::string path_;
  std::vector<SceneObject*> roots_;
  nlohmann::json settings_;
  bool isScene_ = false;
};

struct ResourceSource;
class Resources;

// Reads a JSON resource file and sets ctx up to report its problems under its path.
// std::nullopt (reported) when the file cannot be read or is not valid JSON.
std::optional<nlohmann::json> readJsonResource(const ResourceSource& source, Resources& resources, LoadContext& ctx);

// Deletes an object tree that is not (or no longer) part of a world.
void deleteObjectTree(SceneObject* root);

}  // namespace eng
