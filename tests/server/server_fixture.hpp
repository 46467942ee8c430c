// A cloud server on 127.0.0.1 for one test, reached over real HTTPS by the engine's web client
// with certificate checks on (the server's own certificate is the only trusted one).
#pragma once

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sodium.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/platform/crypto.hpp"
#include "engine/platform/http.hpp"
#include "engine/platform/temp_dir.hpp"
#include "server/server.hpp"
#include "server/storage.hpp"

namespace server_test {

using eng::HttpPairs;

inline const std::string kHash = server::SharedSettings::built().gameHash;
inline const std::string kSalt = server::SharedSettings::built().saveSalt;

inline std::string md5(const std::string& s) { return eng::crypto::md5Hex(s); }
inline std::string digest(const std::string& saveText) { return md5(saveText + kSalt); }

// The head every request of the game begins with.
inline HttpPairs head(const std::string& action) {
  return {{"Action", action}, {"Hash", kHash}, {"GameName", "Aerodrome"}, {"GameVersion", "1.0"}, {"SID", ""}};
}

inline HttpPairs withLogin(HttpPairs form, const std::string& mail, const std::string& password) {
  form.emplace_back("Mail", mail);
  form.emplace_back("Password", md5(password));
  return form;
}

inline HttpPairs operator+(HttpPairs a, const HttpPairs& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One save block of a reply, read the way the game reads it.
struct Block {
  std::string name;
  std::string digest;
  std::vector<std::pair<std::string, std::string>> properties;
  std::string text;  // still Base64
};

inline std::vector<Block> blocks(const std::string& reply) {
  std::vector<Block> out;
  std::size_t p = 0;
  while ((p = reply.find("<##SAVE_", p)) != std::string::npos) {
    const std::size_t eq = reply.find('=', p);
    const std::size_t gt = reply.find('>', eq);
    const std::size_t end = reply.find("</##SAVE>", gt);
    if (eq == std::string::npos || gt == std::string::npos || end == std::string::npos) break;
    Block b;
    b.name = reply.substr(p + 8, eq - p - 8);
    std::string headText = reply.substr(eq + 1, gt - eq - 1);
    std::size_t sp = headText.find(' ');
    b.digest = headText.substr(0, sp);
    while (sp != std::string::npos) {
      const std::size_t next = headText.find(' ', sp + 1);
      const std::string piece = headText.substr(sp + 1, next == std::string::npos ? next : next - sp - 1);
      const std::size_t e = piece.find('=');
      b.properties.emplace_back(piece.substr(0, e), piece.substr(e + 1));
      sp = next;
    }
    b.text = reply.substr(gt + 1, end - gt - 1);
    out.push_back(std::move(b));
    p = end + 9;
  }
  return out;
}

struct Answer {
  int status = 0;
  std::string error;
  std::string text;
};

// The URL of the test database that tools/pg-test.sh started, or "" when there is none.
inline std::string postgresUrl() {
  if (const char* env = std::getenv("AERODROME_PG_URL"); env && *env) return env;
  std::string url = eng::platform_test::rawFile(std::string(AERODROME_BINARY_DIR) + "/pg/url");
  while (!url.empty() && (url.back() == '\n' || url.back() == '\r')) url.pop_back();
  return url;
}

// A database of its own for one test on the shared test server, dropped when the test ends,
// so tests can run side by side.
class ScratchPostgres {
 public:
  explicit ScratchPostgres(const std::string& url) : adminUrl_(url) {
    name_ = "aerodrome_test_" + eng::crypto::toHex(eng::crypto::randomBytes(6));
    ok_ = exec("CREATE DATABASE " + name_);
    const std::size_t slash = url.rfind('/');
    url_ = url.substr(0, slash + 1) + name_;
  }
  ~ScratchPostgres() {
    if (ok_) exec("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
  }
  ScratchPostgres(const ScratchPostgres&) = delete;
  ScratchPostgres& operator=(const ScratchPostgres&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const std::string& url() const { return url_; }

 private:
  // The name is made here of hex digits, never taken from outside.
  bool exec(const std::string& sql) {
    PGconn* c = PQconnectdb(adminUrl_.c_str());
    bool done = false;
    if (PQstatus(c) == CONNECTION_OK) {
      PGresult* r = PQexec(c, sql.c_str());
      done = PQresultStatus(r) == PGRES_COMMAND_OK;
      PQclear(r);
    }
    PQfinish(c);
    return done;
  }
  std::string adminUrl_;
  std::string name_;
  std::string url_;
  bool ok_ = false;
};

// Names the instantiations "sqlite" and "postgresql", the ends of the tests' names.
inline std::string backendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

class ServerFixture : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (!openBackend()) return;
    start(options());
  }
  void TearDown() override { stop(); }

  // Without a database there is nothing to test; tools/pg-test.sh start provides one.
  static void skipWithoutDatabase() { GTEST_SKIP() << "no test database: run tools/pg-test.sh start"; }

  // False (and the test skipped) when the backend is PostgreSQL and no test database runs.
  bool openBackend() {
    if (GetParam() == "postgresql") {
      const std::string url = postgresUrl();
      if (url.empty()) {
        skipWithoutDatabase();
        return false;
      }
      scratch = std::make_unique<ScratchPostgres>(url);
      EXPECT_TRUE(scratch->ok()) << url;
      if (!scratch->ok()) return false;
      storage = server::openPostgresStorage(scratch->url());
    } else {
      storage = server::openSqliteStorage((dir.path() / "aerodrome.sqlite").string());
    }
    return true;
  }

  // Cheap password hashes: the tests are about the protocol, not the hash's cost.
  server::ServerOptions options() {
    server::ServerOptions o;
    o.dataDir = dir.path().string();
    o.requestsPerSecond = 0;
    o.hashCost = {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
    o.unixNow = [this] { return clockNow.load(); };
    o.log = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      logLines.push_back(line);
    };
    return o;
  }

  void start(server::ServerOptions o) {
    https = std::make_unique<server::HttpsServer>(std::move(o), storage);
    port = https->bind();
    ASSERT_GT(port, 0);
    thread = std::thread([this] { https->run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!https->running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    eng::HttpSettings s;
    s.caFile = (dir.path() / "cert.pem").string();
    client = std::make_unique<eng::CurlHttpClient>(s);
  }

  void stop() {
    if (!https) return;
    // The client goes first: its kept-alive connections would hold the server's workers until
    // they time out.
    client.reset();
    stopSecond();
    https->stop();
    if (thread.joinable()) thread.join();
    https.reset();
    storage.reset();
  }

  // A second server in the same data folder (so with the same certificate) over its own
  // connection to `other`, as a second machine in front of one database would be. Returns its
  // port.
  int startSecond(std::shared_ptr<server::Storage> other) {
    secondStorage = std::move(other);
    secondHttps = std::make_unique<server::HttpsServer>(options(), secondStorage);
    const int p = secondHttps->bind();
    EXPECT_GT(p, 0);
    if (p <= 0) return p;
    secondThread = std::thread([this] { secondHttps->run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!secondHttps->running() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return p;
  }

  void stopSecond() {
    if (!secondHttps) return;
    secondHttps->stop();
    if (secondThread.joinable()) secondThread.join();
    secondHttps.reset();
    secondStorage.reset();
  }

  [[nodiscard]] std::string url() const { return "https://127.0.0.1:" + std::to_string(port) + "/Game/Server.php"; }

  Answer post(const HttpPairs& fields) { return finish(client->postForm(url(), fields)); }

  std::string reply(const HttpPairs& fields) {
    const Answer a = post(fields);
    EXPECT_EQ(a.error, "");
    EXPECT_EQ(a.status, 200);
    return a.text;
  }

  std::map<std::string, std::int64_t> counts() {
    std::map<std::string, std::int64_t> out;
    for (const auto& [t, n] : storage->tableCounts()) out[t] = n;
    return out;
  }

  std::string registerAccount(const std::string& mail, const std::string& password, bool newsletter = false) {
    return reply(withLogin(head("RegisterV2"), mail, password) +
                 HttpPairs{{"Newsletter", newsletter ? "1" : "0"}, {"DeviceId", "device-1"}, {"FirstLogin", "1"}});
  }

  std::vector<std::string> log() {
    std::lock_guard lock(logMutex);
    return logLines;
  }

  eng::platform_test::TempDir dir;
  std::unique_ptr<ScratchPostgres> scratch;
  std::shared_ptr<server::Storage> storage;
  std::unique_ptr<server::HttpsServer> https;
  std::unique_ptr<eng::CurlHttpClient> client;
  std::thread thread;
  int port = 0;
  std::shared_ptr<server::Storage> secondStorage;
  std::unique_ptr<server::HttpsServer> secondHttps;
  std::thread secondThread;
  std::atomic<std::int64_t> clockNow{1'800'000'000};
  std::mutex logMutex;
  std::vector<std::string> logLines;

 protected:
  Answer finish(const std::shared_ptr<eng::WebRequest>& r) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r->done() && std::chrono::steady_clock::now() < deadline) {
      client->poll();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_TRUE(r->done());
    return {r->statusCode(), r->error(), r->text()};
  }
};

}  // namespace server_test
