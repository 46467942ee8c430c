// The server killed in the middle of a store: after a restart every acknowledged store is there
// whole, and the one in flight is there whole or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/server_fixture.hpp"

namespace server_test {
namespace {

using namespace std::chrono_literals;

// The built server as a child process on a free port of 127.0.0.1.
class ChildServer {
 public:
  ChildServer(const std::filesystem::path& dir, const std::vector<std::string>& extra) {
    const std::string exe = std::string(AERODROME_BINARY_DIR) + "/aerodrome-server";
    portFile_ = (dir / "port").string();
    // The restart uses the same directory, so a port file left by the first child would be read at
    // once and give the dead server's port.
    std::filesystem::remove(portFile_);
    data_ = (dir / "data").string();
    out_ = (dir / "out.log").string();
    std::vector<std::string> args = {
        exe, "--listen", "127.0.0.1:0", "--port-file", portFile_, "--data", data_, "--limit-requests-per-second", "0"};
    args.insert(args.end(), extra.begin(), extra.end());
    // The pointers lead into the strings of args, which must stay unchanged until execv; the
    // closing null marks the end of the list.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      // Append mode keeps the first run's output when the server is restarted. The child leaves
      // through _exit, so it runs none of the exit handlers inherited from the test process.
      if (!std::freopen(out_.c_str(), "a", stdout)) _exit(126);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    // If no port shows up in time, port_ stays 0 and the constructor returns normally, so callers
    // must check port() before using the server.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(portFile_);
      if (!(in >> port_)) port_ = 0;
      if (port_ == 0) std::this_thread::sleep_for(5ms);
    }
  }
  ~ChildServer() { kill(SIGKILL); }
  ChildServer(const ChildServer&) = delete;
  ChildServer& operator=(const ChildServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url() const { return "https://127.0.0.1:" + std::to_string(port_) + "/Game/Server.php"; }
  [[nodiscard]] std::string caFile() const { return data_ + "/cert.pem"; }
  void kill(int sig) {
    // Covers a failed fork (-1) and a repeated call: the destructor does nothing after an explicit
    // kill.
    if (pid_ <= 0) return;
    ::kill(pid_, sig);
    int status = 0;
    // Waiting reaps the child, so the old process is gone before a new one can open the same data.
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
  int port_ = 0;
  std::string portFile_, data_, out_;
};

class ServerCrash : public ::testing::TestWithParam<std::string> {};

TEST_P(ServerCrash, AKillMidStoreLosesNothingAcknowledgedAndHalvesNothing) {
  eng::platform_test::TempDir dir;
  // Declared before child, so on leaving the test the server is killed before the scratch database
  // object is destroyed.
  std::unique_ptr<ScratchPostgres> scratch;
  std::vector<std::string> db;
  if (GetParam() == "postgresql") {
    if (postgresUrl().empty()) GTEST_SKIP() << "no test database: run tools/pg-test.sh start";
    scratch = std::make_unique<ScratchPostgres>(postgresUrl());
    ASSERT_TRUE(scratch->ok());
    db = {"--db", scratch->url()};
  }
  auto child = std::make_unique<ChildServer>(dir.path(), db);
  ASSERT_GT(child->port(), 0);
  eng::HttpSettings settings;
  settings.caFile = child->caFile();

  // Holds child by reference, so the same lambda reaches the new port after the restart. On a
  // timeout it returns the unfinished request.
  auto send = [&](eng::CurlHttpClient& client, const HttpPairs& form) {
    auto r = client.postForm(child->url(), form);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!r->done() && std::chrono::steady_clock::now() < deadline) {
      client.poll();
      std::this_thread::sleep_for(100us);
    }
    return r;
  };
  {
    eng::CurlHttpClient client(settings);
    ASSERT_EQ(send(client, withLogin(head("RegisterV2"), "crash@b.cd", "pw"))->text().rfind("<LOGIN_OK>", 0), 0u);
  }
  // Every store writes generation g into both saves (large enough that a write takes a while);
  // a killer thread ends the server after a while, wherever it is.
  auto store = [](int g) {
    // The generation follows one letter and ends at the first filler letter, so stoi on
    // "A12aaa..." without its first character gives 12.
    const std::string a = "A" + std::to_string(g) + std::string(200000, 'a');
    const std::string b = "B" + std::to_string(g) + std::string(200000, 'b');
    return withLogin(head("StoreGameSaveV2"), "crash@b.cd", "pw") +
           HttpPairs{{"DataMD5_a", digest(a)}, {"SaveData_a", a}, {"DataMD5_b", digest(b)}, {"SaveData_b", b}};
  };
  int acknowledged = 0;
  int sent = 0;
  std::string firstRefusal;
  std::atomic<int> firstDone{0};
  {
    eng::CurlHttpClient client(settings);
    // Started once a first store is through, so a slow machine still kills mid-stream.
    std::thread killer([&] {
      // The wait is bounded, so the server is killed and the join returns even if no store ever
      // succeeds.
      const auto deadline = std::chrono::steady_clock::now() + 30s;
      while (firstDone.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
      std::this_thread::sleep_for(300ms);
      // Changes only pid_, while the storing thread reads only port_ through url(), so the two
      // need no lock.
      child->kill(SIGKILL);
    });
    for (int g = 1; g < 100000; ++g) {
      // Set before sending: if store 7 gets no <SAVE_OK>, sent is 7 and acknowledged is 6.
      sent = g;
      const auto r = send(client, store(g));
      if (r->text() != "<SAVE_OK>") {
        if (g == 1) firstRefusal = r->error() + " " + r->text();
        break;
      }
      acknowledged = g;
      firstDone = 1;
    }
    killer.join();
  }
  ASSERT_GT(acknowledged, 0) << "the server died before any store: " << firstRefusal;

  // The new server starts before the assignment destroys the old object; this works because the
  // killer has already ended the old process and been joined.
  child = std::make_unique<ChildServer>(dir.path(), db);
  ASSERT_GT(child->port(), 0);
  eng::CurlHttpClient client(settings);
  const std::string load = send(client, withLogin(head("LoadGameSaveV2"), "crash@b.cd", "pw"))->text();
  const auto got = blocks(load);
  ASSERT_EQ(got.size(), 2u) << load.substr(0, 200);
  const auto a = eng::crypto::base64Decode(got[0].text);
  const auto b = eng::crypto::base64Decode(got[1].text);
  ASSERT_TRUE(a && b);
  const int ga = std::stoi(a->substr(1));
  const int gb = std::stoi(b->substr(1));
  EXPECT_EQ(ga, gb) << "a store was written in part";
  // The store in flight may have been committed without its reply arriving, so with 6 acknowledged
  // and 7 sent, both 6 and 7 are right.
  EXPECT_GE(ga, acknowledged) << "an acknowledged store was lost";
  EXPECT_LE(ga, sent);
  // The generation check reads only the leading digits; the digest shows that the long rest of the
  // text is complete too.
  EXPECT_EQ(got[0].digest, digest(*a));
  EXPECT_EQ(got[1].digest, digest(*b));
}

INSTANTIATE_TEST_SUITE_P(, ServerCrash, ::testing::Values("sqlite", "postgresql"), backendName);

}  // namespace
}  // namespace server_test
