/*
 * Screens each request before a client starts it and holds the process-wide client. get() and
 * postForm() both pass through send(), which either hands the request to the client's own start()
 * or returns one that has already failed, so callers see a refused address or header as an error()
 * on a finished request. Whichever of complete() and dispose() comes first settles the error and
 * status.
 */
#include "engine/platform/http.hpp"

#include "engine/core/log.hpp"
#include "engine/platform/crypto.hpp"

namespace eng {
namespace {

// Only `s` is lower-cased, so `prefix` must already be in lower case.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// Addresses can hold anything; keep error texts and log lines printable and on one line.
std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s.substr(0, 300)) out.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
  return out;
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// Why a request cannot be sent, or empty if it can.
std::string refusal(std::string_view url, const HttpPairs& headers) {
  if (!http::isWebUrl(url)) return "refused URL (only http and https are allowed): " + printable(url);
  for (const auto& [name, value] : headers) {
    // A line break would let a value smuggle extra headers or a second request.
    if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos) {
      return "invalid header: " + crypto::urlEscape(name);
    }
  }
  return {};
}

std::unique_ptr<HttpClient> gClient;

}  // namespace

void WebRequest::dispose() {
  if (!done_) error_ = "aborted";
  done_ = true;
  disposed_ = true;
  // Swapping with a temporary gives the memory back; clear() would usually keep the capacity.
  std::string().swap(body_);
}

void WebRequest::complete(int status, std::string body, std::string error) {
  // A client may still finish a request that the caller has disposed; its "aborted" result then
  // stands.
  if (disposed_ || done_) return;
  status_ = status;
  body_ = std::move(body);
  error_ = std::move(error);
  done_ = true;
}

std::shared_ptr<WebRequest> HttpClient::get(std::string_view url, const HttpPairs& headers) {
  return send({std::string(url), HttpMethod::Get, {}, headers});
}

std::shared_ptr<WebRequest> HttpClient::postForm(std::string_view url, const HttpPairs& fields,
                                                 const HttpPairs& headers) {
  return send({std::string(url), HttpMethod::PostForm, fields, headers});
}

std::shared_ptr<WebRequest> HttpClient::send(Outgoing request) {
  std::string why = refusal(request.url, request.headers);
  if (why.empty()) return start(std::move(request));
  log::warn("http: {}", why);
  auto refused = std::make_shared<Request>(request.url, request.method);
  refused->complete(0, {}, std::move(why));
  // `request` is still whole here because only the accepted path moves from it.
  noteRefused(request);
  return refused;
}

namespace http {

bool isWebUrl(std::string_view url) {
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  std::string_view rest;
  if (startsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (startsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // The last '@' ends any user name and password: "user:pw@host:80" becomes "host:80", and cutting
  // at ':' then leaves "host".
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  std::string_view host;
  // An IPv6 host contains colons itself, so it runs up to ']' instead of the first ':'.
  if (!authority.empty() && authority.front() == '[') {
    const auto close = authority.find(']');
    if (close == std::string_view::npos) return false;
    host = authority.substr(1, close - 1);
  } else {
    host = authority.substr(0, authority.find(':'));
  }
  return !host.empty();
}

std::string formEncode(const HttpPairs& fields) {
  std::string body;
  for (const auto& [name, value] : fields) {
    // Each pair adds at least '=', so a non-empty body means a separator is due, even after an
    // empty name.
    if (!body.empty()) body.push_back('&');
    body += crypto::urlEscape(name);
    body.push_back('=');
    body += crypto::urlEscape(value);
  }
  return body;
}

HttpClient& client() {
  if (!gClient) {
    log::warn("http: no web client installed, using the default one");
    gClient = std::make_unique<CurlHttpClient>();
  }
  return *gClient;
}

// Destroys the previous client, so a reference kept from client() dangles. After a null, the next
// client() call builds the default one.
void install(std::unique_ptr<HttpClient> newClient) { gClient = std::move(newClient); }

}  // namespace http
}  // namespace eng
