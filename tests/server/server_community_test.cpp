/*
 * Drives the campaign sharing, voting, player name and daily leaderboard actions of the server
 * with the form requests a game sends, and checks the text replies. The fixture class turns
 * accounts, campaigns and votes into such requests, and small parsers turn the replies back into
 * rows that can be compared. Tests act in the order join, publish, then vote or play, because each
 * step needs the id or campaign made before it. Time comes from the shared clockNow, which tests
 * move forward to cross limits and midnights. The server tests run once per storage backend; two
 * plain tests at the end check the figures and the public ids without a server.
 */
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/profanity.hpp"
#include "server/community.hpp"
#include "tests/server/server_fixture.hpp"

namespace server_test {
namespace {

using Row = std::map<std::string, std::string>;

std::string b64(const std::string& s) { return eng::crypto::base64Encode(s); }

// A row split the way the game splits it: pieces at ",", each "key=value" at its first "=".
Row parseRow(const std::string& text) {
  // Splitting at the first "=" keeps Base64 padding intact: "title=QUI=,nation=1" gives title
  // "QUI=" and nation "1". A piece without "=" becomes a key with an empty value, and a repeated
  // key keeps its last value.
  Row row;
  std::size_t start = 0;
  // The last piece has no comma after it, so comma is set to the text size and start moves one
  // past it, which ends the loop. Empty text or a trailing comma yields an empty piece, which is
  // skipped.
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string piece = text.substr(start, comma - start);
    const std::size_t eq = piece.find('=');
    if (!piece.empty()) row[piece.substr(0, eq)] = eq == std::string::npos ? "" : piece.substr(eq + 1);
    start = comma + 1;
  }
  return row;
}

// The values of every block "<tag>...</tag>" in order.
std::vector<std::string> blockValues(const std::string& reply, const std::string& tag) {
  std::vector<std::string> out;
  const std::string open = "<" + tag + ">";
  const std::string close = "</" + tag + ">";
  std::size_t p = 0;
  // The search resumes behind the closing tag, so markup inside a value is not taken for a block
  // of its own. An opening tag that is never closed ends the search, and the blocks found so far
  // are returned.
  while ((p = reply.find(open, p)) != std::string::npos) {
    const std::size_t end = reply.find(close, p + open.size());
    if (end == std::string::npos) break;
    out.push_back(reply.substr(p + open.size(), end - p - open.size()));
    p = end + close.size();
  }
  return out;
}

// The defaults describe a valid published campaign, so a test names just the fields it is about.
// Designated initializers must follow the order of declaration, so moving a field breaks the
// callers.
struct Campaign {
  int uid = 1;
  // False stores the campaign as a draft: it stays in the author's cloud copy but is not listed or
  // downloadable.
  bool active = true;
  std::string title = "EN#EN#Dawn patrol";
  int difficulty = 1;
  int missions = 3;
  int nation = 0;
  std::string text = "campaign";
  std::vector<std::pair<std::string, std::string>> extra;  // further properties, stored as sent
};

struct Player {
  std::string mail;
  std::string password;
  // Stays 0 when registration gave no account id; guid() then yields ids that belong to no
  // account.
  std::int64_t id = 0;
};

struct Listing {
  std::string reply;
  // Stays -1 when the reply carries no total, as with an error, so it can't be confused with an
  // empty list, whose total is 0. It counts the matches of the whole query, while rows holds one
  // page.
  int total = -1;
  std::vector<Row> rows;
  [[nodiscard]] std::vector<std::int64_t> ids() const {
    std::vector<std::int64_t> out;
    // A row without an id makes at() throw, which fails the test instead of passing over the row.
    for (const Row& r : rows) out.push_back(std::stoll(r.at("id")));
    return out;
  }
};

class ServerCommunity : public ServerFixture {
 protected:
  Player join(const std::string& mail, const std::string& name = "") {
    Player p{mail, "pw-" + mail, 0};
    const std::string r = registerAccount(mail, p.password);
    const std::size_t at = r.find("<ACCOUNT_ID=");
    EXPECT_NE(at, std::string::npos) << r;
    // The tag "<ACCOUNT_ID=" is 12 characters long, and stoll stops at the first character that is
    // no digit. The checks here are EXPECT because ASSERT can't be used in a function that returns
    // a value.
    if (at != std::string::npos) p.id = std::stoll(r.substr(at + 12));
    if (!name.empty()) {
      EXPECT_EQ(rename(p, name), "<CHANGENAME_OK>");
    }
    return p;
  }

  // Login fields are added to the common head, so a test can append the action's own fields with
  // "+" afterwards.
  static HttpPairs as(const Player& p, const std::string& action) {
    return withLogin(head(action), p.mail, p.password);
  }
  // The public id as the tests expect it: account id in the upper 32 bits, campaign number below.
  // Account 5 with uid 12 gives 5 * 4294967296 + 12 = 21474836492. It is worked out here apart
  // from server::campaignGuid, so a change of the format there shows up as a failure.
  static std::int64_t guid(const Player& p, int uid) { return p.id * (std::int64_t{1} << 32) + uid; }

  std::string rename(const Player& p, const std::string& name) {
    return reply(as(p, "Multi_ChangePlayerName") + HttpPairs{{"PlayerName", name}});
  }

  // Stores the campaigns as the player's whole cloud copy, as the game's editor exports them.
  void publish(const Player& p, const std::vector<Campaign>& campaigns, const std::string& prefix = "Custom_") {
    // One request carries the complete list, so a campaign stored earlier must be passed again if
    // a test still needs it.
    HttpPairs form = as(p, "StoreGameSaveV2");
    for (const Campaign& c : campaigns) {
      const std::string name = prefix + std::to_string(c.uid);
      form.emplace_back("DataMD5_" + name, digest(c.text));
      form.emplace_back("SaveData_" + name, c.text);
      std::vector<std::pair<std::string, std::string>> props = {{"active", c.active ? "1" : "0"},
                                                                {"title", b64(c.title)},
                                                                {"author_difficulty", std::to_string(c.difficulty)},
                                                                {"missions", std::to_string(c.missions)},
                                                                {"nation", std::to_string(c.nation)}};
      // The extra properties come after the standard ones and are sent without Base64, so a test
      // can try names that the server keeps for its own figures.
      props.insert(props.end(), c.extra.begin(), c.extra.end());
      // Properties are numbered from 0 without gaps, and each takes two form fields that share the
      // same number, one for the name and one for the value.
      for (std::size_t j = 0; j < props.size(); ++j) {
        const std::string base = "SaveData_" + name + "_prop_" + std::to_string(j);
        form.emplace_back(base + "_name", props[j].first);
        form.emplace_back(base + "_value", props[j].second);
      }
    }
    // A failed ASSERT leaves this helper but not the test that called it, so later checks of that
    // test may fail as a consequence.
    ASSERT_EQ(reply(form), "<SAVE_OK>");
  }

  Listing list(const HttpPairs& fields = {}) {
    Listing l;
    // The list is asked for without a login, since browsing needs none. Error replies are kept in
    // reply, with no rows.
    l.reply = reply(head("GetGameSavesListV2") + fields);
    const std::size_t at = l.reply.find("<TOTAL_COUNT=");
    // The tag "<TOTAL_COUNT=" is 13 characters long; the number starts right behind it.
    if (at != std::string::npos) l.total = std::stoi(l.reply.substr(at + 13));
    for (const std::string& v : blockValues(l.reply, "SAVE")) l.rows.push_back(parseRow(v));
    return l;
  }

  Row rowOf(std::int64_t id) {
    const auto params = blockValues(reply(head("GetGameSaveV2") + HttpPairs{{"SaveId", std::to_string(id)}}), "PARAMS");
    // An empty row stands for a refused request. Callers that then read a key with at() get an
    // exception, so a missing campaign can't pass for one with empty values.
    return params.empty() ? Row{} : parseRow(params.front());
  }

  // A negative rating or difficulty leaves that field out of the request, which is how a test
  // casts half a vote. The earlier vote is always sent as -1, even when there was one, so the
  // replacement of votes must rest on what the server stored.
  std::string vote(const Player& p, std::int64_t id, int rating, int difficulty) {
    HttpPairs form = as(p, "SetGameSaveParamsV2") + HttpPairs{{"SaveId", std::to_string(id)}};
    if (difficulty >= 0) form = form + HttpPairs{{"Difficulty", std::to_string(difficulty)}, {"PrevDifficulty", "-1"}};
    if (rating >= 0) form = form + HttpPairs{{"Rating", std::to_string(rating)}, {"PrevRating", "-1"}};
    return reply(form);
  }

  // Sent without a login, so the server has no account to tell players apart. With both flags
  // false the request would name no counter, which is refused.
  std::string play(std::int64_t id, bool mission, bool campaign) {
    HttpPairs form = head("SetGameSaveParamsV2") + HttpPairs{{"SaveId", std::to_string(id)}};
    if (mission) form.emplace_back("IncreaseGamesCount", "1");
    if (campaign) form.emplace_back("IncreaseGames2Count", "1");
    return reply(form);
  }

  std::string points(const Player& p, const std::string& value) {
    // The value is passed on as text, so a test can send numbers that are malformed or too large
    // for an integer.
    return reply(as(p, "CompletedChallangeOfTheDay") + HttpPairs{{"Points", value}});
  }

  std::vector<Row> leaderboard(const HttpPairs& form) {
    std::vector<Row> rows;
    for (const std::string& v : blockValues(reply(form), "SCORE_PLAYER")) rows.push_back(parseRow(v));
    return rows;
  }

  // Bans an account from publishing. No action does that; an operator writes it into the database.
  void ban(std::int64_t id, const std::string& text) {
    // The change goes through a second connection to the database the running server uses, so the
    // server has to notice it on its next read.
    if (GetParam() == "sqlite") {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open((dir.path() / "aerodrome.sqlite").string().c_str(), &db), SQLITE_OK);
      sqlite3_stmt* st = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE accounts SET ban_info = ?1 WHERE id = ?2", -1, &st, nullptr), SQLITE_OK);
      // SQLITE_TRANSIENT makes SQLite copy the text, so the binding doesn't depend on how long the
      // caller's string lives.
      sqlite3_bind_text(st, 1, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 2, id);
      EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
      // The statement has to be finalized before the connection closes; sqlite3_close refuses with
      // a busy error while a statement is open.
      sqlite3_finalize(st);
      sqlite3_close(db);
    } else {
      PGconn* c = PQconnectdb(scratch->url().c_str());
      ASSERT_EQ(PQstatus(c), CONNECTION_OK);
      // The parameters travel as text and values holds plain pointers, so this string must outlive
      // the call. The cast to bigint in the query tells PostgreSQL how to read it.
      const std::string idText = std::to_string(id);
      const char* values[] = {text.c_str(), idText.c_str()};
      PGresult* r = PQexecParams(c, "UPDATE accounts SET ban_info = $1 WHERE id = $2::bigint", 2, nullptr, values,
                                 nullptr, nullptr, 0);
      EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK);
      PQclear(r);
      PQfinish(c);
    }
  }
};

TEST_P(ServerCommunity, PublishedCampaignsAreListedAndDownloadedByTheirStableId) {
  const Player a = join("a@b.cd", "Ace <1>");
  const Player b = join("b@b.cd");
  // The text contains reply tags on purpose. If it were sent back raw, the parser would stop at
  // the false closing tag and find a second PARAMS block; Base64 prevents both.
  const std::string text = "7|2|EN#EN#Dawn patrol|1|2|3|m1|m2|m3 </##SAVE><PARAMS>";
  publish(a, {{.uid = 1, .difficulty = 2, .missions = 3, .nation = 1, .text = text},
              {.uid = 2, .active = false, .title = "EN#EN#Draft"}});
  // A uid written with a leading zero would share the id of "Custom_7"; it is never published.
  publish(b, {{.uid = 1, .title = "EN#EN#Dusk", .difficulty = 3}});
  {
    HttpPairs store = as(b, "StoreGameSaveV2");
    // Custom_1 is sent again because this request replaces b's cloud copy. Both names are marked
    // active, so a missing Custom_007 is due to its name alone.
    for (const char* name : {"Custom_1", "Custom_007"}) {
      store.emplace_back(std::string("DataMD5_") + name, digest("x"));
      store.emplace_back(std::string("SaveData_") + name, "x");
      store.emplace_back(std::string("SaveData_") + name + "_prop_0_name", "active");
      store.emplace_back(std::string("SaveData_") + name + "_prop_0_value", "1");
    }
    ASSERT_EQ(reply(store), "<SAVE_OK>");
  }

  Listing all = list();
  EXPECT_EQ(all.total, 2) << all.reply;
  // Searching backwards from position 0 can match at the very start only, so this checks that the
  // reply begins with the total.
  EXPECT_EQ(all.reply.rfind("<TOTAL_COUNT=2>", 0), 0u);
  std::vector<std::int64_t> ids = all.ids();
  // The order of the list isn't the subject here, so both sides are sorted before they are
  // compared.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{std::min(guid(a, 1), guid(b, 1)), std::max(guid(a, 1), guid(b, 1))}));

  // Comparing whole rows also catches a key too many or too few. With no votes the weight is 15 /
  // 5 = 3, and the difficulty level is the author's own 2.
  const Row row = rowOf(guid(a, 1));
  EXPECT_EQ(row, (Row{{"id", std::to_string(guid(a, 1))},
                      {"title", b64("EN#EN#Dawn patrol")},
                      {"account_id", std::to_string(a.id)},
                      {"player_name", b64("Ace <1>")},
                      {"author_difficulty", "2"},
                      {"missions", "3"},
                      {"nation", "1"},
                      {"rating_cnt", "0"},
                      {"rating_avrg", "0"},
                      {"rating_weight", "3"},
                      {"difficulty_cnt", "0"},
                      {"difficulty_avrg", "0"},
                      {"difficulty_lvl", "2"},
                      {"totalgames_cnt", "0"},
                      {"totalgames2_cnt", "0"}}));
  // An author without a name is listed with an empty one; the game shows the account id.
  EXPECT_EQ(rowOf(guid(b, 1)).at("player_name"), "");

  const std::string download =
      reply(head("GetGameSaveV2") + HttpPairs{{"SaveId", std::to_string(guid(a, 1))}, {"RetSave", "1"}});
  const auto saves = blockValues(download, "##SAVE");
  ASSERT_EQ(saves.size(), 1u) << download;
  EXPECT_EQ(eng::crypto::base64Decode(saves.front()), text);
  EXPECT_EQ(blockValues(download, "PARAMS").size(), 1u);
  EXPECT_EQ(
      reply(head("GetGameSaveV2") + HttpPairs{{"SaveId", std::to_string(guid(a, 1))}, {"RetSave", "0"}}).find("##SAVE"),
      std::string::npos);

  // A well-formed number that leads to no published campaign is answered with NO_SAVE, even a
  // negative one; text that is no number is a bad request. Adding 1 << 40 raises the account part
  // by 2^40 / 2^32 = 256, which points at an account that doesn't exist.
  struct Missing {
    std::string what;
    std::string id;
    std::string expected;
  };
  for (const Missing& m :
       std::vector<Missing>{{"unpublished", std::to_string(guid(a, 2)), "<NO_SAVE>"},
                            {"leading zero", std::to_string(guid(b, 7)), "<NO_SAVE>"},
                            {"no such save", std::to_string(guid(a, 9)), "<NO_SAVE>"},
                            {"no such account", std::to_string(guid(b, 1) + (1LL << 40)), "<NO_SAVE>"},
                            {"negative", "-5", "<NO_SAVE>"},
                            {"not a number", "12abc", "<ERROR=tCloudErrorBadRequest>"},
                            {"empty", "", "<ERROR=tCloudErrorBadRequest>"}})
    EXPECT_EQ(reply(head("GetGameSaveV2") + HttpPairs{{"SaveId", m.id}, {"RetSave", "1"}}), m.expected) << m.what;

  // Withdrawn and published again: the same id comes back.
  publish(a, {{.uid = 1, .active = false, .text = text}});
  // Storing the campaign as inactive is enough to take it off the list.
  EXPECT_EQ(list().ids(), (std::vector<std::int64_t>{guid(b, 1)}));
  publish(a, {{.uid = 1, .text = text + " v2"}});
  EXPECT_EQ(rowOf(guid(a, 1)).at("id"), std::to_string(guid(a, 1)));

  // An account with a ban text publishes nothing.
  ban(b.id, "cheating");
  // The ban takes effect on campaigns that were already public, both in the list and when asked
  // for by id.
  EXPECT_EQ(list().ids(), (std::vector<std::int64_t>{guid(a, 1)}));
  EXPECT_EQ(reply(head("GetGameSaveV2") + HttpPairs{{"SaveId", std::to_string(guid(b, 1))}}), "<NO_SAVE>");
}

TEST_P(ServerCommunity, VotesNeedALoginAndARepeatedVoteReplacesTheEarlierOne) {
  const Player author = join("author@b.cd");
  const Player v1 = join("v1@b.cd");
  const Player v2 = join("v2@b.cd");
  // A figure the author's game tried to store itself is not what players see.
  publish(author, {{.uid = 4, .difficulty = 1, .extra = {{"rating_avrg", "5"}, {"TotalGames_cnt", "99"}}}});
  const std::int64_t id = guid(author, 4);
  // The counts are taken before the refused requests and compared after them, to show that none of
  // these left anything behind.
  const auto before = counts();

  const HttpPairs noLogin = head("SetGameSaveParamsV2") + HttpPairs{{"SaveId", std::to_string(id)}, {"Rating", "5"}};
  EXPECT_EQ(reply(noLogin), "<ERROR=tCommunityErrorVoteNeedsLogin>");
  // A wrong password gets the same answer as a missing login, not the usual wrong login error.
  EXPECT_EQ(reply(withLogin(noLogin, v1.mail, "wrong")), "<ERROR=tCommunityErrorVoteNeedsLogin>");
  struct Bad {
    int rating;
    int difficulty;
  };
  // Ratings run from 1 to 5 and difficulties from 1 to 3, and these values lie just outside. In
  // the last pair the rating is valid and the difficulty isn't: the vote is refused as a whole, so
  // its good half must not be stored.
  for (const Bad& bad : {Bad{0, -1}, Bad{6, -1}, Bad{-1, 0}, Bad{-1, 4}, Bad{5, 9}})
    EXPECT_EQ(vote(v1, id, bad.rating, bad.difficulty), "<ERROR=tCloudErrorBadRequest>")
        << bad.rating << " " << bad.difficulty;
  EXPECT_EQ(vote(v1, guid(author, 5), 5, 3), "<ERROR=tCloudErrorBadRequest>") << "no such campaign";
  EXPECT_EQ(counts(), before);

  EXPECT_EQ(vote(v1, id, 5, 3), "<SETPARAMS_OK>");
  EXPECT_EQ(vote(v2, id, 2, 2), "<SETPARAMS_OK>");
  // v1 changes its mind; the game also sends the earlier vote, which the server does not need.
  EXPECT_EQ(reply(as(v1, "SetGameSaveParamsV2") + HttpPairs{{"SaveId", std::to_string(id)},
                                                            {"Difficulty", "2"},
                                                            {"PrevDifficulty", "1"},
                                                            {"Rating", "1"},
                                                            {"PrevRating", "4"}}),
            "<SETPARAMS_OK>");
  // The earlier vote sent by v1 is wrong on purpose: it says 4 where 5 was stored. Trusting it
  // would give a rating sum of 5 + 2 - 4 + 1 = 4 and an average of 2. Replacing the stored vote
  // gives 1 + 2 = 3 and an average of 1.5.
  EXPECT_EQ(counts().at("votes"), 2);
  Row row = rowOf(id);
  EXPECT_EQ(row.at("rating_cnt"), "2");
  EXPECT_EQ(row.at("rating_avrg"), "1.5");
  EXPECT_EQ(row.at("rating_weight"), "2.5714");  // (1 + 2 + 15) / (2 + 5)
  EXPECT_EQ(row.at("difficulty_cnt"), "2");
  EXPECT_EQ(row.at("difficulty_avrg"), "2");
  EXPECT_EQ(row.at("difficulty_lvl"), "2");

  // A difficulty vote alone keeps the voter's rating; an average of 1.5 is level 2.
  EXPECT_EQ(vote(v2, id, -1, 1), "<SETPARAMS_OK>");
  row = rowOf(id);
  EXPECT_EQ(row.at("rating_cnt"), "2");
  EXPECT_EQ(row.at("rating_avrg"), "1.5");
  EXPECT_EQ(row.at("difficulty_avrg"), "1.5");
  EXPECT_EQ(row.at("difficulty_lvl"), "2");
  // The filter goes by the level the votes produce, (2 + 1) / 2 = 1.5 rounded up to 2, not by the
  // author's 1.
  EXPECT_EQ(list(HttpPairs{{"Difficulty", "2"}}).ids(), (std::vector<std::int64_t>{id}));
  EXPECT_EQ(list(HttpPairs{{"Difficulty", "1"}}).total, 0) << "the author's level gave way to the votes";

  // The author's own login shows the figures among the campaign's properties, each once.
  const auto saves = blocks(reply(as(author, "LoginV2")));
  ASSERT_EQ(saves.size(), 1u);
  // The map of values would hide a property sent twice, so the names are counted separately. The
  // author stored "rating_avrg" and "TotalGames_cnt" himself, and neither may appear beside the
  // server's own figures, whatever the letter case.
  std::map<std::string, int> seen;
  std::map<std::string, std::string> value;
  for (const auto& [k, v] : saves[0].properties) {
    ++seen[k];
    value[k] = v;
  }
  EXPECT_EQ(value, (std::map<std::string, std::string>{{"active", "1"},
                                                       {"title", b64("EN#EN#Dawn patrol")},
                                                       {"author_difficulty", "1"},
                                                       {"missions", "3"},
                                                       {"nation", "0"},
                                                       {"rating_avrg", "1.5"},
                                                       {"rating_cnt", "2"},
                                                       {"difficulty_avrg", "1.5"},
                                                       {"difficulty_cnt", "2"},
                                                       {"totalgames_cnt", "0"},
                                                       {"totalgames2_cnt", "0"}}));
  for (const auto& [k, n] : seen) EXPECT_EQ(n, 1) << k;
}

TEST_P(ServerCommunity, PlaysCountOncePerAddressCampaignAndKindInFiveMinutes) {
  const Player author = join("author@b.cd");
  publish(author, {{.uid = 1}, {.uid = 2}});
  const std::int64_t one = guid(author, 1);
  const std::int64_t two = guid(author, 2);
  EXPECT_EQ(play(one, true, false), "<SETPARAMS_OK>");
  EXPECT_EQ(play(one, true, false), "<SETPARAMS_OK>") << "answered, not counted";
  // The mission part falls under the limit while the campaign part is new, so one request can be
  // counted in half. The limit is held separately for each kind and campaign.
  EXPECT_EQ(play(one, true, true), "<SETPARAMS_OK>");
  EXPECT_EQ(play(two, true, false), "<SETPARAMS_OK>");
  EXPECT_EQ(rowOf(one).at("totalgames_cnt"), "1");
  EXPECT_EQ(rowOf(one).at("totalgames2_cnt"), "1");
  EXPECT_EQ(rowOf(two).at("totalgames_cnt"), "1");
  // 299 seconds after the first play the window is still closed, and at 301 it is open. The
  // refused play in between must not start a new window, or the last one, just 2 seconds later,
  // would not count.
  clockNow += 299;
  EXPECT_EQ(play(one, true, false), "<SETPARAMS_OK>");
  EXPECT_EQ(rowOf(one).at("totalgames_cnt"), "1");
  clockNow += 2;
  EXPECT_EQ(play(one, true, false), "<SETPARAMS_OK>");
  EXPECT_EQ(rowOf(one).at("totalgames_cnt"), "2");

  const auto before = counts();
  // In order: no counter named, a value other than 1, a value that is no number, a campaign that
  // was never published, and no campaign at all.
  for (const HttpPairs& bad : {HttpPairs{{"SaveId", std::to_string(one)}},
                               HttpPairs{{"SaveId", std::to_string(one)}, {"IncreaseGamesCount", "2"}},
                               HttpPairs{{"SaveId", std::to_string(one)}, {"IncreaseGames2Count", "yes"}},
                               HttpPairs{{"SaveId", std::to_string(guid(author, 3))}, {"IncreaseGamesCount", "1"}},
                               HttpPairs{{"IncreaseGamesCount", "1"}}})
    EXPECT_EQ(reply(head("SetGameSaveParamsV2") + bad), "<ERROR=tCloudErrorBadRequest>");
  EXPECT_EQ(counts(), before);
}

TEST_P(ServerCommunity, TheListSortsPagesAndFilters) {
  const Player a = join("a@b.cd", "Alpha");
  const Player b = join("b@b.cd", "Bravo");
  const Player voter = join("voter@b.cd");
  // Published in this order: a1, a2, a3, then b1, b2.
  publish(a, {{.uid = 1, .difficulty = 1, .nation = 1},
              {.uid = 2, .difficulty = 2, .nation = 2},
              {.uid = 3, .difficulty = 3, .nation = 2}});
  publish(b, {{.uid = 1, .difficulty = 3, .nation = 1}, {.uid = 2, .difficulty = 2, .nation = 2}});
  const std::int64_t a1 = guid(a, 1), a2 = guid(a, 2), a3 = guid(a, 3), b1 = guid(b, 1), b2 = guid(b, 2);
  // Each step of 301 seconds leaves the five-minute window, so a2 collects three plays. The single
  // plays of b1 and a3 need no wait, because they are other campaigns.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(play(a2, true, false), "<SETPARAMS_OK>");
    clockNow += 301;
  }
  EXPECT_EQ(play(b1, true, false), "<SETPARAMS_OK>");
  EXPECT_EQ(play(a3, false, true), "<SETPARAMS_OK>");
  EXPECT_EQ(vote(voter, a1, 5, -1), "<SETPARAMS_OK>");  // weight 20 / 6
  EXPECT_EQ(vote(voter, b2, 1, -1), "<SETPARAMS_OK>");  // weight 16 / 6

  using Ids = std::vector<std::int64_t>;
  // Order 0 goes by mission plays, 1 by rating weight, 2 by newest first and 4 by campaign plays.
  // Ties show the later published first, but in order 4 a2 comes before b1 because its mission
  // plays decide, 3 against 1. In order 1 the unrated campaigns weigh 3, between a1 with 3.33 and
  // b2 with 2.67.
  struct Order {
    const char* kind;
    Ids expected;
  };
  for (const Order& o : {Order{"0", {a2, b1, b2, a3, a1}}, Order{"1", {a1, b1, a3, a2, b2}},
                         Order{"2", {b2, b1, a3, a2, a1}}, Order{"4", {a3, a2, b1, b2, a1}}}) {
    const Listing l = list(HttpPairs{{"SortByType", o.kind}, {"StartIndex", "0"}, {"MaxCount", "7"}});
    EXPECT_EQ(l.total, 5) << o.kind;
    EXPECT_EQ(l.ids(), o.expected) << "order " << o.kind;
  }

  // The total counts what passes the filters, before the page is cut, so a page past the end still
  // reports 5.
  struct Case {
    std::string what;
    HttpPairs fields;
    int total;
    Ids expected;
  };
  // With order 2 the full list is b2, b1, a3, a2, a1, and each expected list follows from it:
  // start 2 with two entries gives a3, a2. A top id moves its campaign to the front but doesn't
  // get it past a filter, and unknown ids are ignored.
  const std::vector<Case> cases = {
      {"second page", {{"SortByType", "2"}, {"StartIndex", "2"}, {"MaxCount", "2"}}, 5, {a3, a2}},
      {"last page", {{"SortByType", "2"}, {"StartIndex", "4"}, {"MaxCount", "7"}}, 5, {a1}},
      {"past the end", {{"SortByType", "2"}, {"StartIndex", "9"}, {"MaxCount", "7"}}, 5, {}},
      {"nation", {{"SortByType", "2"}, {"Nation", "1"}}, 2, {b1, a1}},
      {"all nations", {{"SortByType", "2"}, {"Nation", "-1"}}, 5, {b2, b1, a3, a2, a1}},
      {"difficulty", {{"SortByType", "2"}, {"Difficulty", "3"}}, 2, {b1, a3}},
      {"author in other case", {{"SortByType", "2"}, {"Author", b64("bRAVO")}}, 2, {b2, b1}},
      {"no author", {{"SortByType", "2"}, {"Author", ""}}, 5, {b2, b1, a3, a2, a1}},
      {"favourites",
       {{"SortByType", "2"}, {"OnlyId", std::to_string(a1) + ";" + std::to_string(b2) + ";12345"}},
       2,
       {b2, a1}},
      {"top id first", {{"SortByType", "2"}, {"TopId", std::to_string(a2)}}, 5, {a2, b2, b1, a3, a1}},
      {"top id filtered out", {{"SortByType", "2"}, {"Nation", "1"}, {"TopId", std::to_string(a2)}}, 2, {b1, a1}},
      {"unknown top id", {{"SortByType", "2"}, {"TopId", "77"}}, 5, {b2, b1, a3, a2, a1}},
  };
  for (const Case& c : cases) {
    const Listing l = list(c.fields);
    EXPECT_EQ(l.total, c.total) << c.what;
    EXPECT_EQ(l.ids(), c.expected) << c.what;
  }

  // An author name nobody has gets its own answer, unlike a known author without campaigns, who
  // gets an empty list.
  EXPECT_EQ(reply(head("GetGameSavesListV2") + HttpPairs{{"Author", b64("Charlie")}}), "<AUTHOR_NOT_FOUND>");
  std::string many;
  // Builds "1;2;...;51". Each id is well formed, so the refusal is due to their number.
  for (int i = 1; i <= 51; ++i) many += (i > 1 ? ";" : "") + std::to_string(i);
  for (const HttpPairs& bad :
       {HttpPairs{{"OnlyId", many}}, HttpPairs{{"OnlyId", "1;;2"}}, HttpPairs{{"SortByType", "5"}},
        HttpPairs{{"StartIndex", "-1"}}, HttpPairs{{"MaxCount", "x"}}, HttpPairs{{"Nation", "-2"}},
        HttpPairs{{"Difficulty", "4"}}, HttpPairs{{"Author", "not base64!"}}})
    EXPECT_EQ(reply(head("GetGameSavesListV2") + bad), "<ERROR=tCloudErrorBadRequest>") << bad.front().first;

  // Random: one order all day, every campaign once; another order on other days.
  const Ids today = list(HttpPairs{{"SortByType", "3"}}).ids();
  EXPECT_EQ(list(HttpPairs{{"SortByType", "3"}}).ids(), today);
  EXPECT_EQ(std::set<std::int64_t>(today.begin(), today.end()), (std::set<std::int64_t>{a1, a2, a3, b1, b2}));
  EXPECT_EQ(today.size(), 5u);
  // Five campaigns have 120 possible orders, so one other day may repeat today's by chance. Up to
  // 20 days are tried, and a single different order is enough.
  bool changed = false;
  for (int day = 0; day < 20 && !changed; ++day) {
    clockNow += 86400;
    changed = list(HttpPairs{{"SortByType", "3"}}).ids() != today;
  }
  EXPECT_TRUE(changed);
}

TEST_P(ServerCommunity, PlayerNamesFollowTheRulesAndAreUniqueIgnoringCase) {
  const Player a = join("a@b.cd");
  const Player b = join("b@b.cd");
  const std::string bad = "<ERROR=tCloudErrorBadRequest>";
  const std::string done = "<CHANGENAME_OK>";
  struct Case {
    std::string name;
    std::string expected;
  };
  // The cases run in turn on the same account, so an accepted name replaces the one before. Length
  // is counted after trimming and must be 3 to 15: "   ab   " counts as 2, and the name in <b>
  // tags has 16 characters. The row of symbols has 14, so its length isn't what gets it refused.
  for (const Case& c : std::vector<Case>{{"ab", bad},
                                         {"   ab   ", bad},
                                         {"", bad},
                                         {"abc", done},
                                         {std::string(15, 'x'), done},
                                         {std::string(16, 'x'), bad},
                                         {"Pilot\xC3\xA9", bad},
                                         {"Pilot;", bad},
                                         {"Pilot\tOne", bad},
                                         {"shit pilot", bad},
                                         {"Sh1t", bad},
                                         {"!@#$%^&*|_-=<>", bad},
                                         {"<b>Ace's \"1\"</b>", bad},
                                         {"Ace's \"1\"", done},
                                         {"~Hans-Peter/2~", done}})
    EXPECT_EQ(rename(a, c.name), c.expected) << c.name;

  // The outer spaces are dropped before the name is stored, and the angle brackets are allowed.
  // The login reply carries it as Base64, so the brackets can't break the tag.
  EXPECT_EQ(rename(a, "  Red <Baron>  "), done);
  const std::string login = reply(as(a, "LoginV2"));
  EXPECT_NE(login.find("<PLAYER_NAME=" + b64("Red <Baron>") + ">"), std::string::npos) << login;
  EXPECT_EQ(rename(b, "RED <BARON>"), "<ERROR=tCloudErrorAccountExists>");
  // The uniqueness check must leave out the account's own entry, or nobody could change the letter
  // case of their name.
  EXPECT_EQ(rename(a, "red <baron>"), done) << "the account's own name in other letters";
  EXPECT_EQ(rename(b, "Red <Baron>"), "<ERROR=tCloudErrorAccountExists>");
  EXPECT_EQ(rename(a, "Blue Max"), done);
  EXPECT_EQ(rename(b, "Red <Baron>"), done) << "a name given up is free again";
  // Two accounts hold two names after many renames, so a rename replaces the old entry instead of
  // adding one.
  EXPECT_EQ(counts().at("player_names"), 2);
  EXPECT_EQ(reply(withLogin(head("Multi_ChangePlayerName"), a.mail, "wrong") + HttpPairs{{"PlayerName", "Zed"}}),
            "<ERROR=tCloudErrorWrongLogin>");
  EXPECT_EQ(reply(as(a, "Multi_ChangePlayerName")), bad) << "no name sent";
}

// Day limits and tables follow the UTC day, clockNow / 86400. Starting at its last second lets a
// step of one second begin a new day.
TEST_P(ServerCommunity, DailyPointsMakeTheLeaderboardWithinTheirLimits) {
  // The clock sits one second before a UTC midnight.
  clockNow = (clockNow.load() / 86400 + 1) * 86400 - 1;
  const Player a = join("a@b.cd", "Anna");
  const Player b = join("b@b.cd", "Berta");
  const Player c = join("c@b.cd");
  // The points of a day add up: Anna's 100 + 200 equal Berta's 300. Zero points are valid and
  // count as a game, which gives c two games.
  for (const auto& [p, v] :
       std::vector<std::pair<Player, std::string>>{{a, "100"}, {a, "200"}, {b, "300"}, {c, "50"}, {c, "0"}})
    EXPECT_EQ(points(p, v), "<OK>") << v;
  const auto before = counts();
  // One report may hold 0 to 500 points, written in digits alone. A sign, a space, an exponent or
  // a number too large for 64 bits is refused, not cut down to a valid part.
  for (const char* v : {"-1", "501", "abc", "", "1e2", "+5", "5 ", "99999999999999999999"})
    EXPECT_EQ(points(a, v), "<ERROR=tCloudErrorBadRequest>") << v;
  EXPECT_EQ(reply(as(a, "CompletedChallangeOfTheDay")), "<ERROR=tCloudErrorBadRequest>") << "no points";
  EXPECT_EQ(counts(), before);

  // Equal points: fewer games first. The names travel as Base64, the missing one empty.
  const std::vector<Row> expected = {
      {{"ACCOUNT_ID", std::to_string(b.id)},
       {"NAME", b64("Berta")},
       {"POSITION", "1"},
       {"POINTS", "300"},
       {"GAMES", "1"}},
      {{"ACCOUNT_ID", std::to_string(a.id)},
       {"NAME", b64("Anna")},
       {"POSITION", "2"},
       {"POINTS", "300"},
       {"GAMES", "2"}},
      {{"ACCOUNT_ID", std::to_string(c.id)}, {"NAME", ""}, {"POSITION", "3"}, {"POINTS", "50"}, {"GAMES", "2"}}};
  EXPECT_EQ(leaderboard(head("GetChallangeOfTheDayLeaderboard") + HttpPairs{{"IncludePlayerScore", "0"}}), expected);
  // Anna is already in the table, so asking for her own score must not add her row a second time.
  EXPECT_EQ(leaderboard(as(a, "GetChallangeOfTheDayLeaderboard") + HttpPairs{{"IncludePlayerScore", "2"}}), expected);
  EXPECT_EQ(reply(withLogin(head("GetChallangeOfTheDayLeaderboard"), a.mail, "wrong") +
                  HttpPairs{{"IncludePlayerScore", "2"}}),
            "<ERROR=tCloudErrorWrongLogin>");

  // Midnight UTC starts a new table.
  clockNow += 1;
  EXPECT_TRUE(leaderboard(head("GetChallangeOfTheDayLeaderboard")).empty());
  // A hundred reports a day are accepted per account, here 100 * 500 = 50000 points. The next one
  // is refused even when it is worth 0 points, since reports are limited, not points.
  for (int i = 0; i < 100; ++i) ASSERT_EQ(points(c, "500"), "<OK>") << i;
  const auto full = counts();
  EXPECT_EQ(points(c, "1"), "<ERROR=tCloudErrorTooManyRequests>");
  EXPECT_EQ(points(c, "0"), "<ERROR=tCloudErrorTooManyRequests>");
  EXPECT_EQ(counts(), full);
  EXPECT_EQ(points(a, "7"), "<OK>") << "the limit is the account's";
  const std::vector<Row> day2 = leaderboard(head("GetChallangeOfTheDayLeaderboard"));
  ASSERT_EQ(day2.size(), 2u);
  EXPECT_EQ(day2[0].at("POINTS"), "50000");
  EXPECT_EQ(day2[0].at("GAMES"), "100");
  EXPECT_EQ(day2[1].at("ACCOUNT_ID"), std::to_string(a.id));
  // The count of reports starts again with the day, although c used up the day before.
  clockNow += 86400;
  EXPECT_EQ(points(c, "1"), "<OK>") << "a new day, new reports";
}

TEST_P(ServerCommunity, TheLeaderboardShowsTheTopHundredAndThePlayersOwnRow) {
  const Player me = join("me@b.cd", "Meier");
  ASSERT_EQ(points(me, "10"), "<OK>");
  // A hundred better players of today, written straight into the storage.
  const std::int64_t day = clockNow.load() / 86400;
  // Ids 1001 to 1100 get 21 to 120 points, so 1100 leads, 1001 is last of the hundred, and the 10
  // points of me land just below at 101. The day must be the one the server works out from
  // clockNow, or these scores would belong to another table.
  for (std::int64_t i = 1; i <= 100; ++i) {
    server::Account other;
    other.id = 1000 + i;
    other.email = "p" + std::to_string(i) + "@b.cd";
    other.emailKey = other.email;
    other.passwordHash = "unused";
    ASSERT_EQ(storage->createAccount(other), server::CreateResult::Created);
    ASSERT_EQ(storage->addDailyScore(other.id, day, 20 + i, 100), server::ScoreResult::Added);
  }
  const std::vector<Row> anonymous =
      leaderboard(head("GetChallangeOfTheDayLeaderboard") + HttpPairs{{"IncludePlayerScore", "0"}});
  ASSERT_EQ(anonymous.size(), 100u);
  EXPECT_EQ(anonymous.front().at("ACCOUNT_ID"), "1100");
  EXPECT_EQ(anonymous.front().at("POSITION"), "1");
  EXPECT_EQ(anonymous.back().at("POSITION"), "100");
  const std::vector<Row> mine =
      leaderboard(as(me, "GetChallangeOfTheDayLeaderboard") + HttpPairs{{"IncludePlayerScore", "2"}});
  // A player outside the top hundred gets an extra row at the end with the true position, so the
  // reply can hold 101 rows.
  ASSERT_EQ(mine.size(), 101u);
  EXPECT_EQ(mine.back(), (Row{{"ACCOUNT_ID", std::to_string(me.id)},
                              {"NAME", b64("Meier")},
                              {"POSITION", "101"},
                              {"POINTS", "10"},
                              {"GAMES", "1"}}));
  // Asked without the player's score, a login adds nothing.
  EXPECT_EQ(leaderboard(as(me, "GetChallangeOfTheDayLeaderboard") + HttpPairs{{"IncludePlayerScore", "0"}}).size(),
            100u);
}

TEST_P(ServerCommunity, DeletingAnAccountDeletesItsNamesVotesScoresAndCampaigns) {
  const Player a = join("a@b.cd", "Anna");
  const Player b = join("b@b.cd", "Berta");
  publish(a, {{.uid = 1}});
  publish(b, {{.uid = 1}});
  // Three votes that differ in what ties them to a: one cast by a, one received by a's campaign,
  // and one that has nothing to do with a.
  EXPECT_EQ(vote(a, guid(b, 1), 5, 3), "<SETPARAMS_OK>");
  EXPECT_EQ(vote(b, guid(a, 1), 4, 2), "<SETPARAMS_OK>");
  EXPECT_EQ(vote(b, guid(b, 1), 1, 1), "<SETPARAMS_OK>");
  EXPECT_EQ(play(guid(a, 1), true, true), "<SETPARAMS_OK>");
  EXPECT_EQ(points(a, "10"), "<OK>");
  EXPECT_EQ(points(b, "20"), "<OK>");
  EXPECT_EQ(counts().at("votes"), 3);

  EXPECT_EQ(reply(as(a, "DeleteAccount")), "<OK>");
  const auto left = counts();
  EXPECT_EQ(left.at("accounts"), 1);
  EXPECT_EQ(left.at("player_names"), 1);
  EXPECT_EQ(left.at("campaigns"), 1);
  EXPECT_EQ(left.at("votes"), 1) << "only b's vote on its own campaign is left";
  EXPECT_EQ(left.at("daily_scores"), 1);
  // The figures must follow the deletion: a's vote no longer counts for b's campaign, which had
  // two ratings before.
  EXPECT_EQ(rowOf(guid(b, 1)).at("rating_cnt"), "1");
  EXPECT_EQ(list().ids(), (std::vector<std::int64_t>{guid(b, 1)}));
  // The name is free for a new account.
  const Player c = join("c@b.cd", "ANNA");
  // The name now belongs to c, who has published nothing. The list is empty but the author is
  // known, so neither the old campaigns nor the unknown author answer may come back.
  EXPECT_EQ(reply(head("GetGameSavesListV2") + HttpPairs{{"Author", b64("anna")}}), "<TOTAL_COUNT=0>");
}

// Runs each TEST_P once per backend. The strings are what GetParam() returns, and ban() compares
// against "sqlite", so a renamed value would send it down the PostgreSQL branch.
INSTANTIATE_TEST_SUITE_P(, ServerCommunity, ::testing::Values("sqlite", "postgresql"), backendName);

// The figures and rules on their own, without a server.
TEST(ServerCommunityRules, WeightLevelAndNumbers) {
  struct Case {
    server::CampaignStats stats;
    int author;
    std::string weight;
    int level;
  };
  // The weight is (sum + 15) / (count + 5), as if five votes of 3 came first: one vote of 5 gives
  // 20 / 6 = 3.3333, while a hundred of them reach 515 / 105 = 4.9048. The level is the rounded
  // average of the difficulty votes, or the author's level when there are none.
  const Case cases[] = {
      {{}, 2, "3", 2},
      {{.ratingCount = 1, .ratingSum = 5}, 1, "3.3333", 1},
      {{.ratingCount = 5, .ratingSum = 5}, 3, "2", 3},
      {{.ratingCount = 100, .ratingSum = 500, .difficultyCount = 2, .difficultySum = 5}, 1, "4.9048", 3},
      {{.difficultyCount = 4, .difficultySum = 5}, 3, "3", 1},   // 1.25
      {{.difficultyCount = 4, .difficultySum = 10}, 1, "3", 3},  // 2.5 rounds up
  };
  for (const Case& c : cases) {
    EXPECT_EQ(server::formatNumber(server::ratingWeight(c.stats)), c.weight) << c.stats.ratingSum;
    EXPECT_EQ(server::difficultyLevel(c.stats, c.author), c.level) << c.stats.difficultySum;
  }
  // Numbers are rounded to four decimals and lose trailing zeros. A value that is not a number is
  // written as "0", so it can't reach a reply as text the game couldn't read.
  EXPECT_EQ(server::formatNumber(0.05), "0.05");
  EXPECT_EQ(server::formatNumber(1.0 / 3.0), "0.3333");
  EXPECT_EQ(server::formatNumber(std::nan("")), "0");
}

TEST(ServerCommunityRules, PublicIdsAreStableAndNeverShared) {
  const std::int64_t id = server::campaignGuid(5, "Custom_12").value();
  EXPECT_EQ(server::campaignGuid(5, "custom_12"), id) << "save names are the same in any letter case";
  EXPECT_NE(server::campaignGuid(6, "Custom_12"), id);
  EXPECT_NE(server::campaignGuid(5, "Custom_13"), id);
  const auto back = server::campaignOfGuid(id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->first, 5);
  // The letter case is lost on the way through the id, so the name comes back in lower case and
  // must be compared that way.
  EXPECT_EQ(back->second, "custom_12");
  // The largest account with the largest number, 2^31 - 1, still has to fit a signed 64-bit id and
  // come back unchanged.
  const std::int64_t top = server::campaignGuid(server::kAccountIdLimit - 1, "Custom_2147483647").value();
  EXPECT_EQ(server::campaignOfGuid(top)->second, "custom_2147483647");
  // A name has an id only if it is the prefix followed by a plain number up to 2147483647. Leading
  // zeros and signs are refused because "012" and "12" would otherwise share one id. Zero itself
  // is allowed.
  for (const char* name : {"Custom_", "Custom_012", "Custom_2147483648", "Custom_1a", "Custom_-1", "Custom_+1",
                           "Save_1", "Custom_99999999999"})
    EXPECT_FALSE(server::campaignGuid(5, name)) << name;
  EXPECT_TRUE(server::campaignGuid(5, "Custom_0"));
  EXPECT_FALSE(server::campaignGuid(0, "Custom_1"));
  EXPECT_FALSE(server::campaignGuid(server::kAccountIdLimit, "Custom_1"));
  // An id of 12 has an account part of 0, which no account uses. The last value has 2147483648 in
  // its lower half, one more than the largest campaign number.
  for (const std::int64_t bad : std::vector<std::int64_t>{0, -1, 12, (std::int64_t{5} << 32) + (std::int64_t{1} << 31)})
    EXPECT_FALSE(server::campaignOfGuid(bad)) << bad;
}

}  // namespace
}  // namespace server_test
