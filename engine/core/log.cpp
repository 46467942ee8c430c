/*
 * Hands each log line to the innermost capture, then to the listeners, then perhaps to stderr, all
 * under one mutex that also guards the quiet flag and the once-only keys. Captures form a stack
 * linked through previous_, so they must be destroyed in the reverse order of their creation.
 * Listeners sit in a plain list and may go in any order.
 */
#include "engine/core/log.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace eng {
namespace {
std::mutex gMutex;
LogCapture* gCapture = nullptr;
std::vector<LogListener*> gListeners;
bool gQuiet = false;
// The transparent std::less<> lets firstTime look up a string_view without building a std::string.
std::set<std::string, std::less<>> gSeenOnce;

const char* prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}
}  // namespace

namespace log {
void write(LogLevel level, std::string_view text) {
  // Held while the listeners run, and std::mutex is not recursive, so a listener that logs, or
  // creates or destroys a capture or listener, would block itself.
  std::lock_guard lock(gMutex);
  bool echo = true;
  if (gCapture) {
    gCapture->lines_.push_back({level, std::string(text)});
    echo = gCapture->echo_;
  }
  for (LogListener* l : gListeners) l->fn_(level, text);
  // Quiet drops info only, while a capture without echo keeps every level off stderr.
  if (echo && !(gQuiet && level == LogLevel::Info)) {
    // The explicit length is needed because a string_view need not end in a null.
    std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
  }
}
bool firstTime(std::string_view key) {
  std::lock_guard lock(gMutex);
  if (gSeenOnce.contains(key)) return false;
  gSeenOnce.emplace(key);
  return true;
}
void forgetOnce() {
  std::lock_guard lock(gMutex);
  gSeenOnce.clear();
}
void setQuiet(bool quiet) {
  std::lock_guard lock(gMutex);
  gQuiet = quiet;
}
}  // namespace log

LogCapture::LogCapture(bool echo) : echo_(echo) {
  std::lock_guard lock(gMutex);
  previous_ = gCapture;
  gCapture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(gMutex);
  gCapture = previous_;
}

LogListener::LogListener(Fn fn) : fn_(std::move(fn)) {
  std::lock_guard lock(gMutex);
  gListeners.push_back(this);
}

LogListener::~LogListener() {
  std::lock_guard lock(gMutex);
  gListeners.erase(std::remove(gListeners.begin(), gListeners.end(), this), gListeners.end());
}

std::size_t LogCapture::count(std::string_view text) const {
  std::size_t n = 0;
  // The comparison adds 1 or 0.
  for (const auto& l : lines_) n += l.text == text;
  return n;
}

std::size_t LogCapture::countContaining(std::string_view part) const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.text.find(part) != std::string::npos;
  return n;
}

std::size_t LogCapture::countLevel(LogLevel level) const {
  std::size_t n = 0;
  for (const auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace eng
