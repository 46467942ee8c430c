// What every request to the game's server shares: the head of its form and the account fields,
// the run frame (guard, "sending", transport failures, refusals, abandoned requests), the
// readers of tagged replies, the digests, the e-mail check, the session and the account codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/prefs.hpp"
#include "engine/render/text_mesh.hpp"
#include "online/cloud_save_config.hpp"
#include "online/cloud_save_store_login.hpp"
#include "online/cloud_save_translate.hpp"
#include "tests/online/cloud_request_support.hpp"

namespace {

using cloudtest::CloudRequestTest;
using Type = CloudSave_ServerCoroutine::CoroutineType;
using Strings = std::vector<std::string>;

constexpr const char* kSecretMd5 = "5eb65d433a752f20d1da4eb86c784c8a";  // MD5 of "secret"

class CloudRequestFrame : public CloudRequestTest {};

TEST_F(CloudRequestFrame, EveryActionBeginsWithTheHeadAndSendsTheLoginAsGiven) {
  // The e-mail goes exactly as typed: case and blanks kept.
  const std::string mail = " Pilot@Example.ORG";
  struct Case {
    const char* action;
    // Held as a callable so that the request is made inside the loop, after the session fields and
    // the reply of its case are in place.
    std::function<CloudSave_ServerCoroutine&()> start;
  };
  const std::vector<Case> cases = {
      {"LoginV2", [&]() -> CloudSave_ServerCoroutine& { return login(mail, "secret"); }},
      {"RegisterV2", [&]() -> CloudSave_ServerCoroutine& { return login(mail, "secret", true); }},
      {"LoadGameSaveV2",
       [&]() -> CloudSave_ServerCoroutine& {
         return make<CloudSave_ServerCoroutine_LoadGameSave>(Type::LoadGameSave);
       }},
      {"StoreGameSaveV2",
       [&]() -> CloudSave_ServerCoroutine& {
         auto& r = make<CloudSave_ServerCoroutine_StoreGameSave>(Type::StoreGameSave);
         CloudSave_Saves s;
         s.AddSave("gameplay", "text");
         r.InitParams(s);
         return r;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Load and store are given no credentials of their own, so the mail and digest expected below
    // come from the session. The login cases get the plain "secret" as an argument and must still
    // send its digest.
    CloudSave_UserSession::logged_email = mail;
    CloudSave_UserSession::logged_password = kSecretMd5;
    // An empty reply is enough, because only the form that was sent is examined, not the outcome.
    answer("");
    run(c.start());
    // Guards the range below: taking seven names from a shorter list would run past its end.
    ASSERT_GE(sent().size(), 7u);
    const Strings all = names();
    const Strings head(all.begin(), all.begin() + 7);
    // The order counts as well as the names. Fields of a single action may follow these seven but
    // not stand among them.
    EXPECT_EQ(head, (Strings{"Action", "Hash", "GameName", "GameVersion", "SID", "Mail", "Password"}));
    EXPECT_EQ(field("Action"), c.action);
    EXPECT_EQ(field("Hash"), CloudSave_Config::gameHashCode);
    // The line above compares the constant with itself as sent, so it would not notice a shortened
    // constant; the length is checked separately.
    EXPECT_EQ(field("Hash").size(), 56u);
    EXPECT_EQ(field("GameName"), "KZ3");
    EXPECT_EQ(field("GameVersion"), "1.0.0.0");
    // With no session the field is still sent, only empty, as the list of names above shows.
    EXPECT_EQ(field("SID"), "");
    EXPECT_EQ(field("Mail"), mail);
    EXPECT_EQ(field("Password"), kSecretMd5);
    // The host is asked for rather than written out, so the check also holds when the environment
    // chooses another one.
    EXPECT_EQ(e.http().requests().back().url, "https://" + CloudSave_Config::CloudHost() + "/Game/Server.php");
    EXPECT_EQ(e.http().requests().back().method, eng::HttpMethod::PostForm);
  }
}

TEST_F(CloudRequestFrame, TheHostComesFromTheEnvironmentOverTheBuild) {
  // The candidate is passed in, so the test need not change the environment. A set value is taken
  // whole, port included. Null is what std::getenv returns for an unset variable, and it falls
  // back to the built-in host just as an empty value does.
  EXPECT_EQ(CloudSave_Config::ChooseHost("example.org:8443"), "example.org:8443");
  EXPECT_EQ(CloudSave_Config::ChooseHost(""), CloudSave_Config::builtInHost);
  EXPECT_EQ(CloudSave_Config::ChooseHost(nullptr), CloudSave_Config::builtInHost);
}

TEST_F(CloudRequestFrame, AFailedGuardSendsNothingAndOnlyStartsAndEnds) {
  struct Case {
    const char* what;
    std::function<CloudSave_ServerCoroutine&()> start;
  };
  const std::vector<Case> cases = {
      {"login without e-mail", [&]() -> CloudSave_ServerCoroutine& { return login("", "secret"); }},
      {"login without password", [&]() -> CloudSave_ServerCoroutine& { return login("a@b.c", ""); }},
      {"load logged out",
       [&]() -> CloudSave_ServerCoroutine& {
         return make<CloudSave_ServerCoroutine_LoadGameSave>(Type::LoadGameSave);
       }},
      {"store logged out",
       [&]() -> CloudSave_ServerCoroutine& {
         return make<CloudSave_ServerCoroutine_StoreGameSave>(Type::StoreGameSave);
       }},
  };
  // A reply with success tags is waiting, so a request that got past its guard would have
  // something to read. The false results and the empty request list show that none did.
  answer("<LOGIN_OK><SAVE_OK><NO_SAVE>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One recorder serves all the cases, so it is emptied before each; otherwise the exact list
    // below would also hold the events of the case before.
    calls.events.clear();
    CloudSave_ServerCoroutine& r = c.start();
    run(r);
    EXPECT_EQ(calls.events, (Strings{"start", "end"}));
    EXPECT_FALSE(r.GetResult());
    EXPECT_FALSE(r.IsRunning());
  }
  // Checked once after the loop, this covers all four cases together.
  EXPECT_TRUE(e.http().requests().empty());
  // The guard refused before the flag was used: the first real login still carries it.
  EXPECT_TRUE(CloudSave_ServerCoroutine_Login::firstLogin);
}

TEST_F(CloudRequestFrame, TransportFailuresSayTheServerCannotBeReached) {
  struct Case {
    int status;
    const char* error;
  };
  // Status 0 comes with an error text, while 500 and 404 come with an empty one, so the failure
  // has to be recognised from the status as well as from the text.
  for (const Case& c : {Case{0, "Could not connect"}, Case{500, ""}, Case{404, ""}}) {
    SCOPED_TRACE(c.status);
    calls.events.clear();
    // The body of an error status is not a reply, even when it looks like one.
    answer("<LOGIN_OK>", c.status, c.error);
    auto& r = login("a@b.c", "secret");
    run(r);
    EXPECT_EQ(calls.events, (Strings{"start", "info:tCloudInformationSend", "warn:tCloudServerCantBeReached", "end"}));
    EXPECT_FALSE(r.GetResult());
    EXPECT_TRUE(e.log().contains("AERODROME_CLOUD_HOST"));
    EXPECT_EQ(CloudSave_UserSession::logged_account_id, 0u);
  }
}

TEST_F(CloudRequestFrame, ARefusalGoesToTheCallbackUnchanged) {
  const std::string reply = "Sorry <ERROR=tCloudErrorWrongLogin#2 left> try again";
  answer(reply);
  auto& r = login("a@b.c", "secret");
  run(r);
  // The callback gets the reply whole, with the words round the tag and the part after "#".
  // Splitting it into key and extra text is left to the receiver, which can use ParseErrorCode.
  EXPECT_EQ(calls.events, (Strings{"start", "info:tCloudInformationSend", "warn:" + reply, "end"}));
  EXPECT_FALSE(r.GetResult());
}

TEST_F(CloudRequestFrame, AnAbandonedRequestTouchesNothingWhenItsReplyArrives) {
  // The starter runs the task on its own object and removes the request while it waits.
  e.http().reply("/Game/Server.php", eng::FakeReply{"<LOGIN_OK><ACCOUNT_ID=9>", "", 200, 3});
  auto* host = eng::SceneObject::create("screen")->addComponent<CloudSave_Game>();
  auto& r = login("a@b.c", "secret");
  (void)host->startTask(r.Run(), "login");
  // The task runs on the screen object, so it outlives the request and has to notice by itself
  // that the request is gone.
  r.Destroy();
  // Frames go on after the removal so that the reply can arrive. The missing "end" and the account
  // id still at 0 instead of 9 show that it was dropped.
  e.stepFrames(6);
  EXPECT_EQ(calls.events, (Strings{"start", "info:tCloudInformationSend"}));
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 0u);
}

TEST_F(CloudRequestFrame, InstantiateNamesTheObjectAfterTheKind) {
  struct Case {
    Type type;
    const char* name;
  };
  for (const Case& c : {Case{Type::Login, "Login"}, Case{Type::LoadGameSave, "LoadGameSave"},
                        Case{Type::StoreGameSave, "StoreGameSave"}}) {
    // The last argument asks for an object that survives scene loads. It is true for the login
    // alone here, so both values are checked.
    CloudSave_ServerCoroutine* r = CloudSave_ServerCoroutine::Instantiate(c.type, &calls, c.type == Type::Login);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->object().name(), c.name);
    EXPECT_EQ(r->GetCoroutineType(), c.type);
    EXPECT_EQ(r->callback, &calls);
    EXPECT_EQ(r->object().keptAcrossLoads(), c.type == Type::Login);
  }
  // A value outside the known kinds gives null, so callers that cast a number must check the
  // result.
  EXPECT_EQ(CloudSave_ServerCoroutine::Instantiate(static_cast<Type>(3), &calls), nullptr);
}

TEST_F(CloudRequestFrame, DigestsAreLowerCaseHexOfTheBytes) {
  EXPECT_EQ(CloudSave_Utils::MD5_encrypt(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(CloudSave_Utils::MD5_encrypt("secret"), kSecretMd5);
  // The save digest of the empty text is the digest of the salt alone; the salt goes after.
  EXPECT_EQ(CloudSave_Utils::MD5_encryptWithSalt(""), CloudSave_Utils::MD5_encrypt(CloudSave_Config::md5salt));
  // The order matters: the text comes first and the salt is appended, and digests made the other
  // way round would not match.
  EXPECT_EQ(CloudSave_Utils::MD5_encryptWithSalt("ab"),
            CloudSave_Utils::MD5_encrypt("ab" + std::string(CloudSave_Config::md5salt)));
  EXPECT_NE(CloudSave_Utils::MD5_encryptWithSalt("ab"), CloudSave_Utils::MD5_encrypt("ab"));
  // Despite the name, the result is the plain MD5 digest when the flag is true and the unchanged
  // text when it is false.
  EXPECT_EQ(CloudSave_Utils::AES_encrypt("secret", true), kSecretMd5);
  EXPECT_EQ(CloudSave_Utils::AES_encrypt("Pilot@X", false), "Pilot@X");
}

TEST_F(CloudRequestFrame, ValuedTagsReadToTheNextBracket) {
  struct Case {
    const char* reply;
    bool found;
    const char* text;
    // Kept apart from "found", because a tag can be present while its text, such as "five", is no
    // integer.
    bool isInt;
    int value;
  };
  // The text keeps its blanks, but the number is read without them: " 5" gives 5. The whole text
  // must be one number, so "5 5" fails. 2147483648 is one above the highest 32-bit int and gives 0
  // instead of wrapping, while the lowest int is still accepted. Case matters in the tag name, a
  // tag without its closing bracket is not found, and the first of two tags wins.
  const Case cases[] = {
      {"<MIN_SAVE_DELAY=5>", true, "5", true, 5},
      {"x<MIN_SAVE_DELAY= 5>y", true, " 5", true, 5},
      {"<MIN_SAVE_DELAY=-12 >", true, "-12 ", true, -12},
      {"<MIN_SAVE_DELAY=+7>", true, "+7", true, 7},
      {"<MIN_SAVE_DELAY=>", true, "", false, 0},
      {"<MIN_SAVE_DELAY=five>", true, "five", false, 0},
      {"<MIN_SAVE_DELAY=2147483648>", true, "2147483648", false, 0},
      {"<MIN_SAVE_DELAY=-2147483648>", true, "-2147483648", true, -2147483647 - 1},
      {"<MIN_SAVE_DELAY=5 5>", true, "5 5", false, 0},
      {"<MIN_SAVE_DELAY=5", false, "", false, 0},
      {"<min_save_delay=5>", false, "", false, 0},
      {"<MIN_SAVE_DELAY=1><MIN_SAVE_DELAY=2>", true, "1", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    // Both outputs start with wrong values, so a failed read must reset them to "" and 0 and not
    // merely leave them alone.
    std::string text = "stale";
    int value = 99;
    EXPECT_EQ(CloudSave_Utils::GetValueOfTag(c.reply, "<MIN_SAVE_DELAY=", text), c.found);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(CloudSave_Utils::GetIntValueOfTag(c.reply, "<MIN_SAVE_DELAY=", value), c.isInt);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(CloudRequestFrame, BlocksAndErrorTagsAreReadFromTheFirstOccurrence) {
  std::string value = "stale";
  // This reader takes the bare name and looks for both the opening and the closing tag, whereas
  // GetValueOfTag is given the opening text with its bracket and "=".
  EXPECT_TRUE(CloudSave_Utils::GetValueInsideTag("a<S>one</S><S>two</S>", "S", value));
  EXPECT_EQ(value, "one");
  EXPECT_FALSE(CloudSave_Utils::GetValueInsideTag("<S>open only", "S", value));
  EXPECT_EQ(value, "");
  // An empty block counts as an entry, the "x" between blocks is skipped and the unclosed last
  // block is dropped, which leaves "1" and "".
  EXPECT_EQ(CloudSave_Utils::GetValuesInsideTags("<R>1</R>x<R></R><R>3 unclosed", "R"), (Strings{"1", ""}));
  EXPECT_TRUE(CloudSave_Utils::GetValuesInsideTags("nothing", "R").empty());
  // Checked before the bracketed name is passed, so the message found afterwards can only come
  // from that call.
  EXPECT_FALSE(e.log().contains("shouldn't contain"));
  (void)CloudSave_Utils::GetValuesInsideTags("<R>1</R>", "<R>");
  EXPECT_TRUE(e.log().contains("GetValuesInsideTags - <R> shouldn't contain <>"));

  struct Case {
    const char* reply;
    bool found;
    const char* key;
    const char* extra;
  };
  // The split is at the first "#", so "tA#b#c" gives "tA" and "b#c". Without a closing bracket the
  // key starts at the beginning of the reply and so includes the words before the tag. With no
  // error tag at all, both outputs are cleared.
  const Case cases[] = {
      {"before <ERROR=tCloudErrorWrongLogin#3 tries left> after", true, "tCloudErrorWrongLogin", "3 tries left"},
      {"<ERROR=tCloudErrorServer>", true, "tCloudErrorServer", ""},
      {"<ERROR=tA#b#c>", true, "tA", "b#c"},
      {"x <ERROR=tKey#more", true, "x <ERROR=tKey", "more"},  // no ">": the whole text
      {"<ERROR=tKey", true, "<ERROR=tKey", ""},
      {"<LOGIN_OK>", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    std::string key = "stale";
    std::string extra = "stale";
    EXPECT_EQ(CloudSave_Utils::ParseErrorCode(c.reply, key, extra), c.found);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(extra, c.extra);
  }
}

TEST_F(CloudRequestFrame, KeyValueListsAreTrimmedAndTheLaterKeyWins) {
  // Pieces that are empty or blank are skipped, and "flag" without "=" maps to an empty value.
  // Blanks are cut at the ends of key and value but kept inside "two words". The last piece
  // replaces the 1 stored for "a" with 3.
  const auto m = CloudSave_Utils::ParseKeysAssignedValues("a=1,  b  =  two words ,flag,,  ,a=3", ',');
  const std::map<std::string, std::string> expected{{"a", "3"}, {"b", "two words"}, {"flag", ""}};
  EXPECT_EQ(m, expected);
  // Only the first "=" separates key from value, so the second one belongs to the value.
  EXPECT_EQ(CloudSave_Utils::ParseKeysAssignedValues("k==v", ','), (std::map<std::string, std::string>{{"k", "=v"}}));
  EXPECT_TRUE(CloudSave_Utils::ParseKeysAssignedValues("", ',').empty());
}

TEST_F(CloudRequestFrame, EmailFormat) {
  struct Case {
    const char* mail;
    bool ok;
  };
  // The accepted rows have exactly one "@" and, somewhere after it, a dot with text behind it.
  // Nothing needs to stand before the "@" or between it and the dot, which is why "@example.org"
  // and "a@.x" pass.
  const Case cases[] = {
      {"pilot@example.org", true},
      {"@example.org", true},
      {"a@b.c.d", true},
      {"pilot.example.org", false},
      {"a@b@example.org", false},
      {"pilot@localhost", false},
      {"a@example.", false},
      {"", false},
      {"a@.x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(CloudSave_Utils::TestValidEmailFormat(c.mail), c.ok) << c.mail;
}

TEST_F(CloudRequestFrame, ClearingTheUserKeepsTheServerGivenValues) {
  logIn();
  // Each field set from here on gets a value different from its cleared one, so the checks can
  // tell a real reset from a field that was empty all along.
  CloudSave_UserSession::logged_account_id = 4;
  CloudSave_UserSession::logged_player_name = "Ace";
  CloudSave_UserSession::newsletter_agree = true;
  CloudSave_UserSession::logged_ban_info = "banned";
  CloudSave_UserSession::cloudSaveReceived = true;
  CloudSave_UserSession::cloudSaves.AddSave("gameplay", "x");
  CloudSave_UserSession::minimumDelayBetweenSavesInMinutes = 7;
  CloudSave_UserSession::everyCloudEnterLoginsToServer = true;
  CloudSave_UserSession::session_id = "sid";
  CloudSave_UserSession::clearUser();
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 0u);
  EXPECT_EQ(CloudSave_UserSession::logged_player_name, "");
  EXPECT_FALSE(CloudSave_UserSession::newsletter_agree);
  EXPECT_EQ(CloudSave_UserSession::logged_ban_info, "");
  EXPECT_FALSE(CloudSave_UserSession::cloudSaveReceived);
  EXPECT_EQ(CloudSave_UserSession::cloudSaves.GetSavesCount(), 0);
  EXPECT_EQ(CloudSave_UserSession::minimumDelayBetweenSavesInMinutes, 7);
  EXPECT_TRUE(CloudSave_UserSession::everyCloudEnterLoginsToServer);
  EXPECT_EQ(CloudSave_UserSession::session_id, "sid");
  // The session id survived the first call, so its loss here is the work of this one.
  CloudSave_UserSession::clearUserAndSession();
  EXPECT_EQ(CloudSave_UserSession::session_id, "");
}

TEST_F(CloudRequestFrame, AccountCodesCarryADigitChecksum) {
  const std::uint32_t fixed = CloudSave_Config::uidCheck;
  // The expected values fit the sum of the decimal digits, reduced by 15 and combined with the
  // constant by XOR: 9 stays 9, 9 + 9 = 18 gives 3, and 1 + 9 + 9 + 9 = 28 gives 13. For id 0 the
  // constant alone is left.
  EXPECT_EQ(CloudSave_UserSession::GetAccountIDChecksum(0), fixed);
  EXPECT_EQ(CloudSave_UserSession::GetAccountIDChecksum(9), 9u ^ fixed);
  EXPECT_EQ(CloudSave_UserSession::GetAccountIDChecksum(99), 3u ^ fixed);
  EXPECT_EQ(CloudSave_UserSession::GetAccountIDChecksum(1999), 13u ^ fixed);
  EXPECT_FALSE(e.log().contains("Account ID too big"));
  // 268435456 is the first id refused, with 0 as the answer and a line in the log. The loop below
  // includes 268435455, the largest one allowed.
  EXPECT_EQ(CloudSave_UserSession::GetAccountIDChecksum(1u << 28), 0u);
  EXPECT_TRUE(e.log().contains("Account ID too big"));

  for (std::uint32_t id : {0u, 1u, 9u, 77u, 1999u, 123456789u, (1u << 28) - 1}) {
    SCOPED_TRACE(id);
    const std::string code = CloudSave_UserSession::GetStringUIDFromAccountID(id);
    // The length is the same for id 0 and for the largest id. Seven letters allow 8,031,810,176
    // codes, far more than there are ids, which leaves room for the checksum.
    ASSERT_EQ(code.size(), 7u);
    for (char c : code) EXPECT_TRUE(c >= 'A' && c <= 'Z');
    // 99 is not among the ids tried, so a call that left the output untouched would be noticed.
    std::uint32_t back = 99;
    EXPECT_TRUE(CloudSave_UserSession::GetAccountIDFromStringUID(code, back));
    EXPECT_EQ(back, id);
    std::string lower = code;
    // The shift is valid only for capital letters, which the loop above has just checked. Decoding
    // must accept either case.
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    back = 99;
    EXPECT_TRUE(CloudSave_UserSession::GetAccountIDFromStringUID(lower, back));
    EXPECT_EQ(back, id);
    back = 99;
    // A code one letter short is refused and the output is set to 0; one letter too many is
    // refused as well.
    EXPECT_FALSE(CloudSave_UserSession::GetAccountIDFromStringUID(code.substr(1), back));
    EXPECT_EQ(back, 0u);
    EXPECT_FALSE(CloudSave_UserSession::GetAccountIDFromStringUID(code + "A", back));
  }
  std::uint32_t id = 5;
  // The length is right here, so it is the digit among the letters that gets the code refused.
  EXPECT_FALSE(CloudSave_UserSession::GetAccountIDFromStringUID("ABC1EFG", id));
  EXPECT_EQ(id, 0u);
  // The codes of wrong length in the loop were refused without this message too.
  EXPECT_FALSE(e.log().contains("suid - invalid length"));
}

TEST_F(CloudRequestFrame, TheStoredLoginLivesOnlyInTheEncryptedStore) {
  CloudSave_StoreLogin::SetString("CloudSave_email", "Pilot@Example.org");
  CloudSave_StoreLogin::SetString("CloudSave_password", kSecretMd5);
  CloudSave_StoreLogin::SetInt("CloudInfoScreenCount", 3);
  // Read after the three values are set, so the difference of one below belongs to Save alone.
  const int saves = e.encryptedPrefs().saveCount();
  EXPECT_TRUE(CloudSave_StoreLogin::Save());
  EXPECT_EQ(e.encryptedPrefs().saveCount(), saves + 1);
  // Read straight from the encrypted store, past CloudSave_StoreLogin, to prove where the value
  // was put.
  EXPECT_EQ(e.encryptedPrefs().getString("CloudSave_password"), kSecretMd5);
  EXPECT_FALSE(e.plainPrefs().has("CloudSave_email"));
  EXPECT_FALSE(e.plainPrefs().has("CloudSave_password"));
  EXPECT_EQ(CloudSave_StoreLogin::GetInt("CloudInfoScreenCount"), 3);

  CloudSave_StoreLogin::DeleteKey("CloudSave_password");
  EXPECT_FALSE(CloudSave_StoreLogin::HasKey("CloudSave_password"));
  // A missing key reads as an empty string or as 0, so callers that must tell "missing" from
  // "empty" need HasKey.
  EXPECT_EQ(CloudSave_StoreLogin::GetString("CloudSave_password"), "");
  EXPECT_EQ(CloudSave_StoreLogin::GetInt("CloudSave_noAutoLoginNextTime"), 0);
}

// A game binding that marks what it translated.
class BracketingGame : public CloudSave_GameInterface {
  ENG_COMPONENT(BracketingGame, CloudSave_GameInterface)
 public:
  // Brackets are added to any text, so translating an already translated text would show up as
  // "[[tCloudLogin]]".
  std::string TranslateText(const std::string& trl) override { return "[" + trl + "]"; }
};
ENG_REFLECT(BracketingGame) {}

TEST(CloudTranslate, FixedTextsGoThroughTheGameBindingOnlyWhenThereIsOne) {
  eng::TestEngine e;
  // The binding is static state, so it is reset at both ends: the first part needs none to exist,
  // and later tests must not meet the one made here.
  CloudSave_GameInterface::resetStatics();
  eng::SceneObject* label = eng::SceneObject::create("Label");
  auto* text = label->addComponent<eng::TextMesh>();
  text->setText("tCloudLogin");
  auto* trl = label->addComponent<CloudSave_Translate>();
  trl->TranslateText();
  // Without a binding the text stays the key and is not counted as translated.
  EXPECT_EQ(text->text(), "tCloudLogin");
  EXPECT_FALSE(trl->IsTranslated());
  // The key is remembered even though nothing was translated, and the next call works from it.
  EXPECT_EQ(trl->oryginalText, "tCloudLogin");

  // Creating the component is enough to make it the current binding; nothing else registers it.
  eng::SceneObject::create("game")->addComponent<BracketingGame>();
  trl->TranslateText();
  EXPECT_EQ(text->text(), "[tCloudLogin]");
  EXPECT_TRUE(trl->IsTranslated());
  // Again: the kept key is translated, not the shown translation.
  trl->TranslateText();
  EXPECT_EQ(text->text(), "[tCloudLogin]");
  // From the start: the shown text becomes the key.
  text->setText("tCloudBack");
  // TranslateText would go on using the kept "tCloudLogin"; this call takes "tCloudBack" from the
  // label first.
  trl->TranslateFromStart();
  EXPECT_EQ(text->text(), "[tCloudBack]");

  // An object without a text is left alone.
  auto* bare = eng::SceneObject::create("Bare")->addComponent<CloudSave_Translate>();
  bare->TranslateText();
  // A binding exists by now, so it is the missing text alone that keeps this one untranslated.
  EXPECT_FALSE(bare->IsTranslated());
  EXPECT_EQ(bare->oryginalText, "");
  CloudSave_GameInterface::resetStatics();
}

}  // namespace
