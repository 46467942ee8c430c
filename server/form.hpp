// The request body of the game's form POSTs, decoded into named fields.
//
// The game sends application/x-www-form-urlencoded UTF-8 text: "name=value" pairs joined by
// "&", with "+" or "%20" for a blank and %XX for every other escaped byte. Decoding is total:
// any input gives either the whole field list or a refusal with its reason, never a throw.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Limits of one form; a body beyond them is refused whole.
struct FormLimits {
  std::size_t maxFields = 4000;
  std::size_t maxNameBytes = 256;
};

// The decoded fields by name. A name given twice makes the form ambiguous and is refused, so
// one name always has one value.
class Form {
 public:
  // Decodes `body`. On refusal returns std::nullopt and, when `why` is given, a short reason
  // that holds no text of the body.
  [[nodiscard]] static std::optional<Form> decode(std::string_view body, const FormLimits& limits = {},
                                                  std::string* why = nullptr);

  // The field's value, or nullptr when the form has no such field.
  [[nodiscard]] const std::string* find(std::string_view name) const;
  // The field's value, or "" when absent.
  [[nodiscard]] std::string value(std::string_view name) const;
  [[nodiscard]] bool has(std::string_view name) const { return find(name) != nullptr; }
  [[nodiscard]] const std::map<std::string, std::string, std::less<>>& fields() const { return fields_; }

 private:
  std::map<std::string, std::string, std::less<>> fields_;
};

// Reverses the form escaping of one name or value: "+" is a blank, %XX a byte. std::nullopt
// for a "%" without two hex digits after it.
[[nodiscard]] std::optional<std::string> formUnescape(std::string_view text);

}  // namespace server
