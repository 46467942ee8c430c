// The server's decoding of a request body: any bytes give a form or a refusal without a fault,
// a decoded form holds no empty or repeated name, and a refusal names a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/form.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body = fuzz::text(data, size);
  std::string why;
  const auto form = server::Form::decode(body, {.maxFields = 64, .maxNameBytes = 32}, &why);
  if (!form) {
    fuzz::check(!why.empty(), "a refused form gave no reason");
    return 0;
  }
  fuzz::check(form->fields().size() <= 64, "more fields than the limit");
  std::size_t bytes = 0;
  for (const auto& [name, value] : form->fields()) {
    fuzz::check(!name.empty() && name.size() <= 32, "a field name outside its limits");
    fuzz::check(form->find(name) == &value, "a field cannot be found by its own name");
    bytes += name.size() + value.size();
  }
  // Decoding only ever shortens: every byte of a name or value came from at least one byte.
  fuzz::check(bytes <= body.size(), "the decoded fields are longer than the body");
  return 0;
}
