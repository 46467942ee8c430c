#include "engine/platform/files.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "engine/core/log.hpp"
#include "engine/platform/crypto.hpp"

namespace eng::files {
namespace {

std::filesystem::path gOverride;

std::FILE* openFile(const std::filesystem::path& path, const char* mode) {
#ifdef _WIN32
  // Windows narrow paths are in the ANSI code page; the wide form reaches any file name.
  const std::wstring wmode(mode, mode + std::char_traits<char>::length(mode));
  return ::_wfopen(path.c_str(), wmode.c_str());
#else
  return std::fopen(path.c_str(), mode);
#endif
}

std::filesystem::path defaultDataPath() {
  if (const char* env = std::getenv("AERODROME_DATA_DIR"); env && *env) return env;
  if (char* pref = SDL_GetPrefPath("Aerodrome", "Aerodrome")) {
    std::filesystem::path p = reinterpret_cast<const char8_t*>(pref);
    SDL_free(pref);
    return p;
  }
  // Without a per-user folder the game can still run; it just keeps data beside itself.
  log::warn("files: no per-user data folder ({}), using the working folder", SDL_GetError());
  std::error_code ec;
  return std::filesystem::current_path(ec) / "aerodrome-data";
}

bool writeAll(const std::filesystem::path& path, const void* data, std::size_t size) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);

  // The temporary name is unique so two writers of the same file cannot clobber each other's
  // half-written data; rename is atomic within one folder.
  std::filesystem::path temp = path;
  temp += ".tmp-" + crypto::toHex(crypto::randomBytes(6));
  std::FILE* f = openFile(temp, "wb");
  if (!f) {
    log::warn("files: cannot write {}", path.string());
    return false;
  }
  bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  ok = std::fflush(f) == 0 && ok;
#ifndef _WIN32
  // Without this the rename can reach the disk before the data does, and a power cut would
  // leave an empty file under the real name.
  ok = ::fsync(fileno(f)) == 0 && ok;
#endif
  ok = std::fclose(f) == 0 && ok;
  if (ok) {
    std::filesystem::rename(temp, path, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(temp, ec);
    log::warn("files: cannot write {}", path.string());
  }
  return ok;
}

}  // namespace

std::filesystem::path persistentDataPath() {
  std::filesystem::path p = gOverride.empty() ? defaultDataPath() : gOverride;
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  if (ec) log::warn("files: cannot create {}: {}", p.string(), ec.message());
  return p;
}

void setPersistentDataPath(const std::filesystem::path& path) { gOverride = path; }

std::optional<std::vector<std::uint8_t>> readBytes(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::FILE* f = openFile(path, "rb");
  if (!f) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::uint8_t buffer[64 * 1024];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return out;
}

std::optional<std::string> readText(const std::filesystem::path& path) {
  auto bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

bool writeBytes(const std::filesystem::path& path, std::span<const std::uint8_t> data) {
  return writeAll(path, data.data(), data.size());
}

bool writeText(const std::filesystem::path& path, std::string_view text) {
  return writeAll(path, text.data(), text.size());
}

bool exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool remove(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::remove(path, ec);
}

}  // namespace eng::files
