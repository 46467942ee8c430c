// Generated names: pilots' first and family names from per-nation tables, and random ship
// names built from lists of name parts.
//
// Both read their lists from text resources on first use: "Localization/PilotNames" (a JSON
// object of ten name tables) and "Localization/ShipNames" (sections of name parts, see
// NameGenerator). Neither is translated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class PilotNames {
 public:
  static constexpr const char* kResourcePath = "Localization/PilotNames";

  // The ten tables, in declaration order; each holds names typical of its nation.
  static inline std::vector<std::string> nameEN, familyEN, nameGER, familyGER, nameRUS, familyRUS, nameUS, familyUS,
      nameJAP, familyJAP;
  // The tables have been read (or their reading was tried).
  static inline bool initialized = false;

  // First name and family name of the career's nation for a pilot's number: first name entry
  // (nameID / 1000) mod count, family entry (nameID mod 1000) mod count. An empty table gives an
  // empty part.
  [[nodiscard]] static std::string GetName(int nameID);
  // Reads the tables once.
  static void Init();
  // Fills the tables from the resource text; false (tables left empty) when it is not a JSON
  // object of name lists.
  static bool SetNamesFromText(std::string_view text);
  static void resetStatics();
};

// One list of name parts.
class NamesList {
 public:
  std::vector<std::string> names;
  // Takes the parts of one section of the ship-name text: the lines after the header line,
  // without the empty line that ends the section.
  void Init(std::string_view sectionText);
  // A random part; empty for an empty list.
  [[nodiscard]] std::string Get() const;
};

// One way to combine lists: the list numbers whose parts make one name, in order.
class NameStructure {
 public:
  std::vector<int> index;
  // Parses "0+3"; false when a piece is not a list number.
  bool Init(std::string_view text);
};

// Random ship names from "Localization/ShipNames".
//
// The text is cut into sections at every "@"; the piece before the first one is not used.
// Each section is one list of name parts: its first line is a header, then one part per line,
// then an empty line. The header of every section but the last is a label followed by
// combinations, each a "+"-joined list of list numbers (lists count from 0 in file order).
class NameGenerator {
 public:
  static constexpr const char* kResourcePath = "Localization/ShipNames";
  static constexpr int kMaxStructures = 512;

  static inline std::vector<NamesList> names;
  static inline std::vector<NameStructure> data;
  static inline bool initialized = false;

  // A random ship name (reads the resource on the first call); empty when nothing can be drawn.
  [[nodiscard]] static std::string Get();
  // Reads the resource once; a missing resource is logged and not tried again.
  static void Init();
  static void SetNamesFromText(std::string_view text);
  static void resetStatics();
};
