// The rewarded-video offers' analytics events: which event each call sends with which
// parameters, and the desktop log line that stands in for the analytics service.
#include "core/analytics.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"

namespace {

// Holds the events of one test. The sink is set before each test body runs, so a call made there
// lands in `sent` and nothing has to be parsed back from the log.
class Analytics : public ::testing::Test {
 protected:
  Analytics() {
    GameAnalitycs::SetSink([this](const AnalyticsEvent& e) { sent.push_back(e); });
  }
  // The sink is static and its lambda keeps the fixture's `this`, so it has to go before `sent`
  // does; an event sent later would write into a destroyed vector.
  ~Analytics() override { GameAnalitycs::resetStatics(); }
  std::vector<AnalyticsEvent> sent;
};

// `click` separates the two steps that share "ad_offer": 0 for shown, 1 for clicked. The other
// steps carry no value at all, which is different from 0.
struct EventCase {
  const char* what;
  std::function<void(std::string_view)> call;
  const char* event;
  std::optional<int> click;
};

// The row order matters: the log line test pairs row i with entry i of its expected texts, so a
// new row needs a line at the same place in both lists there.
const std::vector<EventCase>& eventCases() {
  static const std::vector<EventCase> cases = {
      {"shown", GameAnalitycs::OnDisplayedRewardedVideoButton, "ad_offer", 0},
      {"clicked", GameAnalitycs::OnClickedRewardedVideoButton, "ad_offer", 1},
      {"started", GameAnalitycs::OnStartedRewardedVideo, "ad_start", std::nullopt},
      {"completed", GameAnalitycs::OnCompletedRewardedVideo, "ad_complete", std::nullopt},
      {"skipped", GameAnalitycs::OnSkippedRewardedVideo, "ad_skip", std::nullopt},
  };
  return cases;
}

TEST_F(Analytics, EachOfferStepSendsItsEventWithTheOfferId) {
  for (const EventCase& c : eventCases()) {
    sent.clear();
    c.call("gold");
    ASSERT_EQ(sent.size(), 1u) << c.what;
    EXPECT_EQ(sent[0], (AnalyticsEvent{c.event, true, "gold", c.click})) << c.what;
  }
}

TEST_F(Analytics, TheDesktopLogLineLeavesOutAnEmptyOfferId) {
  // Drops the fixture's recording sink, since the events would otherwise go to `sent` and leave no
  // log line to compare.
  GameAnalitycs::resetStatics();  // the log sink of the desktop build
  const std::vector<std::string> withId = {
      "Analytics: ad_offer rewarded=true placement_id=fuel click=0",
      "Analytics: ad_offer rewarded=true placement_id=fuel click=1",
      "Analytics: ad_start rewarded=true placement_id=fuel",
      "Analytics: ad_complete rewarded=true placement_id=fuel",
      "Analytics: ad_skip rewarded=true placement_id=fuel",
  };
  const std::vector<std::string> withoutId = {
      "Analytics: ad_offer rewarded=true click=0", "Analytics: ad_offer rewarded=true click=1",
      "Analytics: ad_start rewarded=true",         "Analytics: ad_complete rewarded=true",
      "Analytics: ad_skip rewarded=true",
  };
  for (std::size_t i = 0; i < eventCases().size(); ++i) {
    for (const auto& [id, line] : {std::pair{"fuel", withId[i]}, std::pair{"", withoutId[i]}}) {
      // A fresh capture for each call keeps the count at one line: five rows with two ids each
      // make ten separate captures.
      eng::LogCapture log;
      eventCases()[i].call(id);
      ASSERT_EQ(log.lines().size(), 1u) << eventCases()[i].what;
      EXPECT_EQ(log.lines()[0].text, line);
      EXPECT_EQ(log.lines()[0].level, eng::LogLevel::Info);
    }
  }
}

TEST_F(Analytics, AnEmptySinkPutsTheLogSinkBack) {
  GameAnalitycs::SetSink({});
  eng::LogCapture log;
  GameAnalitycs::OnStartedRewardedVideo("silver");
  EXPECT_TRUE(sent.empty()) << "the replaced sink gets nothing";
  EXPECT_EQ(log.count("Analytics: ad_start rewarded=true placement_id=silver"), 1u);
}

}  // namespace
