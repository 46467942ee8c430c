#include "core/dev_console.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/scene/world.hpp"

ENG_REFLECT(DevConsole) {
  t.field("textUI", &DevConsole::textUI);
  t.field("outputToGUI", &DevConsole::outputToGUI);
  t.field("outputToDebugLog", &DevConsole::outputToDebugLog);
  t.field("filterLogPrefixes", &DevConsole::filterLogPrefixes);
}

ENG_REFLECT(DevConsoleView) {
  t.field("camera", &DevConsoleView::camera);
  t.field("corner", &DevConsoleView::corner);
  t.field("margin", &DevConsoleView::margin);
  t.field("distance", &DevConsoleView::distance);
}

namespace {

void appendLine(std::string& to, std::string_view text) {
  to += text;
  if (!text.empty() && text.back() != '\n') to += '\n';
}

// Cuts the oldest part of `text` so that at most `limit` bytes stay, starting at a line when a
// line feed is left in the kept part, and never inside a UTF-8 sequence.
void keepNewest(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t cut = text.size() - limit;
  if (const std::size_t nl = text.find('\n', cut); nl != std::string::npos && nl + 1 < text.size()) cut = nl + 1;
  while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
  text.erase(0, cut);
}

}  // namespace

void DevConsole::Log(std::string_view log) {
  DevConsole* console = instance.get();
  if (!console) {
    appendLine(startText, log);
    keepNewest(startText, kStartTextLimit);
    return;
  }
  if (!console->object().activeInHierarchy()) return;
  if (!startText.empty()) {
    const std::string waiting = std::move(startText);
    startText.clear();
    console->PassOn(waiting);
  }
  console->PassOn(log);
}

void DevConsole::Clear() {
  startText.clear();
  if (DevConsole* console = instance.get(); console && console->object().activeInHierarchy() && console->textUI)
    console->textUI->setText("");
}

std::optional<int> DevConsole::FontSizeForDpi(float dpi) {
  if (!std::isfinite(dpi) || dpi <= 0) return std::nullopt;
  // nearbyint rounds a half to the even neighbour in the default rounding mode.
  const double pixels = std::nearbyint(static_cast<double>(dpi) * fontSizeMM / 25.4);
  return static_cast<int>(std::clamp(pixels, 1.0, 1000.0));
}

eng::Vec2 DevConsole::ParentScale() const {
  if (!textUI) return {1, 1};
  const eng::Transform* parent = textUI->transform().parent();
  if (!parent) return {1, 1};
  return {parent->localScale().x, parent->localScale().y};
}

bool DevConsole::PassesFilter(std::string_view message) const {
  if (filterLogPrefixes.empty()) return true;
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  return std::any_of(filterLogPrefixes.begin(), filterLogPrefixes.end(), [&](const std::string& prefix) {
    return message.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), message.begin(),
                                                         [&](char a, char b) { return lower(a) == lower(b); });
  });
}

// One line of `rest`: the longest head that ends before a space and fits the screen width (or the
// whole text when no break helps); `rest` keeps what follows, beginning with the space broken at.
std::string DevConsole::WrapOnce(std::string& rest) const {
  std::string message = std::move(rest);
  rest.clear();
  const float screenWidth = static_cast<float>(eng::Screen::width());
  const float scaleX = ParentScale().x;
  std::size_t b = message.size();
  while (b > 1 && textUI->textWidthOf(message) * scaleX > screenWidth) {
    const std::size_t space = message.rfind(' ', b - 1);
    if (space == std::string::npos) break;
    b = space;
    rest.insert(0, message, space);
    message.resize(space);
  }
  if (message.empty() && !rest.empty()) std::swap(message, rest);
  return message;
}

std::string DevConsole::Wrap(std::string_view text) const {
  if (!textUI) return std::string(text);
  // The text is measured with the element's font and style without being shown, so the element
  // keeps its text and visibility throughout.
  std::string rest(text);
  std::string out = WrapOnce(rest);
  while (!rest.empty()) {
    out += '\n';
    out += WrapOnce(rest);
  }
  return out;
}

void DevConsole::ClipText() {
  if (!textUI) return;
  const std::string& text = textUI->text();
  const float screenHeight = static_cast<float>(eng::Screen::height());
  const float scaleY = ParentScale().y;
  std::vector<std::size_t> starts;  // where the text begins after dropping 1, 2, ... lines
  for (std::size_t nl = text.find('\n'); nl != std::string::npos; nl = text.find('\n', nl + 1))
    starts.push_back(nl + 1);
  const auto fits = [&](std::size_t from) {
    const std::string_view rest = std::string_view(text).substr(from);
    return rest.empty() || textUI->textSizeOf(rest).y * scaleY <= screenHeight;
  };
  if (fits(0)) return;
  // Fewer lines never make the text taller, so the fewest lines to drop are found by halving.
  std::size_t lo = 0, hi = starts.size();  // dropping hi lines is the most clipping can do
  while (lo + 1 < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (fits(starts[mid - 1]))
      hi = mid;
    else
      lo = mid;
  }
  if (hi == 0) return;
  textUI->setText(text.substr(starts[hi - 1]));
}

void DevConsole::PassOn(std::string_view message) {
  if (!PassesFilter(message)) return;
  if (outputToDebugLog) eng::log::info("{}", message);
  if (!outputToGUI || !textUI) return;
  std::string shown = textUI->text();
  appendLine(shown, Wrap(message));
  textUI->setText(std::move(shown));
  ClipText();
}

void DevConsole::awake() { eng::claimKeptInstance(instance, *this); }

void DevConsole::start() {
  if (instance.get() != this) return;
  if (!textScaleUpdated) {
    textScaleUpdated = true;
    if (const std::optional<int> size = FontSizeForDpi(eng::Screen::dpi()); size && textUI) textUI->setFontSize(*size);
  }
  if (textUI && !startText.empty()) {
    textUI->setText(std::move(startText));
    startText.clear();
    ClipText();
  }
}

void DevConsole::onDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void DevConsole::resetStatics() {
  instance = nullptr;
  startText.clear();
}

void DevConsoleView::Fit() {
  const float w = static_cast<float>(eng::Screen::width());
  const float h = static_cast<float>(eng::Screen::height());
  if (eng::Camera* cam = camera.get()) {
    cam->orthographic = true;
    cam->orthographicSize = h / 2;
  }
  if (eng::SceneObject* c = corner.get()) c->transform().setLocalPosition({-w / 2 + margin, h / 2 - margin, distance});
}
