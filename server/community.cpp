/*
 * Carries out the community requests of the cloud server: renaming a player, listing and reading
 * published campaigns, taking votes and play reports, and recording and ranking daily scores. An
 * action reads its fields from a Form, refuses malformed ones with an error key, then works
 * through storage_ and builds a CommunityAnswer of reply text and log tag. Campaigns are named by
 * one number that campaignGuid packs and campaignOfGuid unpacks, and their figures are computed
 * from CampaignStats by the free functions, which the list, the single reply and the login blocks
 * share. The play times in plays_ are the one state changed here in memory, under playsMutex_.
 */
#include "server/community.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/crypto.hpp"
#include "server/server.hpp"

namespace server {
namespace {

const char* const kWrongLogin = "tCloudErrorWrongLogin";
const char* const kAccountExists = "tCloudErrorAccountExists";
const char* const kTooManyRequests = "tCloudErrorTooManyRequests";
const char* const kBadRequest = "tCloudErrorBadRequest";

// 2^31, so that a uid leaves the top bit of the id's low 32 bits clear.
constexpr std::int64_t kUidLimit = std::int64_t{1} << 31;
constexpr std::int64_t kSecondsPerDay = 86400;

// The reply carries the key in angle brackets, while the log tag is the same text without them.
CommunityAnswer refuse(const char* key) { return {std::string("<ERROR=") + key + ">", std::string("ERROR=") + key}; }
CommunityAnswer ok(const char* tag) { return {std::string("<") + tag + ">", tag}; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && lowerAscii(a) == lowerAscii(b);
}

// The first property of that key, ignoring letter case, as the game's own reader finds it.
std::string property(const SaveProperties& properties, std::string_view key) {
  // A missing property and an empty one both come back as empty text, so callers cannot tell them
  // apart. With duplicate keys the earliest one counts.
  for (const auto& [k, v] : properties)
    if (equalsIgnoringCase(k, key)) return v;
  return {};
}

// A stored number for a 32-bit field of the game: 0 when it is not one.
std::int64_t propertyInt(const SaveProperties& properties, std::string_view key) {
  const auto v = parseDecimal(property(properties, key));
  // "2147483648" is a valid 64-bit number but one too large here, so it gives 0, as "abc" or a
  // missing property does.
  if (!v || *v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max()) return 0;
  return *v;
}

// An optional number field of a request: absent gives `fallback`; present but not a number in
// [lo, hi] gives std::nullopt (the request is refused).
std::optional<std::int64_t> field(const Form& form, std::string_view name, std::int64_t fallback, std::int64_t lo,
                                  std::int64_t hi) {
  // The fallback is not checked against the range, so a caller can pass one outside it to
  // recognise an absent field: Rating falls back to -1 with a range of 1 to 5, while a sent "-1"
  // is refused. A field sent empty counts as present and is refused too.
  const std::string* text = form.find(name);
  if (!text) return fallback;
  const auto v = parseDecimal(*text);
  if (!v || *v < lo || *v > hi) return std::nullopt;
  return v;
}

// A mix of the bits of `x` (the finaliser of splitmix64): the day's random order of campaigns.
std::uint64_t mix(std::uint64_t x) {
  // Each step can be undone, so different inputs give different results. The arithmetic is
  // unsigned because it relies on wrapping at 64 bits.
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// The row the game reads into one community campaign. Every value is a number or Base64, so
// none can hold a tag's "<" or ">" or the row's ",".
std::string campaignRow(const CampaignRecord& c) {
  const CampaignStats& s = c.stats;
  std::string title = property(c.properties, "title");
  // A title that fails the check goes out empty; the campaign itself stays in the reply.
  if (!isPropertyValue(title)) title.clear();
  const std::int64_t authorDifficulty = propertyInt(c.properties, "author_difficulty");
  std::string row = "id=" + std::to_string(c.guid);
  row += ",title=" + title;
  row += ",account_id=" + std::to_string(c.accountId);
  // Player names may hold ",", "<" and ">" (see isNameCharacter), which would break the row if
  // sent as they are.
  row += ",player_name=" + eng::crypto::base64Encode(c.authorName);
  row += ",author_difficulty=" + std::to_string(authorDifficulty);
  row += ",missions=" + std::to_string(propertyInt(c.properties, "missions"));
  row += ",nation=" + std::to_string(propertyInt(c.properties, "nation"));
  row += ",rating_cnt=" + std::to_string(s.ratingCount);
  row += ",rating_avrg=" + formatNumber(ratingAverage(s));
  row += ",rating_weight=" + formatNumber(ratingWeight(s));
  row += ",difficulty_cnt=" + std::to_string(s.difficultyCount);
  row += ",difficulty_avrg=" + formatNumber(difficultyAverage(s));
  // The cast loses nothing, since propertyInt stays within 32 bits.
  row += ",difficulty_lvl=" + std::to_string(difficultyLevel(s, static_cast<int>(authorDifficulty)));
  row += ",totalgames_cnt=" + std::to_string(s.games);
  row += ",totalgames2_cnt=" + std::to_string(s.games2);
  return row;
}

// Orders campaigns for the list: deterministic for equal figures (ties go to the newer id).
void sortCampaigns(std::vector<const CampaignRecord*>& list, CampaignOrder order, std::int64_t day) {
  // Ends at the id, so two different campaigns do not compare as equal. std::sort may place equal
  // elements in either order, and a page fetched later could then repeat or miss a row.
  const auto newer = [](const CampaignRecord* a, const CampaignRecord* b) {
    if (a->stats.publishedOrder != b->stats.publishedOrder) return a->stats.publishedOrder > b->stats.publishedOrder;
    return a->guid > b->guid;
  };
  switch (order) {
    case CampaignOrder::CompletedMissions:
      std::sort(list.begin(), list.end(), [&](const CampaignRecord* a, const CampaignRecord* b) {
        if (a->stats.games != b->stats.games) return a->stats.games > b->stats.games;
        return newer(a, b);
      });
      break;
    case CampaignOrder::CompletedCampaigns:
      std::sort(list.begin(), list.end(), [&](const CampaignRecord* a, const CampaignRecord* b) {
        if (a->stats.games2 != b->stats.games2) return a->stats.games2 > b->stats.games2;
        if (a->stats.games != b->stats.games) return a->stats.games > b->stats.games;
        return newer(a, b);
      });
      break;
    case CampaignOrder::Rating:
      std::sort(list.begin(), list.end(), [&](const CampaignRecord* a, const CampaignRecord* b) {
        // The weights compared as fractions, exactly: (sa + 15) / (ca + 5) against (sb + 15) / (cb + 5).
        const std::int64_t left = (a->stats.ratingSum + 15) * (b->stats.ratingCount + 5);
        const std::int64_t right = (b->stats.ratingSum + 15) * (a->stats.ratingCount + 5);
        // Multiplying out keeps the order because both divisors are positive. One vote of 5 weighs
        // 20/6 and ten votes with the sum 45 weigh 60/15; 20 * 15 = 300 is less than 60 * 6 = 360,
        // so the ten votes lead. The constants must match those in ratingWeight, or the order
        // would disagree with the weight shown in the row.
        if (left != right) return left > right;
        if (a->stats.ratingCount != b->stats.ratingCount) return a->stats.ratingCount > b->stats.ratingCount;
        return newer(a, b);
      });
      break;
    case CampaignOrder::New: std::sort(list.begin(), list.end(), newer); break;
    case CampaignOrder::Random: {
      // The same order all day long, so that paging through it shows every campaign once; a new
      // one the next day.
      const std::uint64_t seed = mix(static_cast<std::uint64_t>(day));
      std::sort(list.begin(), list.end(), [&](const CampaignRecord* a, const CampaignRecord* b) {
        // The key depends on just the id and the day, so campaigns added or removed between two
        // pages do not reshuffle the others.
        const std::uint64_t ka = mix(static_cast<std::uint64_t>(a->guid) ^ seed);
        const std::uint64_t kb = mix(static_cast<std::uint64_t>(b->guid) ^ seed);
        if (ka != kb) return ka < kb;
        return a->guid < b->guid;
      });
      break;
    }
  }
}

// Letters, digits and the listed signs, all ASCII. A byte of a multi-byte UTF-8 character is
// refused, which is what lets acceptablePlayerName count bytes.
bool isNameCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view(" !@#$%^&*|_-=<>,.\"'?`~/\\").find(c) != std::string_view::npos;
}

// Compares characters directly instead of calling std::isspace, which depends on the locale and is
// undefined for negative char values.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// std::from_chars skips no leading blanks and stops at the first character that does not fit, so
// the end must be compared too: "12a" parses as 12 but leaves "a" and is refused. Leading zeros
// pass, so "007" gives 7; campaignGuid has to rule them out itself.
std::optional<std::int64_t> parseDecimal(std::string_view text) {
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> campaignGuid(std::int64_t accountId, std::string_view saveName) {
  // Eight characters are the seven of "custom_" and at least one digit, which also keeps the
  // substr calls below in range.
  if (accountId <= 0 || accountId >= kAccountIdLimit || saveName.size() < 8) return std::nullopt;
  if (!equalsIgnoringCase(saveName.substr(0, 7), "custom_")) return std::nullopt;
  const std::string_view digits = saveName.substr(7);
  // A lone "0" is a valid uid, but "07" is not. Ten digits are enough for the largest uid,
  // 2147483647.
  if (digits.size() > 10 || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  // parseDecimal would accept a minus sign, so the digits are checked first.
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  const auto uid = parseDecimal(digits);
  if (!uid || *uid >= kUidLimit) return std::nullopt;
  // Account 5 with "Custom_7" gives 5 * 4294967296 + 7 = 21474836487.
  return accountId * (std::int64_t{1} << 32) + *uid;
}

std::optional<std::pair<std::int64_t, std::string>> campaignOfGuid(std::int64_t guid) {
  // Undoes campaignGuid: 21474836487 >> 32 is 5 and the low 32 bits are 7, giving account 5 and
  // "custom_7". The prefix comes back in lower case whatever the save's own spelling, so the
  // result is a key and not the name as stored.
  if (guid <= 0) return std::nullopt;
  const std::int64_t account = guid >> 32;
  const std::int64_t uid = guid & 0xFFFFFFFFLL;
  // Holds the id to the same limits as campaignGuid, so a number that function could not have made
  // names no save.
  if (account <= 0 || account >= kAccountIdLimit || uid >= kUidLimit) return std::nullopt;
  return std::pair{account, "custom_" + std::to_string(uid)};
}

bool publishedFlag(const SaveProperties& properties) {
  // A missing property reads as empty text and so means not published.
  const std::string v = property(properties, "active");
  return v == "1" || equalsIgnoringCase(v, "true");
}

double ratingAverage(const CampaignStats& s) {
  // Without votes the average is 0, which lies below the lowest rating and also avoids dividing by
  // zero.
  return s.ratingCount > 0 ? static_cast<double>(s.ratingSum) / static_cast<double>(s.ratingCount) : 0.0;
}

double difficultyAverage(const CampaignStats& s) {
  return s.difficultyCount > 0 ? static_cast<double>(s.difficultySum) / static_cast<double>(s.difficultyCount) : 0.0;
}

// Works as if five votes of 3 had been cast beforehand: a single vote of 5 gives 20/6, about 3.33,
// and not 5. The Rating order in sortCampaigns repeats this formula in whole numbers, so the two
// must change together.
double ratingWeight(const CampaignStats& s) {
  return static_cast<double>(s.ratingSum + 15) / static_cast<double>(s.ratingCount + 5);
}

// Votes of 2 and 3 have the sum 5 and the count 2: (10 + 2) / 4 = 3, so 2.5 becomes 3. Votes of 1,
// 1 and 2 give (8 + 3) / 6 = 1. The filter in listCampaigns uses this same level, so a campaign is
// found under the difficulty its row shows.
int difficultyLevel(const CampaignStats& s, int authorDifficulty) {
  if (s.difficultyCount <= 0) return authorDifficulty;
  // Halves round up: whole numbers of the sum over the count, in integers.
  return static_cast<int>((2 * s.difficultySum + s.difficultyCount) / (2 * s.difficultyCount));
}

std::string formatNumber(double v) {
  // Infinity and NaN would be written as words, which are no numbers to a reader.
  if (!std::isfinite(v)) return "0";
  std::array<char, 64> buf{};
  // std::to_chars ignores the locale, so the decimal sign is a point everywhere. The four fixed
  // decimals guarantee that a point is there, and the trimming below stops at it: "100.0000"
  // becomes "100." and then "100", and "4.6667" stays whole.
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::fixed, 4);
  if (ec != std::errc()) return "0";
  std::string out(buf.data(), end);
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

// isStatProperty lists the same keys and must be changed along with this. blockProperties removes
// stored properties by that list and then appends these, so a key missing there could appear twice
// in a block.
SaveProperties statProperties(const CampaignStats& s) {
  return {{"rating_avrg", formatNumber(ratingAverage(s))},
          {"rating_cnt", std::to_string(s.ratingCount)},
          {"difficulty_avrg", formatNumber(difficultyAverage(s))},
          {"difficulty_cnt", std::to_string(s.difficultyCount)},
          {"totalgames_cnt", std::to_string(s.games)},
          {"totalgames2_cnt", std::to_string(s.games2)}};
}

bool isStatProperty(std::string_view key) {
  for (const char* k :
       {"rating_avrg", "rating_cnt", "difficulty_avrg", "difficulty_cnt", "totalgames_cnt", "totalgames2_cnt"})
    if (equalsIgnoringCase(key, k)) return true;
  return false;
}

std::string trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

bool acceptablePlayerName(std::string_view name, const eng::ProfanityFilter& filter) {
  // Every allowed character is one byte, so the length in bytes is the length in characters.
  if (!std::all_of(name.begin(), name.end(), isNameCharacter)) return false;
  // Blanks inside the name count towards the length.
  if (name.size() < kMinPlayerName || name.size() > kMaxPlayerName) return false;
  // This refuses outer blanks and does not remove them; changePlayerName trims before it calls.
  if (trimBlanks(name).size() != name.size()) return false;
  return filter.isClean(name, eng::ProfanityFilter::Categories::All);
}

// The storage is held by reference and must outlive this object.
Community::Community(Storage& storage, std::function<std::int64_t()> unixNow, std::string_view wordList)
    : storage_(storage), now_(std::move(unixNow)), filter_(wordList) {}

std::int64_t Community::today() const {
  const std::int64_t t = now_();
  // Rounds down for times before 1970 as well, where plain division would round towards zero and
  // join two days into day 0. At t = -1 this gives -(86400 / 86400) = -1.
  return t >= 0 ? t / kSecondsPerDay : -((-t + kSecondsPerDay - 1) / kSecondsPerDay);
}

// Looks at presence alone, so a vote with a bad value still counts as one here; setCampaignParams
// refuses the value.
bool Community::hasVote(const Form& form) { return form.has("Rating") || form.has("Difficulty"); }

bool Community::takePlay(const std::string& address, std::int64_t guid, int kind) {
  const std::int64_t t = now_();
  // The kind is part of the key, so a finished mission and a finished campaign reported together
  // both count.
  const std::string key = address + " " + std::to_string(guid) + " " + std::to_string(kind);
  std::lock_guard lock(playsMutex_);
  // Old entries are dropped once in 4096 calls, which bounds the growth of the map without
  // scanning it at each report. An entry whose time has run out no longer affects the answer, so
  // dropping it changes nothing.
  if (++playsSincePrune_ >= 4096) {
    playsSincePrune_ = 0;
    std::erase_if(plays_, [&](const auto& entry) { return entry.second + kPlayCountSeconds <= t; });
  }
  const auto it = plays_.find(key);
  // A clock set back counts as a new play only once the minutes have passed again.
  if (it != plays_.end() && t < it->second + kPlayCountSeconds && t >= it->second) return false;
  // Only a counted play sets the time; a refused repeat does not extend the wait. After a play at
  // second 1000, a report at 1299 is refused and one at 1300 counts.
  plays_[key] = t;
  return true;
}

CommunityAnswer Community::changePlayerName(const Account& a, const Form& form) {
  const std::string* sent = form.find("PlayerName");
  if (!sent) return refuse(kBadRequest);
  const std::string name = trimBlanks(*sent);
  if (!acceptablePlayerName(name, filter_)) return refuse(kBadRequest);
  // Passes the name as typed and in lower case. listCampaigns looks up authors by the lower-case
  // form, so both places must fold letters the same way.
  switch (storage_.setPlayerName(a.id, name, lowerAscii(name))) {
    case NameResult::Changed: return ok("CHANGENAME_OK");
    case NameResult::Taken: return refuse(kAccountExists);
    case NameResult::NoAccount: break;
  }
  return refuse(kWrongLogin);
}

CommunityAnswer Community::listCampaigns(const Form& form) {
  constexpr std::int64_t kMaxIndex = 1'000'000'000;
  // The fallbacks -1 for the nation and 0 for the difficulty switch these filters off.
  const auto nation = field(form, "Nation", -1, -1, std::numeric_limits<std::int32_t>::max());
  const auto difficulty = field(form, "Difficulty", 0, 0, kMaxDifficulty);
  const auto order = field(form, "SortByType", 0, 0, static_cast<std::int64_t>(CampaignOrder::CompletedCampaigns));
  const auto start = field(form, "StartIndex", 0, 0, kMaxIndex);
  // A count above kMaxListRows is accepted and cut down further below, not refused.
  const auto count = field(form, "MaxCount", static_cast<std::int64_t>(kMaxListRows), 0, kMaxIndex);
  const auto top = field(form, "TopId", 0, 0, std::numeric_limits<std::int64_t>::max());
  if (!nation || !difficulty || !order || !start || !count || !top) return refuse(kBadRequest);

  // Unset means no filter by id, which differs from a set without a match. An empty "OnlyId"
  // leaves it unset.
  std::optional<std::set<std::int64_t>> only;
  if (const std::string* ids = form.find("OnlyId"); ids && !ids->empty()) {
    only.emplace();
    std::size_t n = 0;
    std::string_view rest = *ids;
    while (true) {
      const std::size_t semi = rest.find(';');
      const auto id = parseDecimal(rest.substr(0, semi));
      // The limit counts the ids as sent, repeats included. An empty piece is no number, so "5;"
      // is refused.
      if (!id || ++n > kMaxOnlyIds) return refuse(kBadRequest);
      only->insert(*id);
      if (semi == std::string_view::npos) break;
      rest.remove_prefix(semi + 1);
    }
  }

  std::optional<std::int64_t> author;
  // An absent author, an empty one and one made of blanks alone put no limit on the list, while
  // text that is not Base64 is refused.
  if (const std::string author64 = form.value("Author"); !author64.empty()) {
    const auto name = eng::crypto::base64Decode(author64);
    if (!name) return refuse(kBadRequest);
    const std::string trimmed = trimBlanks(*name);
    if (!trimmed.empty()) {
      // No name is longer than the rules allow, so a longer one is not looked up.
      if (trimmed.size() <= kMaxPlayerName) author = storage_.findAccountByPlayerName(lowerAscii(trimmed));
      // An unknown author gets an answer of its own instead of an empty list.
      if (!author) return ok("AUTHOR_NOT_FOUND");
    }
  }

  const std::vector<CampaignRecord> all = storage_.loadCampaigns();
  // Holds pointers into `all`, which must stay unchanged until the rows are written.
  std::vector<const CampaignRecord*> list;
  for (const CampaignRecord& c : all) {
    if (*nation >= 0 && propertyInt(c.properties, "nation") != *nation) continue;
    if (*difficulty > 0 &&
        difficultyLevel(c.stats, static_cast<int>(propertyInt(c.properties, "author_difficulty"))) != *difficulty)
      continue;
    if (author && c.accountId != *author) continue;
    if (only && !only->count(c.guid)) continue;
    list.push_back(&c);
  }
  sortCampaigns(list, static_cast<CampaignOrder>(*order), today());
  // The campaign the player started last leads the list, so it is found again at once.
  if (*top > 0) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const CampaignRecord* c) { return c->guid == *top; });
    // The rotation moves one campaign to the front and keeps the others in order. It comes after
    // the sort, which would undo it, and before the paging, so the first page shows it. A campaign
    // that the filters removed is not brought back.
    if (it != list.end()) std::rotate(list.begin(), it, it + 1);
  }

  // Counts the matches before paging, so the total is the same on each page.
  const std::string total = "TOTAL_COUNT=" + std::to_string(list.size());
  CommunityAnswer answer{"<" + total + ">", total};
  const auto first = static_cast<std::size_t>(*start);
  const std::size_t rows = std::min(static_cast<std::size_t>(*count), kMaxListRows);
  // A start beyond the end yields no rows. The subtraction cannot wrap, because i starts at
  // `first`.
  for (std::size_t i = first; i < list.size() && i - first < rows; ++i)
    answer.text += "<SAVE>" + campaignRow(*list[i]) + "</SAVE>";
  return answer;
}

CommunityAnswer Community::getCampaign(const Form& form) {
  const auto guid = parseDecimal(form.value("SaveId"));
  const std::string ret = form.value("RetSave");
  // A missing "SaveId" arrives as empty text, which is not a number, and is refused. An empty
  // "RetSave" means the same as "0".
  if (!guid || (ret != "0" && ret != "1" && !ret.empty())) return refuse(kBadRequest);
  const auto campaign = storage_.loadCampaign(*guid, ret == "1");
  if (!campaign) return ok("NO_SAVE");
  CommunityAnswer answer{"<PARAMS>" + campaignRow(*campaign) + "</PARAMS>", "PARAMS"};
  // The text travels as Base64, like every save text, so it cannot close the block early.
  if (ret == "1") answer.text += "<##SAVE>" + eng::crypto::base64Encode(campaign->text) + "</##SAVE>";
  return answer;
}

CommunityAnswer Community::setCampaignParams(const Form& form, std::int64_t voterId, const std::string& address) {
  const auto guid = parseDecimal(form.value("SaveId"));
  const auto rating = field(form, "Rating", -1, kMinRating, kMaxRating);
  const auto difficulty = field(form, "Difficulty", -1, kMinDifficulty, kMaxDifficulty);
  const auto games = field(form, "IncreaseGamesCount", 0, 0, 1);
  const auto games2 = field(form, "IncreaseGames2Count", 0, 0, 1);
  if (!guid || !rating || !difficulty || !games || !games2) return refuse(kBadRequest);
  // A request without a vote or a play asks for nothing and is refused.
  if (*rating < 0 && *difficulty < 0 && *games == 0 && *games2 == 0) return refuse(kBadRequest);
  if ((*rating >= 0 || *difficulty >= 0) && voterId <= 0) return refuse("tCommunityErrorVoteNeedsLogin");
  // Checked before takePlay, so that reports for unknown ids leave no entries in plays_.
  if (!storage_.loadCampaign(*guid, false)) return refuse(kBadRequest);

  CampaignUpdate u;
  if (*rating >= 0 || *difficulty >= 0) {
    u.voterId = voterId;
    u.rating = static_cast<int>(*rating);
    u.difficulty = static_cast<int>(*difficulty);
  }
  // Plays count once per address and campaign in a few minutes, so a replayed report adds none.
  u.addGame = *games == 1 && takePlay(address, *guid, 1);
  // takePlay notes the play as it answers, so it must stay behind the test of the field; calling
  // it first would use up the wait for a play that was not reported.
  u.addGame2 = *games2 == 1 && takePlay(address, *guid, 2);
  // When the plays are repeats and there is no vote, nothing is written, yet the request still
  // succeeds.
  if ((u.voterId != 0 || u.addGame || u.addGame2) && !storage_.updateCampaign(*guid, u)) return refuse(kBadRequest);
  return ok("SETPARAMS_OK");
}

CommunityAnswer Community::completedChallenge(const Account& a, const Form& form) {
  const auto points = field(form, "Points", -1, 0, kMaxPoints);
  // The fallback -1 marks missing points, which are refused here; 0 points are a valid score.
  if (!points || *points < 0) return refuse(kBadRequest);
  switch (storage_.addDailyScore(a.id, today(), *points, kMaxScoreReportsPerDay)) {
    case ScoreResult::Added: return ok("OK");
    case ScoreResult::LimitReached: return refuse(kTooManyRequests);
    case ScoreResult::NoAccount: break;
  }
  return refuse(kWrongLogin);
}

CommunityAnswer Community::leaderboard(std::int64_t accountId) {
  const std::vector<DailyScore> scores = storage_.dailyScores(today());
  const std::string total = "TOTAL_COUNT=" + std::to_string(scores.size());
  CommunityAnswer answer{"<" + total + ">", total};
  std::int64_t position = 0;
  // Relies on the scores arriving in ranking order, since a row is compared just with the one
  // before it. Scores of 50, 50 and 40 points with equal games get the places 1, 1 and 3.
  for (std::size_t i = 0; i < scores.size(); ++i) {
    const DailyScore& s = scores[i];
    // Equal points and games share a place; the next place counts the ones before it.
    if (i == 0 || s.points != scores[i - 1].points || s.reports != scores[i - 1].reports)
      position = static_cast<std::int64_t>(i) + 1;
    // Below the top rows the loop still runs to work out places, but writes just the caller's own
    // row.
    if (i >= kLeaderboardRows && s.accountId != accountId) continue;
    answer.text += "<SCORE_PLAYER>ACCOUNT_ID=" + std::to_string(s.accountId) +
                   ",NAME=" + eng::crypto::base64Encode(s.playerName) + ",POSITION=" + std::to_string(position) +
                   ",POINTS=" + std::to_string(s.points) + ",GAMES=" + std::to_string(s.reports) + "</SCORE_PLAYER>";
    // Reached beyond the top rows only after the caller's own row was written, so nothing is left
    // to add.
    if (i >= kLeaderboardRows) break;
  }
  return answer;
}

std::unordered_map<std::string, SaveProperties> Community::blockProperties(std::int64_t accountId,
                                                                           const std::vector<StoredSave>& saves) {
  std::unordered_map<std::string, SaveProperties> out;
  std::optional<std::map<std::int64_t, CampaignStats>> stats;
  for (const StoredSave& s : saves) {
    const auto guid = campaignGuid(accountId, s.name);
    const bool custom = s.name.size() >= 7 && equalsIgnoringCase(s.name.substr(0, 7), "custom_");
    // A name with the prefix but no valid uid, such as "Custom_007", still gets a block, with the
    // figures of a campaign without votes or plays.
    if (!custom) continue;
    // Read on the first save with a valid id and kept for the rest, so an account without such
    // saves costs no query.
    if (guid && !stats) stats = storage_.campaignStats(accountId);
    CampaignStats figures;
    if (guid) {
      const auto it = stats->find(*guid);
      if (it != stats->end()) figures = it->second;
    }
    SaveProperties props;
    for (const auto& [k, v] : s.properties)
      if (!isStatProperty(k)) props.emplace_back(k, v);
    // Appended after the stored properties of the same names were left out, so a reader that takes
    // the first match finds the computed figures.
    for (auto& p : statProperties(figures)) props.push_back(std::move(p));
    out.emplace(s.name, std::move(props));
  }
  return out;
}

}  // namespace server
