/*
 * Hands out one shared entry per picture address and fills it within the call or over later
 * frames. GetTexture tries the known entries, the built-in resources and the file cache in that
 * order; an entry it cannot fill waits in `textures` for update(), which starts the web downloads
 * and collects their results. An entry's `done` tells that it is settled, with or without a
 * texture. Cached and downloaded bytes go through the same decodePicture checks.
 */
#include "core/texture_www_downloader.hpp"

#include "core/text_rules.hpp"
#include "core/www_wrapper.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/crypto.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_utils.hpp"

ENG_REFLECT(TextureWWWDownloader) {}

namespace {

constexpr std::string_view kLogPrefix = "TextureWWWDownloader: ";

std::string_view lastPart(std::string_view address) {
  const std::size_t slash = address.rfind('/');
  return slash == std::string_view::npos ? address : address.substr(slash + 1);
}

// The picture of `bytes`, or why there is none. The limits keep a hostile or broken server from
// filling memory or the GPU with one promotion picture.
std::shared_ptr<eng::Texture2D> decodePicture(std::span<const std::uint8_t> bytes, std::string& why) {
  // The byte count is tested before a texture is made. `why` is written only on the paths that
  // return nullptr, so it is meaningful only then.
  if (bytes.size() > TextureWWWDownloader::kMaxPictureBytes) {
    why = "picture of " + std::to_string(bytes.size()) + " bytes is over the limit of " +
          std::to_string(TextureWWWDownloader::kMaxPictureBytes);
    return nullptr;
  }
  auto texture = std::make_shared<eng::Texture2D>(4, 4, eng::TextureFormat::RGBA32, false);
  if (!texture->loadImage(bytes)) {
    why = "the bytes are no readable picture";
    return nullptr;
  }
  if (texture->width() > TextureWWWDownloader::kMaxPictureSide ||
      texture->height() > TextureWWWDownloader::kMaxPictureSide) {
    why = "picture of " + std::to_string(texture->width()) + "x" + std::to_string(texture->height()) +
          " pixels is over the limit of " + std::to_string(TextureWWWDownloader::kMaxPictureSide) + " a side";
    return nullptr;
  }
  return texture;
}

}  // namespace

std::filesystem::path TextureWWWDownloader::CacheFolder() { return eng::files::persistentDataPath() / "TextureCache"; }

std::filesystem::path TextureWWWDownloader::CacheFile(std::string_view address) {
  // Lower-casing matches the case-free search in GetTexture: spellings that share an entry also
  // share a cache file.
  return CacheFolder() / eng::crypto::sha256Hex(textrules::toLower(address));
}

std::shared_ptr<TextureWWWDownloader::DownloadedTexture> TextureWWWDownloader::GetTexture(
    std::string_view filePath, std::string_view resourcesFolder) {
  if (!instance && eng::World::hasCurrent()) {
    eng::SceneObject* o = eng::World::current().createObject("TextureWWWDownloader");
    o->addComponent<TextureWWWDownloader>();
  }
  if (!instance) {
    eng::log::error("{}No instance", kLogPrefix);
    // This entry is not put in any list, so update() never starts a download for it and its `done`
    // stays false.
    return std::make_shared<DownloadedTexture>();
  }
  for (const auto& entry : instance->textures)
    if (textrules::equalsIgnoreCase(entry->filePath, filePath)) return entry;

  auto entry = std::make_shared<DownloadedTexture>();
  entry->filePath = std::string(filePath);
  // The entry is listed before any source is tried, so whatever the steps below leave undone is
  // picked up by update().
  instance->textures.push_back(entry);

  // Built-in pictures are found by the address's file name, as the promotion pages name them.
  const std::string_view name = lastPart(filePath);
  if (!resourcesFolder.empty()) {
    const std::size_t dot = name.rfind('.');
    // Without a dot, `dot` is npos and substr keeps the whole name. "x/Sale.png" with the folder
    // "Promo" gives "Promo/Sale".
    const std::string path = std::string(resourcesFolder) + "/" + std::string(name.substr(0, dot));
    auto& res = eng::Resources::current();
    if (res.exists<eng::Texture2D>(path)) {
      if (auto texture = res.load<eng::Texture2D>(path)) {
        entry->texture = std::move(texture);
        entry->done = true;
        return entry;
      }
    }
  }

  const std::filesystem::path cached = CacheFile(filePath);
  if (eng::files::exists(cached)) {
    std::string why;
    if (auto bytes = eng::files::readBytes(cached)) {
      if (auto texture = decodePicture(*bytes, why)) {
        entry->texture = std::move(texture);
        entry->done = true;
      }
    } else {
      why = "the file could not be read";
    }
    // A damaged cache file is downloaded again and then replaced.
    if (!entry->done) eng::log::error("{}Load from cache exception {}", kLogPrefix, why);
  }
  return entry;
}

void TextureWWWDownloader::awake() {
  // A second downloader removes its own object; the first keeps its entries.
  eng::claimKeptInstance(instance, *this);
}

void TextureWWWDownloader::onDestroy() {
  // The test matters when a surplus downloader is destroyed: the reference to the first one must
  // stay.
  if (instance.get() == this) instance = nullptr;
}

void TextureWWWDownloader::update() {
  // Counts the downloads seen so far in this pass. Entries are started in list order and new ones
  // join at the end, so no running request stands behind a waiting entry and the count is complete
  // when a start is decided. A finished download is not counted, so its place can be filled in the
  // same pass.
  int running = 0;
  for (const auto& entry : textures) {
    if (entry->request) {
      if (!entry->request->isDone()) {
        ++running;
        continue;
      }
      if (!entry->request->error()) {
        const std::vector<std::uint8_t> bytes = entry->request->data();
        std::string why;
        entry->texture = decodePicture(bytes, why);
        // Only bytes that decoded are written to the cache. If the write fails, the entry still
        // keeps its texture for this run.
        if (!entry->texture) {
          eng::log::error("{}Texture cast exception {}", kLogPrefix, why);
        } else if (!eng::files::writeBytes(CacheFile(entry->filePath), bytes)) {
          eng::log::error("{}Texture save to cache exception the file could not be written", kLogPrefix);
        }
      }
      entry->request.reset();
      // Set after a failure too, which keeps the start condition below from asking again; a caller
      // must therefore test `texture` as well as `done`.
      entry->done = true;
      continue;
    }
    if (!entry->done && running < kMaxRunningDownloads) {
      entry->request = WWWwrapper::Get(CloudSave_Utils::GetUrlWithSecureProtocol(entry->filePath));
      ++running;
    }
  }
}
