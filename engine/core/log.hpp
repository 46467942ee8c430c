// Engine log: info, warnings and errors with a capture sink for tests.
//
// Many log texts are part of the game's observable behaviour, so the text passed in is written
// unchanged. Messages go to stderr unless a capture is installed; a capture keeps every line
// in order so a test can count and inspect them. Listeners see every line as it is written,
// captured or not (scripts waiting for a log line).
#pragma once

#include <fmt/format.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace log {

// Writes one line. Thread-safe; lines from other threads are only written, never reordered.
void write(LogLevel level, std::string_view text);

template <class... A>
void info(fmt::format_string<A...> f, A&&... a) {
  write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void warn(fmt::format_string<A...> f, A&&... a) {
  write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
template <class... A>
void error(fmt::format_string<A...> f, A&&... a) {
  write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
}

// True the first time `key` is asked for, false after that (until forgetOnce). For faults that
// would otherwise repeat every frame: one warning per kind of fault, not one per call.
[[nodiscard]] bool firstTime(std::string_view key);
// A warning written only the first time `key` comes up.
template <class... A>
void warnOnce(std::string_view key, fmt::format_string<A...> f, A&&... a) {
  if (firstTime(key)) write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
}
// Forgets which keys have been seen, so each test starts as a fresh run would.
void forgetOnce();

// Suppresses info lines on stderr (warnings and errors still show). Default: info shown.
void setQuiet(bool quiet);

}  // namespace log

// Collects log lines while it lives (nested captures: the innermost one collects). Lines are
// still echoed to stderr when `echo` is true.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  // Number of lines whose text equals `text` exactly.
  [[nodiscard]] std::size_t count(std::string_view text) const;
  // Number of lines whose text contains `part`.
  [[nodiscard]] std::size_t countContaining(std::string_view part) const;
  [[nodiscard]] std::size_t countLevel(LogLevel level) const;
  [[nodiscard]] bool contains(std::string_view part) const { return countContaining(part) > 0; }
  void clear() { lines_.clear(); }

 private:
  friend void log::write(LogLevel, std::string_view);
  std::vector<LogLine> lines_;
  LogCapture* previous_ = nullptr;
  bool echo_;
};

// Calls `fn` with every line written while it lives, whether a capture collects it or not. The
// call comes from the writing thread inside the log's lock, so lines arrive in the order they
// were written; `fn` must be quick and must not write to the log. Without listeners a write
// costs nothing extra.
class LogListener {
 public:
  using Fn = std::function<void(LogLevel, std::string_view)>;
  explicit LogListener(Fn fn);
  ~LogListener();
  LogListener(const LogListener&) = delete;
  LogListener& operator=(const LogListener&) = delete;

 private:
  friend void log::write(LogLevel, std::string_view);
  Fn fn_;
};

}  // namespace eng
