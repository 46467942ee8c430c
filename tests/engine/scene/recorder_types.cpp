/*
 * Keeps the one journal the test components append to and registers their fields and messages by
 * name; an entry joins object name, callback and current frame, as in "Arrived.awake@12".
 */
#include "recorder.hpp"

#include <fmt/format.h>

#include "engine/core/time.hpp"

namespace enginetest {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

void note(const eng::Component& c, const std::string& what) {
  journal().push_back(fmt::format("{}.{}@{}", c.object().name(), what, eng::Time::frameCount()));
}

ENG_REFLECT(Recorder) {
  t.field("value", &Recorder::value);
  t.field("text", &Recorder::text);
  t.field("other", &Recorder::other);
  t.field("peer", &Recorder::peer);
  t.message("Ping", &Recorder::Ping);
  t.message("Reset", &Recorder::Reset);
}

ENG_REFLECT(Ticker) {}

}  // namespace enginetest
