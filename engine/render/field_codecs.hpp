// Content readers for the render module's field types that the core reflection does not know:
// layer masks (a list of layer names, one name, or a number) and rectangles ([x, y, w, h] or
// {"x", "y", "width", "height"}).
#pragma once

#include <string>

#include "engine/math/rect.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {

template <>
struct FieldCodec<LayerMask> {
  // An unknown layer name is reported and ignored; the rest of the list still applies.
  static bool read(const Json& j, LayerMask& v, LoadContext& ctx) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
      v.bits = static_cast<std::uint32_t>(j.get<std::int64_t>());
      return true;
    }
    auto addName = [&](const Json& e, LayerMask& m) {
      if (!e.is_string()) return false;
      if (e.get<std::string>() == "Everything") {
        m = LayerMask::all();
        return true;
      }
      const int layer = nameToLayer(e.get<std::string>());
      if (layer < 0) {
        ctx.problem("unknown layer \"" + e.get<std::string>() + "\"");
        return true;
      }
      m = m | LayerMask::of(layer);
      return true;
    };
    LayerMask m{};
    if (j.is_string()) {
      if (!addName(j, m)) return false;
    } else if (j.is_array()) {
      for (const Json& e : j)
        if (!addName(e, m)) return false;
    } else {
      return false;
    }
    v = m;
    return true;
  }
  static void copy(LayerMask& dst, const LayerMask& src, const CopyContext&) { dst = src; }
};

template <>
struct FieldCodec<Rect> {
  static bool read(const Json& j, Rect& v, LoadContext&) {
    float f[4];
    if (j.is_object() && j.contains("width")) {
      const char* keys[] = {"x", "y", "width", "height"};
      for (int i = 0; i < 4; ++i) {
        if (!j.contains(keys[i]) || !j[keys[i]].is_number()) return false;
        f[i] = j[keys[i]].get<float>();
      }
    } else if (!detail::readFloats(j, f, 4, 4)) {
      return false;
    }
    v = Rect{f[0], f[1], f[2], f[3]};
    return true;
  }
  static void copy(Rect& dst, const Rect& src, const CopyContext&) { dst = src; }
};

}  // namespace eng
