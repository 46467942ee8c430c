// Reflection: one table per component class with its fields and its callable operations.
//
// The same table drives loading from content, live copies, calls bound by name in scene data
// and the content validator. A class declares itself with ENG_COMPONENT in its body and fills
// its table in one ENG_REFLECT block in its .cpp:
//
//   class Hull : public eng::Component {
//     ENG_COMPONENT(Hull, eng::Component)
//     float maxHP = 100;
//     void Hit(int damage);
//   };
//   ENG_REFLECT(Hull) { t.field("maxHP", &Hull::maxHP); t.message("Hit", &Hull::Hit); }
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/curve.hpp"
#include "engine/math/quat.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/message.hpp"

namespace eng {

using Json = nlohmann::json;
class Resources;

// What a field reader needs while loading a file: local references, resources, and where to
// report problems ("path: object: component: field: what"). Inside a record field `where` also
// names the record ("...: Hull: loadouts[2]"), so a bad value deep in a list can be found.
struct LoadContext {
  Resources* resources = nullptr;
  std::string path;
  std::string where;
  // Resolves a local object id of the file being loaded; nullptr when there is none.
  std::function<SceneObject*(int id)> resolveObject;
  std::vector<std::string>* problems = nullptr;
  void problem(const std::string& what) const;
  // Loads a resource of the kind `type`; reports a missing one.
  std::shared_ptr<void> loadResource(const std::type_info& type, const std::string& resPath) const;
};

// Maps objects of a source tree to their copies while a tree is cloned.
struct CopyContext {
  std::unordered_map<const Object*, Object*> map;
  [[nodiscard]] Object* remap(Object* o) const {
    if (!o) return nullptr;
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  }
};

// Enumerations read by member name from content: specialise with ENG_ENUM_NAMES.
template <class E>
struct EnumNames {
  static std::span<const std::pair<std::string_view, int>> names() { return {}; }
};

#define ENG_ENUM_NAMES(E, ...)                                                \
  template <>                                                                 \
  struct eng::EnumNames<E> {                                                  \
    static std::span<const std::pair<std::string_view, int>> names() {        \
      static const std::pair<std::string_view, int> kNames[] = {__VA_ARGS__}; \
      return kNames;                                                          \
    }                                                                         \
  }

template <class E>
std::optional<E> enumFromName(std::string_view name) {
  for (auto& [n, v] : EnumNames<E>::names())
    if (n == name) return static_cast<E>(v);
  return std::nullopt;
}
// True when `value` is one of the named members; enumerations without names accept any value
// of their underlying type.
template <class E>
bool enumHasValue(long long value) {
  const auto names = EnumNames<E>::names();
  if (names.empty()) return true;
  for (auto& [n, v] : names)
    if (v == value) return true;
  return false;
}
template <class E>
std::string_view enumName(E value) {
  for (auto& [n, v] : EnumNames<E>::names())
    if (v == static_cast<int>(value)) return n;
  return {};
}

template <class S>
class StructBuilder;

template <class T>
concept ReflectedStruct = requires(StructBuilder<T>& b) {
  T::reflectStruct(b);
};

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsShared : std::false_type {};
template <class T>
struct IsShared<std::shared_ptr<T>> : std::true_type {};

namespace detail {
// A JSON number as a whole number of type I: integers within I's range, and numbers written
// with a fraction part or an exponent only when they are whole and in range (3.0, 1e3). False,
// leaving `out` alone, for anything else: text, 1.5, 1e20 for an int, -1 for an unsigned.
template <class I>
bool readWhole(const Json& j, I& out) {
  static_assert(std::is_integral_v<I> && !std::is_same_v<I, bool>);
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (!std::in_range<I>(u)) return false;
    out = static_cast<I>(u);
    return true;
  }
  if (j.is_number_integer()) {
    const auto i = j.get<std::int64_t>();
    if (!std::in_range<I>(i)) return false;
    out = static_cast<I>(i);
    return true;
  }
  if (!j.is_number_float()) return false;
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::trunc(d) != d) return false;
  // Both limits are exact in double for every integer type up to 64 bits: -2^(n-1) or 0, 2^n.
  constexpr double lo = static_cast<double>(std::numeric_limits<I>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<I>::max()) + 1.0;
  if (d < lo || d >= hi) return false;
  out = static_cast<I>(d);
  return true;
}
// A JSON number that fits a float (finite, at most FLT_MAX in size; 1e300 does not).
bool readFloat(const Json& j, float& out);
// n floats from [a, b, ...] (at least minCount of them) or {"x", "y", ...} / {"r", "g", ...}.
// All or nothing: `out` changes only when every value read.
bool readFloats(const Json& j, float* out, int n, int minCount);
// A reference in a file: {"ref": id} or {"ref": id, "component": "Type"} (or a bare id).
struct RefTarget {
  SceneObject* object = nullptr;
  std::string component;
  int id = 0;
};
// False on bad syntax. A dangling id is reported and leaves object null.
bool parseRefJson(const Json& j, LoadContext& ctx, RefTarget& out);
void reportNoComponent(LoadContext& ctx, const RefTarget& t);
bool componentIsA(const Component& c, std::string_view typeName);
}  // namespace detail

// Reads and copies one field value of type T. Every type a template may set has a case here.
template <class T>
struct FieldCodec {
  static bool read(const Json& j, T& v, LoadContext& ctx) {
    if constexpr (std::is_same_v<T, bool>) {
      if (j.is_boolean()) {
        v = j.get<bool>();
        return true;
      }
      // 0 and 1 stand for false and true; any other number is more likely a wrong field.
      int i = 0;
      if (!detail::readWhole(j, i) || (i != 0 && i != 1)) return false;
      v = i != 0;
      return true;
    } else if constexpr (std::is_enum_v<T>) {
      if (j.is_number()) {
        std::underlying_type_t<T> raw{};
        if (!detail::readWhole(j, raw) || !enumHasValue<T>(static_cast<long long>(raw))) return false;
        v = static_cast<T>(raw);
        return true;
      }
      if (j.is_string()) {
        if (auto e = enumFromName<T>(j.get<std::string>())) {
          v = *e;
          return true;
        }
      }
      return false;
    } else if constexpr (std::is_integral_v<T>) {
      return detail::readWhole(j, v);
    } else if constexpr (std::is_same_v<T, float>) {
      return detail::readFloat(j, v);
    } else if constexpr (std::is_floating_point_v<T>) {
      if (!j.is_number()) return false;
      const double d = j.get<double>();
      if (!std::isfinite(d)) return false;
      v = static_cast<T>(d);
      return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
      if (!j.is_string()) return false;
      v = j.get<std::string>();
      return true;
    } else if constexpr (std::is_same_v<T, Vec2>) {
      return detail::readFloats(j, &v.x, 2, 2);
    } else if constexpr (std::is_same_v<T, Vec3>) {
      return detail::readFloats(j, &v.x, 3, 3);
    } else if constexpr (std::is_same_v<T, Vec4>) {
      return detail::readFloats(j, &v.x, 4, 4);
    } else if constexpr (std::is_same_v<T, Quat>) {
      float f[4] = {0, 0, 0, 1};
      if (j.is_array() && j.size() == 4) {
        if (!detail::readFloats(j, f, 4, 4)) return false;
        // A zero quaternion is no rotation at all (normalising would quietly make it none).
        if (f[0] == 0 && f[1] == 0 && f[2] == 0 && f[3] == 0) return false;
        v = Quat{f[0], f[1], f[2], f[3]}.normalized();
        return true;
      }
      if (!detail::readFloats(j, f, 3, 3)) return false;
      v = Quat::euler(f[0], f[1], f[2]);
      return true;
    } else if constexpr (std::is_same_v<T, Color>) {
      if (j.is_string()) {
        auto c = fromHex(j.get<std::string>());
        if (!c) return false;
        v = *c;
        return true;
      }
      float f[4] = {0, 0, 0, 1};
      if (!detail::readFloats(j, f, 4, 3)) return false;
      v = Color{f[0], f[1], f[2], f[3]};
      return true;
    } else if constexpr (std::is_same_v<T, Curve>) {
      const Json* keys = j.is_object() && j.contains("keys") ? &j["keys"] : &j;
      if (!keys->is_array()) return false;
      Curve c;
      for (auto& k : *keys) {
        float f[4] = {0, 0, 0, 0};
        if (!detail::readFloats(k, f, 4, 2)) return false;
        c.keys.push_back(Keyframe{f[0], f[1], f[2], f[3]});
      }
      v = std::move(c);
      return true;
    } else if constexpr (IsVector<T>::value) {
      // One unreadable entry rejects the list: a list with a hole or a made-up entry would
      // shift or invent the meaning of the others.
      using Item = typename T::value_type;
      if (!j.is_array()) return false;
      T out;
      out.reserve(j.size());
      for (std::size_t i = 0; i < j.size(); ++i) {
        Item item{};
        bool ok = false;
        if constexpr (ReflectedStruct<Item>) {
          // Records report their own bad fields; name the entry they are in.
          LoadContext entry = ctx;
          entry.where += "[" + std::to_string(i) + "]";
          ok = FieldCodec<Item>::read(j[i], item, entry);
        } else {
          ok = FieldCodec<Item>::read(j[i], item, ctx);
        }
        if (!ok) return false;
        out.push_back(std::move(item));
      }
      v = std::move(out);
      return true;
    } else if constexpr (IsRef<T>::value) {
      using Target = std::remove_cvref_t<decltype(*std::declval<T>().get())>;
      detail::RefTarget rt;
      if (!detail::parseRefJson(j, ctx, rt)) return false;
      v = nullptr;
      if (!rt.object) return true;
      if constexpr (std::is_same_v<Target, SceneObject>) {
        v = rt.object;
      } else {
        for (auto& c : rt.object->components()) {
          if (!rt.component.empty() && !detail::componentIsA(*c, rt.component)) continue;
          if (auto* t = dynamic_cast<Target*>(c.get())) {
            v = t;
            return true;
          }
        }
        detail::reportNoComponent(ctx, rt);
      }
      return true;
    } else if constexpr (IsShared<T>::value) {
      using R = typename T::element_type;
      if (j.is_null()) {
        v.reset();
        return true;
      }
      std::string p;
      if (j.is_string())
        p = j.get<std::string>();
      else if (j.is_object() && j.contains("res") && j["res"].is_string())
        p = j["res"].get<std::string>();
      else
        return false;
      v = std::static_pointer_cast<R>(ctx.loadResource(typeid(R), p));
      return true;  // a missing resource is reported by loadResource and reads as none
    } else if constexpr (ReflectedStruct<T>) {
      return readStruct(j, v, ctx);
    } else {
      static_assert(sizeof(T) == 0, "no FieldCodec for this field type");
    }
  }

  static void copy(T& dst, const T& src, const CopyContext& cc) {
    if constexpr (IsRef<T>::value) {
      using Target = std::remove_cvref_t<decltype(*std::declval<T>().get())>;
      Object* o = cc.remap(src.get());
      if constexpr (std::is_same_v<Target, SceneObject>)
        dst = static_cast<SceneObject*>(o);
      else
        dst = dynamic_cast<Target*>(o);
    } else if constexpr (IsVector<T>::value) {
      dst.resize(src.size());
      for (std::size_t i = 0; i < src.size(); ++i) FieldCodec<typename T::value_type>::copy(dst[i], src[i], cc);
    } else if constexpr (ReflectedStruct<T>) {
      copyStruct(dst, src, cc);
    } else {
      dst = src;
    }
  }

  static bool readStruct(const Json& j, T& v, LoadContext& ctx);
  static void copyStruct(T& dst, const T& src, const CopyContext& cc);
};

namespace detail {
template <class F>
concept HoldsRecords = ReflectedStruct<F> ||(IsVector<F>::value&& ReflectedStruct<typename F::value_type>);

// Reads the value of field `name` into `field` only when all of it reads, so a bad value keeps
// what the field had (its default). The problems of records inside are named after the field.
template <class F>
bool readField(const std::string& name, const Json& j, F& field, LoadContext& ctx) {
  F value = field;
  bool ok = false;
  if constexpr (HoldsRecords<F>) {
    LoadContext inner = ctx;
    inner.where += (inner.where.empty() ? "" : ": ") + name;
    ok = FieldCodec<F>::read(j, value, inner);
  } else {
    ok = FieldCodec<F>::read(j, value, ctx);
  }
  if (!ok) return false;
  field = std::move(value);
  return true;
}
}  // namespace detail

// One field of a component class.
struct FieldInfo {
  std::string name;
  std::function<bool(Component&, const Json&, LoadContext&)> read;
  std::function<void(Component&, const Component&, const CopyContext&)> copy;
};

// One operation callable by message or by a name stored in content.
struct MessageInfo {
  std::string name;
  // Calls the operation; false (after logging why) when the argument does not fit.
  std::function<bool(Component&, const MsgArg&)> call;
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
  std::vector<FieldInfo> fields;                       // this class's own fields
  std::vector<MessageInfo> messages;                   // this class's own operations
  int executionOrder = 0;
  int lateExecutionOrder = 0;

  [[nodiscard]] bool isA(const TypeInfo& other) const;
  [[nodiscard]] bool isA(std::string_view typeName) const;
  // Own or inherited.
  [[nodiscard]] const FieldInfo* field(std::string_view fieldName) const;
  [[nodiscard]] const MessageInfo* message(std::string_view messageName) const;
  // Base class fields first.
  void forEachField(const std::function<void(const FieldInfo&)>& fn) const;
};

class TypeRegistry {
 public:
  static bool add(const TypeInfo* type);
  [[nodiscard]] static const TypeInfo* find(std::string_view name);
  [[nodiscard]] static std::vector<const TypeInfo*> all();
};

// ---- message argument coercion ----
namespace detail {
void logArgMismatch(std::string_view op, std::string_view want, const MsgArg& got);

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class A>
bool coerceArg(const MsgArg& m, A& out) {
  if constexpr (std::is_same_v<A, MsgArg>) {
    out = m;
    return true;
  } else if constexpr (IsOptional<A>::value) {
    if (std::holds_alternative<std::monostate>(m)) {
      out.reset();
      return true;
    }
    typename A::value_type v{};
    if (!coerceArg(m, v)) return false;
    out = std::move(v);
    return true;
  } else if constexpr (std::is_same_v<A, float>) {
    if (auto* f = std::get_if<float>(&m)) return out = *f, true;
    if (auto* i = std::get_if<int>(&m)) return out = static_cast<float>(*i), true;
    return false;
  } else if constexpr (std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, std::string> ||
                       std::is_same_v<A, Vec2> || std::is_same_v<A, Vec3> || std::is_same_v<A, Vec4> ||
                       std::is_same_v<A, Color> || std::is_same_v<A, Ref<SceneObject>> ||
                       std::is_same_v<A, Ref<Component>>) {
    if (auto* v = std::get_if<A>(&m)) return out = *v, true;
    return false;
  } else if constexpr (std::is_enum_v<A>) {
    if (auto* i = std::get_if<int>(&m)) return out = static_cast<A>(*i), true;
    if (auto* a = std::get_if<std::any>(&m))
      if (auto* e = std::any_cast<A>(a)) return out = *e, true;
    return false;
  } else if constexpr (std::is_same_v<A, SceneObject*>) {
    if (auto* r = std::get_if<Ref<SceneObject>>(&m)) return out = r->get(), true;
    return false;
  } else if constexpr (std::is_pointer_v<A> && std::is_base_of_v<Component, std::remove_pointer_t<A>>) {
    if (auto* r = std::get_if<Ref<Component>>(&m)) {
      out = dynamic_cast<A>(r->get());
      return out != nullptr || !r->get();
    }
    if (auto* a = std::get_if<std::any>(&m))
      if (auto* p = std::any_cast<A>(a)) return out = *p, true;
    return false;
  } else {
    if (auto* a = std::get_if<std::any>(&m)) {
      if (auto* p = std::any_cast<A>(a)) return out = *p, true;
    }
    return false;
  }
}

template <class A>
std::string_view argKindName() {
  if constexpr (std::is_same_v<A, float>)
    return "float";
  else if constexpr (std::is_same_v<A, int>)
    return "int";
  else if constexpr (std::is_same_v<A, bool>)
    return "bool";
  else if constexpr (std::is_same_v<A, std::string>)
    return "text";
  else
    return "value";
}
}  // namespace detail

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class F>
  TypeBuilder& field(std::string name, F T::*member) {
    info_.fields.push_back(FieldInfo{name,
                                     [member, name](Component& c, const Json& j, LoadContext& ctx) {
                                       return detail::readField(name, j, static_cast<T&>(c).*member, ctx);
                                     },
                                     [member](Component& dst, const Component& src, const CopyContext& cc) {
                                       FieldCodec<F>::copy(static_cast<T&>(dst).*member,
                                                           static_cast<const T&>(src).*member, cc);
                                     }});
    return *this;
  }

  // An operation without an argument: any argument is ignored.
  TypeBuilder& message(std::string name, void (T::*fn)()) {
    info_.messages.push_back(MessageInfo{name, [fn](Component& c, const MsgArg&) {
                                           (static_cast<T&>(c).*fn)();
                                           return true;
                                         }});
    return *this;
  }
  template <class P>
  TypeBuilder& message(std::string name, void (T::*fn)(P)) {
    using A = std::remove_cvref_t<P>;
    using Stored = std::conditional_t<std::is_same_v<A, std::string_view>, std::string, A>;
    info_.messages.push_back(MessageInfo{name, [fn, name](Component& c, const MsgArg& m) {
                                           Stored a{};
                                           if (!detail::coerceArg(m, a)) {
                                             detail::logArgMismatch(name, detail::argKindName<Stored>(), m);
                                             return false;
                                           }
                                           (static_cast<T&>(c).*fn)(a);
                                           return true;
                                         }});
    return *this;
  }
  // Reference parameters of game types travel as pointers inside std::any.
  template <class P>
  requires(!std::is_const_v<P>) TypeBuilder& message(std::string name, void (T::*fn)(P&)) {
    info_.messages.push_back(MessageInfo{name, [fn, name](Component& c, const MsgArg& m) {
                                           P* p = nullptr;
                                           if (!detail::coerceArg(m, p) || !p) {
                                             detail::logArgMismatch(name, "reference", m);
                                             return false;
                                           }
                                           (static_cast<T&>(c).*fn)(*p);
                                           return true;
                                         }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

// Field table of a plain struct used inside component fields (lists of records in content).
// A record reads field by field like a component: a bad or unknown field is reported and the
// rest of the record still loads.
template <class S>
class StructBuilder {
 public:
  struct Entry {
    std::string name;
    std::function<bool(S&, const Json&, LoadContext&)> read;
    std::function<void(S&, const S&, const CopyContext&)> copy;
  };
  template <class F>
  StructBuilder& field(std::string name, F S::*member) {
    entries.push_back(Entry{
        name,
        [member, name](S& s, const Json& j, LoadContext& ctx) { return detail::readField(name, j, s.*member, ctx); },
        [member](S& d, const S& s, const CopyContext& cc) { FieldCodec<F>::copy(d.*member, s.*member, cc); }});
    return *this;
  }
  std::vector<Entry> entries;
  static const StructBuilder& table() {
    static const StructBuilder t = [] {
      StructBuilder b;
      S::reflectStruct(b);
      return b;
    }();
    return t;
  }
};

template <class T>
bool FieldCodec<T>::readStruct(const Json& j, T& v, LoadContext& ctx) {
  if constexpr (ReflectedStruct<T>) {
    if (!j.is_object()) return false;
    const auto& table = StructBuilder<T>::table();
    for (auto it = j.begin(); it != j.end(); ++it) {
      bool known = false;
      for (auto& e : table.entries) {
        if (e.name != it.key()) continue;
        known = true;
        if (!e.read(v, it.value(), ctx)) ctx.problem("bad value for \"" + it.key() + "\": " + it.value().dump());
      }
      if (!known) ctx.problem("unknown field \"" + it.key() + "\"");
    }
    // Its problems are reported above, each naming its own field.
    return true;
  } else {
    return false;
  }
}

template <class T>
void FieldCodec<T>::copyStruct(T& dst, const T& src, const CopyContext& cc) {
  if constexpr (ReflectedStruct<T>) {
    for (auto& e : StructBuilder<T>::table().entries) e.copy(dst, src, cc);
  }
}

template <class T>
TypeInfo buildType(const char* name) {
  TypeInfo info;
  info.name = name;
  if constexpr (!std::is_same_v<typename T::Super, Component>) info.base = &T::Super::staticType();
  if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
  info.executionOrder = T::executionOrder;
  info.lateExecutionOrder = T::lateExecutionOrder;
  TypeBuilder<T> builder(info);
  T::reflect(builder);
  return info;
}

}  // namespace eng

#define ENG_COMPONENT(T, Base)                                          \
 public:                                                                \
  using Super = Base;                                                   \
  static const ::eng::TypeInfo& staticType();                           \
  const ::eng::TypeInfo& type() const override { return staticType(); } \
  static void reflect(::eng::TypeBuilder<T>& t);

#define ENG_CONCAT_INNER(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_INNER(a, b)

#define ENG_REFLECT(T)                                                                                                \
  const ::eng::TypeInfo& T::staticType() {                                                                            \
    static const ::eng::TypeInfo info = ::eng::buildType<T>(#T);                                                      \
    return info;                                                                                                      \
  }                                                                                                                   \
  [[maybe_unused]] static const bool ENG_CONCAT(kRegistered_, __LINE__) = ::eng::TypeRegistry::add(&T::staticType()); \
  void T::reflect([[maybe_unused]] ::eng::TypeBuilder<T>& t)
