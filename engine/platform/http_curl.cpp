#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "engine/core/log.hpp"
#include "engine/platform/http.hpp"

namespace eng {
namespace {

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trimLine(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

struct CurlHttpClient::Impl {
  // Everything one running transfer owns. libcurl keeps pointers into the strings and the
  // header list, so they live as long as the easy handle.
  struct Transfer {
    std::shared_ptr<Request> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string postBody;
    std::string reply;
    std::string statusLine;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
      if (easy) curl_easy_cleanup(easy);
      curl_slist_free_all(headers);
    }
  };

  HttpSettings settings;
  CURLM* multi = nullptr;
  std::vector<std::unique_ptr<Transfer>> transfers;

  static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->reply.size() + n > t->maxBytes) {
      t->tooLarge = true;
      return 0;  // any short count makes libcurl abort the transfer
    }
    t->reply.append(data, n);
    return n;
  }

  static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    // Every response (redirects, "100 Continue") starts with its own status line; the last
    // one belongs to the reply the caller gets.
    if (line.starts_with("HTTP/")) t->statusLine = trimLine(line);
    return n;
  }

  void detach(Transfer& t) { curl_multi_remove_handle(multi, t.easy); }

  std::string errorText(const Transfer& t, CURLcode code) const {
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      return "reply larger than " + std::to_string(t.maxBytes) + " bytes";
    }
    if (t.errorBuffer[0] != '\0') return trimLine(t.errorBuffer);
    return curl_easy_strerror(code);
  }

  void finish(Transfer& t, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    std::string error;
    if (code != CURLE_OK) {
      // A transfer that broke off has no reply worth showing, even if a status arrived.
      error = errorText(t, code);
      status = 0;
      t.reply.clear();
    } else if (status >= 400) {
      error = t.statusLine.empty() ? "HTTP " + std::to_string(status) : t.statusLine;
    }
    t.request->complete(static_cast<int>(status), std::move(t.reply), std::move(error));
  }
};

CurlHttpClient::CurlHttpClient(HttpSettings settings) : impl_(std::make_unique<Impl>()) {
  initCurlOnce();
  impl_->settings = std::move(settings);
  impl_->multi = curl_multi_init();
  if (!impl_->multi) log::error("http: cannot start the web client");
}

CurlHttpClient::~CurlHttpClient() {
  for (auto& t : impl_->transfers) {
    impl_->detach(*t);
    t->request->complete(0, {}, "aborted");
  }
  impl_->transfers.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

const HttpSettings& CurlHttpClient::settings() const { return impl_->settings; }

std::size_t CurlHttpClient::activeCount() const { return impl_->transfers.size(); }

std::shared_ptr<WebRequest> CurlHttpClient::start(Outgoing out) {
  auto request = std::make_shared<Request>(out.url, out.method);
  auto t = std::make_unique<Impl::Transfer>();
  t->request = request;
  t->maxBytes = impl_->settings.maxReplyBytes;
  t->easy = impl_->multi ? curl_easy_init() : nullptr;
  if (!t->easy) {
    request->complete(0, {}, "web client unavailable");
    return request;
  }
  const HttpSettings& s = impl_->settings;
  CURL* e = t->easy;
  curl_easy_setopt(e, CURLOPT_URL, out.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  // Redirects may not leave the web: a server must not be able to point us at file:// or
  // any other scheme libcurl happens to support.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!s.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, s.connectTimeoutSeconds);
  curl_easy_setopt(e, CURLOPT_TIMEOUT, s.timeoutSeconds);
  curl_easy_setopt(e, CURLOPT_USERAGENT, s.userAgent.c_str());
  curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  // Lets libcurl refuse at once when the announced length is already over the cap.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxReplyBytes));

  for (const auto& [name, value] : out.headers) {
    // "Name;" sends a header without a value; "Name: value" any other.
    std::string line = name;
    if (value.empty()) {
      line += ';';
    } else {
      line += ": ";
      line += value;
    }
    t->headers = curl_slist_append(t->headers, line.c_str());
  }
  if (out.method == HttpMethod::PostForm) {
    t->postBody = http::formEncode(out.fields);
    t->headers = curl_slist_append(t->headers, "Content-Type: application/x-www-form-urlencoded");
    // Waiting for "100 Continue" costs a round trip and some servers never send it.
    t->headers = curl_slist_append(t->headers, "Expect:");
    curl_easy_setopt(e, CURLOPT_POST, 1L);
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
  }
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

  if (curl_multi_add_handle(impl_->multi, e) != CURLM_OK) {
    request->complete(0, {}, "web client cannot start the request");
    return request;
  }
  impl_->transfers.push_back(std::move(t));
  return request;
}

void CurlHttpClient::poll() {
  Impl& im = *impl_;
  if (!im.multi) return;
  // Disposed requests are dropped before any more network work is done for them.
  std::erase_if(im.transfers, [&](const std::unique_ptr<Impl::Transfer>& t) {
    if (!t->request->disposed()) return false;
    im.detach(*t);
    return true;
  });
  if (im.transfers.empty()) return;

  int running = 0;
  curl_multi_perform(im.multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(im.multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    char* privateData = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &privateData);
    auto* t = reinterpret_cast<Impl::Transfer*>(privateData);
    const CURLcode code = msg->data.result;  // read before the handle is removed
    auto it = std::find_if(im.transfers.begin(), im.transfers.end(), [&](const auto& p) { return p.get() == t; });
    if (it == im.transfers.end()) continue;
    im.finish(**it, code);
    im.detach(**it);
    im.transfers.erase(it);
  }
}

}  // namespace eng
