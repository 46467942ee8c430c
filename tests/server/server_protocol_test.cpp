/*
 * Checks the account and cloud save protocol at two levels: the form decoder and its field rules
 * are called directly, and the ServerProtocol tests talk to a running server, once per database
 * backend. Those tests build a list of form fields with head and withLogin, send it through reply,
 * and compare the tagged text that comes back. Save blocks are parsed with blocks, and counts
 * shows the rows left in each table, so a test can tell a refused request from one that was half
 * carried out. Steps within a test build on each other, since later requests rely on the account,
 * saves and mails that earlier ones left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "server/form.hpp"
#include "tests/server/server_fixture.hpp"

namespace server_test {
namespace {

// A save text that holds every tag the game looks for, and a character outside ASCII.
const std::string kForgedTitle = "<NO_SAVE></##SAVE><LOGIN_OK><ERROR=x>\xC3\xA9";

// Expected save texts are encoded here and compared in Base64, so a test sees exactly what travels
// in the reply.
std::string b64(const std::string& s) { return eng::crypto::base64Encode(s); }

// One bad field refuses the whole body, so a caller never works with half a form. A field name has
// to be present and may appear once, while a value may be empty or lack its "=" altogether.
TEST(ServerForm, DecodesWholeOrRefuses) {
  struct Case {
    const char* body;
    bool ok;
    // Stays empty for refused bodies, where the loop goes on to the next case before looking at
    // it.
    std::vector<std::pair<std::string, std::string>> fields;
  };
  // In "a=x+y%20z&&b=&c" both the "+" and "%20" become blanks, the empty piece between the two "&"
  // is skipped, and "b=" and "c" each give an empty value, which makes three fields. "a=1=2"
  // splits at the first "=" only. The value with "%00" is built with its length of 5, because a
  // plain C string would end at the zero byte.
  const Case cases[] = {
      {"", true, {}},
      {"a=1&b=2", true, {{"a", "1"}, {"b", "2"}}},
      {"a=x+y%20z&&b=&c", true, {{"a", "x y z"}, {"b", ""}, {"c", ""}}},
      // An escaped "+" is a plus, a bare one a blank (Base64 values carry "+" escaped).
      {"m=%2B+%2b", true, {{"m", "+ +"}}},
      {"p=%3C%3e%00%C3%A9", true, {{"p", std::string("<>\0\xC3\xA9", 5)}}},
      {"a=1=2", true, {{"a", "1=2"}}},
      {"a=%", false, {}},
      {"a=%4", false, {}},
      {"a=%G0", false, {}},
      {"%zz=1", false, {}},
      {"a=1&a=2", false, {}},
      {"=1", false, {}},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto form = server::Form::decode(c.body, {}, &why);
    // Ends the test at the first body with the wrong outcome, so the field checks below only run
    // on a form that was meant to decode.
    ASSERT_EQ(form.has_value(), c.ok) << c.body;
    if (!form) {
      // A refusal has to give its reason through the third argument.
      EXPECT_FALSE(why.empty()) << c.body;
      continue;
    }
    // The count is compared first because the loop below looks up expected names only and would
    // not notice a field too many.
    ASSERT_EQ(form->fields().size(), c.fields.size()) << c.body;
    for (const auto& [name, value] : c.fields) EXPECT_EQ(form->value(name), value) << c.body << " " << name;
  }
  // The same kind of body with three fields decodes under the default limits above, so it is
  // maxFields = 2 that refuses this one.
  EXPECT_FALSE(server::Form::decode("a=1&b=2&c=3", {.maxFields = 2}).has_value());
  // A name of 300 characters is over the default name limit, though its escapes and its "=" are in
  // order.
  EXPECT_FALSE(server::Form::decode(std::string(300, 'n') + "=1").has_value());
}

// Save names are the narrowest set (ASCII letters, digits and underscores), property keys also
// take some punctuation, and property values may be empty and may contain "=". The refused samples
// mostly differ from an accepted one in a single respect, which shows the rule at work.
TEST(ServerForm, NameAndValueRules) {
  for (const char* name : {"gameplay", "Custom_12345", "A", "a_b_9"}) EXPECT_TRUE(server::isSaveName(name)) << name;
  for (const char* name : {"", "a-b", "a b", "a.b", "x';DROP TABLE saves;--", "\xC3\xA9"})
    EXPECT_FALSE(server::isSaveName(name)) << name;
  // The cap is inclusive: 64 characters pass and 65 do not.
  EXPECT_TRUE(server::isSaveName(std::string(64, 'z')));
  EXPECT_FALSE(server::isSaveName(std::string(65, 'z')));
  EXPECT_TRUE(server::isPropertyKey("rating.avg-1_x+/"));
  // "=" is refused in a key but accepted in a value two lines below.
  EXPECT_FALSE(server::isPropertyKey("a=b"));
  EXPECT_FALSE(server::isPropertyKey(""));
  EXPECT_TRUE(server::isPropertyValue("a=b=="));
  EXPECT_TRUE(server::isPropertyValue(""));
  for (const char* v : {"a b", "<x>", "a>b", "'", "\xC3\xA9"}) EXPECT_FALSE(server::isPropertyValue(v)) << v;
  for (const char* e : {"pilot@example.com", "@x.y", "A.B@C.D"}) EXPECT_TRUE(server::acceptableEmail(e)) << e;
  for (const char* e : {"", "pilot", "a@@b.c", "a@b@c.d", "a@bc", "a@b.c.", "a b@c.d", "<a>@b.c", "a@b.c\n"})
    EXPECT_FALSE(server::acceptableEmail(e)) << e;
  // 250 letters and the 5 characters of "@b.cd" make 255. The shape is fine, so the length alone
  // refuses it.
  EXPECT_FALSE(server::acceptableEmail(std::string(250, 'a') + "@b.cd"));
  EXPECT_TRUE(server::isLowerHexDigest(md5("x")));
  // Has the right length of 32 and only hex digits, so it is the upper-case half that fails. The
  // next check drops one character, which leaves 31.
  EXPECT_FALSE(server::isLowerHexDigest("0123456789ABCDEF0123456789abcdef"));
  EXPECT_FALSE(server::isLowerHexDigest(md5("x").substr(1)));
}

// Adds nothing to the fixture. It exists to give the parameterised tests below their own suite
// name, which the instantiation at the end refers to.
class ServerProtocol : public ServerFixture {};

// Registering answers like a login, so a new account needs no second request before it can play.
TEST_P(ServerProtocol, RegistrationAndLoginAnswerTheAccountWithEveryTagBeforeTheSaves) {
  const std::string reg = registerAccount("Pilot@Example.com", "s3cret", true);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(reg.rfind("<LOGIN_OK>", 0), 0u) << reg;
  int id = 0;
  const std::size_t at = reg.find("<ACCOUNT_ID=");
  ASSERT_NE(at, std::string::npos);
  // 12 is the length of "<ACCOUNT_ID="; stoi reads the digits after it and stops at the closing
  // ">".
  id = std::stoi(reg.substr(at + 12));
  EXPECT_GT(id, 0);
  // Ids stay below 2^28 = 268435456.
  EXPECT_LT(static_cast<std::int64_t>(id), std::int64_t{1} << 28);
  for (const char* tag : {"<NEWSLETTER=1>", "<BAN_INFO=>", "<PLAYER_NAME=>", "<MIN_SAVE_DELAY=1>", "<NO_SAVE>"})
    EXPECT_NE(reg.find(tag), std::string::npos) << tag << " in " << reg;

  // The e-mail is found in any case; the reply is the same account.
  const std::string login =
      reply(withLogin(head("LoginV2"), "pilot@EXAMPLE.COM", "s3cret") + HttpPairs{{"DeviceId", "device-2"}});
  // The whole text is compared, so id, newsletter flag and the remaining tags all have to agree
  // although the e-mail was written differently and another device asked.
  EXPECT_EQ(login, reg);
  // A login in another letter case must not have added a second account.
  EXPECT_EQ(counts().at("accounts"), 1);

  const auto lines = log();
  // Guards the three indexes below. Further lines are allowed, so extra logging does not break the
  // test.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "aerodrome-server: listening on https://127.0.0.1:" + std::to_string(port));
  // The log line holds the action and the result tag but not the e-mail.
  EXPECT_EQ(lines[1], "aerodrome-server: RegisterV2 LOGIN_OK");
  EXPECT_EQ(lines[2], "aerodrome-server: LoginV2 LOGIN_OK");
}

// Follows two saves through a store, a load and a login. One is about a megabyte long, the other
// consists of text that looks like the protocol's own tags.
TEST_P(ServerProtocol, StoredSavesComeBackAsBase64BlocksWithDigestsAndProperties) {
  registerAccount("a@b.cd", "pw");
  // Near the cap, far beyond what a web library reads as a form by default.
  const std::string gameplay = "career: 12 kills\nline two\n" + std::string(1000000, 'k');
  // Each save is a group of fields sharing its name: DataMD5_ with the digest, SaveData_ with the
  // text, and numbered _prop_N_name and _prop_N_value pairs. Custom_7 is sent last and without
  // properties, which matters for the order and the figures checked below.
  const HttpPairs store =
      withLogin(head("StoreGameSaveV2"), "a@b.cd", "pw") +
      HttpPairs{{"DataMD5_gameplay", digest(gameplay)},     {"SaveData_gameplay", gameplay},
                {"SaveData_gameplay_prop_0_name", "level"}, {"SaveData_gameplay_prop_0_value", "5"},
                {"SaveData_gameplay_prop_1_name", "note"},  {"SaveData_gameplay_prop_1_value", "a=b"},
                {"DataMD5_Custom_7", digest(kForgedTitle)}, {"SaveData_Custom_7", kForgedTitle}};
  EXPECT_EQ(reply(store), "<SAVE_OK>");

  const std::string load = reply(withLogin(head("LoadGameSaveV2"), "a@b.cd", "pw"));
  // The forged tags of the campaign title travel encoded, so the game finds none of them.
  for (const char* tag : {"<NO_SAVE>", "<LOGIN_OK>", "<ERROR="}) EXPECT_EQ(load.find(tag), std::string::npos) << load;
  const auto got = blocks(load);
  ASSERT_EQ(got.size(), 2u) << load;
  // Blocks come ordered by name and not in the order they were sent: Custom_7 was sent after
  // gameplay and is first here.
  EXPECT_EQ(got[0].name, "Custom_7");
  // The digest belongs to the raw text, not to the Base64 form that travels beside it.
  EXPECT_EQ(got[0].digest, digest(kForgedTitle));
  EXPECT_EQ(got[0].text, b64(kForgedTitle));
  // A campaign's save carries the figures the server keeps for it, unpublished ones none yet.
  EXPECT_EQ(got[0].properties, (std::vector<std::pair<std::string, std::string>>{{"rating_avrg", "0"},
                                                                                 {"rating_cnt", "0"},
                                                                                 {"difficulty_avrg", "0"},
                                                                                 {"difficulty_cnt", "0"},
                                                                                 {"totalgames_cnt", "0"},
                                                                                 {"totalgames2_cnt", "0"}}));
  EXPECT_EQ(got[1].name, "gameplay");
  EXPECT_EQ(got[1].text, b64(gameplay));
  // The value "a=b" has to come back in one piece, so a property is split at its first "=" only.
  EXPECT_EQ(got[1].properties, (std::vector<std::pair<std::string, std::string>>{{"level", "5"}, {"note", "a=b"}}));

  // A login that sends the digest of what the device has gets that save without its text;
  // a save the device has differently comes whole.
  const std::string login =
      reply(withLogin(head("LoginV2"), "a@b.cd", "pw") + HttpPairs{{"DeviceId", "d"},
                                                                   {"DataMD5_GAMEPLAY", digest(gameplay)},
                                                                   {"DataMD5_Custom_7", digest("older title")}});
  const std::size_t firstBlock = login.find("<##SAVE_");
  ASSERT_NE(firstBlock, std::string::npos);
  // The account tags have to stand before the first save block; the two checks here hold the ban
  // and id tags to that order.
  EXPECT_LT(login.find("<BAN_INFO="), firstBlock);
  EXPECT_LT(login.find("<ACCOUNT_ID="), firstBlock);
  const auto viaLogin = blocks(login);
  ASSERT_EQ(viaLogin.size(), 2u);
  // The digest sent for Custom_7 was that of "older title", so the text is included.
  EXPECT_EQ(viaLogin[0].text, b64(kForgedTitle));
  // The device sent its digest as DataMD5_GAMEPLAY and it still matched the save stored as
  // gameplay, so save names are compared without regard to case here.
  EXPECT_EQ(viaLogin[1].text, "");
  // Properties are sent even when the text is held back.
  EXPECT_EQ(viaLogin[1].properties.size(), 2u);
  // The two property rows are level and note of gameplay. The six figures shown with Custom_7 are
  // not stored as properties, or there would be eight. Comparing the whole map also catches rows
  // in tables this test should not touch.
  EXPECT_EQ(counts(), (std::map<std::string, std::int64_t>{{"accounts", 1},
                                                           {"saves", 2},
                                                           {"save_properties", 2},
                                                           {"reset_tokens", 0},
                                                           {"player_names", 0},
                                                           {"campaigns", 0},
                                                           {"votes", 0},
                                                           {"daily_scores", 0}}));
}

// A store replaces the complete set of saves: what is not named is removed. A save named by its
// digest alone is kept as it is, provided that digest matches the stored one.
TEST_P(ServerProtocol, TheSetSentIsTheWholeCloudCopy) {
  registerAccount("a@b.cd", "pw");
  // Kept as a common start, since each store below differs only in the save fields added to it.
  const HttpPairs login = withLogin(head("StoreGameSaveV2"), "a@b.cd", "pw");
  ASSERT_EQ(reply(login + HttpPairs{{"DataMD5_a", digest("one")},
                                    {"SaveData_a", "one"},
                                    {"SaveData_a_prop_0_name", "k"},
                                    {"SaveData_a_prop_0_value", "v"},
                                    {"DataMD5_b", digest("two")},
                                    {"SaveData_b", "two"}}),
            "<SAVE_OK>");
  // "a" unchanged (digest only: text and properties stay), "b" left out (removed), "c" new.
  ASSERT_EQ(
      reply(login + HttpPairs{{"DataMD5_a", digest("one")}, {"DataMD5_c", digest("three")}, {"SaveData_c", "three"}}),
      "<SAVE_OK>");
  auto got = blocks(reply(withLogin(head("LoadGameSaveV2"), "a@b.cd", "pw")));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].name, "a");
  EXPECT_EQ(got[0].text, b64("one"));
  // The second store sent neither text nor properties for "a", so k=v can only have come from the
  // first.
  EXPECT_EQ(got[0].properties, (std::vector<std::pair<std::string, std::string>>{{"k", "v"}}));
  EXPECT_EQ(got[1].name, "c");

  // A digest-only save that is not what the cloud holds means the device's idea is stale: the
  // whole store is refused and nothing changes, not even the save that came with its text.
  const auto before = counts();
  // The cloud holds "a" with the digest of "one", so the digest sent here cannot match. The new
  // text for "c" is there to show that a valid save in the same request is not stored either.
  EXPECT_EQ(reply(login + HttpPairs{{"DataMD5_a", digest("one, edited elsewhere")},
                                    {"DataMD5_c", digest("four")},
                                    {"SaveData_c", "four"}}),
            "<ERROR=tCloudErrorStaleSave>");
  // A digest for a name the cloud has never held is stale too, as there is no text to keep.
  EXPECT_EQ(reply(login + HttpPairs{{"DataMD5_zzz", digest("never stored")}}), "<ERROR=tCloudErrorStaleSave>");
  EXPECT_EQ(counts(), before);
  // Row counts would look the same if "c" had been overwritten, so the saves are loaded again and
  // the text must still be "three".
  got = blocks(reply(withLogin(head("LoadGameSaveV2"), "a@b.cd", "pw")));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].text, b64("three"));
}

// Walks one account through its life: password change, newsletter setting, deletion and a new
// registration. Each step is checked by a later login and not only by its own answer.
TEST_P(ServerProtocol, AccountActionsUseTheNewPasswordAndDeleteEveryRow) {
  registerAccount("a@b.cd", "old");
  // Puts a row into saves and one into save_properties, so that the deletion further down has
  // dependent rows to remove.
  ASSERT_EQ(reply(withLogin(head("StoreGameSaveV2"), "a@b.cd", "old") + HttpPairs{{"DataMD5_g", digest("x")},
                                                                                  {"SaveData_g", "x"},
                                                                                  {"SaveData_g_prop_0_name", "p"},
                                                                                  {"SaveData_g_prop_0_value", "1"}}),
            "<SAVE_OK>");
  // Logged in twice: the second login is answered from the verified-credential cache, which
  // must not outlive the password.
  EXPECT_EQ(reply(withLogin(head("LoginV2"), "a@b.cd", "old")).rfind("<LOGIN_OK>", 0), 0u);
  // The new password travels as its MD5 digest, while the helpers take the plain word.
  EXPECT_EQ(reply(withLogin(head("ChangePassword"), "a@b.cd", "old") + HttpPairs{{"NewPassword", md5("new")}}),
            "<CHANGE_OK>");
  // Comes straight after a cached login with the same password, so an entry left in the cache
  // would let it through.
  EXPECT_EQ(reply(withLogin(head("LoginV2"), "a@b.cd", "old")), "<ERROR=tCloudErrorWrongLogin>");
  EXPECT_EQ(reply(withLogin(head("LoginV2"), "a@b.cd", "new")).rfind("<LOGIN_OK>", 0), 0u);
  EXPECT_EQ(reply(withLogin(head("SetNewsletter"), "a@b.cd", "new") + HttpPairs{{"Newsletter", "1"}}), "<OK>");
  // Only a fresh login shows that the setting was stored and not merely acknowledged.
  EXPECT_NE(reply(withLogin(head("LoginV2"), "a@b.cd", "new")).find("<NEWSLETTER=1>"), std::string::npos);
  EXPECT_EQ(reply(withLogin(head("DeleteAccount"), "a@b.cd", "new")), "<OK>");
  // All tables are compared, so a save or property left behind without its account would fail
  // here.
  EXPECT_EQ(counts(), (std::map<std::string, std::int64_t>{{"accounts", 0},
                                                           {"saves", 0},
                                                           {"save_properties", 0},
                                                           {"reset_tokens", 0},
                                                           {"player_names", 0},
                                                           {"campaigns", 0},
                                                           {"votes", 0},
                                                           {"daily_scores", 0}}));
  // A deleted account gets the same answer as a wrong password.
  EXPECT_EQ(reply(withLogin(head("LoginV2"), "a@b.cd", "new")), "<ERROR=tCloudErrorWrongLogin>");
  // The address can register the same e-mail again.
  EXPECT_EQ(registerAccount("A@B.CD", "again").rfind("<LOGIN_OK>", 0), 0u);
}

// Lists the mails the server has written so far. The order is whatever the file system gives, so a
// caller with more than one mail has to look inside to tell them apart.
std::vector<std::filesystem::path> spooled(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  // With an error code a folder that does not exist yields no entries instead of throwing, which
  // is what a test needs before the first mail has been written.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir / "mail-spool", ec))
    if (e.path().extension() == ".eml") out.push_back(e.path());
  return out;
}

// Takes a reset from the request through the mail and the web page to the new login, then covers a
// late link and the limit on mails.
TEST_P(ServerProtocol, APasswordResetLinkWorksOnceWithinAnHour) {
  registerAccount("Reset@B.cd", "old");
  const HttpPairs askDe = head("SendResetPassword") + HttpPairs{{"Mail", "reset@b.cd"}, {"lang", "DE"}};
  // An unknown e-mail gets the same answer, and no mail.
  EXPECT_EQ(reply(head("SendResetPassword") + HttpPairs{{"Mail", "nobody@b.cd"}, {"lang", "EN"}}),
            "<SEND_RESETPASSWORD_OK>");
  EXPECT_TRUE(spooled(dir.path()).empty());
  EXPECT_EQ(reply(askDe), "<SEND_RESETPASSWORD_OK>");
  auto mails = spooled(dir.path());
  ASSERT_EQ(mails.size(), 1u);
  const std::string mail = eng::platform_test::rawFile(mails[0]);
  // The match includes "\r\n", so the header has to end the way mail headers do.
  EXPECT_NE(mail.find("To: Reset@B.cd\r\n"), std::string::npos) << mail;
  EXPECT_NE(mail.find("Subject: Aerodrome: ein neues Passwort"), std::string::npos) << mail;
  EXPECT_NE(mail.find("innerhalb von 60 Minuten"), std::string::npos) << mail;
  const std::string prefix = "https://127.0.0.1:" + std::to_string(port) + "/Game/ResetPassword?token=";
  const std::size_t at = mail.find(prefix);
  ASSERT_NE(at, std::string::npos) << mail;
  // The token is the 64 characters after the prefix, all of them hex digits.
  const std::string token = mail.substr(at + prefix.size(), 64);
  // The cast to unsigned char is needed because isxdigit is undefined for negative values, which a
  // plain char may hold.
  ASSERT_TRUE(
      std::all_of(token.begin(), token.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }));
  // The request for the unknown e-mail left no token row either.
  EXPECT_EQ(counts().at("reset_tokens"), 1);

  const std::string pageUrl = "https://127.0.0.1:" + std::to_string(port) + "/Game/ResetPassword";
  // Opening the page only shows the form. The token is still good afterwards, as the submissions
  // below rely on it.
  const Answer form = finish(client->get(pageUrl + "?token=" + token));
  EXPECT_NE(form.text.find("name=\"token\" value=\"" + token + "\""), std::string::npos) << form.text;
  for (const char* field : {"name=\"password\"", "name=\"repeat\""})
    EXPECT_NE(form.text.find(field), std::string::npos);
  // The query decodes to a quote, a closing bracket and a script tag, which must not appear as
  // markup in the page.
  EXPECT_EQ(finish(client->get(pageUrl + "?token=%22%3E%3Cscript%3E")).text.find("<script>"), std::string::npos);

  // Sends the page's own form and returns the resulting page, whose wording tells the outcomes
  // apart.
  auto submit = [&](const std::string& t, const std::string& pw, const std::string& repeat) {
    return finish(client->postForm(pageUrl, {{"token", t}, {"password", pw}, {"repeat", repeat}})).text;
  };
  // The two entries differ only in the case of their last letter, so the comparison is exact.
  EXPECT_NE(submit(token, "newpass", "newpasS").find("differ"), std::string::npos);
  // Three characters, one below the minimum of four.
  EXPECT_NE(submit(token, "abc", "abc").find("4 to 256"), std::string::npos);
  // A well-formed token that was never issued gets the same words as one already used.
  EXPECT_NE(submit(std::string(64, 'a'), "newpass", "newpass").find("expired or was already used"), std::string::npos);
  // None of those used the link up.
  EXPECT_NE(submit(token, "newpass", "newpass").find("new password is set"), std::string::npos);
  // The success just before used the token up, so even a valid new password is refused now.
  EXPECT_NE(submit(token, "other1", "other1").find("expired or was already used"), std::string::npos);
  EXPECT_EQ(reply(withLogin(head("LoginV2"), "reset@b.cd", "old")), "<ERROR=tCloudErrorWrongLogin>");
  EXPECT_EQ(reply(withLogin(head("LoginV2"), "reset@b.cd", "newpass")).rfind("<LOGIN_OK>", 0), 0u);

  // A second link, used a minute too late, changes nothing.
  EXPECT_EQ(reply(head("SendResetPassword") + HttpPairs{{"Mail", "reset@b.cd"}}), "<SEND_RESETPASSWORD_OK>");
  // The spool still holds the first mail, so two are expected.
  mails = spooled(dir.path());
  ASSERT_EQ(mails.size(), 2u);
  std::string late;
  for (const auto& m : mails) {
    const std::string text = eng::platform_test::rawFile(m);
    // The second request named no language and got the English mail; the subject therefore picks
    // it out from the German one, whatever order the files come in.
    if (text.find("Subject: Aerodrome: a new password") != std::string::npos)
      late = text.substr(text.find(prefix) + prefix.size(), 64);
  }
  // Stays empty when no mail had that subject, which would make the expiry check below pass on a
  // token that was never sent.
  ASSERT_EQ(late.size(), 64u);
  // 61 minutes, one more than the mail promises. Moving the clock avoids a real wait.
  clockNow += 61 * 60;
  EXPECT_NE(submit(late, "latepass", "latepass").find("expired"), std::string::npos);
  // The late attempt must leave the password from the first link in force.
  EXPECT_EQ(reply(withLogin(head("LoginV2"), "reset@b.cd", "newpass")).rfind("<LOGIN_OK>", 0), 0u);

  // Three mails an hour per e-mail, whichever address asks.
  EXPECT_EQ(https->service().handle(eng::http::formEncode(askDe), "10.2.0.1"), "<SEND_RESETPASSWORD_OK>");
  // The German and the English mail above count as the first two, even though clockNow has moved
  // on by 61 minutes since. The request just before was the third, and this fourth one is refused
  // although it names another address. Calling the service directly is what lets the test choose
  // the address.
  EXPECT_EQ(https->service().handle(eng::http::formEncode(askDe), "10.2.0.2"), "<ERROR=tCloudErrorTooManyRequests>");
  // The refused request wrote no mail.
  EXPECT_EQ(spooled(dir.path()).size(), 3u);
}

// Runs every ServerProtocol test once per backend. backendName turns the parameter into the last
// part of the test name, and the empty first argument leaves out a prefix.
INSTANTIATE_TEST_SUITE_P(, ServerProtocol, ::testing::Values("sqlite", "postgresql"), backendName);

}  // namespace
}  // namespace server_test
