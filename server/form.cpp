#include "server/form.hpp"

#include <utility>

namespace server {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void setWhy(std::string* why, const char* text) {
  if (why) *why = text;
}

}  // namespace

std::optional<std::string> formUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hexDigit(text[i + 1]);
      const int lo = hexDigit(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>((hi << 4) | lo));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<Form> Form::decode(std::string_view body, const FormLimits& limits, std::string* why) {
  Form form;
  std::size_t pos = 0;
  while (pos <= body.size()) {
    std::size_t end = body.find('&', pos);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view piece = body.substr(pos, end - pos);
    pos = end + 1;
    // Empty pieces ("a=1&&b=2", a trailing "&") carry nothing and are skipped.
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    const std::string_view rawName = piece.substr(0, eq);
    const std::string_view rawValue = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
    auto name = formUnescape(rawName);
    auto value = formUnescape(rawValue);
    if (!name || !value) {
      setWhy(why, "bad escape");
      return std::nullopt;
    }
    if (name->empty() || name->size() > limits.maxNameBytes) {
      setWhy(why, "bad field name");
      return std::nullopt;
    }
    if (form.fields_.size() >= limits.maxFields) {
      setWhy(why, "too many fields");
      return std::nullopt;
    }
    if (!form.fields_.emplace(std::move(*name), std::move(*value)).second) {
      setWhy(why, "repeated field");
      return std::nullopt;
    }
  }
  return form;
}

const std::string* Form::find(std::string_view name) const {
  const auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : &it->second;
}

std::string Form::value(std::string_view name) const {
  const std::string* v = find(name);
  return v ? *v : std::string();
}

}  // namespace server
