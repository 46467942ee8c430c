// The scene as text, one line per object, for checking a scripted run from outside the game
// (the executable's --dump-tree switch writes it when the run ends).
//
// Objects are listed depth first, roots in their world order and children in child order,
// inactive ones included. Each line holds four fields separated by tabs:
//   path      the names from the root down, joined by "/"
//   active    1 when the object is active in the hierarchy, else 0
//   position  the world position as three numbers separated by spaces
//   text      the text of the object's text mesh, empty without one
// Line breaks inside a text are written as "\n", tabs as "\t", carriage returns as "\r" and
// a backslash as "\\", so every object stays on one line and the fields stay apart.
#pragma once

#include <filesystem>
#include <string>

namespace eng {

class World;

[[nodiscard]] std::string dumpSceneTree(const World& world);
// Writes dumpSceneTree(world) to `file`; false (logged) when the file cannot be written.
bool writeSceneTree(const World& world, const std::filesystem::path& file);

}  // namespace eng
