/*
 * Exercises the file functions on a real folder that belongs to each test. It covers how the
 * persistent data folder is chosen, whole-file reads and writes, and what callers get on failure:
 * false from a write, an empty optional from a read. Several tests finish by listing the whole
 * folder, which also catches temporary files a write might leave behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/temp_dir.hpp"

namespace eng {
namespace {

using platform_test::TempDir;

// Every entry of a folder, recursively, as paths relative to it.
std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    out.push_back(std::filesystem::relative(e.path(), dir).generic_string());
  }
  // Directory iteration has no specified order, so the result is sorted to be comparable with a
  // fixed list.
  std::sort(out.begin(), out.end());
  return out;
}

class PlatformFiles : public ::testing::Test {
 protected:
  // The override outlives the fixture, so it is cleared here, before dir is destroyed, or the next
  // test would start with this one's folder.
  void TearDown() override { files::setPersistentDataPath({}); }
  TempDir dir;
};

TEST_F(PlatformFiles, OverrideAndEnvironmentChooseTheDataFolder) {
  const auto overridden = dir / "override" / "deep";
  files::setPersistentDataPath(overridden);
  EXPECT_EQ(files::persistentDataPath(), overridden);
  EXPECT_TRUE(std::filesystem::is_directory(overridden));

  const char* previous = std::getenv("AERODROME_DATA_DIR");
  // Copied into a string because the setenv call below may invalidate the pointer from getenv.
  const std::string saved = previous ? previous : "";
  const auto fromEnv = dir / "from-env";
  setenv("AERODROME_DATA_DIR", fromEnv.c_str(), 1);
  // An empty path removes the override, which lets the environment variable decide.
  files::setPersistentDataPath({});
  EXPECT_EQ(files::persistentDataPath(), fromEnv);
  EXPECT_TRUE(std::filesystem::is_directory(fromEnv));
  // The override still wins over the environment.
  files::setPersistentDataPath(overridden);
  EXPECT_EQ(files::persistentDataPath(), overridden);
  // A variable that was unset is removed again, not set to empty text, which would be a different
  // state.
  if (previous) {
    setenv("AERODROME_DATA_DIR", saved.c_str(), 1);
  } else {
    unsetenv("AERODROME_DATA_DIR");
  }
}

TEST_F(PlatformFiles, BytesAndTextRoundTrip) {
  std::vector<std::uint8_t> bytes(70000);  // more than one read buffer
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  const auto bin = dir / "save" / "slot1.bin";
  ASSERT_TRUE(files::writeBytes(bin, bytes));  // creates the missing folder
  EXPECT_EQ(files::readBytes(bin), bytes);

  const auto txt = dir / "notes.txt";
  // The length of 10 carries the NUL and the three letters after it. The text must come back with
  // its \r\n unchanged.
  ASSERT_TRUE(files::writeText(txt, std::string("line\r\n\0end", 10)));
  EXPECT_EQ(files::readText(txt), std::string("line\r\n\0end", 10));

  ASSERT_TRUE(files::writeText(txt, ""));
  EXPECT_EQ(files::readText(txt), "");  // empty, but present
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"notes.txt", "save", "save/slot1.bin"}));
}

TEST_F(PlatformFiles, OverwriteReplacesWholeFileAndLeavesNoTemporaries) {
  const auto path = dir / "campaign.json";
  ASSERT_TRUE(files::writeText(path, std::string(5000, 'a')));
  // Five bytes over 5000: writing in place without truncating would leave a tail of a's.
  ASSERT_TRUE(files::writeText(path, "short"));
  EXPECT_EQ(files::readText(path), "short");
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"campaign.json"});
}

TEST_F(PlatformFiles, FailedWriteKeepsWhatWasThere) {
  // A folder where the file should go: the rename must fail and nothing may be left over.
  const auto blocked = dir / "blocked";
  // The inner folder shows whether the failed write disturbed what the target held.
  std::filesystem::create_directories(blocked / "inside");
  LogCapture cap;
  EXPECT_FALSE(files::writeText(blocked, "data"));
  // Counted before the second failing write below, so one failure must log exactly one message.
  EXPECT_EQ(cap.countContaining("files: cannot write"), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(blocked / "inside"));
  EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"blocked", "blocked/inside"}));
  // A parent that is a file cannot become a folder.
  ASSERT_TRUE(files::writeText(dir / "plain", "x"));
  EXPECT_FALSE(files::writeText(dir / "plain" / "child.txt", "y"));
  EXPECT_EQ(files::readText(dir / "plain"), "x");
}

TEST_F(PlatformFiles, MissingOrUnreadablePathsGiveNothing) {
  EXPECT_FALSE(files::readBytes(dir / "nope.bin").has_value());
  EXPECT_FALSE(files::readText(dir / "nope.txt").has_value());
  EXPECT_FALSE(files::readText(dir.path()).has_value());  // a folder is not a file
}

TEST_F(PlatformFiles, ExistsAndRemove) {
  const auto path = dir / "ghost.txt";
  EXPECT_FALSE(files::exists(path));
  ASSERT_TRUE(files::writeText(path, "boo"));
  EXPECT_TRUE(files::exists(path));
  EXPECT_TRUE(files::remove(path));
  EXPECT_FALSE(files::exists(path));
  EXPECT_FALSE(files::remove(path));
}

}  // namespace
}  // namespace eng
