// A web server on 127.0.0.1 for the tests of the game's downloads: HTTPS with a certificate made
// for the run, which only a client given that certificate as its trust anchor accepts (so the
// client's certificate checks stay on). Replies are set per path; every request is counted, GET
// replies can be held back until the test lets them go, and "/echo" answers with what it saw.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "engine/platform/http.hpp"
#include "engine/platform/temp_dir.hpp"

namespace webtest {

using namespace std::chrono_literals;

// A throw-away certificate authority for 127.0.0.1 and localhost, written as PEM files.
inline void writeCertificate(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  ASSERT_TRUE(key && cert);
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] :
       {std::pair{NID_basic_constraints, "critical,CA:TRUE"}, std::pair{NID_subject_key_identifier, "hash"},
        std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    EXPECT_EQ(X509_add_ext(cert, ext, -1), 1) << value;
    X509_EXTENSION_free(ext);
  }
  EXPECT_GT(X509_sign(cert, key, EVP_sha256()), 0);
  FILE* f = std::fopen(certFile.c_str(), "w");
  EXPECT_EQ(PEM_write_X509(f, cert), 1);
  std::fclose(f);
  f = std::fopen(keyFile.c_str(), "w");
  EXPECT_EQ(PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr), 1);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
}

class LocalHttpsServer {
 public:
  struct Reply {
    std::string body;
    int status = 200;
    std::string contentType = "application/octet-stream";
  };
  // What "/echo" saw last.
  struct Echo {
    std::string method, body, contentType, header, query;
  };

  LocalHttpsServer() {
    writeCertificate(certFile(), dir_ / "key.pem");
    server_ = std::make_unique<httplib::SSLServer>(certFile().c_str(), (dir_ / "key.pem").c_str());
    EXPECT_TRUE(server_->is_valid());
    auto echo = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      ++hits_[req.path];
      echo_ = {req.method, req.body, req.get_header_value("Content-Type"), req.get_header_value("X-Squadron"),
               req.get_param_value("q")};
      res.set_content("echo " + req.method, "text/plain");
    };
    server_->Get("/echo", echo);
    server_->Post("/echo", echo);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++hits_[req.path];
      ++running_;
      changed_.notify_all();
      changed_.wait_for(lock, 10s, [&] { return !held_.contains(req.path); });
      --running_;
      const auto it = replies_.find(req.path);
      if (it == replies_.end() && anything_) {
        res.status = anything_->status;
        res.set_content(anything_->body, anything_->contentType);
      } else if (it == replies_.end()) {
        res.status = 404;
        res.set_content("no such file", "text/plain");
      } else {
        res.status = it->second.status;
        res.set_content(it->second.body, it->second.contentType);
      }
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    EXPECT_GT(port_, 0);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LocalHttpsServer() {
    {
      std::lock_guard lock(mutex_);
      held_.clear();
    }
    changed_.notify_all();
    server_->stop();
    thread_.join();
  }
  LocalHttpsServer(const LocalHttpsServer&) = delete;
  LocalHttpsServer& operator=(const LocalHttpsServer&) = delete;

  [[nodiscard]] std::string host() const { return "https://127.0.0.1:" + std::to_string(port_); }
  [[nodiscard]] std::string url(const std::string& path) const { return host() + path; }
  [[nodiscard]] std::filesystem::path certFile() const { return dir_ / "cert.pem"; }
  // A real web client that trusts this server's certificate.
  [[nodiscard]] std::unique_ptr<eng::CurlHttpClient> client() const {
    eng::HttpSettings settings;
    settings.caFile = certFile().string();
    return std::make_unique<eng::CurlHttpClient>(settings);
  }

  void serve(const std::string& path, Reply reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  // Back to no replies, nothing held and nothing counted (each test starts from here).
  void reset() {
    {
      std::lock_guard lock(mutex_);
      replies_.clear();
      hits_.clear();
      held_.clear();
      anything_.reset();
    }
    changed_.notify_all();
  }
  // The reply for every path without one of its own.
  void serveAnything(Reply reply) {
    std::lock_guard lock(mutex_);
    anything_ = std::move(reply);
  }
  void forget(const std::string& path) {
    std::lock_guard lock(mutex_);
    replies_.erase(path);
  }
  // GETs of `path` wait until release(path).
  void hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    held_.insert(path);
  }
  void release(const std::string& path) {
    {
      std::lock_guard lock(mutex_);
      held_.erase(path);
    }
    changed_.notify_all();
  }
  [[nodiscard]] int hits(const std::string& path) {
    std::lock_guard lock(mutex_);
    const auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }
  [[nodiscard]] int totalHits() {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& [path, count] : hits_) n += count;
    return n;
  }
  // Requests inside the GET handler right now (held ones included).
  [[nodiscard]] int running() {
    std::lock_guard lock(mutex_);
    return running_;
  }
  // Waits up to ten seconds until `n` requests are inside the handler.
  bool waitRunning(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return running_ >= n; });
  }
  [[nodiscard]] Echo echo() {
    std::lock_guard lock(mutex_);
    return echo_;
  }

 private:
  eng::platform_test::TempDir dir_;
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, Reply> replies_;
  std::map<std::string, int> hits_;
  std::set<std::string> held_;
  int running_ = 0;
  std::optional<Reply> anything_;
  Echo echo_;
};

// The bytes of a fixture file of tests/fixtures/downloads.
inline std::string fixture(const std::string& name) {
  auto text = eng::files::readText(std::filesystem::path(AERODROME_FIXTURES_DIR) / "downloads" / name);
  EXPECT_TRUE(text) << name;
  return text ? *text : std::string();
}

}  // namespace webtest
