// The community side of the cloud server: published user campaigns, their votes and play
// counts, public player names and the points of the daily challenge.
//
// A campaign is published by its author's own cloud save "Custom_<uid>" with the property
// "active" set; there is no separate upload. Its public id is the author's account id times 2^32
// plus the uid: it stays the same for every later store of that save, it can never name a save
// of another account (account ids are unique), and the server reads the save back from the id
// alone. A uid is a decimal number below 2^31 without leading zeros, so that "Custom_7" and
// "Custom_007" cannot share an id; saves of other names are never published.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/platform/profanity.hpp"
#include "server/form.hpp"
#include "server/storage.hpp"

namespace server {

inline constexpr int kMinRating = 1;
inline constexpr int kMaxRating = 5;
inline constexpr int kMinDifficulty = 1;  // Easy
inline constexpr int kMaxDifficulty = 3;  // Hard
inline constexpr std::int64_t kMaxPoints = 500;
inline constexpr std::int64_t kMaxScoreReportsPerDay = 100;
inline constexpr std::int64_t kPlayCountSeconds = 5 * 60;
inline constexpr std::size_t kMaxListRows = 50;
inline constexpr std::size_t kMaxOnlyIds = 50;
inline constexpr std::size_t kLeaderboardRows = 100;
inline constexpr std::size_t kMinPlayerName = 3;
inline constexpr std::size_t kMaxPlayerName = 15;

// The public id of the save `saveName` of the account, or std::nullopt when the name is not
// "Custom_<uid>" in the form above (any letter case of "Custom_").
[[nodiscard]] std::optional<std::int64_t> campaignGuid(std::int64_t accountId, std::string_view saveName);
// The account and save-name key ("custom_<uid>") behind a public id.
[[nodiscard]] std::optional<std::pair<std::int64_t, std::string>> campaignOfGuid(std::int64_t guid);
// The property "active" (any letter case of the key) is "1" or "true".
[[nodiscard]] bool publishedFlag(const SaveProperties& properties);

// A decimal integer, optionally negative, nothing else around it; std::nullopt beyond 64 bits.
[[nodiscard]] std::optional<std::int64_t> parseDecimal(std::string_view text);

// The figures the game reads of a campaign, computed from its stats.
[[nodiscard]] double ratingAverage(const CampaignStats& s);
[[nodiscard]] double difficultyAverage(const CampaignStats& s);
// (sum + 15) / (count + 5): an unrated campaign weighs 3, and a few votes move it little.
[[nodiscard]] double ratingWeight(const CampaignStats& s);
// The rounded average of the difficulty votes, or the author's difficulty without votes.
[[nodiscard]] int difficultyLevel(const CampaignStats& s, int authorDifficulty);
// A number as the game reads it: a point for the decimals, at most four of them.
[[nodiscard]] std::string formatNumber(double v);

// The six properties a "Custom_" block of a login or load carries besides the stored ones.
[[nodiscard]] SaveProperties statProperties(const CampaignStats& s);
// Whether a stored property is one of those six (and is therefore left out of a block).
[[nodiscard]] bool isStatProperty(std::string_view key);

// A player name: trimmed of surrounding blanks, 3 to 15 characters of the allowed set, and clean.
[[nodiscard]] bool acceptablePlayerName(std::string_view name, const eng::ProfanityFilter& filter);
[[nodiscard]] std::string trimBlanks(std::string_view text);

// The order kinds of the campaign list.
enum class CampaignOrder { CompletedMissions = 0, Rating = 1, New = 2, Random = 3, CompletedCampaigns = 4 };

// An answer of a community action: the reply text and what the log line says about it.
struct CommunityAnswer {
  std::string text;
  std::string logTag;
};

// The community actions. The caller checks the request's head and, where an action needs one,
// the login; everything else in the request is checked here.
class Community {
 public:
  // `wordList` is the profanity list (one word a line); `unixNow` the server's clock.
  Community(Storage& storage, std::function<std::int64_t()> unixNow, std::string_view wordList);

  CommunityAnswer changePlayerName(const Account& a, const Form& form);
  CommunityAnswer listCampaigns(const Form& form);
  CommunityAnswer getCampaign(const Form& form);
  // `voterId` is the account that proved its login with the request, 0 when none did.
  CommunityAnswer setCampaignParams(const Form& form, std::int64_t voterId, const std::string& address);
  CommunityAnswer completedChallenge(const Account& a, const Form& form);
  // `accountId` is the logged-in account whose own row is wanted, 0 for none.
  CommunityAnswer leaderboard(std::int64_t accountId);

  // Whether the request carries a vote (and so needs a login).
  [[nodiscard]] static bool hasVote(const Form& form);
  // The properties of every "Custom_" save of the account's blocks, by save name.
  [[nodiscard]] std::unordered_map<std::string, SaveProperties> blockProperties(std::int64_t accountId,
                                                                                const std::vector<StoredSave>& saves);

 private:
  [[nodiscard]] std::int64_t today() const;
  // True when this address has not reported this play of the campaign in the last minutes;
  // then the report is noted.
  bool takePlay(const std::string& address, std::int64_t guid, int kind);

  Storage& storage_;
  std::function<std::int64_t()> now_;
  eng::ProfanityFilter filter_;
  std::mutex playsMutex_;
  std::unordered_map<std::string, std::int64_t> plays_;  // "<address> <guid> <kind>" -> Unix seconds
  std::size_t playsSincePrune_ = 0;
};

}  // namespace server
