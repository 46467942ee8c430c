// The scene as text (the executable's --dump-tree): one line per object, depth first, with its
// path, whether it is active in the hierarchy, its world position and its text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/app/scene_dump.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/text_mesh.hpp"

namespace {

// Builds small scenes in a fresh TestEngine and compares their dump, character by character, with
// the expected text. One test checks the string from dumpSceneTree; the other has writeSceneTree
// put it in a file, reads it back, then tries a path that cannot be written. SceneObject::create
// takes no world, so the engine has to exist before the first object is made.
TEST(SceneDump, OneLinePerObjectDepthFirstWithPathActivePositionAndText) {
  eng::TestEngine e;
  eng::SceneObject* window = eng::SceneObject::create("Window");
  window->transform().setPosition({1, 2, 3});
  eng::SceneObject* list = eng::SceneObject::create("List");
  list->transform().setParent(&window->transform(), false);
  // The expected positions are world ones: 1 + 0.5, 2 - 1 and 3 + 0 give "1.5 1 3". Label has no
  // offset of its own and prints the same.
  list->transform().setLocalPosition({0.5f, -1, 0});
  eng::SceneObject* label = eng::SceneObject::create("Label");
  label->transform().setParent(&list->transform(), false);
  // Tabs separate fields and newlines end lines, so both are escaped in the text, and the
  // backslash is doubled to keep the escapes unambiguous.
  label->addComponent<eng::TextMesh>()->setText("Two\nlines\tand a \\ sign");
  eng::SceneObject* hidden = eng::SceneObject::create("Hidden");
  hidden->transform().setParent(&window->transform(), false);
  eng::SceneObject* under = eng::SceneObject::create("Under");
  under->transform().setParent(&hidden->transform(), false);
  // Under is never switched off itself; it prints 0 because its parent is inactive.
  hidden->setActive(false);
  eng::SceneObject* other = eng::SceneObject::create("Other");
  other->transform().setPosition({-0.25f, 0, 1e-8f});
  other->addComponent<eng::TextMesh>();  // a text mesh with no text: an empty field

  EXPECT_EQ(eng::dumpSceneTree(e.world()),
            "Window\t1\t1 2 3\t\n"
            "Window/List\t1\t1.5 1 3\t\n"
            "Window/List/Label\t1\t1.5 1 3\tTwo\\nlines\\tand a \\\\ sign\n"
            "Window/Hidden\t0\t1 2 3\t\n"
            "Window/Hidden/Under\t0\t1 2 3\t\n"
            "Other\t1\t-0.25 0 1e-08\t\n");
}

TEST(SceneDump, WritesTheFileAndReportsAPlaceItCannotWrite) {
  eng::TestEngine e;
  eng::SceneObject::create("Only");
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "aerodrome_scene_dump_test.txt";
  ASSERT_TRUE(eng::writeSceneTree(e.world(), file));
  std::ifstream in(file, std::ios::binary);
  // The tab before the newline stays although Only has no text, so a line keeps its four fields.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "Only\t1\t0 0 0\t\n");
  std::filesystem::remove(file);

  // The parent folder does not exist and is not created, so the write returns false and logs one
  // message.
  const std::filesystem::path nowhere = file.parent_path() / "no such folder" / "dump.txt";
  EXPECT_FALSE(eng::writeSceneTree(e.world(), nowhere));
  EXPECT_EQ(e.log().count("Cannot write the scene tree to \"" + nowhere.string() + "\""), 1u);
}

}  // namespace
