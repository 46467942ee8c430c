// PlaneColorSetup: one plane livery (two shape masks, the decals of the decal slots, the colours
// of the colour slots) and its text form, stored inside an owned plane's save record.
//
// The text form must be written and read exactly as below so that saves of every version stay
// readable: texAid, texBid, the decal count N, N decal ids, the colour count M and M colours as
// RRGGBBAA upper-case hex, each piece followed by ",". It never contains "|" or ";", so it sits
// as one field inside the plane record without escaping. Examples:
//   empty record                                     -> "0,0,0,0,"
//   no decals, colours (1,0,0,1) and (0,1,0,1)       -> "0,0,0,2,FF0000FF,00FF00FF,"
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"

// One decal slot: the picture "PLANE_TEXTURES/PlaneDecal_<id>"; 0 or less = empty.
struct Decal {
  int id = 0;
  void CopyFrom(const Decal& d) { id = d.id; }
};

class PlaneColorSetup {
 public:
  static constexpr int kDecalSlots = 6;  // slots of an editable copy

  int texAid = 0;                                 // shape mask A, "PLANE_TEXTURES/PlaneMapA_<texAid>"
  int texBid = 0;                                 // shape mask B, "PLANE_TEXTURES/PlaneMapB_<texBid>"; 0 or less = none
  std::optional<std::vector<Decal>> decals;       // the decal slots; may be absent
  std::optional<std::vector<eng::Color>> colors;  // the colour slots; may be absent

  // Decal replacements of the partner edition (decal id -> replacement id).
  static const std::map<int, int>& restrictedDecalsQuarnel();

  // An empty record: masks 0, no decal array, no colour array.
  PlaneColorSetup() = default;

  // Makes this an editable copy of `s`: the masks, exactly six decal slots (s's first six,
  // empty ones after), and s's colours.
  void CopyFrom(const PlaneColorSetup& s);
  // The text form.
  [[nodiscard]] std::string GetSaveString() const;
  // Fills this record from a text form. A decal count or colour count of 0 or less leaves that
  // array as it was. False (and the record unchanged) when an integer piece is not a decimal
  // integer, a piece is missing, or a colour piece is shorter than 8 characters; `error`, when
  // given, says which.
  [[nodiscard]] bool LoadFromString(std::string_view s, std::string* error = nullptr);

  // ---- the colour coding of the text form ----
  // RRGGBBAA: each channel x 255 cut toward zero and clamped to 0..255.
  [[nodiscard]] static std::string RGBA2Hex(const eng::Color& c);
  // Channel = (first digit x 16 + second) / 255 from characters 0-1, 2-3, 4-5, 6-7; needs 8.
  [[nodiscard]] static eng::Color Hex2RGBA(std::string_view text);
  // The digit of n (0..15) from "0123456789ABCDEF".
  [[nodiscard]] static char GetHex(int n);
  // "0"-"9" -> 0-9, "A"-"F" -> 10-15, anything else (lower case included) -> 0.
  [[nodiscard]] static int HexToInt(char c);
};
