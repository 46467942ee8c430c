// WWWwrapper: one web request as game code awaits it.
//
// A GET, or a form POST when a form is given, with optional request headers, started at once on
// the process-wide web client. It is awaitable: a timed task that does `co_await request` (a
// shared_ptr) resumes in the first frame in which the request is done. The caller reads
// `error()` first; no error means the reply is usable. Nothing is retried. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/http.hpp"

class WWWwrapper {
 public:
  // Starts a GET of `url`; each header pair is set on the request.
  explicit WWWwrapper(std::string_view url, const eng::HttpPairs& headers = {});
  // Starts a form POST of `form`'s fields when a form is given, else a GET.
  WWWwrapper(std::string_view url, const std::optional<eng::HttpPairs>& form, const eng::HttpPairs& headers);
  ~WWWwrapper() = default;
  WWWwrapper(const WWWwrapper&) = delete;
  WWWwrapper& operator=(const WWWwrapper&) = delete;

  // Shared forms, which timed tasks can await.
  [[nodiscard]] static std::shared_ptr<WWWwrapper> Get(std::string_view url, const eng::HttpPairs& headers = {});
  [[nodiscard]] static std::shared_ptr<WWWwrapper> Post(std::string_view url, const eng::HttpPairs& form,
                                                        const eng::HttpPairs& headers = {});

  // True while the request is not done (what an awaiting task tests).
  [[nodiscard]] bool keepWaiting() const { return !isDone(); }
  [[nodiscard]] bool isDone() const { return request_->done(); }
  [[nodiscard]] bool done() const { return isDone(); }
  // None when the request had neither a network error nor an HTTP error status; otherwise the
  // request's error text. Meaningful once done.
  [[nodiscard]] std::optional<std::string> error() const;
  // The HTTP status of a complete reply; 0 when none arrived.
  [[nodiscard]] int statusCode() const { return request_->statusCode(); }
  // The reply body as text, and as bytes.
  [[nodiscard]] const std::string& text() const { return request_->text(); }
  [[nodiscard]] std::vector<std::uint8_t> data() const { return request_->bytes(); }
  // The reply bytes taken one by one as the characters of the same code (0 to 255), in UTF-8;
  // "" when there is no body.
  [[nodiscard]] std::string data2string() const;
  // Releases the request (a running transfer is aborted and ends with an error).
  void Dispose() { request_->dispose(); }
  [[nodiscard]] const std::string& url() const { return request_->url(); }

  // `text` percent-escaped for use in an address (every byte but A-Z a-z 0-9 - . _ ~).
  [[nodiscard]] static std::string EscapeURL(std::string_view text);

 private:
  std::shared_ptr<eng::WebRequest> request_;
};
