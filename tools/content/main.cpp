// aerodrome-content: build-time content tools.
//   check   loads every scene and template of the content folders and reports unknown
//           component types and fields, bad values (the wrong kind, numbers outside the field's
//           range such as 1e20 or 1.5 for a whole number, or a number that is no member of an
//           enumeration), dangling references and missing resources, and guns without a
//           muzzle-flash object; it also resolves every unit template that the equipment
//           catalogue lists and every projectile kind's template (present, with speed, range,
//           damage and splash radius in range). Any report fails the check.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <utility>

#include "core/army_manager.hpp"
#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/res/template.hpp"
#include "flight/cannon.hpp"
#include "flight/missile.hpp"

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
  // A gun fires from its first muzzle-flash object; without one it would fire unseen.
  const auto checkGuns = [&problems](const eng::Template& tpl, const std::string& where) {
    for (const eng::SceneObject* root : tpl.roots())
      for (const std::string& gun : GunsWithoutFlash(*root))
        problems.push_back(std::string(where).append(": ").append(gun).append(": a gun without a muzzle-flash object"));
  };
  for (const std::string& name : res.sceneNames()) {
    const auto scene = res.loadScene(name);
    if (!scene) problems.push_back("scene \"" + name + "\" did not load");
    ++scenes;
    if (scene) checkGuns(*scene, "scene \"" + name + "\"");
  }
  for (const std::string& path : res.allPaths()) {
    std::string ext;
    const std::string key = eng::Resources::keyOf(path, &ext);
    if (ext != ".tpl.json") continue;
    const auto tpl = res.load<eng::Template>(key);
    if (!tpl) problems.push_back(path + ": did not load");
    ++templates;
    if (tpl) checkGuns(*tpl, path);
  }
  // The catalogue names its units by path in plain text fields, which loading it does not follow.
  for (std::string& p : ArmyManager::CheckCatalogue(res)) problems.push_back(std::move(p));
  // Content with projectiles needs a template for every kind, with the values a flight depends
  // on in range; folders without any (test fixtures) have nothing to check here.
  bool anyProjectile = false;
  for (int k = 0; k < MissileManager::kKinds; ++k)
    anyProjectile = anyProjectile || res.exists<eng::Template>(MissileManager::TemplatePath(static_cast<eMissile>(k)));
  for (int k = 0; anyProjectile && k < MissileManager::kKinds; ++k) {
    const std::string path = MissileManager::TemplatePath(static_cast<eMissile>(k));
    const auto tpl = res.exists<eng::Template>(path) ? res.load<eng::Template>(path) : nullptr;
    const Missile* m = tpl ? tpl->getComponent<Missile>() : nullptr;
    if (!m) {
      problems.push_back(path + ": no projectile template with a Missile");
      continue;
    }
    for (const std::string& p : m->ContentProblems()) problems.emplace_back(path + ": ").append(p);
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
