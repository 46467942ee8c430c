// A scratch folder for one test, removed with everything in it when the test ends.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/platform/crypto.hpp"
#include "engine/platform/files.hpp"

namespace eng::platform_test {

class TempDir {
 public:
  TempDir()
      : path_(std::filesystem::temp_directory_path() / ("aerodrome-test-" + crypto::toHex(crypto::randomBytes(8)))) {
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }
  [[nodiscard]] std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The raw bytes of a file as a string, "" if it cannot be read.
inline std::string rawFile(const std::filesystem::path& path) {
  auto text = files::readText(path);
  return text ? *text : std::string();
}

}  // namespace eng::platform_test
