// aerodrome-server-load: the cloud server under many players at once.
//
//   aerodrome-server-load --clients 200 --cycles 30 [--db URL] [--rate R]
//
// Starts the real HTTPS server in this process on a free loopback port, with a data folder of
// its own, the per-second request limit off and the default password-hash cost; SQLite in that
// folder unless --db names a PostgreSQL database. Every client gets an account first, untimed,
// and logs in once untimed (the one Argon2id check of its credential; later logins find it
// cached). Then all clients at once run their cycles of login, store and load, each over one
// kept-alive connection whose certificate is checked against the server's cert.pem, and every
// request is timed. Each client sends its next request as soon as it has the last reply, so
// the run shows what the server can do; with --rate the clients together send R requests a
// second instead, each client on a fixed beat, and a request is timed from the moment it was
// due, so that a server falling behind shows in the times. The run ends after at most 120 s,
// finished or not. Prints one line:
//
//   server-load: backend=<b> clients=<n> requests=<n> failures=<n> rate=<r>/s p50=<ms>ms p99=<ms>ms
//
// and exits 0 only when every request was answered as the game expects and the run finished in
// time. The rate is the timed requests over the wall time of the timed part.
#include <curl/curl.h>
#include <sodium.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/crypto.hpp"
#include "engine/platform/http.hpp"
#include "server/server.hpp"
#include "server/storage.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kRunLimit = std::chrono::seconds(120);

const server::SharedSettings kShared = server::SharedSettings::built();

std::string digestOf(const std::string& saveText) { return eng::crypto::md5Hex(saveText + kShared.saveSalt); }

std::string randomHex(std::size_t bytes) { return eng::crypto::toHex(eng::crypto::randomBytes(bytes)); }

std::int64_t randomBelow(std::int64_t limit) {
  std::int64_t v = 0;
  for (auto b : eng::crypto::randomBytes(8)) v = (v << 8) | b;
  return (v & 0x7FFFFFFFFFFFFFFF) % limit;
}

eng::HttpPairs head(const char* action) {
  return {
      {"Action", action}, {"Hash", kShared.gameHash}, {"GameName", "Aerodrome"}, {"GameVersion", "1.0"}, {"SID", ""}};
}

// A save of about the size and shape of the game's career save, different for every cycle.
std::string gameplayText(int client, int cycle) {
  std::string text =
      "{\"version\":3,\"client\":" + std::to_string(client) + ",\"cycle\":" + std::to_string(cycle) + ",\"pilots\":[";
  for (int i = 0; i < 40; ++i) {
    if (i > 0) text += ',';
    text += "{\"name\":\"Pilot " + std::to_string(i) + "\",\"kills\":" + std::to_string((i * 7 + cycle) % 31) +
            ",\"missions\":" + std::to_string(i + cycle) + ",\"medals\":[1,4,9],\"rank\":\"Leutnant\"}";
  }
  text += "]}";
  return text;
}

std::string campaignText(int client) {
  std::string text = "campaign of client " + std::to_string(client) + "\n";
  while (text.size() < 6000) text += "mission;flight;escort;waypoint 1200 800 350;waypoint 400 2100 500\n";
  return text;
}

struct Player {
  std::string email;
  std::string md5;  // the password as the game sends it
  std::int64_t id = 0;
};

// One player's connection: a libcurl handle reused for every request, so the TLS connection is
// kept alive between them.
class Connection {
 public:
  Connection(const std::string& url, const std::string& caFile) : url_(url), caFile_(caFile), curl_(curl_easy_init()) {
    // The body is sent at once: no "Expect: 100-continue" round trip before larger forms.
    headers_ = curl_slist_append(nullptr, "Expect:");
  }
  ~Connection() {
    curl_slist_free_all(headers_);
    if (curl_) curl_easy_cleanup(curl_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Posts the form; true with the body in `reply` when an HTTP 200 reply arrived before the
  // deadline.
  // Why the last post failed.
  [[nodiscard]] const std::string& lastError() const { return lastError_; }

  bool post(const eng::HttpPairs& form, std::string& reply, Clock::time_point deadline) {
    reply.clear();
    if (!curl_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    const std::string body = eng::http::formEncode(form);
    curl_easy_setopt(curl_, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl_, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, &Connection::write);
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply);
    const CURLcode rc = curl_easy_perform(curl_);
    if (rc != CURLE_OK) {
      lastError_ = curl_easy_strerror(rc);
      return false;
    }
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    lastError_ = status == 200 ? "" : "HTTP " + std::to_string(status);
    return status == 200;
  }

 private:
  static std::size_t write(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
  }
  std::string url_;
  std::string caFile_;
  std::string lastError_;
  CURL* curl_;
  curl_slist* headers_ = nullptr;
};

// The times and failures one client saw.
struct ClientResult {
  std::vector<double> millis;
  std::int64_t failures = 0;
  bool timedOut = false;
  std::string firstProblem;
};

class ClientRun {
 public:
  ClientRun(int index, const Player& player, int cycles, Connection& connection, Clock::time_point deadline)
      : index_(index), player_(player), cycles_(cycles), connection_(connection), deadline_(deadline) {
    due_ = Clock::now();
    local_.emplace_back("Custom_1", campaignText(index));
  }

  // The untimed first login: the server checks the password hash once and keeps the result.
  bool warmUp() {
    std::string reply;
    return connection_.post(login(), reply, deadline_) && reply.find("<LOGIN_OK>") != std::string::npos;
  }

  // Paced: one request every `beat`, the first at `start`.
  void pace(Clock::time_point start, Clock::duration beat) {
    due_ = start;
    beat_ = beat;
  }

  void cycles(ClientResult& out) {
    for (int c = 0; c < cycles_; ++c) {
      const std::string gameplay = gameplayText(index_, c);
      if (!timed(out, login(), {"<LOGIN_OK>"})) return;
      if (!timed(out, store(gameplay, c == 0), {"<SAVE_OK>"})) return;
      stored_ = gameplay;
      // The load must give back what was just stored, and the campaign stored in the first cycle.
      if (!timed(out, withLogin(head("LoadGameSaveV2")),
                 {"<##SAVE_gameplay=" + digestOf(stored_) + ">" + eng::crypto::base64Encode(stored_) + "</##SAVE>",
                  "<##SAVE_Custom_1=" + digestOf(local_.front().second)}))
        return;
    }
  }

 private:
  eng::HttpPairs withLogin(eng::HttpPairs form) const {
    form.emplace_back("Mail", player_.email);
    form.emplace_back("Password", player_.md5);
    return form;
  }

  eng::HttpPairs login() const {
    eng::HttpPairs form = withLogin(head("LoginV2"));
    form.emplace_back("DeviceId", "load-" + std::to_string(index_));
    if (!stored_.empty()) form.emplace_back("DataMD5_gameplay", digestOf(stored_));
    for (const auto& [name, text] : local_) form.emplace_back("DataMD5_" + name, digestOf(text));
    return form;
  }

  // The game's store: the changed career save with its text, the campaign with its text and
  // properties the first time and as its digest alone after that.
  eng::HttpPairs store(const std::string& gameplay, bool first) const {
    eng::HttpPairs form = withLogin(head("StoreGameSaveV2"));
    form.emplace_back("DataMD5_gameplay", digestOf(gameplay));
    form.emplace_back("SaveData_gameplay", gameplay);
    for (const auto& [name, text] : local_) {
      form.emplace_back("DataMD5_" + name, digestOf(text));
      if (!first) continue;
      form.emplace_back("SaveData_" + name, text);
      form.emplace_back("SaveData_" + name + "_prop_0_name", "title");
      form.emplace_back("SaveData_" + name + "_prop_0_value", eng::crypto::base64Encode("Load " + name));
      form.emplace_back("SaveData_" + name + "_prop_1_name", "active");
      form.emplace_back("SaveData_" + name + "_prop_1_value", "0");
    }
    return form;
  }

  // One timed request, answered as the game expects when the reply holds every expected piece;
  // false when the run must stop (the deadline passed).
  bool timed(ClientResult& out, const eng::HttpPairs& form, const std::vector<std::string>& expected) {
    std::string reply;
    if (beat_ > Clock::duration::zero()) {
      if (due_ >= deadline_) return stop(out);
      std::this_thread::sleep_until(due_);
    }
    if (nearDeadline()) return stop(out);
    const auto t0 = beat_ > Clock::duration::zero() ? due_ : Clock::now();
    due_ += beat_;
    const bool reached = connection_.post(form, reply, deadline_);
    const auto t1 = Clock::now();
    // A request the deadline cut off is neither counted nor timed: the run stops there.
    if (!reached && nearDeadline()) return stop(out);
    out.millis.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    const bool answered = reached && std::all_of(expected.begin(), expected.end(), [&](const std::string& e) {
                            return reply.find(e) != std::string::npos;
                          });
    if (!answered) {
      ++out.failures;
      if (out.firstProblem.empty())
        out.firstProblem = form.front().second + ": " +
                           (reached ? reply.substr(0, 120) : "no reply (" + connection_.lastError() + ")");
    }
    return true;
  }

  // Less than the millisecond that a request's time limit can still be set to.
  [[nodiscard]] bool nearDeadline() const { return deadline_ - Clock::now() < std::chrono::milliseconds(1); }

  static bool stop(ClientResult& out) {
    out.timedOut = true;
    return false;
  }

  int index_;
  const Player& player_;
  int cycles_;
  Connection& connection_;
  Clock::time_point deadline_;
  std::vector<std::pair<std::string, std::string>> local_;
  std::string stored_;
  Clock::time_point due_;
  Clock::duration beat_ = Clock::duration::zero();
};

// Accounts straight into the storage, with the hash the server would make for them: the
// server lets one address register only a few accounts an hour, and the hashing is not what
// is measured.
bool makeAccounts(server::Storage& storage, std::vector<Player>& players, Clock::time_point deadline) {
  const std::string word = randomHex(6);
  for (std::size_t i = 0; i < players.size(); ++i) {
    players[i].email = "load-" + word + "-" + std::to_string(i) + "@example.org";
    players[i].md5 = eng::crypto::md5Hex("password-" + word + "-" + std::to_string(i));
  }
  std::vector<std::string> hashes(players.size());
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const server::HashCost cost;
  const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u);
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w)
    threads.emplace_back([&] {
      for (std::size_t i = next++; i < players.size() && Clock::now() < deadline; i = next++) {
        std::array<char, crypto_pwhash_STRBYTES> out{};
        if (crypto_pwhash_str(out.data(), players[i].md5.data(), players[i].md5.size(), cost.opsLimit, cost.memLimit) !=
            0) {
          failed = true;
          return;
        }
        hashes[i] = out.data();
      }
    });
  for (auto& t : threads) t.join();
  if (failed || Clock::now() >= deadline) return false;
  for (std::size_t i = 0; i < players.size(); ++i) {
    server::Account a;
    a.email = players[i].email;
    a.emailKey = players[i].email;  // already lower case
    a.passwordHash = hashes[i];
    a.passwordStamp = randomBelow(std::int64_t{1} << 62);
    server::CreateResult made = server::CreateResult::IdTaken;
    for (int attempt = 0; attempt < 16 && made == server::CreateResult::IdTaken; ++attempt) {
      a.id = 1 + randomBelow(server::kAccountIdLimit - 1);
      made = storage.createAccount(a);
    }
    if (made != server::CreateResult::Created) return false;
    players[i].id = a.id;
  }
  return true;
}

// The nearest-rank percentile of sorted values.
double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0.0;
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

void problem(const std::string& text) { std::fprintf(stderr, "server-load: %s\n", text.c_str()); }

int runLoad(int clients, int cycles, const std::string& dbUrl, double rate) {
  const auto started = Clock::now();
  const auto deadline = started + kRunLimit;
  if (sodium_init() < 0) {
    problem("libsodium cannot start");
    return 1;
  }
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("aerodrome-server-load-" + randomHex(6));
  std::filesystem::create_directories(dir / "mail-spool");

  std::shared_ptr<server::Storage> storage = dbUrl.empty()
                                                 ? server::openSqliteStorage((dir / "aerodrome.sqlite").string())
                                                 : server::openPostgresStorage(dbUrl);
  const std::string backend = storage->backendName();

  server::ServerOptions options;
  options.dataDir = dir.string();
  options.requestsPerSecond = 0;
  options.log = [](const std::string&) {};  // one line per request would be the bulk of the work
  auto https = std::make_unique<server::HttpsServer>(options, storage);
  const int port = https->bind();
  if (port <= 0) {
    problem("cannot listen on 127.0.0.1");
    return 1;
  }
  std::thread serverThread([&https] { https->run(); });
  while (!https->running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/Game/Server.php";
  const std::string caFile = (dir / "cert.pem").string();

  std::vector<Player> players(static_cast<std::size_t>(clients));
  std::int64_t setupFailures = 0;
  bool timedOut = false;
  if (!makeAccounts(*storage, players, deadline)) {
    problem("the accounts could not be made");
    ++setupFailures;
  }

  std::vector<ClientResult> results(players.size());
  std::vector<std::unique_ptr<Connection>> connections;
  for (std::size_t i = 0; i < players.size(); ++i) connections.push_back(std::make_unique<Connection>(url, caFile));
  std::atomic<std::int64_t> warmUpFailures{0};
  std::latch hashed(static_cast<std::ptrdiff_t>(players.size()));
  std::latch ready(static_cast<std::ptrdiff_t>(players.size()) + 1);
  std::latch go(1);
  Clock::time_point timedStart;
  Clock::time_point paceStart;
  // With a rate, client i sends every clients/rate seconds, the clients spread over one beat.
  const auto beat = rate > 0 ? std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(static_cast<double>(clients) / rate))
                             : Clock::duration::zero();
  std::vector<std::thread> threads;
  if (setupFailures == 0) {
    for (std::size_t i = 0; i < players.size(); ++i)
      threads.emplace_back([&, i] {
        ClientRun run(static_cast<int>(i), players[i], cycles, *connections[i], deadline);
        if (!run.warmUp()) ++warmUpFailures;
        hashed.arrive_and_wait();
        // Once more, quickly, so that no connection waited long enough to be closed as idle.
        if (!run.warmUp()) ++warmUpFailures;
        ready.count_down();
        go.wait();
        if (beat > Clock::duration::zero())
          run.pace(paceStart + beat * static_cast<Clock::rep>(i) / static_cast<Clock::rep>(players.size()), beat);
        if (warmUpFailures == 0) run.cycles(results[i]);
      });
    ready.arrive_and_wait();
    timedStart = Clock::now();
    paceStart = timedStart;
    go.count_down();
    for (auto& t : threads) t.join();
  }
  const auto timedEnd = Clock::now();
  if (warmUpFailures > 0) problem(std::to_string(warmUpFailures.load()) + " first logins failed");

  // The connections close before the server stops, so that no worker waits on a kept-alive one.
  connections.clear();
  // The accounts leave a shared database as they came; a failure here changes no result.
  if (!dbUrl.empty()) {
    try {
      for (const Player& p : players)
        if (p.id != 0) storage->deleteAccount(p.id);
    } catch (const std::exception& e) {
      problem(std::string("the accounts were not all removed: ") + e.what());
    }
  }
  https->stop();
  serverThread.join();
  https.reset();
  storage.reset();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  curl_global_cleanup();

  std::vector<double> millis;
  std::int64_t failures = setupFailures + warmUpFailures;
  int told = 0;
  for (const ClientResult& r : results) {
    millis.insert(millis.end(), r.millis.begin(), r.millis.end());
    failures += r.failures;
    timedOut = timedOut || r.timedOut;
    // The first problems of a few clients say enough; the count is in the result line.
    if (r.failures > 0 && told++ < 5) problem(r.firstProblem);
  }
  if (timedOut || Clock::now() >= deadline) {
    timedOut = true;
    problem("stopped at the deadline of " + std::to_string(kRunLimit.count()) + " s");
  }
  std::sort(millis.begin(), millis.end());
  const double seconds = setupFailures == 0 ? std::chrono::duration<double>(timedEnd - timedStart).count() : 0.0;
  const double achieved = seconds > 0 ? static_cast<double>(millis.size()) / seconds : 0.0;
  std::printf("server-load: backend=%s clients=%d requests=%zu failures=%lld rate=%.1f/s p50=%.2fms p99=%.2fms\n",
              backend.c_str(), clients, millis.size(), static_cast<long long>(failures), achieved,
              percentile(millis, 0.50), percentile(millis, 0.99));
  std::fflush(stdout);
  return failures > 0 || timedOut ? 1 : 0;
}

int runMain(int argc, char** argv) {
  CLI::App app{"aerodrome-server-load: many players logging in, storing and loading at once"};
  int clients = 200;
  int cycles = 30;
  std::string dbUrl;
  double rate = 0;
  app.add_option("--clients", clients, "players at once")->check(CLI::Range(1, 2000));
  app.add_option("--cycles", cycles, "login, store and load cycles per player")->check(CLI::Range(1, 100000));
  app.add_option("--db", dbUrl, "PostgreSQL connection URL (default: SQLite in a temporary folder)");
  app.add_option("--rate", rate, "requests per second of all clients together (default: as fast as answered)")
      ->check(CLI::Range(0.0, 1e6));
  CLI11_PARSE(app, argc, argv);
  return runLoad(clients, cycles, dbUrl, rate);
}

}  // namespace

int main(int argc, char** argv) {
  // A database that cannot be opened, a port that cannot be bound: said on one line, exit 1.
  try {
    return runMain(argc, argv);
  } catch (const std::exception& e) {
    problem(e.what());
  } catch (...) {
    problem("stopped by an unknown error");
  }
  return 1;
}
