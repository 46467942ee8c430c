/*
 * Turns a path without an extension into a loaded object of a given kind. The path is folded to a
 * key, the index gives the files under that key, the extensions registered for the type pick one,
 * and that extension's loader builds the object, which then stays cached. Scenes take another
 * route: they are found by bare file name, read anew each time and joined with their included
 * parts before a Template is built. Both routes note what is being loaded in one shared set, which
 * stops endless recursion.
 */
#include "engine/res/resources.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
namespace {
Resources* gCurrent = nullptr;

// Extensions made of two parts; everything else loses only its last part.
constexpr std::string_view kCompound[] = {".tpl.json", ".scene.json", ".mat.json", ".part.json"};
}  // namespace

// In-memory contents come before the file. A file that cannot be opened gives none, while an empty
// one gives an empty string.
std::optional<std::string> ResourceSource::readAll() const {
  if (memory) return *memory;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Resources::fold(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    else if (c == '\\')
      c = '/';
  return out;
}

std::string Resources::keyOf(std::string_view path, std::string* ext) {
  std::string folded = fold(path);
  const auto slash = folded.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string extension;
  for (std::string_view c : kCompound) {
    // A suffix counts only when part of the file name is left before it. A file named just
    // ".tpl.json" fails this test and gets key ".tpl" and extension ".json" from the plain rule
    // below.
    if (folded.size() > c.size() && folded.compare(folded.size() - c.size(), c.size(), c) == 0 &&
        folded.size() - c.size() > nameStart) {
      extension = std::string(c);
      break;
    }
  }
  if (extension.empty()) {
    const auto dot = folded.rfind('.');
    // A dot in a folder name or at the start of the file name is no extension: in "v1.5/readme"
    // the last dot is at 2 but the name starts at 5.
    if (dot != std::string::npos && dot > nameStart) extension = folded.substr(dot);
  }
  if (ext) *ext = extension;
  return folded.substr(0, folded.size() - extension.size());
}

Resources::Resources(std::vector<std::filesystem::path> roots) : roots_(std::move(roots)) {
  if (!gCurrent) gCurrent = this;
  registerLoader<Template>({".tpl.json"}, [](const ResourceSource& s, Resources& r) -> std::shared_ptr<Template> {
    LoadContext ctx;
    auto doc = readJsonResource(s, r, ctx);
    if (!doc) return nullptr;
    return Template::fromJson(*doc, ctx, false);
  });
  // keyOf keeps ".tpl.json" whole, so ".json" here does not match templates. The order is a
  // preference: with "a.txt" and "a.json" present, loading "a" as text takes the first.
  registerLoader<TextAsset>({".txt", ".bytes", ".json", ".csv"},
                            [](const ResourceSource& s, Resources&) -> std::shared_ptr<TextAsset> {
                              auto text = s.readAll();
                              if (!text) return nullptr;
                              return std::make_shared<TextAsset>(TextAsset{std::move(*text)});
                            });
  rescan();
}

Resources::~Resources() {
  cache_.clear();
  if (gCurrent == this) gCurrent = nullptr;
}

Resources& Resources::current() {
  if (!gCurrent) {
    static Resources fallback;
    // The fallback's constructor runs once, so this makes it current again after another instance
    // took its place and was destroyed.
    gCurrent = &fallback;
  }
  return *gCurrent;
}

void Resources::makeCurrent() { gCurrent = this; }

void Resources::addRoot(const std::filesystem::path& root, bool first) {
  if (first)
    roots_.insert(roots_.begin(), root);
  else
    roots_.push_back(root);
  rescan();
}

void Resources::registerMemory(const std::string& pathWithExtension, std::string contents) {
  memory_.push_back(std::move(contents));
  const int index = static_cast<int>(memory_.size() - 1);
  memoryPaths_.emplace_back(pathWithExtension, index);
  // In-memory files come before every folder, so a test can replace built-in content; only
  // this entry changes, so registering many of them stays cheap.
  std::string ext;
  const std::string key = keyOf(pathWithExtension, &ext);
  auto& list = index_[key];
  std::erase_if(list, [&](const Entry& e) { return e.extension == ext; });
  list.insert(list.begin(), Entry{pathWithExtension, ext, {}, index});
  if (ext == ".scene.json") {
    const auto slash = key.rfind('/');
    // The latest scene of a name wins here, whereas indexFile keeps the first; rescan walks the
    // in-memory files backwards to match.
    scenes_.insert_or_assign(slash == std::string::npos ? key : key.substr(slash + 1), list.front());
  }
  // Must be spelled as in loadUntyped, or the next load would still return the old object. Holders
  // of that object keep it.
  cache_.erase(key + "|" + ext);
}

void Resources::clearCache() { cache_.clear(); }

void Resources::rescan() {
  index_.clear();
  scenes_.clear();
  // The latest in-memory file under a path wins, as registerMemory promises.
  for (auto it = memoryPaths_.rbegin(); it != memoryPaths_.rend(); ++it) indexFile(it->first, {}, it->second);
  for (const auto& root : roots_) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) continue;
    std::vector<std::filesystem::path> files;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec)) files.push_back(it->path());
    }
    // Folder iteration has no set order. Sorting keeps the winner the same on each run when two
    // files share a key, such as "A.txt" and "a.txt".
    std::sort(files.begin(), files.end());
    for (const auto& f : files) indexFile(std::filesystem::relative(f, root).generic_string(), f, -1);
  }
}

void Resources::indexFile(const std::string& relPath, const std::filesystem::path& file, int memoryIndex) {
  std::string ext;
  std::string key = keyOf(relPath, &ext);
  Entry e{relPath, ext, file, memoryIndex};
  // Scenes are also filed by bare name: "Levels/Sub/Intro.scene.json" is found as "intro", and the
  // first one indexed keeps the name.
  if (ext == ".scene.json") {
    const auto slash = key.rfind('/');
    std::string sceneKey = slash == std::string::npos ? key : key.substr(slash + 1);
    scenes_.try_emplace(sceneKey, e);
  }
  auto& list = index_[key];
  for (auto& existing : list)
    if (existing.extension == ext) return;  // an earlier root hides this one
  list.push_back(std::move(e));
}

void Resources::registerLoader(const std::type_info& type, const std::vector<std::string>& extensions,
                               const Loader& loader) {
  for (auto& ext : extensions) {
    loaders_.insert_or_assign(fold(ext), std::make_pair(std::type_index(type), loader));
    auto& list = extensionsByType_[std::type_index(type)];
    if (std::find(list.begin(), list.end(), fold(ext)) == list.end()) list.push_back(fold(ext));
  }
}

// The result points into index_, so it must not be held across addRoot or registerMemory. An
// extension in the path narrows the choice.
const Resources::Entry* Resources::findEntry(const std::type_info& type, std::string_view path) const {
  std::string ext;
  std::string key = keyOf(path, &ext);
  auto it = index_.find(key);
  if (it == index_.end() && !ext.empty()) {
    // The path may legitimately contain a dot that is not an extension ("v1.5").
    it = index_.find(fold(path));
    // For "Notes/v1.5" keyOf gave "notes/v1" and ".5". Now that the whole path is the key, the
    // false extension must go, or no entry would match.
    ext.clear();
  }
  if (it == index_.end()) return nullptr;
  auto types = extensionsByType_.find(std::type_index(type));
  if (types == extensionsByType_.end()) return nullptr;
  // The type's extensions form the outer loop, so their order of registration decides between
  // files, not the order in the index.
  for (const std::string& want : types->second)
    for (const Entry& e : it->second)
      if (e.extension == want && (ext.empty() || ext == want)) return &e;
  return nullptr;
}

ResourceSource Resources::sourceOf(const Entry& e) const {
  ResourceSource s;
  s.path = e.path;
  s.extension = e.extension;
  s.file = e.file;
  // Points into memory_ without a copy; registerMemory can move these strings, so a source must
  // not be kept across that call.
  if (e.memoryIndex >= 0) s.memory = &memory_[static_cast<std::size_t>(e.memoryIndex)];
  return s;
}

void Resources::registerSubPathResolver(const std::type_info& type, SubPathResolver resolver) {
  subPathResolvers_.insert_or_assign(std::type_index(type), std::move(resolver));
}

std::shared_ptr<void> Resources::loadUntyped(const std::type_info& type, std::string_view path) {
  if (const auto hash = path.find('#'); hash != std::string_view::npos) {
    auto it = subPathResolvers_.find(std::type_index(type));
    if (it == subPathResolvers_.end()) return nullptr;
    const std::string cacheKey = fold(path) + "|#" + type.name();
    if (auto c = cache_.find(cacheKey); c != cache_.end()) return c->second;
    std::shared_ptr<void> r = it->second(*this, path);
    if (r) cache_[cacheKey] = r;
    return r;
  }
  const Entry* e = findEntry(type, path);
  if (!e) return nullptr;
  // Built from the entry, not from the request, so "Planes/Camel" and "planes/camel.tpl.json"
  // share one cached object.
  const std::string cacheKey = keyOf(e->path) + "|" + e->extension;
  if (auto it = cache_.find(cacheKey); it != cache_.end()) return it->second;
  // Loaders may load other resources through this method. If A loads B and B loads A, A's key is
  // still in loading_, so the inner load gives null instead of recursing.
  if (loading_.count(cacheKey)) {
    log::error("Resource \"{}\" refers to itself while loading", e->path);
    return nullptr;
  }
  auto lit = loaders_.find(e->extension);
  if (lit == loaders_.end()) return nullptr;
  loading_.insert(cacheKey);
  std::shared_ptr<void> r = lit->second.second(sourceOf(*e), *this);
  loading_.erase(cacheKey);
  // A failed load is not cached, so the next request tries again.
  if (r) cache_[cacheKey] = r;
  return r;
}

std::optional<nlohmann::json> readJsonResource(const ResourceSource& source, Resources& resources, LoadContext& ctx) {
  ctx.resources = &resources;
  ctx.path = source.path;
  ctx.problems = resources.problemSink();
  auto text = source.readAll();
  if (!text) {
    ctx.problem("cannot be read");
    return std::nullopt;
  }
  auto doc = nlohmann::json::parse(*text, nullptr, false);
  if (doc.is_discarded()) {
    ctx.problem("not valid JSON");
    return std::nullopt;
  }
  return doc;
}

void Resources::pollAsync() {
  // Taken out first, so a callback that requests another load adds to the emptied list, which runs
  // at the next poll, without disturbing this loop.
  auto pending = std::move(pendingAsync_);
  pendingAsync_.clear();
  for (auto& fn : pending) fn();
}

bool Resources::hasScene(std::string_view name) const { return scenes_.count(fold(name)) > 0; }

std::shared_ptr<Template> Resources::loadScene(std::string_view name) {
  auto it = scenes_.find(fold(name));
  if (it == scenes_.end()) return nullptr;
  const Entry& e = it->second;
  // Scenes are read fresh on every load: they are loaded rarely and may change between loads
  // in the editor and in tests.
  LoadContext ctx;
  auto doc = readJsonResource(sourceOf(e), *this, ctx);
  if (!doc) return nullptr;
  mergeSceneParts(*doc, ctx);
  return Template::fromJson(*doc, ctx, true);
}

void Resources::mergeSceneParts(nlohmann::json& doc, LoadContext& ctx) {
  if (!doc.is_object() || !doc.contains("include")) return;
  // Copied because the key is erased next; left in place, fromJson would report it as unknown.
  const nlohmann::json includes = doc["include"];
  doc.erase("include");
  if (!includes.is_array()) {
    ctx.problem("\"include\" is not a list of scene parts");
    return;
  }
  if (!doc.contains("objects") || !doc["objects"].is_array()) doc["objects"] = nlohmann::json::array();
  nlohmann::json& objects = doc["objects"];
  std::unordered_set<std::int64_t> ids;
  for (const nlohmann::json& o : objects)
    if (o.is_object() && o.contains("id") && o["id"].is_number_integer()) ids.insert(o["id"].get<std::int64_t>());
  for (const nlohmann::json& inc : includes) {
    if (!inc.is_string()) {
      ctx.problem("\"include\" holds something that is not a path");
      continue;
    }
    const std::string path = inc.get<std::string>();
    const std::string key = keyOf(path) + "|.part.json";
    const auto it = index_.find(keyOf(path));
    const Entry* part = nullptr;
    if (it != index_.end())
      for (const Entry& entry : it->second)
        if (entry.extension == ".part.json") part = &entry;
    if (!part) {
      ctx.problem("scene part \"" + path + "\" not found");
      continue;
    }
    // loading_ holds the parts being expanded, so one reached again through its own includes is
    // refused. A part merely listed twice is expanded twice: its objects with integer ids are then
    // skipped, and those without are added again.
    if (loading_.count(key)) {
      ctx.problem("scene part \"" + path + "\" includes itself");
      continue;
    }
    LoadContext partCtx;
    auto partDoc = readJsonResource(sourceOf(*part), *this, partCtx);
    if (!partDoc || !partDoc->is_object()) continue;
    loading_.insert(key);
    // Afterwards even a part with nothing but an include list has an "objects" array, and its own
    // ids win over those it includes.
    mergeSceneParts(*partDoc, partCtx);
    loading_.erase(key);
    if (!partDoc->contains("objects") || !(*partDoc)["objects"].is_array()) {
      partCtx.problem("has no list of objects");
      continue;
    }
    // A part shares the scene's ids, so references cross freely between them; an id the scene
    // already has keeps the scene's object.
    for (const nlohmann::json& o : (*partDoc)["objects"]) {
      if (o.is_object() && o.contains("id") && o["id"].is_number_integer()) {
        const auto id = o["id"].get<std::int64_t>();
        // With ids 1 and 2 in the scene and 2 and 3 in the part, 2 is skipped and 3 is added.
        // Objects without an integer id bypass this test.
        if (!ids.insert(id).second) {
          ctx.problem("object id " + std::to_string(id) + " of scene part \"" + path + "\" is taken; skipped");
          continue;
        }
      }
      objects.push_back(o);
    }
  }
}

// An unknown name comes back unchanged. "Levels/Intro.scene.json" gives "Intro"; cutting by length
// works however the file spells the extension's case.
std::string Resources::sceneDisplayName(std::string_view name) const {
  auto it = scenes_.find(fold(name));
  if (it == scenes_.end()) return std::string(name);
  std::string p = it->second.path;
  const auto slash = p.rfind('/');
  if (slash != std::string::npos) p = p.substr(slash + 1);
  return p.substr(0, p.size() - std::string(".scene.json").size());
}

std::vector<std::string> Resources::sceneNames() const {
  std::vector<std::string> out;
  for (auto& [key, e] : scenes_) out.push_back(sceneDisplayName(key));
  std::sort(out.begin(), out.end());
  return out;
}

// Files hidden by an earlier root or an in-memory file are not listed, since the index leaves them
// out.
std::vector<std::string> Resources::allPaths() const {
  std::vector<std::string> out;
  for (auto& [key, list] : index_)
    for (auto& e : list) out.push_back(e.path);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace eng
