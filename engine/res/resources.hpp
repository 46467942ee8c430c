// Resources: the content folders, indexed by path without extension and without regard to case.
//
// "Planes/<id>" and "PLANES/<id>" reach the same file. Each kind of resource (templates,
// scenes, text, and what the render and audio modules register: materials, textures, fonts,
// clips, models) has a loader for its file extensions; `load<T>` answers none when no file of
// that kind exists under the path. Loaded resources are cached. Tests add in-memory files.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class Template;
struct LoadContext;

// A text or binary asset (".txt", ".bytes", ".json" outside scenes and templates).
struct TextAsset {
  std::string text;  // the raw bytes; UTF-8 for text files
};

// Where a resource comes from, handed to its loader.
struct ResourceSource {
  std::string path;            // as written in the index, with its case and extension
  std::string extension;       // lower case, with the dot: ".png", ".tpl.json"
  std::filesystem::path file;  // empty for in-memory resources
  std::optional<std::string> readAll() const;

 private:
  friend class Resources;
  const std::string* memory = nullptr;
};

template <class T>
struct ResourceRequest {
  [[nodiscard]] bool done() const { return done_; }
  std::shared_ptr<T> asset;
  bool done_ = false;
};

class Resources {
 public:
  // Roots are searched in order: a path found in an earlier root hides later ones.
  explicit Resources(std::vector<std::filesystem::path> roots = {});
  ~Resources();

  static Resources& current();
  void makeCurrent();

  void addRoot(const std::filesystem::path& root, bool first = false);
  [[nodiscard]] const std::vector<std::filesystem::path>& roots() const { return roots_; }
  // Adds an in-memory file, e.g. registerMemory("Planes/TestPlane.tpl.json", json).
  void registerMemory(const std::string& pathWithExtension, std::string contents);
  void clearCache();

  using Loader = std::function<std::shared_ptr<void>(const ResourceSource&, Resources&)>;
  void registerLoader(const std::type_info& type, const std::vector<std::string>& extensions, const Loader& loader);
  template <class T>
  void registerLoader(const std::vector<std::string>& extensions,
                      std::function<std::shared_ptr<T>(const ResourceSource&, Resources&)> fn) {
    registerLoader(typeid(T), extensions,
                   [fn](const ResourceSource& s, Resources& r) -> std::shared_ptr<void> { return fn(s, r); });
  }

  // Resolves "file#part" paths for one kind (a mesh inside a model: "Models/dh2#Fuselage").
  using SubPathResolver = std::function<std::shared_ptr<void>(Resources&, std::string_view pathAndPart)>;
  void registerSubPathResolver(const std::type_info& type, SubPathResolver resolver);

  template <class T>
  [[nodiscard]] std::shared_ptr<T> load(std::string_view path) {
    return std::static_pointer_cast<T>(loadUntyped(typeid(T), path));
  }
  [[nodiscard]] std::shared_ptr<void> loadUntyped(const std::type_info& type, std::string_view path);
  // True when a file of that kind exists under the path (nothing is loaded).
  template <class T>
  [[nodiscard]] bool exists(std::string_view path) const {
    return findEntry(typeid(T), path) != nullptr;
  }
  // Completes at the next task phase.
  template <class T>
  std::shared_ptr<ResourceRequest<T>> loadAsync(std::string_view path) {
    auto req = std::make_shared<ResourceRequest<T>>();
    std::string p(path);
    pendingAsync_.push_back([this, req, p] {
      req->asset = load<T>(p);
      req->done_ = true;
    });
    return req;
  }
  // Runs the asynchronous loads requested so far (called once per frame by the engine).
  void pollAsync();

  // ---- scenes: "*.scene.json" anywhere, found by file name without regard to case ----
  // A scene may list shared object lists, "*.part.json" files found by path, under "include":
  // their objects join the scene's own in one id space, so references cross between them.
  [[nodiscard]] bool hasScene(std::string_view name) const;
  [[nodiscard]] std::shared_ptr<Template> loadScene(std::string_view name);
  // The scene's name as its file spells it.
  [[nodiscard]] std::string sceneDisplayName(std::string_view name) const;
  [[nodiscard]] std::vector<std::string> sceneNames() const;

  // Every indexed resource path (with extension), for the content check.
  [[nodiscard]] std::vector<std::string> allPaths() const;
  // While set, load problems are collected here instead of only being logged.
  void setProblemSink(std::vector<std::string>* sink) { problems_ = sink; }
  [[nodiscard]] std::vector<std::string>* problemSink() const { return problems_; }

  // "Planes/Camel.TPL.json" -> "planes/camel"; the extension is returned through `ext`.
  static std::string keyOf(std::string_view pathWithExtension, std::string* ext = nullptr);
  static std::string fold(std::string_view s);

 private:
  struct Entry {
    std::string path;
    std::string extension;
    std::filesystem::path file;
    int memoryIndex = -1;
  };
  void rescan();
  void indexFile(const std::string& relPath, const std::filesystem::path& file, int memoryIndex);
  const Entry* findEntry(const std::type_info& type, std::string_view path) const;
  ResourceSource sourceOf(const Entry& e) const;

  std::vector<std::filesystem::path> roots_;
  std::vector<std::string> memory_;
  std::vector<std::pair<std::string, int>> memoryPaths_;
  std::unordered_map<std::string, std::vector<Entry>> index_;
  std::unordered_map<std::string, Entry> scenes_;
  void mergeSceneParts(nlohmann::json& doc, LoadContext& ctx);
  std::unordered_map<std::type_index, std::vector<std::string>> extensionsByType_;
  std::unordered_map<std::string, std::pair<std::type_index, Loader>> loaders_;
  std::unordered_map<std::type_index, SubPathResolver> subPathResolvers_;
  std::unordered_map<std::string, std::shared_ptr<void>> cache_;
  std::unordered_set<std::string> loading_;
  std::vector<std::function<void()>> pendingAsync_;
  std::vector<std::string>* problems_ = nullptr;
};

}  // namespace eng
