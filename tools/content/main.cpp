// aerodrome-content: build-time content tools.
//   check   loads every scene and template of the content folders and reports unknown
//           component types and fields, bad values (the wrong kind, numbers outside the field's
//           range such as 1e20 or 1.5 for a whole number, or a number that is no member of an
//           enumeration), dangling references and missing resources. Any report fails the check.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/res/template.hpp"

namespace {

int check(const std::vector<std::string>& roots) {
  eng::EngineConfig config;
  for (auto& r : roots) config.contentRoots.emplace_back(r);
  if (config.contentRoots.empty()) config.contentRoots = eng::defaultContentRoots();
  eng::log::setQuiet(true);
  eng::Engine engine(config);
  eng::Resources& res = engine.resources();
  std::vector<std::string> problems;
  res.setProblemSink(&problems);
  int scenes = 0, templates = 0;
  for (const std::string& name : res.sceneNames()) {
    if (!res.loadScene(name)) problems.push_back("scene \"" + name + "\" did not load");
    ++scenes;
  }
  for (const std::string& path : res.allPaths()) {
    std::string ext;
    const std::string key = eng::Resources::keyOf(path, &ext);
    if (ext != ".tpl.json") continue;
    if (!res.load<eng::Template>(key)) problems.push_back(path + ": did not load");
    ++templates;
  }
  res.setProblemSink(nullptr);
  for (auto& p : problems) std::printf("%s\n", p.c_str());
  std::printf("content check: %d scenes, %d templates, %zu problems\n", scenes, templates, problems.size());
  return problems.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Content faults are reported, never thrown; what could still throw (no memory, a folder
  // that cannot be listed) ends the run as a failure with its reason instead of an abort.
  try {
    CLI::App app{"Aerodrome content tools"};
    app.require_subcommand(1);
    std::vector<std::string> roots;
    auto* checkCmd = app.add_subcommand("check", "Validate every scene and template");
    checkCmd->add_option("--content", roots, "A content folder (repeatable); default: the built-in ones");
    CLI11_PARSE(app, argc, argv);
    if (checkCmd->parsed()) return check(roots);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "aerodrome-content: stopped: %s\n", e.what());
    return 2;
  }
}
