/*
 * Builds trees of scene objects from a JSON list in three passes: create the objects, link
 * parents, then add components and read their fields. The order matters, because a parent or a
 * reference may name an object that stands later in the file. A bad entry does not stop the build:
 * problems go to the load context and the rest still loads. The finished Template owns its root
 * objects and deletes their trees when it is destroyed.
 */
#include "engine/res/template.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {

void deleteObjectTree(SceneObject* root) {
  if (!root) return;
  // Children go before their parent. The loop runs over a copy of the child list, so it holds up
  // even if deleting a child changes the original.
  for (Transform* c : std::vector<Transform*>(root->transform().children())) deleteObjectTree(&c->object());
  delete root;
}

Template::~Template() {
  for (SceneObject* r : roots_) deleteObjectTree(r);
}

namespace {
// A JSON integer that fits an int; none for other numbers and values. (Reading an int64 or a
// double straight into an int would wrap or be undefined.)
std::optional<int> smallInt(const nlohmann::json& v) {
  // Unsigned values come first, since the library also counts them as integers:
  // 18446744073709551615 read as an int64 would become -1 and pass as a small number.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(u);
    return std::nullopt;
  }
  if (!v.is_number_integer()) return std::nullopt;
  const auto i = v.get<std::int64_t>();
  if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(i);
}

std::string describe(const nlohmann::json& o) {
  std::string name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "";
  std::string id = o.contains("id") ? o["id"].dump() : "none";
  return "object \"" + name + "\" (id " + id + ")";
}
}  // namespace

// Gives null when there is no "objects" list or no usable object in it. The later passes keep
// pointers into doc, so it must stay unchanged during the call.
std::shared_ptr<Template> Template::fromJson(const nlohmann::json& doc, LoadContext& ctx, bool isScene) {
  const nlohmann::json* list = nullptr;
  if (doc.is_object() && doc.contains("objects")) list = &doc["objects"];
  if (!list || !list->is_array()) {
    ctx.problem("expected an object with an \"objects\" list");
    return nullptr;
  }
  auto t = std::shared_ptr<Template>(new Template());
  t->path_ = ctx.path;
  t->isScene_ = isScene;
  if (doc.contains("settings")) t->settings_ = doc["settings"];
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "objects" && it.key() != "settings" && it.key() != "comment" && it.key() != "generator")
      ctx.problem("unknown top-level key \"" + it.key() + "\"");

  std::unordered_map<int, SceneObject*> byId;
  std::vector<std::pair<SceneObject*, const nlohmann::json*>> objects;
  std::vector<SceneObject*> all;  // owned until attached to a root

  // Pass 1: objects and their own settings.
  int index = 0;
  for (const auto& o : *list) {
    ++index;
    if (!o.is_object()) {
      ctx.problem("entry " + std::to_string(index) + " is not an object");
      continue;
    }
    // A negative id stands for none: the third entry gets -3. It is not put in byId, so such an
    // object cannot be named as a parent or reference.
    int id = -index;
    if (o.contains("id")) {
      // Ids beyond an int would wrap onto another object's id.
      if (const auto v = smallInt(o["id"]); v && *v >= 0)
        id = *v;
      else
        ctx.problem(describe(o) + ": bad id");
    }
    std::string name = o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>() : "New Object";
    auto* so = new SceneObject(name);
    all.push_back(so);
    // The first object keeps the id; the duplicate still exists, but links by this id reach the
    // first.
    if (id >= 0 && !byId.emplace(id, so).second) ctx.problem("duplicate object id " + std::to_string(id));
    LoadContext local = ctx;
    local.where = describe(o);
    for (auto kv = o.begin(); kv != o.end(); ++kv) {
      const std::string& k = kv.key();
      const auto& v = kv.value();
      if (k == "id" || k == "name" || k == "parent" || k == "components" || k == "comment") continue;
      // The comma expressions below assign only after the type test passes, so a wrong type leaves
      // the default in place and makes ok false.
      bool ok = true;
      if (k == "active")
        ok = v.is_boolean() && (so->ownActive_ = v.get<bool>(), true);
      else if (k == "tag")
        ok = v.is_string() && (so->tag_ = v.get<std::string>(), true);
      else if (k == "layer") {
        // Accepts 0 to 31 or a known layer name; 32 is reported and the layer keeps its default.
        if (const auto n = smallInt(v); n && *n >= 0 && *n < 32)
          so->layer_ = *n;
        else if (v.is_number())
          ok = false;
        else if (v.is_string() && nameToLayer(v.get<std::string>()) >= 0)
          so->layer_ = nameToLayer(v.get<std::string>());
        else
          ok = false;
      } else if (k == "position") {
        ok = FieldCodec<Vec3>::read(v, so->transform_.localPosition_, local);
      } else if (k == "rotation") {
        ok = FieldCodec<Quat>::read(v, so->transform_.localRotation_, local);
      } else if (k == "scale") {
        if (v.is_number()) {
          float s = v.get<float>();
          so->transform_.localScale_ = Vec3{s, s, s};
        } else {
          ok = FieldCodec<Vec3>::read(v, so->transform_.localScale_, local);
        }
      } else {
        local.problem("unknown key \"" + k + "\"");
        continue;
      }
      if (!ok) local.problem("bad value for \"" + k + "\": " + v.dump());
    }
    objects.emplace_back(so, &o);
  }

  // Pass 2: hierarchy, in file order.
  for (auto& [so, o] : objects) {
    if (o->contains("parent") && !(*o)["parent"].is_null()) {
      const auto& p = (*o)["parent"];
      const auto parentId = smallInt(p);
      auto it = parentId ? byId.find(*parentId) : byId.end();
      // Checks the links made so far for loops. If 1 names 2 as parent and then 2 names 1, the
      // first is linked; 1 is now under 2, so 2 is refused and becomes a root.
      if (it == byId.end() || it->second == so || it->second->transform_.isChildOf(so->transform_)) {
        ctx.problem(describe(*o) + ": bad parent " + p.dump());
        t->roots_.push_back(so);
        continue;
      }
      so->transform_.parent_ = &it->second->transform_;
      it->second->transform_.children_.push_back(&so->transform_);
    } else {
      t->roots_.push_back(so);
    }
  }

  // Pass 3: components, then their fields (references may point at any object of the file).
  std::vector<std::tuple<Component*, const nlohmann::json*, std::string>> pendingFields;
  for (auto& [so, o] : objects) {
    if (!o->contains("components")) continue;
    const auto& comps = (*o)["components"];
    if (!comps.is_array()) {
      ctx.problem(describe(*o) + ": \"components\" is not a list");
      continue;
    }
    for (const auto& cj : comps) {
      if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
        ctx.problem(describe(*o) + ": a component without a \"type\"");
        continue;
      }
      const std::string typeName = cj["type"].get<std::string>();
      const TypeInfo* type = TypeRegistry::find(typeName);
      if (!type || !type->create) {
        ctx.problem(describe(*o) + ": unknown component type \"" + typeName + "\"");
        continue;
      }
      std::unique_ptr<Component> c = type->create();
      c->object_ = so;
      if (cj.contains("enabled")) {
        if (cj["enabled"].is_boolean())
          c->enabled_ = cj["enabled"].get<bool>();
        else
          ctx.problem(describe(*o) + ": " + typeName + ": bad value for \"enabled\"");
      }
      pendingFields.emplace_back(c.get(), &cj, describe(*o) + ": " + typeName);
      so->components_.push_back(std::move(c));
    }
  }
  // Captures the local byId by reference, so it has to be reset before this function returns, as
  // done once the fields are read. Copies of ctx made below carry it to each field.
  ctx.resolveObject = [&byId](int id) -> SceneObject* {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
  };
  for (auto& [c, cj, where] : pendingFields) {
    LoadContext local = ctx;
    local.where = where;
    const TypeInfo& type = c->type();
    for (auto kv = cj->begin(); kv != cj->end(); ++kv) {
      if (kv.key() == "type" || kv.key() == "enabled" || kv.key() == "comment") continue;
      const FieldInfo* f = type.field(kv.key());
      if (!f) {
        local.problem("unknown field \"" + kv.key() + "\"");
        continue;
      }
      if (!f->read(*c, kv.value(), local)) local.problem("bad value for \"" + kv.key() + "\": " + kv.value().dump());
    }
  }
  ctx.resolveObject = nullptr;

  // Objects with a refused parent also become roots, so an empty list here means no entry was an
  // object.
  if (t->roots_.empty()) {
    ctx.problem("no objects");
    return nullptr;
  }
  // Extra roots are reported, but the template is still returned with all of them.
  if (!isScene && t->roots_.size() != 1) {
    ctx.problem("a template must have exactly one root object, found " + std::to_string(t->roots_.size()));
  }
  return t;
}

}  // namespace eng
