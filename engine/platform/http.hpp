// Web requests that run in the background of the frame loop.
//
// A request is started with HttpClient::get() or postForm() and returns at once; the engine
// calls HttpClient::poll() once per frame, which moves every transfer forward and marks
// finished ones done(). Nothing completes between polls and no callback runs on another
// thread, so game code simply checks done() each frame. Main thread only.
//
// Only http:// and https:// addresses are fetched (redirects included); anything else
// completes at once with an error, as does a header containing a line break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

enum class HttpMethod { Get, PostForm };

// Ordered name/value pairs: headers or form fields, sent in the order given.
using HttpPairs = std::vector<std::pair<std::string, std::string>>;

// One request and, once done(), its reply. Shared between the caller and the client; the
// client keeps it alive until it finishes even if the caller lets go.
class WebRequest {
 public:
  // Made by an HttpClient for one request; game code only receives them.
  WebRequest(std::string url, HttpMethod method) : url_(std::move(url)), method_(method) {}
  virtual ~WebRequest() = default;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  [[nodiscard]] const std::string& url() const { return url_; }
  [[nodiscard]] HttpMethod method() const { return method_; }
  // True once the request finished, failed or was disposed. Never goes back to false.
  [[nodiscard]] bool done() const { return done_; }
  // Empty on success; otherwise why it failed: the network error, or the status line (such as
  // "HTTP/1.1 404 Not Found") when the server answered with a status of 400 or more.
  [[nodiscard]] const std::string& error() const { return error_; }
  // The reply body (also for error statuses); empty until done.
  [[nodiscard]] const std::string& text() const { return body_; }
  // The reply body as bytes (a copy).
  [[nodiscard]] std::vector<std::uint8_t> bytes() const { return {body_.begin(), body_.end()}; }
  // The HTTP status of a complete reply, or 0 if none arrived (network error, abort, reply
  // over the size cap).
  [[nodiscard]] int statusCode() const { return status_; }
  // Stops the transfer if it is still running (it ends done() with error "aborted") and
  // releases the reply body.
  void dispose();
  [[nodiscard]] bool disposed() const { return disposed_; }

 protected:
  // Called by the client that runs this request, once. Ignored after dispose().
  void complete(int status, std::string body, std::string error);

 private:
  std::string url_;
  HttpMethod method_;
  bool done_ = false;
  bool disposed_ = false;
  int status_ = 0;
  std::string body_;
  std::string error_;
};

// Starts requests and advances them when polled.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  // Starts a GET of `url` with extra `headers`.
  [[nodiscard]] std::shared_ptr<WebRequest> get(std::string_view url, const HttpPairs& headers = {});
  // Starts a POST of `fields` as application/x-www-form-urlencoded (UTF-8, in the given order).
  std::shared_ptr<WebRequest> postForm(std::string_view url, const HttpPairs& fields, const HttpPairs& headers = {});
  // Advances every running transfer and completes those that finished. Call once per frame.
  virtual void poll() = 0;

 protected:
  // A request that already passed the address and header checks.
  struct Outgoing {
    std::string url;
    HttpMethod method;
    HttpPairs fields;
    HttpPairs headers;
  };
  virtual std::shared_ptr<WebRequest> start(Outgoing request) = 0;
  // Told about a request that was refused before start() (bad address or header); it has
  // already completed with an error.
  virtual void noteRefused(const Outgoing& request) {}
  // A request object the implementation can complete.
  class Request : public WebRequest {
   public:
    using WebRequest::complete;
    using WebRequest::WebRequest;
  };

 private:
  std::shared_ptr<WebRequest> send(Outgoing request);
};

// Limits and trust settings of the real client.
struct HttpSettings {
  std::string caFile;                             // PEM bundle to trust instead of the system's; empty = system
  long connectTimeoutSeconds = 15;                // connecting, including the TLS handshake
  long timeoutSeconds = 60;                       // the whole transfer
  std::size_t maxReplyBytes = 64u * 1024 * 1024;  // larger replies fail with an error
  std::string userAgent = "Aerodrome";
};

// The real client: all transfers share one libcurl multi handle that poll() drives without
// blocking. Certificates and host names are always verified.
class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpSettings settings = {});
  // Aborts every running transfer (they end with error "aborted").
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  void poll() override;
  // Transfers started and not yet finished.
  [[nodiscard]] std::size_t activeCount() const;
  [[nodiscard]] const HttpSettings& settings() const;

 protected:
  std::shared_ptr<WebRequest> start(Outgoing request) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A canned reply for FakeHttpClient.
struct FakeReply {
  std::string body = {};
  std::string error = {};  // non-empty: fails with this text like a network error (status 0)
  int status = 200;        // 400 or more without an error text fails with "HTTP <status>"
  int delayFrames = 0;     // poll() calls before the reply arrives; 0 = done at once
};

// A client for unit tests that never touches the network.
class FakeHttpClient final : public HttpClient {
 public:
  // What a request asked for, kept for assertions.
  struct Record {
    std::string url;
    HttpMethod method;
    HttpPairs fields;
    HttpPairs headers;
  };

  // Answers requests whose URL contains `urlSubstring` (plain substring, not a pattern). When
  // several match, the one added last wins, so a test can override an earlier reply.
  void reply(std::string urlSubstring, FakeReply reply);
  // Forgets all replies (recorded requests are kept).
  void clearReplies() { replies_.clear(); }

  void poll() override;

  // Every request made, in order, including refused ones.
  [[nodiscard]] const std::vector<Record>& requests() const { return records_; }
  // Requests still waiting for their delay to run out.
  [[nodiscard]] std::size_t pendingCount() const { return pending_.size(); }

 protected:
  std::shared_ptr<WebRequest> start(Outgoing request) override;
  void noteRefused(const Outgoing& request) override;

 private:
  struct Pending {
    std::shared_ptr<Request> request;
    FakeReply reply;
    int framesLeft;
  };
  static void finish(Request& request, const FakeReply& reply);
  std::vector<std::pair<std::string, FakeReply>> replies_;
  std::vector<Pending> pending_;
  std::vector<Record> records_;
};

namespace http {

// True for an absolute http:// or https:// URL (scheme in any case) with a non-empty host and
// no spaces or control characters.
[[nodiscard]] bool isWebUrl(std::string_view url);

// `fields` as an application/x-www-form-urlencoded body: name=value joined by '&', both
// percent-encoded (spaces become %20).
[[nodiscard]] std::string formEncode(const HttpPairs& fields);

// The process-wide client. If none is installed, a CurlHttpClient with default settings is
// installed and a warning logged.
[[nodiscard]] HttpClient& client();
// Replaces the process-wide client (takes ownership; the old one aborts its transfers).
void install(std::unique_ptr<HttpClient> client);

}  // namespace http
}  // namespace eng
