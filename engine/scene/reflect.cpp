#include "engine/scene/reflect.hpp"

#include <map>

#include "engine/core/log.hpp"
#include "engine/res/resources.hpp"

namespace eng {

void LoadContext::problem(const std::string& what) const {
  std::string line = path.empty() ? what : path + ": " + (where.empty() ? "" : where + ": ") + what;
  if (problems) problems->push_back(line);
  else log::warn("{}", line);
}

std::shared_ptr<void> LoadContext::loadResource(const std::type_info& type, const std::string& resPath) const {
  if (!resources) return nullptr;
  std::shared_ptr<void> r = resources->loadUntyped(type, resPath);
  if (!r) problem("missing resource \"" + resPath + "\"");
  return r;
}

namespace detail {

bool readFloats(const Json& j, float* out, int n, int minCount) {
  if (j.is_array()) {
    if (static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > n) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number()) return false;
      out[i] = j[i].get<float>();
    }
    return true;
  }
  if (j.is_number() && n == 1) {
    out[0] = j.get<float>();
    return true;
  }
  if (j.is_object()) {
    static const char* kKeys[][4] = {{"x", "y", "z", "w"}, {"r", "g", "b", "a"}};
    for (auto& keys : kKeys) {
      int found = 0;
      for (int i = 0; i < n; ++i) {
        auto it = j.find(keys[i]);
        if (it == j.end()) continue;
        if (!it->is_number()) return false;
        out[i] = it->get<float>();
        ++found;
      }
      if (found >= minCount) return true;
    }
  }
  return false;
}

bool parseRefJson(const Json& j, LoadContext& ctx, RefTarget& out) {
  out = {};
  if (j.is_null()) return true;
  if (j.is_number_integer()) {
    out.id = j.get<int>();
  } else if (j.is_object() && j.contains("ref") && j["ref"].is_number_integer()) {
    out.id = j["ref"].get<int>();
    if (j.contains("component") && j["component"].is_string()) out.component = j["component"].get<std::string>();
  } else {
    return false;
  }
  out.object = ctx.resolveObject ? ctx.resolveObject(out.id) : nullptr;
  if (!out.object) ctx.problem("dangling reference to object " + std::to_string(out.id));
  return true;
}

bool componentIsA(const Component& c, std::string_view typeName) { return c.type().isA(typeName); }

void reportNoComponent(LoadContext& ctx, const RefTarget& t) {
  ctx.problem("reference to object " + std::to_string(t.id) + " finds no fitting component" +
              (t.component.empty() ? "" : " \"" + t.component + "\""));
}

}  // namespace detail

bool TypeInfo::isA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

bool TypeInfo::isA(std::string_view typeName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == typeName) return true;
  return false;
}

const FieldInfo* TypeInfo::field(std::string_view fieldName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const MessageInfo* TypeInfo::message(std::string_view messageName) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->messages)
      if (m.name == messageName) return &m;
  return nullptr;
}

void TypeInfo::forEachField(const std::function<void(const FieldInfo&)>& fn) const {
  if (base) base->forEachField(fn);
  for (auto& f : fields) fn(f);
}

namespace {
std::map<std::string, const TypeInfo*, std::less<>>& registry() {
  static std::map<std::string, const TypeInfo*, std::less<>> r;
  return r;
}
}  // namespace

bool TypeRegistry::add(const TypeInfo* type) {
  auto [it, inserted] = registry().emplace(type->name, type);
  if (!inserted && it->second != type) log::error("Component type \"{}\" registered twice", type->name);
  return inserted;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : registry()) out.push_back(t);
  return out;
}

void detail::logArgMismatch(std::string_view op, std::string_view want, const MsgArg& got) {
  log::error("Message \"{}\" expects {} but was sent {}", op, want, msgArgKindName(got));
}

}  // namespace eng
