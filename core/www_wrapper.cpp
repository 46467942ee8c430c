/*
 * Wraps one request of the engine's HTTP client: construction chooses GET or form POST and keeps
 * the request object, and the accessors read status, error text and body from that same object.
 */
#include "core/www_wrapper.hpp"

#include "engine/platform/crypto.hpp"

WWWwrapper::WWWwrapper(std::string_view url, const eng::HttpPairs& headers)
    : request_(eng::http::client().get(url, headers)) {}

// The presence of `form` decides the method, not its content: an empty form is still posted, and
// std::nullopt makes it a GET.
WWWwrapper::WWWwrapper(std::string_view url, const std::optional<eng::HttpPairs>& form, const eng::HttpPairs& headers)
    : request_(form ? eng::http::client().postForm(url, *form, headers) : eng::http::client().get(url, headers)) {}

std::shared_ptr<WWWwrapper> WWWwrapper::Get(std::string_view url, const eng::HttpPairs& headers) {
  return std::make_shared<WWWwrapper>(url, headers);
}

std::shared_ptr<WWWwrapper> WWWwrapper::Post(std::string_view url, const eng::HttpPairs& form,
                                             const eng::HttpPairs& headers) {
  return std::make_shared<WWWwrapper>(url, std::optional<eng::HttpPairs>(form), headers);
}

std::optional<std::string> WWWwrapper::error() const {
  // The client reports an error status (400 and above) as its status line, and a network failure
  // as its own text; either way the text is what the caller logs.
  if (request_->error().empty() && request_->statusCode() < 400) return std::nullopt;
  return request_->error();
}

// Treats each body byte as one character from U+0000 to U+00FF and writes it as UTF-8: byte E9
// becomes C3 A9, while ASCII passes unchanged.
std::string WWWwrapper::data2string() const {
  const std::string& body = request_->text();
  std::string out;
  out.reserve(body.size());
  for (const char ch : body) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::string WWWwrapper::EscapeURL(std::string_view text) { return eng::crypto::urlEscape(text); }
