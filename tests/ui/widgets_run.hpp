// Runs the game executable on the widgets scene (tests/fixtures/ui_demo, UIWidgets) and reads
// what its --dump-tree switch wrote: one line per object, path, active, world position, text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/math/vec.hpp"

namespace widgetsrun {

inline std::string readText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the executable on the widgets scene with its saves in <build>/<dataDir> (tests that run
// at the same time keep apart); false (with the output in `log`) when it failed.
inline bool runWidgets(const std::string& dataDir, const std::string& args, const std::filesystem::path& out,
                       std::string& log) {
  const std::filesystem::path bin = AERODROME_BINARY_DIR;
  const std::filesystem::path logFile = out.string() + ".log";
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" + (bin / dataDir).string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 120 '" + (bin / "aerodrome").string() +
                          "' --fixed-step --content '" + AERODROME_FIXTURES_DIR + "/ui_demo' --scene UIWidgets " +
                          args + " > '" + logFile.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  log = readText(logFile);
  return rc == 0;
}

struct DumpLine {
  std::string path;
  bool active = false;
  eng::Vec3 position{};
  std::string text;
};

inline std::vector<DumpLine> parseDump(const std::string& dump) {
  std::vector<DumpLine> out;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() != 4) {
      ADD_FAILURE() << "not four fields: " << line;
      continue;
    }
    DumpLine d{fields[0], fields[1] == "1", {}, fields[3]};
    std::istringstream(fields[2]) >> d.position.x >> d.position.y >> d.position.z;
    out.push_back(std::move(d));
  }
  return out;
}

inline const DumpLine* findPath(const std::vector<DumpLine>& dump, const std::string& path) {
  for (const DumpLine& d : dump)
    if (d.path == path) return &d;
  ADD_FAILURE() << "no object " << path << " in the dump";
  return nullptr;
}

// The paths of the active objects that show exactly `text`.
inline std::vector<std::string> activeWithText(const std::vector<DumpLine>& dump, const std::string& text) {
  std::vector<std::string> out;
  for (const DumpLine& d : dump)
    if (d.active && d.text == text) out.push_back(d.path);
  return out;
}

}  // namespace widgetsrun
