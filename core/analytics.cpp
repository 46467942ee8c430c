#include "core/analytics.hpp"

#include <fmt/format.h>

#include <utility>

#include "engine/core/log.hpp"

namespace {

// The two parameter sets of the offer event: shown and clicked differ only in "click".
constexpr int kShown = 0;
constexpr int kClicked = 1;

void logSink(const AnalyticsEvent& e) { eng::log::info("{}", GameAnalitycs::LogLine(e)); }

GameAnalitycs::Sink& sink() {
  static GameAnalitycs::Sink s = logSink;
  return s;
}

}  // namespace

void GameAnalitycs::OnDisplayedRewardedVideoButton(std::string_view id) { Send("ad_offer", id, kShown); }
void GameAnalitycs::OnClickedRewardedVideoButton(std::string_view id) { Send("ad_offer", id, kClicked); }
void GameAnalitycs::OnStartedRewardedVideo(std::string_view id) { Send("ad_start", id, std::nullopt); }
void GameAnalitycs::OnCompletedRewardedVideo(std::string_view id) { Send("ad_complete", id, std::nullopt); }
void GameAnalitycs::OnSkippedRewardedVideo(std::string_view id) { Send("ad_skip", id, std::nullopt); }

std::string GameAnalitycs::LogLine(const AnalyticsEvent& e) {
  std::string line = fmt::format("Analytics: {} rewarded={}", e.name, e.rewarded ? "true" : "false");
  if (!e.placementId.empty()) line += fmt::format(" placement_id={}", e.placementId);
  if (e.click) line += fmt::format(" click={}", *e.click);
  return line;
}

void GameAnalitycs::SetSink(Sink s) { sink() = s ? std::move(s) : Sink(logSink); }

void GameAnalitycs::Send(std::string_view event, std::string_view id, std::optional<int> click) {
  const AnalyticsEvent e{std::string(event), true, std::string(id), click};
  // Kept by value: a sink that replaces itself while it runs does not pull the call from under it.
  const Sink s = sink();
  s(e);
}
