// TextureWWWDownloader: pictures by address for the promotion pages, loaded once per process and
// shared by everyone who asks for the same address (compared ignoring case).
//
// A picture comes from the built-in resources when the caller names a resource folder holding
// one of the same name, else from the file cache in the data folder, else from the web, with at
// most three downloads at a time. Cached pictures are kept in "TextureCache/" of the data folder
// under the lower-case hex SHA-256 of the lower-cased address, so an address can never choose
// where its bytes land ("..", queries and other hosts' pictures of the same name included) and
// two addresses never share a file. A picture over 4 MiB or over 4096 pixels on a side is
// refused and nothing is stored. A failed download is not tried again in the same process.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/reflect.hpp"

namespace eng {
class Texture2D;
}
class WWWwrapper;

class TextureWWWDownloader : public eng::Component {
  ENG_COMPONENT(TextureWWWDownloader, eng::Component)
 public:
  // One address's picture; shared by every caller of that address.
  struct DownloadedTexture {
    std::string filePath;                     // the address asked for
    std::shared_ptr<WWWwrapper> request;      // the running download
    bool done = false;                        // the picture is there, or its download has ended
    std::shared_ptr<eng::Texture2D> texture;  // the picture
  };

  static constexpr std::size_t kMaxPictureBytes = 4u * 1024 * 1024;
  static constexpr int kMaxPictureSide = 4096;
  static constexpr int kMaxRunningDownloads = 3;

  static inline eng::Ref<TextureWWWDownloader> instance;
  std::vector<std::shared_ptr<DownloadedTexture>> textures;  // in the order first asked for

  // The shared entry of an address; with a resource folder, a built-in picture of the
  // address's file name (without extension) in that folder is used instead of downloading.
  static std::shared_ptr<DownloadedTexture> GetTexture(std::string_view filePath,
                                                       std::string_view resourcesFolder = {});

  // The cache folder, and the file an address is cached in.
  [[nodiscard]] static std::filesystem::path CacheFolder();
  [[nodiscard]] static std::filesystem::path CacheFile(std::string_view address);

  void awake() override;
  void update() override;
  void onDestroy() override;

  // Back to the program-start state (tests).
  static void resetStatics() { instance = nullptr; }
};
