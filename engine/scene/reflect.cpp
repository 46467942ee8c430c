/*
 * Holds the parts of reflection that need no templates: reading numbers and references from JSON,
 * searching a type's chain of tables, and the registry that finds types by name. ENG_REFLECT
 * registers each type during static initialisation, and later lookups walk from the most derived
 * table towards the base. Readers return false for a value of the wrong form, while a well-formed
 * value that points at something missing is reported through LoadContext and reads as none.
 */
#include "engine/scene/reflect.hpp"

#include <cmath>
#include <limits>
#include <map>

#include "engine/core/log.hpp"
#include "engine/res/resources.hpp"

namespace eng {

void LoadContext::problem(const std::string& what) const {
  // With path "a.json" and where "Hull" the line reads "a.json: Hull: what"; when path is empty,
  // where is left out too.
  std::string line = path.empty() ? what : path + ": " + (where.empty() ? "" : where + ": ") + what;
  if (problems)
    problems->push_back(line);
  else
    log::warn("{}", line);
}

// The result has lost its type: FieldCodec casts it straight back to the type it asked for, so the
// loader must return exactly that kind.
std::shared_ptr<void> LoadContext::loadResource(const std::type_info& type, const std::string& resPath) const {
  if (!resources) return nullptr;
  std::shared_ptr<void> r = resources->loadUntyped(type, resPath);
  if (!r) problem("missing resource \"" + resPath + "\"");
  return r;
}

namespace detail {

bool readFloat(const Json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // Beyond FLT_MAX the conversion has no float to land on (1e300 would become infinite).
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(d);
  return true;
}

bool readFloats(const Json& j, float* out, int n, int minCount) {
  if (n < 1 || n > 4) return false;
  // Read aside first, so that a value that fails halfway leaves `out` as it was. Entries the
  // text does not give are not touched (nor read: callers may pass them uninitialised).
  float got[4] = {0, 0, 0, 0};
  bool given[4] = {false, false, false, false};
  if (j.is_array()) {
    // Color reads with n = 4 and minCount = 3, so [1, 0, 0] passes and keeps the caller's alpha of
    // 1, while five entries fail.
    if (static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > n) return false;
    for (std::size_t i = 0; i < j.size(); ++i) {
      if (!readFloat(j[i], got[i])) return false;
      given[i] = true;
    }
  } else if (j.is_number() && n == 1) {
    if (!readFloat(j, got[0])) return false;
    given[0] = true;
  } else if (j.is_object()) {
    static const char* kKeys[][4] = {{"x", "y", "z", "w"}, {"r", "g", "b", "a"}};
    bool read = false;
    // The first key set with at least minCount matches wins; {"r", "g", "b"} finds nothing under
    // x, y, z, w and succeeds on the second pass.
    for (auto& keys : kKeys) {
      int found = 0;
      for (int i = 0; i < n; ++i) {
        // Clears the mark left by the first key set. Otherwise {"x", "g", "b", "a"} with minCount
        // 3 would write x into red.
        given[i] = false;
        auto it = j.find(keys[i]);
        if (it == j.end()) continue;
        if (!readFloat(*it, got[i])) return false;
        given[i] = true;
        ++found;
      }
      if (found >= minCount) {
        read = true;
        break;
      }
    }
    if (!read) return false;
  } else {
    return false;
  }
  for (int i = 0; i < n; ++i)
    if (given[i]) out[i] = got[i];
  return true;
}

bool parseRefJson(const Json& j, LoadContext& ctx, RefTarget& out) {
  out = {};
  // Null is a valid way to write "no object", so it succeeds without a report.
  if (j.is_null()) return true;
  // Ids are whole numbers: 1.5 or an id beyond int is a bad value, not some other object.
  if (j.is_number()) {
    if (!readWhole(j, out.id)) return false;
  } else if (j.is_object() && j.contains("ref")) {
    if (!readWhole(j["ref"], out.id)) return false;
    if (auto it = j.find("component"); it != j.end()) {
      if (!it->is_string()) return false;
      out.component = it->get<std::string>();
    }
  } else {
    return false;
  }
  out.object = ctx.resolveObject ? ctx.resolveObject(out.id) : nullptr;
  // Still a success: the syntax was good, so the field becomes none instead of keeping its
  // default.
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
  // Comparing addresses is enough because each class has a single static table.
  for (const TypeInfo* t = this; t; t = t->base)
    if (t == &other) return true;
  return false;
}

bool TypeInfo::isA(std::string_view typeName) const {
  // buildType leaves base null for direct children of Component, so the chain never reaches a
  // table for Component itself.
  for (const TypeInfo* t = this; t; t = t->base)
    if (t->name == typeName) return true;
  return false;
}

const FieldInfo* TypeInfo::field(std::string_view fieldName) const {
  // The most derived table is searched first, so a field hides an inherited one of the same name;
  // forEachField visits both.
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == fieldName) return &f;
  return nullptr;
}

const MessageInfo* TypeInfo::message(std::string_view messageName) const {
  // Only the nearest match is returned, so a derived operation replaces the inherited one and a
  // message does not run both.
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
  // Created on first use, because add runs from static initialisers in several .cpp files whose
  // relative order is not fixed. The transparent comparator lets find search by string_view
  // without building a string.
  static std::map<std::string, const TypeInfo*, std::less<>> r;
  return r;
}
}  // namespace

bool TypeRegistry::add(const TypeInfo* type) {
  auto [it, inserted] = registry().emplace(type->name, type);
  // The first registration stays in place. Adding the same table again returns false without an
  // error; only a different table under that name is logged.
  if (!inserted && it->second != type) log::error("Component type \"{}\" registered twice", type->name);
  return inserted;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
  auto it = registry().find(name);
  return it == registry().end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() {
  std::vector<const TypeInfo*> out;
  // The map keeps its keys sorted, so the result is in name order, whatever order the types
  // registered in.
  for (auto& [n, t] : registry()) out.push_back(t);
  return out;
}

void detail::logArgMismatch(std::string_view op, std::string_view want, const MsgArg& got) {
  log::error("Message \"{}\" expects {} but was sent {}", op, want, msgArgKindName(got));
}

}  // namespace eng
