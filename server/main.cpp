// aerodrome-server: the game's cloud server. See server.hpp for what it answers.
#include <CLI/CLI.hpp>

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "server/server.hpp"
#include "server/storage.hpp"

namespace {

// Flushed per line, because standard output into a pipe or file is otherwise buffered in blocks
// and a waiting reader would see nothing.
void say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// "ADDR:PORT" with PORT 0 to 65535.
bool splitListen(const std::string& text, std::string& address, int& port) {
  // The last colon separates the port, so an address with colons of its own stays whole.
  const std::size_t colon = text.rfind(':');
  // The colon and at most five digits may follow the address, so the sum below ends at 99999 at
  // the most and cannot overflow an int.
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size() || text.size() - colon > 6) return false;
  port = 0;
  for (std::size_t i = colon + 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    port = port * 10 + (text[i] - '0');
  }
  // The address is set before the range check: "a:70000" fills both outputs and still returns
  // false, so a caller must not use them after a refusal.
  address = text.substr(0, colon);
  return port <= 65535;
}

// Written whole under another name first, so a reader never sees half a number.
bool writePortFile(const std::string& file, int port) {
  const std::string tmp = file + ".tmp";
  {
    // The inner block closes the file before the rename. A file that could not be opened is
    // noticed at the flush, since the stream stays failed.
    std::ofstream out(tmp, std::ios::trunc);
    out << port << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  return !ec;
}

}  // namespace

// Returns the exit code: 2 for options that do not fit together, 1 for a failure while starting or
// serving, 0 for a clean end or after the table counts.
static int runServer(int argc, char** argv) {
  CLI::App app{"aerodrome-server: accounts and cloud saves of the game, over HTTPS"};
  std::string listen = "127.0.0.1:47443";
  std::string portFile;
  std::string dataDir;
  std::string dbUrl;
  std::string smtpUrl;
  std::string mailFrom;
  int perSecond = 50;
  bool tableCounts = false;
  app.add_option("--listen", listen, "ADDR:PORT to listen on; port 0 picks a free one");
  app.add_option("--port-file", portFile, "where to write the port once listening");
  app.add_option("--data", dataDir, "folder of the database, certificate and mail spool")->required();
  app.add_option("--db", dbUrl, "PostgreSQL connection URL (default: SQLite in --data)");
  app.add_option("--smtp", smtpUrl, "SMTP server URL for reset mails (default: .eml files in the spool)");
  app.add_option("--mail-from", mailFrom, "sender address of reset mails");
  app.add_option("--limit-requests-per-second", perSecond, "requests per second and address; 0 turns it off")
      ->check(CLI::Range(0, 1000000));
  app.add_flag("--table-counts", tableCounts, "print the rows of each account table and exit");
  // This macro returns from runServer by itself on a parse error, and also after printing the
  // help.
  CLI11_PARSE(app, argc, argv);

  server::ServerOptions options;
  if (!splitListen(listen, options.listenAddress, options.listenPort)) {
    say("aerodrome-server: --listen needs ADDR:PORT");
    return 2;
  }
  options.dataDir = dataDir;
  options.requestsPerSecond = perSecond;
  options.smtpUrl = smtpUrl;
  options.mailFrom = mailFrom;
  if (!smtpUrl.empty() && mailFrom.empty()) {
    say("aerodrome-server: --smtp needs --mail-from");
    return 2;
  }

  // Threads inherit this mask, so the signals stay pending until sigwait takes them. SIGUSR1 is
  // the program's own wake-up call; unblocked, its default action would end the process.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  std::shared_ptr<server::Storage> storage;
  try {
    // Creating the spool folder also creates the data folder above it, which must exist before
    // SQLite opens its file there.
    std::filesystem::create_directories(std::filesystem::path(dataDir) / "mail-spool");
    storage = dbUrl.empty() ? server::openSqliteStorage((std::filesystem::path(dataDir) / "aerodrome.sqlite").string())
                            : server::openPostgresStorage(dbUrl);
  } catch (const std::exception& e) {
    say(std::string("aerodrome-server: ") + e.what());
    return 1;
  }

  // Answered before the server is made, so it needs neither a certificate nor a free port.
  if (tableCounts) {
    try {
      for (const auto& [table, rows] : storage->tableCounts()) say(table + " " + std::to_string(rows));
    } catch (const std::exception& e) {
      say(std::string("aerodrome-server: ") + e.what());
      return 1;
    }
    return 0;
  }

  try {
    server::HttpsServer https(options, storage);
    const int port = https.bind();
    if (port <= 0) {
      say("aerodrome-server: cannot listen on " + listen);
      return 1;
    }
    // Written after bind(), because with port 0 the real number is not known earlier.
    if (!portFile.empty() && !writePortFile(portFile, port)) {
      say("aerodrome-server: cannot write " + portFile);
      return 1;
    }
    // SIGINT and SIGTERM end the server cleanly: a thread of its own waits for them, so the
    // stop runs outside a signal handler. The mask was set before any thread existed.
    std::thread stopper([&https, signals] {
      // SIGUSR1 means that run() has already returned, so there is nothing left to stop.
      int sig = 0;
      sigwait(&signals, &sig);
      if (sig != SIGUSR1) https.stop();
    });
    https.run();
    // When run() ends without a signal, the stopper is still waiting and join() would hang. The
    // wake-up must come before join(), while the thread handle is still valid.
    pthread_kill(stopper.native_handle(), SIGUSR1);
    stopper.join();
  } catch (const std::exception& e) {
    say(std::string("aerodrome-server: ") + e.what());
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  // Whatever escapes (a full disk at the first start, a broken install) ends the server with a
  // message instead of a bare abort.
  try {
    return runServer(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stdout, "aerodrome-server: %s\n", e.what());
  } catch (...) {
    std::fprintf(stdout, "aerodrome-server: stopped by an unknown error\n");
  }
  return 1;
}
