// Web requests and the shared picture loader against a local HTTPS server: what a request sends
// and reports, the secure-address and Base64 helpers, and where downloaded pictures come from and
// land.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "core/text_rules.hpp"
#include "core/texture_www_downloader.hpp"
#include "core/www_wrapper.hpp"
#include "engine/platform/crypto.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_utils.hpp"
#include "tests/core/core_fixture.hpp"
#include "tests/core/local_https_server.hpp"

namespace {

using namespace std::chrono_literals;
using webtest::LocalHttpsServer;

// Gives each test a clean engine, an empty data folder and a freshly reset HTTPS server, and
// clears the downloader's static entries before and after. The constructor points the engine's
// files at the temporary folder and its HTTP layer at a client for the local server, so requests
// made through WWWwrapper or the downloader end up there. Transfers move only while frames run,
// which is why the tests step the engine through the helpers below instead of blocking. The server
// itself is shared by the tests of a suite.
class WebTestBase : public coretest::CoreTest {
 protected:
  WebTestBase() {
    TextureWWWDownloader::resetStatics();
    server->reset();
    e->resources().registerMemory("Scenes/Empty.scene.json", R"({"objects":[]})");
    eng::files::setPersistentDataPath(data_.path());
    eng::http::install(server->client());
  }
  // This body runs before data_ and the base class are destroyed, so the path is let go while the
  // folder still exists and the shared textures are dropped while there is still an engine.
  ~WebTestBase() override {
    eng::files::setPersistentDataPath({});
    TextureWWWDownloader::resetStatics();
  }
  // Called once for each derived suite, so WebRequest and TextureCache each get a server of their
  // own. Starting one per test is avoided, and reset() in the constructor separates the tests.
  static void SetUpTestSuite() { server = new LocalHttpsServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  // Frames, a millisecond apart so the transfers move, until pred() holds or ten seconds passed.
  bool stepUntil(const std::function<bool()>& pred) {
    // The condition is tested before the first frame, so one that already holds costs no step. On
    // a timeout the result is false and the caller's ASSERT_TRUE fails, where a plain wait would
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!pred()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      e->step();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // For checks that something does not happen: it runs a fixed number of frames with real time
  // between them, so an unwanted request would have the chance to reach the server.
  void stepRealFrames(int n) {
    for (int i = 0; i < n; ++i) {
      e->step();
      std::this_thread::sleep_for(2ms);
    }
  }
  // The request is captured by reference and must outlive the wait. Done says nothing about
  // success, so callers check error() themselves.
  bool await(const WWWwrapper& r) {
    return stepUntil([&] { return r.isDone(); });
  }
  // Every file under the data folder, as paths relative to it.
  std::set<std::string> dataFiles() const {
    std::set<std::string> out;
    // Only regular files are listed, not the TextureCache folder itself. Generic paths use forward
    // slashes on each platform, so they compare equal to what cacheName builds.
    for (const auto& f : std::filesystem::recursive_directory_iterator(data_.path()))
      if (f.is_regular_file()) out.insert(std::filesystem::relative(f.path(), data_.path()).generic_string());
    return out;
  }
  // The test works out the expected file name on its own. The address is put in lower case before
  // hashing, so spellings that differ only in case share a file.
  static std::string cacheName(const std::string& address) {
    return "TextureCache/" + eng::crypto::sha256Hex(textrules::toLower(address));
  }
  const std::filesystem::path& dataDir() const { return data_.path(); }

  // Null outside a running suite. It is static because the suite's set-up and tear-down run
  // without a test object.
  static inline LocalHttpsServer* server = nullptr;

 private:
  eng::platform_test::TempDir data_;
};

class WebRequest : public WebTestBase {};
class TextureCache : public WebTestBase {
 protected:
  // The downloader sits on a scene object, so a scene is loaded first. EXPECT is used because
  // ASSERT returns from the function, which a constructor does not allow.
  TextureCache() { EXPECT_TRUE(e->loadSceneNow("Empty")); }
  static std::string picture() { return webtest::fixture("picture.png"); }
  // A PNG of the given size, made by the engine's own encoder.
  std::string pngOfSize(int w, int h) {
    eng::Texture2D t(w, h);
    const auto file = dataDir() / "made.png";
    EXPECT_TRUE(t.encodeToPngFile(file.string()));
    std::string bytes = eng::platform_test::rawFile(file);
    // The file was made inside the data folder, so it has to go again, or dataFiles() would list
    // it beside the cache files.
    std::filesystem::remove(file);
    return bytes;
  }
};

// ---- requests -------------------------------------------------------------------------------

TEST_F(WebRequest, GetAndFormPostSendTheirHeadersAndFields) {
  // The query belongs to the address, the header comes from the map. The server keeps what it saw,
  // and echo() hands that back for the comparison.
  auto get = WWWwrapper::Get(server->url("/echo?q=loop"), {{"X-Squadron", "Jasta 11"}});
  ASSERT_TRUE(await(*get));
  EXPECT_EQ(get->error(), std::nullopt);
  EXPECT_EQ(get->text(), "echo GET");
  auto seen = server->echo();
  EXPECT_EQ(seen.method, "GET");
  EXPECT_EQ(seen.header, "Jasta 11");
  EXPECT_EQ(seen.query, "loop");

  auto post = WWWwrapper::Post(server->url("/echo"), {{"pilot", "Red Baron"}, {"note", "\xC3\xBC & ="}},
                               {{"X-Squadron", "Escadrille 3"}});
  ASSERT_TRUE(await(*post));
  EXPECT_EQ(post->error(), std::nullopt);
  EXPECT_EQ(post->text(), "echo POST");
  seen = server->echo();
  EXPECT_EQ(seen.method, "POST");
  // Fields are joined in the order given. Each byte outside the plain set is escaped: a blank
  // becomes %20 and not a plus sign, and the two UTF-8 bytes of the u with dots become %C3%BC.
  EXPECT_EQ(seen.body, "pilot=Red%20Baron&note=%C3%BC%20%26%20%3D");
  EXPECT_EQ(seen.contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.header, "Escadrille 3");

  // Without a form the two-argument form is a GET.
  WWWwrapper noForm(server->url("/echo"), std::nullopt, {{"X-Squadron", "none"}});
  ASSERT_TRUE(await(noForm));
  EXPECT_EQ(noForm.text(), "echo GET");
  EXPECT_EQ(server->echo().header, "none");
}

TEST_F(WebRequest, ErrorIsNoneOnlyForASuccessfulReply) {
  server->serve("/files/ok.txt", {.body = "fine"});
  server->serve("/files/broken.txt", {.body = "boom", .status = 500});
  struct Case {
    std::string url;
    std::optional<std::string> error;
    int status;
    std::string body;
  };
  // For a refused request the error is the status line, while the body the server sent along stays
  // readable through text().
  const Case cases[] = {
      {server->url("/files/ok.txt"), std::nullopt, 200, "fine"},
      {server->url("/files/missing.txt"), "HTTP/1.1 404 Not Found", 404, "no such file"},
      {server->url("/files/broken.txt"), "HTTP/1.1 500 Internal Server Error", 500, "boom"},
  };
  for (const Case& c : cases) {
    WWWwrapper r(c.url);
    // Checked before any frame has run: the constructor starts the request but does not wait for
    // it.
    EXPECT_TRUE(r.keepWaiting()) << c.url;
    ASSERT_TRUE(await(r)) << c.url;
    EXPECT_FALSE(r.keepWaiting());
    EXPECT_EQ(r.error(), c.error) << c.url;
    EXPECT_EQ(r.statusCode(), c.status) << c.url;
    EXPECT_EQ(r.text(), c.body) << c.url;
  }
  // No server at all: an error text, never none.
  WWWwrapper down("https://127.0.0.1:1/GameConfig.txt");
  ASSERT_TRUE(await(down));
  ASSERT_TRUE(down.error().has_value());
  EXPECT_NE(*down.error(), "");
  EXPECT_EQ(down.statusCode(), 0);
}

TEST_F(WebRequest, Data2StringTakesEveryByteAsTheCharacterOfItsCode) {
  // The lengths are given because the text contains a zero byte, at which a plain literal would
  // end. Four bytes become six: E9 and FF lie above 7F and take two UTF-8 bytes each, A and the
  // zero take one.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"Pilot", "Pilot"},
      {std::string("A\xE9\0\xFF", 4), std::string("A\xC3\xA9\0\xC3\xBF", 6)},
      {"\xC3\xBC", "\xC3\x83\xC2\xBC"},  // UTF-8 bytes are not decoded, each is a character
  };
  for (const auto& [body, expected] : cases) {
    server->serve("/bytes", {.body = body});
    WWWwrapper r(server->url("/bytes"));
    ASSERT_TRUE(await(r));
    // data() keeps the raw bytes, so its size is that of the body even where the converted string
    // is longer.
    EXPECT_EQ(r.data().size(), body.size());
    EXPECT_EQ(r.data2string(), expected) << body;
  }
}

TEST_F(WebRequest, AddressesAreMadeSecure) {
  const std::pair<const char*, const char*> cases[] = {
      {"HTTP://Example.com/KZ3/GameConfig.txt", "https://Example.com/KZ3/GameConfig.txt"},
      {"http://example.com", "https://example.com"},
      {"HtTpS://example.com/a", "HtTpS://example.com/a"},
      {"https://example.com/a", "https://example.com/a"},
      {"example.com/KZ3", "https://example.com/KZ3"},
      {"127.0.0.1:8443/x", "https://127.0.0.1:8443/x"},
      {"", "https://"},
      {"http:/example.com", "https://http:/example.com"},
      {"ftp://example.com", "https://ftp://example.com"},
      {"httpx://example.com", "https://httpx://example.com"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(CloudSave_Utils::GetUrlWithSecureProtocol(in), out) << in;
    EXPECT_EQ(CloudSave_Utils::GetWebGLUrlProxy(in), in);
  }
  EXPECT_EQ(WWWwrapper::EscapeURL("a b&c/\xC3\xBC~"), "a%20b%26c%2F%C3%BC~");
}

TEST_F(WebRequest, Base64ReportsBadInputInsteadOfThrowing) {
  EXPECT_EQ(CloudSave_Utils::EncodeBase64("Aerodrome \xC3\xBC"), "QWVyb2Ryb21lIMO8");
  // An empty optional means bad input, whereas an empty text decodes to an empty text. YQ== gives
  // the bits 011000 010000, whose first eight are the letter a and whose last four are zero. R is
  // 010001, so YR== leaves a one in those unused bits and is refused, although a lenient decoder
  // would also read it as a.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"QWVyb2Ryb21lIMO8", "Aerodrome \xC3\xBC"},
      {"", ""},
      {"YQ==", "a"},
      {"YWI=", "ab"},
      {"YQ", std::nullopt},        // length not a multiple of four
      {"YQ=", std::nullopt},       // short padding
      {"Y===", std::nullopt},      // too much padding
      {"YQ==YQ==", std::nullopt},  // padding inside
      {"YR==", std::nullopt},      // unused bits set
      {"Y!==", std::nullopt},      // outside the alphabet
      {"YW Jj", std::nullopt},     // a blank
      {"YWJj\n", std::nullopt},    // a line break
      {"\xC3\xBC\xC3\xBC", std::nullopt},
  };
  for (const auto& [text, decoded] : cases) EXPECT_EQ(CloudSave_Utils::DecodeBase64(text), decoded) << text;
}

// ---- the picture loader ---------------------------------------------------------------------

TEST_F(TextureCache, OneEntryPerAddressIgnoringCaseAndOneFilePerAddress) {
  server->serve("/promo/pic.png", {.body = picture()});
  server->serve("/other/pic.png", {.body = picture()});
  const std::string lower = server->url("/promo/pic.png");
  // Only the scheme changes its case. The part cut off is the fixed start of the local address, so
  // the port and path of the first spelling are kept.
  const std::string upper = "HTTPS://127.0.0.1:" + lower.substr(std::string("https://127.0.0.1:").size());
  auto a = TextureWWWDownloader::GetTexture(lower);
  auto b = TextureWWWDownloader::GetTexture(upper);
  auto other = TextureWWWDownloader::GetTexture(server->url("/other/pic.png"));
  // Both spellings return the very same entry, so callers share one download and one texture. That
  // is also why the server sees a single hit below.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, other);
  ASSERT_TRUE(TextureWWWDownloader::instance);
  EXPECT_EQ(TextureWWWDownloader::instance->object().name(), "TextureWWWDownloader");
  EXPECT_EQ(TextureWWWDownloader::instance->textures.size(), 2u);

  ASSERT_TRUE(stepUntil([&] { return a->done && other->done; }));
  ASSERT_TRUE(a->texture && other->texture);
  EXPECT_EQ(a->texture->width(), 4);
  EXPECT_EQ(a->texture->height(), 4);
  EXPECT_EQ(server->hits("/promo/pic.png"), 1);
  // Two addresses ending in the same name keep two files, each named by its whole address.
  EXPECT_EQ(dataFiles(), (std::set<std::string>{cacheName(lower), cacheName(server->url("/other/pic.png"))}));
  EXPECT_EQ(cacheName(lower), cacheName(upper));
  EXPECT_EQ(eng::platform_test::rawFile(dataDir() / cacheName(lower)), picture());
}

TEST_F(TextureCache, PictureInTheResourceFolderIsNeverDownloaded) {
  e->resources().registerMemory("Promo/banner.png", picture());
  server->serve("/promo/banner.png", {.body = picture()});
  // The last part of the address, banner.png, is looked up in the folder named here, which finds
  // Promo/banner.png. The entry is complete as soon as the call returns.
  auto entry = TextureWWWDownloader::GetTexture(server->url("/promo/banner.png"), "Promo");
  EXPECT_TRUE(entry->done);
  ASSERT_TRUE(entry->texture);
  EXPECT_EQ(entry->texture->width(), 4);
  stepRealFrames(20);
  EXPECT_EQ(server->hits("/promo/banner.png"), 0);
  EXPECT_EQ(dataFiles(), std::set<std::string>{});
  // Without the folder the same name is fetched.
  auto fetched = TextureWWWDownloader::GetTexture(server->url("/promo/banner.png?v=2"));
  ASSERT_TRUE(stepUntil([&] { return fetched->done; }));
  EXPECT_EQ(server->hits("/promo/banner.png"), 1);
}

TEST_F(TextureCache, FourthDownloadWaitsForOneOfThree) {
  std::vector<std::shared_ptr<TextureWWWDownloader::DownloadedTexture>> entries;
  for (int i = 1; i <= 4; ++i) {
    const std::string path = "/slow/" + std::to_string(i) + ".png";
    server->serve(path, {.body = picture()});
    // The hold must come before the request, or a fast transfer could finish and free its place
    // before the limit is seen.
    server->hold(path);
    entries.push_back(TextureWWWDownloader::GetTexture(server->url(path)));
  }
  // Three transfers are in progress, and the extra frames after this give the fourth a chance to
  // start too early. Its entry exists already, but has no request while it waits.
  ASSERT_TRUE(stepUntil([&] { return server->running() == 3; }));
  stepRealFrames(30);
  EXPECT_EQ(server->running(), 3);
  EXPECT_EQ(server->hits("/slow/4.png"), 0);
  EXPECT_FALSE(entries[3]->request);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(entries[i]->request) << i;

  // The second is let go, not the first, so the place is seen to pass on when any of the three
  // ends. The other two are still held, which the checks below rely on.
  server->release("/slow/2.png");
  ASSERT_TRUE(stepUntil([&] { return entries[1]->done; }));
  ASSERT_TRUE(stepUntil([&] { return server->hits("/slow/4.png") == 1; }));
  EXPECT_FALSE(entries[0]->done);
  EXPECT_FALSE(entries[2]->done);
  for (const char* path : {"/slow/1.png", "/slow/3.png", "/slow/4.png"}) server->release(path);
  ASSERT_TRUE(stepUntil([&] { return entries[0]->done && entries[2]->done && entries[3]->done; }));
  for (const auto& entry : entries) EXPECT_TRUE(entry->texture) << entry->filePath;
}

TEST_F(TextureCache, NewEngineReadsTheCacheFileWithoutARequest) {
  server->serve("/promo/cached.png", {.body = picture()});
  server->serve("/promo/damaged.png", {.body = picture()});
  const std::string cached = server->url("/promo/cached.png");
  const std::string damaged = server->url("/promo/damaged.png");
  auto first = TextureWWWDownloader::GetTexture(cached);
  ASSERT_TRUE(stepUntil([&] { return first->done; }));
  ASSERT_TRUE(first->texture);
  // Planted under the name the downloader will look for. The folder exists by now because the
  // first picture was stored in it.
  ASSERT_TRUE(eng::files::writeText(dataDir() / cacheName(damaged), "not a picture"));

  // The next process: a fresh engine and downloader over the same data folder.
  e.reset();
  coretest::resetCoreStatics();
  TextureWWWDownloader::resetStatics();
  e = std::make_unique<eng::TestEngine>();
  e->resources().registerMemory("Scenes/Empty.scene.json", R"({"objects":[]})");
  eng::files::setPersistentDataPath(dataDir());
  eng::http::install(server->client());
  ASSERT_TRUE(e->loadSceneNow("Empty"));

  const int hitsBefore = server->totalHits();
  auto again = TextureWWWDownloader::GetTexture(cached);
  // Done without a single frame: the picture came from the file during the call. The count taken
  // just before then allows one more hit, the one for the damaged picture.
  EXPECT_TRUE(again->done);
  ASSERT_TRUE(again->texture);
  EXPECT_EQ(again->texture->width(), 4);

  // A damaged cache file is reported and the picture fetched again, replacing it.
  auto redo = TextureWWWDownloader::GetTexture(damaged);
  EXPECT_FALSE(redo->done);
  EXPECT_TRUE(e->log().contains("TextureWWWDownloader: Load from cache exception"));
  ASSERT_TRUE(stepUntil([&] { return redo->done; }));
  EXPECT_TRUE(redo->texture);
  EXPECT_EQ(server->totalHits(), hitsBefore + 1);
  EXPECT_EQ(server->hits("/promo/damaged.png"), 1);
  EXPECT_EQ(eng::platform_test::rawFile(dataDir() / cacheName(damaged)), picture());
}

TEST_F(TextureCache, FailedDownloadIsNotTriedAgain) {
  // A reply that succeeds but is no picture. It fails later than the missing address, at decoding,
  // and has to end in the same state: done, without a texture.
  server->serve("/promo/words.png", {.body = "these are words"});
  auto missing = TextureWWWDownloader::GetTexture(server->url("/promo/none.png"));
  auto words = TextureWWWDownloader::GetTexture(server->url("/promo/words.png"));
  ASSERT_TRUE(stepUntil([&] { return missing->done && words->done; }));
  EXPECT_FALSE(missing->texture);
  EXPECT_FALSE(words->texture);
  EXPECT_TRUE(e->log().contains("TextureWWWDownloader: Texture cast exception"));
  stepRealFrames(30);
  // The failed entry stays in the list and is handed back, so asking again starts no new request.
  // Neither failure leaves a file, so a later start finds no bad cache entry.
  EXPECT_EQ(TextureWWWDownloader::GetTexture(server->url("/promo/none.png")), missing);
  stepRealFrames(10);
  EXPECT_EQ(server->hits("/promo/none.png"), 1);
  EXPECT_EQ(server->hits("/promo/words.png"), 1);
  EXPECT_EQ(dataFiles(), std::set<std::string>{});
}

TEST_F(TextureCache, OversizePictureIsRefusedAndNotStored) {
  std::string heavy = picture();
  // The start is still the proper picture, with zeros added up to one byte over the limit, so its
  // 4 by 4 size gives no reason to refuse it and the weight alone decides.
  heavy.resize(TextureWWWDownloader::kMaxPictureBytes + 1, '\0');
  struct Case {
    std::string path;
    std::string body;
    bool accepted;
  };
  // The limit applies to each side, not to the area. 4097 by 1 has fewer pixels than 4096 by 2 and
  // is still refused, while the latter sits on the edge and passes.
  const Case cases[] = {
      {"/big/wide.png", pngOfSize(4097, 1), false},
      {"/big/tall.png", pngOfSize(1, 4097), false},
      {"/big/heavy.png", heavy, false},
      {"/big/edge.png", pngOfSize(4096, 2), true},
  };
  for (const Case& c : cases) {
    server->serve(c.path, {.body = c.body});
    auto entry = TextureWWWDownloader::GetTexture(server->url(c.path));
    ASSERT_TRUE(stepUntil([&] { return entry->done; })) << c.path;
    EXPECT_EQ(static_cast<bool>(entry->texture), c.accepted) << c.path;
    // The file is on disk exactly when the picture was accepted, so a refused one is not written
    // first and judged later.
    EXPECT_EQ(eng::files::exists(dataDir() / cacheName(server->url(c.path))), c.accepted) << c.path;
  }
  EXPECT_TRUE(e->log().contains("over the limit"));
  // A cache file over the limit is refused the same way.
  const std::string planted = server->url("/big/planted.png");
  ASSERT_TRUE(eng::files::writeText(dataDir() / cacheName(planted), pngOfSize(4097, 1)));
  auto entry = TextureWWWDownloader::GetTexture(planted);
  // A usable cache file would have made the entry done at once, as in the test with the new
  // engine. Not done and no texture means the file was turned down and the loader went on to a
  // download.
  EXPECT_FALSE(entry->done);
  EXPECT_FALSE(entry->texture);
}

TEST_F(TextureCache, AddressCannotChooseWhereItsBytesLand) {
  server->serveAnything({.body = picture()});
  // The addresses try a query, a parent folder, escaped slashes, an empty last part and a second
  // host name for the same server. The first and the last end alike, so a name taken from the end
  // of the address would make them collide.
  const std::vector<std::string> addresses = {
      server->url("/promo/../x?y=1"),
      server->url("/promo/.."),
      server->url("/promo/..%2F..%2Fescape.png"),
      server->url("/promo/"),
      "https://localhost:" + server->url("").substr(std::string("https://127.0.0.1:").size()) + "/x?y=1",
  };
  std::vector<std::shared_ptr<TextureWWWDownloader::DownloadedTexture>> entries;
  for (const std::string& a : addresses) entries.push_back(TextureWWWDownloader::GetTexture(a));
  ASSERT_TRUE(stepUntil([&] {
    for (const auto& entry : entries)
      if (!entry->done) return false;
    return true;
  }));
  std::set<std::string> expected;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    EXPECT_TRUE(entries[i]->texture) << addresses[i];
    expected.insert(cacheName(addresses[i]));
  }
  // The whole folder is compared, so it catches a file that is missing as well as one too many.
  // Five addresses must give five hashed names and nothing else.
  EXPECT_EQ(dataFiles(), expected);
  // Looks one level above the data folder, where a name with a parent step in it would have put
  // the bytes and where dataFiles() does not look.
  for (const char* name : {"x?y=1", "escape.png", "x"})
    EXPECT_FALSE(std::filesystem::exists(dataDir().parent_path() / name)) << name;
}

}  // namespace
