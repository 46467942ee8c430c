/*
 * Sends a cloud server malformed, forged and oversized requests, and checks the text of each
 * refusal together with what stayed unchanged behind it. ServerHostile starts from one account
 * with one save, keeps the table counts and the loaded saves as a baseline, and compares against
 * them after a refusal; a test that stores something on purpose has to take the baseline again.
 * The limit tests call the service directly instead of over HTTPS, which lets them choose the
 * client's address. ServerProgram runs the built executable as a child process and judges it by
 * its port file, output, exit status and table counts.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/server/server_fixture.hpp"

namespace server_test {
namespace {

// Pasted into a statement, this would close a string and a bracket and start a second statement.
// It also breaks the rules for names, numbers and digests, so it serves as a bad value in many
// fields.
const std::string kSql = "x'); DROP TABLE accounts; --";
// Pasted into a WHERE clause, this would make the condition true for every row, so a login or
// lookup that matched anything would show it.
const std::string kSql2 = "' OR '1'='1";

class ServerHostile : public ServerFixture {
 protected:
  // Leaves one account with one save and one property, then records the baseline the refusals are
  // measured against.
  void SetUp() override {
    ServerFixture::SetUp();
    // A skip or a fatal assertion inside the base setup returns only from the function it happens
    // in, so this setup has to ask for both before it uses the server.
    if (IsSkipped() || HasFatalFailure()) return;
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of a
    // login reply varies.
    ASSERT_EQ(registerAccount("owner@b.cd", "pw").rfind("<LOGIN_OK>", 0), 0u);
    ASSERT_EQ(reply(login("StoreGameSaveV2") + HttpPairs{{"DataMD5_gameplay", digest("kept")},
                                                         {"SaveData_gameplay", "kept"},
                                                         {"SaveData_gameplay_prop_0_name", "p"},
                                                         {"SaveData_gameplay_prop_0_value", "1"}}),
              "<SAVE_OK>");
    // Both are taken after the store, so the save and its property belong to the baseline.
    before = counts();
    saves = reply(login("LoadGameSaveV2"));
  }

  // The right mail and password for any action; a case that is to fail for another reason starts
  // from this.
  HttpPairs login(const std::string& action) { return withLogin(head(action), "owner@b.cd", "pw"); }

  // The refusal changed no table and the owner's saves are as they were.
  void expectNothingChanged(const std::string& what) {
    // Counts show added or removed rows but not a row rewritten in place, which is why the saves
    // are compared as well.
    EXPECT_EQ(counts(), before) << what;
    // Loading needs the owner's login, so this also shows that the account still opens with its
    // old password.
    EXPECT_EQ(reply(login("LoadGameSaveV2")), saves) << what;
  }

  // Rows per table and the reply of LoadGameSaveV2 at the last known good state. A test that
  // changes stored data itself must set both again before it calls expectNothingChanged.
  std::map<std::string, std::int64_t> before;
  std::string saves;
};

TEST_P(ServerHostile, RefusalsNameTheirKeyAndChangeNoTable) {
  // Works on a copy of the form and sets every field of that name. A name the form lacks changes
  // nothing, so a misspelt one would send the valid request.
  auto replace = [](HttpPairs form, const std::string& name, const std::string& value) {
    for (auto& [n, v] : form)
      if (n == name) v = value;
    return form;
  };
  // Removes every field of that name from a copy, so the caller's form stays usable.
  auto without = [](HttpPairs form, const std::string& name) {
    std::erase_if(form, [&](const auto& p) { return p.first == name; });
    return form;
  };
  const HttpPairs store = login("StoreGameSaveV2");
  HttpPairs manySaves = store;
  // The bound is inclusive: s0 to s100 makes 101 saves. Each has a well-formed digest, so the
  // number of saves is what stands out.
  for (int i = 0; i <= 100; ++i) manySaves.emplace_back("DataMD5_s" + std::to_string(i), digest("kept"));
  HttpPairs manyProps = store + HttpPairs{{"DataMD5_gameplay", digest("new")}, {"SaveData_gameplay", "new"}};
  // Again inclusive: properties 0 to 16 make 17, each with a name and a value, on a save whose
  // digest matches its text.
  for (int j = 0; j <= 16; ++j) {
    manyProps.emplace_back("SaveData_gameplay_prop_" + std::to_string(j) + "_name", "k" + std::to_string(j));
    manyProps.emplace_back("SaveData_gameplay_prop_" + std::to_string(j) + "_value", "v");
  }
  // One byte over 1 MiB, 1048577 in all. Its case sends the matching digest, so the size is the
  // only thing wrong with it.
  const std::string big(1024 * 1024 + 1, 's');
  // A well-formed login that fits no account gets this reply, whether the mail or the password is
  // wrong, so the reply does not tell which accounts exist.
  const std::string wrong = "<ERROR=tCloudErrorWrongLogin>";
  const std::string bad = "<ERROR=tCloudErrorBadRequest>";
  const std::string tooLarge = "<ERROR=tCloudErrorSaveTooLarge>";
  struct Case {
    std::string what;
    HttpPairs form;
    std::string expected;
  };
  // A case spoils one part of a request, so its refusal can be put down to that part. The wrong
  // hash keeps its length, the upper-case MD5 has 32 hex digits, and the short one has 31. Five
  // cases expect a wrong login; ten failures close an address, as
  // FailedLoginsAndRegistrationsAreLimited shows, so many more of them here could meet that limit
  // instead.
  const std::vector<Case> cases = {
      {"no hash", without(login("LoginV2"), "Hash"), bad},
      {"wrong hash", replace(login("LoginV2"), "Hash", kHash.substr(1) + "x"), bad},
      {"sql hash", replace(login("LoginV2"), "Hash", kSql), bad},
      {"unknown action", replace(login("LoginV2"), "Action", "DropEverything"), bad},
      {"sql action", replace(login("LoginV2"), "Action", kSql), bad},
      {"upper-case MD5", replace(login("LoginV2"), "Password", "0123456789ABCDEF0123456789ABCDEF"), bad},
      {"short MD5", replace(login("LoginV2"), "Password", md5("pw").substr(0, 31)), bad},
      {"plain password", replace(login("LoginV2"), "Password", "pw"), bad},
      {"sql password", replace(login("LoginV2"), "Password", kSql2), bad},
      {"wrong password", replace(login("LoginV2"), "Password", md5("PW")), wrong},
      {"unknown account", replace(login("LoginV2"), "Mail", "nobody@b.cd"), wrong},
      {"sql mail", replace(login("LoginV2"), "Mail", kSql2), wrong},
      {"sql mail 2", replace(login("LoginV2"), "Mail", "owner@b.cd' --"), wrong},
      {"huge mail", replace(login("LoginV2"), "Mail", std::string(5000, 'm') + "@b.cd"), wrong},
      {"no login", without(without(login("LoadGameSaveV2"), "Mail"), "Password"), bad},
      {"register taken (other case)", withLogin(head("RegisterV2"), "OWNER@B.CD", "x") + HttpPairs{{"Newsletter", "0"}},
       "<ERROR=tCloudErrorAccountExists>"},
      {"register sql mail", withLogin(head("RegisterV2"), kSql, "x"), bad},
      {"register bad mail", withLogin(head("RegisterV2"), "a@b.c.", "x"), bad},
      {"register huge mail", withLogin(head("RegisterV2"), std::string(300, 'a') + "@b.cd", "x"), bad},
      {"register bad MD5", replace(withLogin(head("RegisterV2"), "new@b.cd", "x"), "Password", "x"), bad},
      {"store nothing", store, bad},
      {"store sql name", store + HttpPairs{{"DataMD5_" + kSql, digest("x")}, {"SaveData_" + kSql, "x"}}, bad},
      {"store long name",
       store + HttpPairs{{"DataMD5_" + std::string(65, 'n'), digest("x")}, {"SaveData_" + std::string(65, 'n'), "x"}},
       bad},
      {"store text not matching its digest",
       store + HttpPairs{{"DataMD5_gameplay", digest("x")}, {"SaveData_gameplay", "y"}}, bad},
      {"store unsalted digest", store + HttpPairs{{"DataMD5_gameplay", md5("x")}, {"SaveData_gameplay", "x"}}, bad},
      {"store sql digest", store + HttpPairs{{"DataMD5_gameplay", kSql}}, bad},
      {"store names equal but for case",
       store + HttpPairs{{"DataMD5_gameplay", digest("kept")}, {"DataMD5_GAMEPLAY", digest("kept")}}, bad},
      {"store sql property",
       store + HttpPairs{{"DataMD5_gameplay", digest("n")},
                         {"SaveData_gameplay", "n"},
                         {"SaveData_gameplay_prop_0_name", "k"},
                         {"SaveData_gameplay_prop_0_value", kSql}},
       bad},
      {"store property key with =",
       store + HttpPairs{{"DataMD5_gameplay", digest("n")},
                         {"SaveData_gameplay", "n"},
                         {"SaveData_gameplay_prop_0_name", "a=b"},
                         {"SaveData_gameplay_prop_0_value", "1"}},
       bad},
      {"store property tag",
       store + HttpPairs{{"DataMD5_gameplay", digest("n")},
                         {"SaveData_gameplay", "n"},
                         {"SaveData_gameplay_prop_0_name", "k"},
                         {"SaveData_gameplay_prop_0_value", "<LOGIN_OK>"}},
       bad},
      {"store property without value",
       store + HttpPairs{{"DataMD5_gameplay", digest("n")},
                         {"SaveData_gameplay", "n"},
                         {"SaveData_gameplay_prop_0_name", "k"}},
       bad},
      {"store 17 properties", manyProps, tooLarge},
      {"store 101 saves", manySaves, tooLarge},
      {"store save over 1 MiB", store + HttpPairs{{"DataMD5_gameplay", digest(big)}, {"SaveData_gameplay", big}},
       tooLarge},
      {"repeated field", login("LoginV2") + HttpPairs{{"Password", md5("other")}}, bad},
      {"body over 8 MiB", store + HttpPairs{{"Padding", std::string(8 * 1024 * 1024, 'p')}}, tooLarge},
      {"change to a bad password", login("ChangePassword") + HttpPairs{{"NewPassword", "short"}}, bad},
      {"newsletter not a flag", login("SetNewsletter") + HttpPairs{{"Newsletter", kSql}}, bad},
  };
  // The state is checked after each case and not once at the end, so a failure names the request
  // that caused the change.
  for (const Case& c : cases) {
    const Answer a = post(c.form);
    // Refusals travel as normal replies with status 200; the game learns of them from the text
    // alone.
    EXPECT_EQ(a.status, 200) << c.what;
    EXPECT_EQ(a.text, c.expected) << c.what;
    expectNothingChanged(c.what);
  }
  // The decoder's refusal of a body the game's client could not even send.
  EXPECT_EQ(https->service().handle("Action=LoginV2&Hash=%zz", "127.0.0.1"), bad);
  // The body before this went straight to the service, because the client encodes its fields and
  // could not produce the escape %zz.
  expectNothingChanged("bad escape");
  // Still the owner's account and password after all that.
  EXPECT_EQ(reply(login("LoginV2")).rfind("<LOGIN_OK>", 0), 0u);
}

TEST_P(ServerHostile, CommunityRefusalsChangeNoTableAndReplaysCountOnce) {
  // The owner publishes a campaign beside its gameplay save.
  const std::string campaign = "campaign text";
  // The gameplay save is named by its digest alone, without its text, which the server already
  // holds from the setup. The campaign is new, so its text and its active property are sent along.
  ASSERT_EQ(reply(login("StoreGameSaveV2") + HttpPairs{{"DataMD5_gameplay", digest("kept")},
                                                       {"DataMD5_Custom_3", digest(campaign)},
                                                       {"SaveData_Custom_3", campaign},
                                                       {"SaveData_Custom_3_prop_0_name", "active"},
                                                       {"SaveData_Custom_3_prop_0_value", "1"}}),
            "<SAVE_OK>");
  const std::string loginReply = reply(login("LoginV2"));
  const std::size_t at = loginReply.find("<ACCOUNT_ID=");
  ASSERT_NE(at, std::string::npos);
  // A campaign's id holds the account number above the low 32 bits and the campaign's slot in
  // them. Account 1 with Custom_3 gives 1 * 4294967296 + 3 = 4294967299. The 12 skips the tag
  // "<ACCOUNT_ID=", and stoll stops at the closing bracket.
  const std::string id = std::to_string(std::stoll(loginReply.substr(at + 12)) * (std::int64_t{1} << 32) + 3);
  // The campaign changed the tables and the saves, so the baseline from the setup no longer holds.
  before = counts();
  saves = reply(login("LoadGameSaveV2"));

  const std::string bad = "<ERROR=tCloudErrorBadRequest>";
  // A missing login and a wrong one get the same reply to a vote, unlike the other actions, which
  // tell the two apart.
  const std::string needsLogin = "<ERROR=tCommunityErrorVoteNeedsLogin>";
  // A valid vote without a login; the cases add a bad login to it, and the replay below adds the
  // right one.
  const HttpPairs vote = HttpPairs{{"SaveId", id}, {"Rating", "4"}};
  struct Case {
    std::string what;
    HttpPairs form;
    std::string expected;
  };
  // Some values begin with a valid number, such as the id followed by " OR 1=1", and would pass a
  // parser that stops at the first other character. The points beyond 64 bits are 2 to the 64th
  // plus 100, so a parser that wrapped round would read an acceptable 100. The author travels as
  // Base64 and may be any text, so SQL there is simply a name nobody has.
  const std::vector<Case> cases = {
      {"vote without login", head("SetGameSaveParamsV2") + vote, needsLogin},
      {"vote with a wrong password", withLogin(head("SetGameSaveParamsV2"), "owner@b.cd", "PW") + vote, needsLogin},
      {"vote with sql mail", withLogin(head("SetGameSaveParamsV2"), kSql2, "pw") + vote, needsLogin},
      {"vote with sql rating", login("SetGameSaveParamsV2") + HttpPairs{{"SaveId", id}, {"Rating", "4; " + kSql}}, bad},
      {"vote with sql id", login("SetGameSaveParamsV2") + HttpPairs{{"SaveId", kSql2}, {"Rating", "4"}}, bad},
      {"play with sql id", head("SetGameSaveParamsV2") + HttpPairs{{"SaveId", kSql}, {"IncreaseGamesCount", "1"}}, bad},
      {"download with sql id", head("GetGameSaveV2") + HttpPairs{{"SaveId", id + " OR 1=1"}, {"RetSave", "1"}}, bad},
      {"points over 500", login("CompletedChallangeOfTheDay") + HttpPairs{{"Points", "501"}}, bad},
      {"negative points", login("CompletedChallangeOfTheDay") + HttpPairs{{"Points", "-1"}}, bad},
      {"points beyond 64 bits", login("CompletedChallangeOfTheDay") + HttpPairs{{"Points", "18446744073709551716"}},
       bad},
      {"sql points", login("CompletedChallangeOfTheDay") + HttpPairs{{"Points", "1; " + kSql}}, bad},
      {"points without login", head("CompletedChallangeOfTheDay") + HttpPairs{{"Points", "100"}}, bad},
      {"points for someone else",
       withLogin(head("CompletedChallangeOfTheDay"), "owner@b.cd", "PW") + HttpPairs{{"Points", "100"}},
       "<ERROR=tCloudErrorWrongLogin>"},
      {"sql player name", login("Multi_ChangePlayerName") + HttpPairs{{"PlayerName", kSql}}, bad},
      {"sql list order", head("GetGameSavesListV2") + HttpPairs{{"SortByType", kSql2}}, bad},
      {"sql favourites", head("GetGameSavesListV2") + HttpPairs{{"OnlyId", id + ";" + kSql}}, bad},
      {"sql author", head("GetGameSavesListV2") + HttpPairs{{"Author", eng::crypto::base64Encode(kSql2)}},
       "<AUTHOR_NOT_FOUND>"},
      {"leaderboard with sql mail",
       withLogin(head("GetChallangeOfTheDayLeaderboard"), kSql2, "pw") + HttpPairs{{"IncludePlayerScore", "2"}},
       "<ERROR=tCloudErrorWrongLogin>"},
  };
  for (const Case& c : cases) {
    // reply also checks for a transport error and for status 200, so only the text is compared
    // here.
    EXPECT_EQ(reply(c.form), c.expected) << c.what;
    expectNothingChanged(c.what);
  }

  // A replayed vote replaces itself; a replayed play report within minutes is not counted again.
  for (int i = 0; i < 5; ++i) {
    // The fixture's clock stands still during the loop, so all five rounds happen at the same
    // moment for the server.
    EXPECT_EQ(reply(login("SetGameSaveParamsV2") + vote), "<SETPARAMS_OK>");
    EXPECT_EQ(reply(head("SetGameSaveParamsV2") + HttpPairs{{"SaveId", id}, {"IncreaseGamesCount", "1"}}),
              "<SETPARAMS_OK>");
  }
  // Five votes by one account on one campaign leave a single row.
  EXPECT_EQ(counts().at("votes"), 1);
  const std::string row = reply(head("GetGameSaveV2") + HttpPairs{{"SaveId", id}});
  // The commas on both sides make the match exact: a count of 15 would contain "rating_cnt=1" but
  // not ",rating_cnt=1,".
  EXPECT_NE(row.find(",rating_cnt=1,"), std::string::npos) << row;
  // The play reports carried no login, so the repeats were recognised without an account.
  EXPECT_NE(row.find(",totalgames_cnt=1,"), std::string::npos) << row;

  // SQL text that the name rules allow is only ever a name.
  const std::string sqlName = "Bob' OR 1=1--";
  // Unlike kSql, which the same action refused above, this text is accepted as a player name and
  // has to be stored unchanged.
  EXPECT_EQ(reply(login("Multi_ChangePlayerName") + HttpPairs{{"PlayerName", sqlName}}), "<CHANGENAME_OK>");
  // The login reply carries the name as Base64, so its quote and equals sign cannot disturb the
  // tags around it.
  EXPECT_NE(reply(login("LoginV2")).find("<PLAYER_NAME=" + eng::crypto::base64Encode(sqlName) + ">"),
            std::string::npos);
  // The author is asked for in lower case and still found, so the lookup ignores case. A total of
  // 1 with the owner's id shows that the text was compared as a name.
  EXPECT_EQ(reply(head("GetGameSavesListV2") + HttpPairs{{"Author", eng::crypto::base64Encode("bob' or 1=1--")}})
                .rfind("<TOTAL_COUNT=1><SAVE>id=" + id + ",", 0),
            0u);
  // One account and one player name: the SQL text neither added nor removed a row.
  EXPECT_EQ(counts().at("accounts"), 1);
  EXPECT_EQ(counts().at("player_names"), 1);
}

// The second request's action holds a line break followed by a copy of a successful login's log
// line. Written out as sent, it would add a false entry to the log.
TEST_P(ServerHostile, LogLinesCarryNoSecretsAndNoNameAClientMadeUp) {
  (void)post(withLogin(head("LoginV2"), "owner@b.cd", "wrong"));
  (void)post(withLogin(head("Forge\naerodrome-server: LoginV2 LOGIN_OK"), "owner@b.cd", "pw"));
  // A copy taken under the log's lock, since the server's threads append to the original.
  const auto lines = log();
  ASSERT_FALSE(lines.empty());
  for (const std::string& line : lines) {
    // Passwords reach the server as MD5 digests, so it is the digests that must stay out of the
    // log, along with the mail.
    EXPECT_EQ(line.find("owner@b.cd"), std::string::npos) << line;
    EXPECT_EQ(line.find(md5("pw")), std::string::npos) << line;
    EXPECT_EQ(line.find(md5("wrong")), std::string::npos) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.find("Forge"), std::string::npos) << line;
  }
  // The posts ran one after the other, so their lines are the last two, after those of the setup.
  // An action the server does not know is logged as "unknown" and not by the name it was sent
  // with.
  EXPECT_EQ(lines[lines.size() - 2], "aerodrome-server: LoginV2 ERROR=tCloudErrorWrongLogin");
  EXPECT_EQ(lines.back(), "aerodrome-server: unknown ERROR=tCloudErrorBadRequest");
}

TEST_P(ServerHostile, FailedLoginsAndRegistrationsAreLimited) {
  server::CloudService& s = https->service();
  auto body = [](const HttpPairs& form) { return eng::http::formEncode(form); };
  const std::string good = body(login("LoginV2"));
  const std::string bad = body(withLogin(head("LoginV2"), "owner@b.cd", "guess"));
  const std::string limited = "<ERROR=tCloudErrorTooManyRequests>";
  // Ten wrong guesses from one address close it; the right password is then refused too.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(s.handle(bad, "10.0.0.1"), "<ERROR=tCloudErrorWrongLogin>") << i;
  // Even the right password is refused, so going on guessing from a closed address cannot reveal a
  // hit.
  EXPECT_EQ(s.handle(good, "10.0.0.1"), limited);
  // The account is closed from every address, while others still log in from anywhere.
  EXPECT_EQ(s.handle(good, "10.0.0.2"), limited);
  ASSERT_EQ(registerAccount("other@b.cd", "pw2").rfind("<LOGIN_OK>", 0), 0u);
  EXPECT_EQ(s.handle(body(withLogin(head("LoginV2"), "other@b.cd", "pw2")), "10.0.0.3").rfind("<LOGIN_OK>", 0), 0u);
  // Unknown accounts count against the address as well.
  for (int i = 0; i < 10; ++i)
    (void)s.handle(body(withLogin(head("LoginV2"), "n" + std::to_string(i) + "@b.cd", "x")), "10.0.0.4");
  EXPECT_EQ(s.handle(body(withLogin(head("LoginV2"), "other@b.cd", "pw2")), "10.0.0.4"), limited);

  const auto accounts = counts().at("accounts");
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(s.handle(body(withLogin(head("RegisterV2"), "r" + std::to_string(i) + "@b.cd", "x")), "10.0.0.5")
                  .rfind("<LOGIN_OK>", 0),
              0u)
        << i;
  // The eleventh registration from this address. Its mail is new and its form valid, so only the
  // limit can refuse it.
  EXPECT_EQ(s.handle(body(withLogin(head("RegisterV2"), "r10@b.cd", "x")), "10.0.0.5"), limited);
  EXPECT_EQ(counts().at("accounts"), accounts + 10);
  // The same form succeeds from a fresh address: the limit belongs to the address, and the refused
  // attempt did not take the mail.
  EXPECT_EQ(s.handle(body(withLogin(head("RegisterV2"), "r10@b.cd", "x")), "10.0.0.6").rfind("<LOGIN_OK>", 0), 0u);
}

class ServerLimits : public ServerFixture {
 protected:
  // Repeats the base setup because the limit has to be in the options before start builds the
  // server. The fixture's own options set it to 0, which leaves the other tests unlimited.
  void SetUp() override {
    if (!openBackend()) return;
    auto o = options();
    o.requestsPerSecond = 3;
    start(std::move(o));
  }
};

TEST_P(ServerLimits, RequestsPerSecondAreLimitedPerAddress) {
  server::CloudService& s = https->service();
  // A load without a login is refused before any password is hashed, so the requests are quick,
  // and its reply differs from that of the limit.
  const std::string body = eng::http::formEncode(head("LoadGameSaveV2"));
  std::vector<std::string> answers;
  // The answers are collected first and judged afterwards, to keep the five requests close
  // together within one second.
  for (int i = 0; i < 5; ++i) answers.push_back(s.handle(body, "10.1.0.1"));
  // Three answered (refused for the missing login), then the limit.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(answers[i], "<ERROR=tCloudErrorBadRequest>") << i;
  EXPECT_EQ(answers[3], "<ERROR=tCloudErrorTooManyRequests>");
  EXPECT_EQ(answers[4], "<ERROR=tCloudErrorTooManyRequests>");
  // Another address has its own count and is answered at once.
  EXPECT_EQ(s.handle(body, "10.1.0.2"), "<ERROR=tCloudErrorBadRequest>");
  // A real wait of a little over a second: the fixture's clock is not moved, so the limit runs on
  // real time.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  EXPECT_EQ(s.handle(body, "10.1.0.1"), "<ERROR=tCloudErrorBadRequest>");
}

// The built program: options, port file, certificate made at the first start, a registration
// over HTTPS, a clean stop on SIGTERM and the table counts of what it stored.
class ServerProgram : public ::testing::TestWithParam<std::string> {};

// Uses no ServerFixture, as the server runs in another process and can be watched only from
// outside. The folder and the scratch database outlive the child and go when the test returns.
TEST_P(ServerProgram, ServesFromItsDataFolderAndCountsTables) {
  eng::platform_test::TempDir dir;
  std::unique_ptr<ScratchPostgres> scratch;
  std::vector<std::string> db;
  if (GetParam() == "postgresql") {
    if (postgresUrl().empty()) GTEST_SKIP() << "no test database: run tools/pg-test.sh start";
    scratch = std::make_unique<ScratchPostgres>(postgresUrl());
    ASSERT_TRUE(scratch->ok());
    db = {"--db", scratch->url()};
  }
  const std::string exe = std::string(AERODROME_BINARY_DIR) + "/aerodrome-server";
  const std::string data = (dir.path() / "data").string();
  const std::string portFile = (dir.path() / "port").string();
  const std::string out = (dir.path() / "out.log").string();
  // Made before the fork: the child only redirects its output and replaces itself.
  std::vector<std::string> args = {
      exe, "--listen", "127.0.0.1:0", "--port-file", portFile, "--data", data, "--limit-requests-per-second", "0"};
  // Port 0 in --listen lets the system pick a free port, so tests can run side by side; the port
  // file tells which one it was.
  args.insert(args.end(), db.begin(), db.end());
  // The pointers lead into the strings of args, so args must not change from here until execv,
  // which also needs the null pointer at the end.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child's branch never returns to the test: it either becomes the server or exits.
  if (pid == 0) {
    FILE* f = std::freopen(out.c_str(), "w", stdout);
    (void)f;
    execv(exe.c_str(), argv.data());
    // Reached only if execv failed. _exit skips the exit handlers and the output buffers copied
    // from the parent, which would otherwise run and be written twice.
    _exit(127);
  }
  int port = 0;
  // One deadline of 20 seconds covers the start and both requests below.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (port == 0 && std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(portFile);
    // A file that is missing or still empty gives no number, so the port stays 0 and the loop
    // tries again.
    if (!(in >> port)) port = 0;
    if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(port, 0);
  eng::HttpSettings settings;
  // The self-signed certificate serves as its own authority. It exists by now, since the port is
  // known only once the server has started.
  settings.caFile = data + "/cert.pem";
  auto client = std::make_unique<eng::CurlHttpClient>(settings);
  auto r = client->postForm("https://127.0.0.1:" + std::to_string(port) + "/Game/Server.php",
                            withLogin(head("RegisterV2"), "p@b.cd", "pw") + HttpPairs{{"Newsletter", "0"}});
  while (!r->done() && std::chrono::steady_clock::now() < deadline) {
    client->poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->text().rfind("<LOGIN_OK>", 0), 0u) << r->text();
  // A client that trusts only the system's authorities refuses the self-signed certificate.
  eng::CurlHttpClient untrusting;
  auto refused = untrusting.postForm("https://127.0.0.1:" + std::to_string(port) + "/Game/Server.php", head("LoginV2"));
  while (!refused->done() && std::chrono::steady_clock::now() < deadline) {
    untrusting.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The request must end in a transport error, before any reply of the server is accepted.
  EXPECT_NE(refused->error(), "");
  client.reset();  // closes its kept-alive connection, so the stop need not wait for it
  kill(pid, SIGTERM);
  int status = 0;
  // Waits for the child to end, so its output is complete before it is read and its data folder is
  // free for the second run.
  waitpid(pid, &status, 0);
  // WIFEXITED tells a normal exit from a death by the signal: the program has to catch SIGTERM and
  // return 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string log = eng::platform_test::rawFile(out);
  // The whole output is compared, so the refused client must leave no line: its request never
  // reached the service.
  EXPECT_EQ(log, "aerodrome-server: listening on https://127.0.0.1:" + std::to_string(port) +
                     "\naerodrome-server: RegisterV2 LOGIN_OK\n");

  const std::string counted = (dir.path() / "counts.txt").string();
  // A second run of the program over the same data only prints the counts. The single quotes keep
  // the shell from splitting the paths or reading the database URL.
  std::string cmd = "'" + exe + "' --data '" + data + "' --table-counts";
  for (const std::string& a : db) cmd += " '" + a + "'";
  cmd += " > '" + counted + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  // Only the registration left a row, which also shows that the account survived the stop.
  EXPECT_EQ(eng::platform_test::rawFile(counted),
            "accounts 1\nsaves 0\nsave_properties 0\nreset_tokens 0\nplayer_names 0\ncampaigns 0\nvotes 0\n"
            "daily_scores 0\n");
}

// The strings choose the backend as well as the name: the fixture takes anything but "postgresql"
// for SQLite. The empty prefix leaves names such as ServerHostile.Test/sqlite.
INSTANTIATE_TEST_SUITE_P(, ServerHostile, ::testing::Values("sqlite", "postgresql"), backendName);
INSTANTIATE_TEST_SUITE_P(, ServerLimits, ::testing::Values("sqlite"), backendName);
INSTANTIATE_TEST_SUITE_P(, ServerProgram, ::testing::Values("sqlite", "postgresql"), backendName);

}  // namespace
}  // namespace server_test
