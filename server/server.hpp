// The game's cloud server: accounts and the cloud copy of their saves, answered over HTTPS.
//
// Every action is one form POST to "/Game/Server.php". The reply is plain text holding tags:
// a success tag such as "<LOGIN_OK>", valued tags "<NAME=value>", save blocks, or on a refusal
// "<ERROR=key>" with a translation key of the game. Refusals are ordinary HTTP 200 replies so
// the game shows their key instead of a network error.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "server/storage.hpp"

namespace server {

// Settings the game and the server share, built into both.
struct SharedSettings {
  std::string gameHash;  // the "Hash" every request must carry
  std::string saveSalt;  // appended to a save text before its digest is taken
  static SharedSettings built();
};

// The cost of one Argon2id password hash. The defaults are libsodium's interactive limits;
// tests lower them so that a registration takes microseconds, not tens of milliseconds.
struct HashCost {
  unsigned long long opsLimit = 2;
  std::size_t memLimit = 64u * 1024 * 1024;
};

struct ServerOptions {
  std::string listenAddress = "127.0.0.1";
  int listenPort = 0;          // 0: any free port
  std::string dataDir;         // the SQLite file, cert.pem, key.pem, mail-spool/
  int requestsPerSecond = 50;  // per address; 0 turns the limit off
  HashCost hashCost;
  std::string smtpUrl;  // empty: reset mails go to <dataDir>/mail-spool as .eml files
  std::string mailFrom;
  std::string mailDir = AERODROME_SERVER_MAIL_DIR;  // reset_<LANG>.txt
  std::string publicHost;                           // "host:port" in reset links; empty: the listening address
  // Unix seconds; tests move it to see links expire.
  std::function<std::int64_t()> unixNow;
  // Where the log lines go; by default standard output, flushed per line.
  std::function<void(const std::string&)> log;
  SharedSettings shared = SharedSettings::built();
};

// The limits of what one request may carry.
inline constexpr std::size_t kMaxBodyBytes = 8u * 1024 * 1024;
inline constexpr std::size_t kMaxSaveBytes = 1024u * 1024;
inline constexpr std::size_t kMaxSaves = 100;
inline constexpr std::size_t kMaxProperties = 16;
inline constexpr std::size_t kMaxEmailBytes = 254;
inline constexpr std::int64_t kAccountIdLimit = std::int64_t{1} << 28;
// How long a password-reset link works, in minutes.
inline constexpr int kResetMinutes = 60;

// The actions without the network: a reply for a request body from an address. Safe to call
// from many threads at once.
class CloudService {
 public:
  CloudService(ServerOptions options, std::shared_ptr<Storage> storage);
  ~CloudService();
  CloudService(const CloudService&) = delete;
  CloudService& operator=(const CloudService&) = delete;

  // The reply text for one POST body. Also writes the request's log line.
  [[nodiscard]] std::string handle(std::string_view body, std::string_view address);

  // The page a reset link opens, for the link's "token"; and the answer to its form.
  [[nodiscard]] std::string resetPage(std::string_view token);
  [[nodiscard]] std::string resetSubmit(std::string_view body);
  // The host the reset links name, once the port is known.
  void setPublicHost(std::string host);

  [[nodiscard]] Storage& storage() { return *storage_; }
  void log(const std::string& line) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Storage> storage_;
};

// The HTTPS front of a CloudService.
class HttpsServer {
 public:
  // Makes cert.pem and key.pem in `options.dataDir` when they are missing. Throws
  // std::runtime_error when the certificate cannot be made or loaded.
  HttpsServer(ServerOptions options, std::shared_ptr<Storage> storage);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  // Binds the address; returns the port, or -1 when it cannot be bound.
  int bind();
  // Serves until stop(); blocks. Logs the listening line first.
  void run();
  void stop();
  [[nodiscard]] bool running() const;
  [[nodiscard]] CloudService& service();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The e-mail shape the game checks before it sends one: one "@", a "." in the part
// after it and something after the last ".". The server adds: at most 254 bytes, no control
// characters, blanks or angle brackets.
[[nodiscard]] bool acceptableEmail(std::string_view email);
// 32 lower-case hex digits.
[[nodiscard]] bool isLowerHexDigest(std::string_view text);
// [A-Za-z0-9_]{1,64}
[[nodiscard]] bool isSaveName(std::string_view name);
// Letters, digits and "+/=._-"; keys also without "=" and never empty.
[[nodiscard]] bool isPropertyKey(std::string_view key);
[[nodiscard]] bool isPropertyValue(std::string_view value);

// Writes a self-signed certificate for 127.0.0.1 and localhost when either file is missing.
// Throws std::runtime_error on failure.
void ensureCertificate(const std::string& certFile, const std::string& keyFile);

}  // namespace server
