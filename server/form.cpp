/*
 * Turns a request body of name=value pairs joined by "&" into a Form of decoded fields.
 * Form::decode splits first and unescapes afterwards, so an escaped "&" or "=" stays part of its
 * value. One bad piece rejects the whole body, with a short reason for callers that ask for it.
 */
#include "server/form.hpp"

#include <utility>

#include "engine/platform/crypto.hpp"

namespace server {
namespace {

void setWhy(std::string* why, const char* text) {
  if (why) *why = text;
}

}  // namespace

std::optional<std::string> formUnescape(std::string_view text) {
  // "+" stands for a blank only where it was sent as itself: an escaped one ("%2B") is decoded
  // after this, so it stays a "+".
  std::string blanks(text);
  for (char& c : blanks)
    if (c == '+') c = ' ';
  return eng::crypto::urlUnescape(blanks);
}

std::optional<Form> Form::decode(std::string_view body, const FormLimits& limits, std::string* why) {
  Form form;
  std::size_t pos = 0;
  // A last piece sets pos to size + 1, which ends the loop; an empty body passes once and gives an
  // empty form.
  while (pos <= body.size()) {
    std::size_t end = body.find('&', pos);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view piece = body.substr(pos, end - pos);
    pos = end + 1;
    // Empty pieces ("a=1&&b=2", a trailing "&") carry nothing and are skipped.
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    const std::string_view rawName = piece.substr(0, eq);
    // A piece without "=" is a field with an empty value.
    const std::string_view rawValue = eq == std::string_view::npos ? std::string_view{} : piece.substr(eq + 1);
    auto name = formUnescape(rawName);
    auto value = formUnescape(rawValue);
    if (!name || !value) {
      setWhy(why, "bad escape");
      return std::nullopt;
    }
    // The limit applies to the decoded name.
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

// The pointer leads into the form and must not outlive it.
const std::string* Form::find(std::string_view name) const {
  const auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : &it->second;
}

// Use find where an absent field must differ from an empty one.
std::string Form::value(std::string_view name) const {
  const std::string* v = find(name);
  return v ? *v : std::string();
}

}  // namespace server
