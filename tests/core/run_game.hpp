// Runs the built game executable for tests that need a real process (restarts, exit codes).
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace coretest {

// Runs the built executable with a scratch data folder and returns what it printed.
inline std::string runGame(const std::filesystem::path& dataDir, const std::string& args, int* exitCode) {
  const std::filesystem::path binary = std::filesystem::path(AERODROME_BINARY_DIR) / "aerodrome";
  const std::string command = "AERODROME_DATA_DIR='" + dataDir.string() +
                              "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy '" + binary.string() + "' " + args + " 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

}  // namespace coretest
