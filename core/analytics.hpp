// GameAnalitycs: the analytics events of the opt-in rewarded-video offers.
//
// The rewarded-video button is the only sender: an offer shown or clicked ("ad_offer", told
// apart by "click" 0 or 1), a video started ("ad_start"), completed ("ad_complete") or skipped
// ("ad_skip"). Every event carries "rewarded" = true and, when the caller names the offer,
// "placement_id". The event names and parameters reach the analytics service, so they are fixed.
//
// Where the events go is the sink's matter. The desktop build has no analytics service: its sink
// writes each event as one log line,
//   Analytics: ad_offer rewarded=true placement_id=<id> click=0
// and a test may install its own sink to see the events themselves. What the sink does with an
// event is never looked at; a lost event changes nothing in the game.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct AnalyticsEvent {
  std::string name;
  bool rewarded = true;
  std::string placementId;  // empty: the event carries no "placement_id"
  std::optional<int> click;
  friend bool operator==(const AnalyticsEvent&, const AnalyticsEvent&) = default;
};

class GameAnalitycs {
 public:
  using Sink = std::function<void(const AnalyticsEvent&)>;

  // `id` is the offer id: the reward kind of the button that offers the video.
  static void OnDisplayedRewardedVideoButton(std::string_view id);
  static void OnClickedRewardedVideoButton(std::string_view id);
  static void OnStartedRewardedVideo(std::string_view id);
  static void OnCompletedRewardedVideo(std::string_view id);
  static void OnSkippedRewardedVideo(std::string_view id);

  // The one line the log sink writes for `e`.
  [[nodiscard]] static std::string LogLine(const AnalyticsEvent& e);
  // Replaces the sink; an empty one puts the log sink back.
  static void SetSink(Sink sink);
  // Back to the log sink (tests).
  static void resetStatics() { SetSink({}); }

 private:
  static void Send(std::string_view event, std::string_view id, std::optional<int> click);
};
