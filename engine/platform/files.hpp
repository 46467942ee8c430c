// Reading and writing the player's own files (saves, caches, downloaded content).
//
// persistentDataPath() is the one folder the game may write to on every platform. Writes go
// to a temporary file next to the target and are renamed over it, so a crash or a full disk
// leaves either the old file or the new one, never a mix. Paths are used as given; callers
// join them onto persistentDataPath() themselves. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::files {

// The folder for the player's data: $AERODROME_DATA_DIR if set, else the platform's per-user
// application folder. Created if missing. An override from setPersistentDataPath() wins.
[[nodiscard]] std::filesystem::path persistentDataPath();

// Makes persistentDataPath() return `path` (created on next use); an empty path removes the
// override. For tests and tools.
void setPersistentDataPath(const std::filesystem::path& path);

// The whole file, or std::nullopt if it is missing or unreadable.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path);
[[nodiscard]] std::optional<std::string> readText(const std::filesystem::path& path);

// Replaces the file with `data` atomically, creating parent folders. False (and a warning) if
// anything failed, in which case the previous file, if any, is untouched.
[[nodiscard]] bool writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> data);
[[nodiscard]] bool writeText(const std::filesystem::path& path, std::string_view text);

// True if something exists at `path`.
[[nodiscard]] bool exists(const std::filesystem::path& path);

// Deletes the file (or empty folder) at `path`. True if it existed and is now gone.
bool remove(const std::filesystem::path& path);

}  // namespace eng::files
