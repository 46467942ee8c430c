#include "world/plane_color_setup.hpp"

#include <fmt/format.h>
#include <algorithm>

#include "core/text_rules.hpp"
#include "engine/math/mathf.hpp"

const std::map<int, int>& PlaneColorSetup::restrictedDecalsQuarnel() {
  static const std::map<int, int> kMap{{8, 1},   {9, 11},  {10, 6},  {13, 2}, {15, 14},
                                       {17, 18}, {19, 20}, {21, 22}, {24, 23}};
  return kMap;
}

void PlaneColorSetup::CopyFrom(const PlaneColorSetup& s) {
  texAid = s.texAid;
  texBid = s.texBid;
  std::vector<Decal> slots(kDecalSlots);
  if (s.decals) {
    for (std::size_t k = 0; k < slots.size() && k < s.decals->size(); ++k) slots[k].CopyFrom((*s.decals)[k]);
  }
  decals = std::move(slots);
  colors = s.colors;
}

char PlaneColorSetup::GetHex(int n) { return "0123456789ABCDEF"[std::clamp(n, 0, 15)]; }

int PlaneColorSetup::HexToInt(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::string PlaneColorSetup::RGBA2Hex(const eng::Color& c) {
  std::string out;
  for (float channel : {c.r, c.g, c.b, c.a}) {
    // Single precision and a cut toward zero, as the saves were always written.
    const float scaled = channel * 255.0f;
    const int b = std::clamp(eng::truncToInt(scaled), 0, 255);
    out += GetHex(b / 16);
    out += GetHex(b % 16);
  }
  return out;
}

eng::Color PlaneColorSetup::Hex2RGBA(std::string_view t) {
  auto channel = [&](std::size_t at) {
    const int hi = at < t.size() ? HexToInt(t[at]) : 0;
    const int lo = at + 1 < t.size() ? HexToInt(t[at + 1]) : 0;
    return static_cast<float>(hi * 16 + lo) / 255.0f;
  };
  return eng::Color{channel(0), channel(2), channel(4), channel(6)};
}

std::string PlaneColorSetup::GetSaveString() const {
  std::string out = fmt::format("{},{},", texAid, texBid);
  const std::size_t n = decals ? decals->size() : 0;
  out += fmt::format("{},", n);
  for (std::size_t k = 0; k < n; ++k) out += fmt::format("{},", (*decals)[k].id);
  const std::size_t m = colors ? colors->size() : 0;
  out += fmt::format("{},", m);
  for (std::size_t k = 0; k < m; ++k) out += RGBA2Hex((*colors)[k]) + ",";
  return out;
}

bool PlaneColorSetup::LoadFromString(std::string_view s, std::string* error) {
  const auto pieces = textrules::split(s, ',');
  // The empty piece after the final comma is never asked for by a well-formed text; asked for
  // by a short one, it fails like any other unreadable piece.
  const std::size_t available = pieces.size();
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  auto integerAt = [&](std::size_t at, int& out) {
    if (at >= available) return false;
    const auto v = textrules::parseInt(pieces[at]);
    if (!v) return false;
    out = *v;
    return true;
  };
  int a = 0, b = 0, n = 0, m = 0;
  if (!integerAt(0, a) || !integerAt(1, b) || !integerAt(2, n))
    return fail(fmt::format("livery \"{}\": the masks and decal count are not integers", s));
  std::vector<Decal> slots;
  std::size_t at = 3;
  // A count can claim more entries than the text holds: such a text fails below, before the
  // list grows past the pieces that are really there.
  if (n > 0) {
    if (static_cast<std::size_t>(n) > available - std::min(available, at))
      return fail(fmt::format("livery \"{}\": decal {} of {} is missing or not an integer", s, available - at, n));
    slots.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k, ++at)
      if (!integerAt(at, slots[k].id))
        return fail(fmt::format("livery \"{}\": decal {} of {} is missing or not an integer", s, k, n));
  }
  if (!integerAt(at, m)) return fail(fmt::format("livery \"{}\": the colour count is missing or not an integer", s));
  ++at;
  std::vector<eng::Color> list;
  if (m > 0) {
    if (static_cast<std::size_t>(m) > available - std::min(available, at))
      return fail(fmt::format("livery \"{}\": colour {} of {} is missing or shorter than 8 digits", s,
                              available - std::min(available, at), m));
    list.resize(static_cast<std::size_t>(m));
    for (int k = 0; k < m; ++k, ++at) {
      if (at >= available || pieces[at].size() < 8)
        return fail(fmt::format("livery \"{}\": colour {} of {} is missing or shorter than 8 digits", s, k, m));
      list[k] = Hex2RGBA(pieces[at]);
    }
  }
  // Only a complete read changes the record; counts of 0 or less leave their array as it was.
  texAid = a;
  texBid = b;
  if (n > 0) decals = std::move(slots);
  if (m > 0) colors = std::move(list);
  return true;
}
