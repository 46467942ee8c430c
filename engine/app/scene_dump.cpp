/*
 * Turns the scene into text by walking down from each root and appending to one string, which
 * writeSceneTree puts into a file.
 */
#include "engine/app/scene_dump.hpp"

#include <fmt/format.h>

#include <fstream>

#include "engine/core/log.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"

namespace eng {

namespace {

void appendEscaped(std::string& out, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

// Writes the object's own line before those of its children. The path grows on the way down: a
// child "Gun" of the root "Plane" gets "Plane/Gun". An empty parentPath marks a root.
void dumpObject(const SceneObject& o, const std::string& parentPath, std::string& out) {
  const std::string path = parentPath.empty() ? o.name() : parentPath + "/" + o.name();
  const Vec3 p = o.transform().position();
  out += path;
  out += o.activeInHierarchy() ? "\t1\t" : "\t0\t";
  // Shortest text that reads back as the same float.
  out += fmt::format("{} {} {}\t", p.x, p.y, p.z);
  if (const auto* tm = o.getComponent<TextMesh>()) appendEscaped(out, tm->text());
  out += '\n';
  for (const Transform* c : o.transform().children()) dumpObject(c->object(), path, out);
}

}  // namespace

std::string dumpSceneTree(const World& world) {
  std::string out;
  for (const SceneObject* root : world.roots()) dumpObject(*root, {}, out);
  return out;
}

bool writeSceneTree(const World& world, const std::filesystem::path& file) {
  // Binary mode keeps the line ends as "\n" on Windows too; an existing file is replaced.
  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  if (f) f << dumpSceneTree(world);
  // Tested again after the write, so a failed open and an error during the write end in the same
  // message.
  if (!f) {
    log::error("Cannot write the scene tree to \"{}\"", file.string());
    return false;
  }
  return true;
}

}  // namespace eng
