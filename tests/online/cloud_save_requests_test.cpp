// The login, load and store of saves against canned server replies: the fields each sends, the
// account values a login reply gives the session, the save blocks with their digest test, and
// saves whose texts look like the server's tags (they come back as written and never pass for
// a reply of their own).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/system.hpp"
#include "missions/custom_campaign_data.hpp"
#include "tests/online/cloud_request_support.hpp"

namespace {

using cloudtest::block;
using cloudtest::CloudRequestTest;
using cloudtest::fixture;
using Type = CloudSave_ServerCoroutine::CoroutineType;
using Strings = std::vector<std::string>;
using Props = CloudSave_Properties;
using Load = CloudSave_ServerCoroutine_LoadGameSave;

// The salted digest, the same one block() writes behind a save's name and the requests send as
// "DataMD5_<name>". A password's digest is made without the salt, by MD5_encrypt, so the two must
// not be mixed up in expected values.
std::string digest(const std::string& text) { return CloudSave_Utils::MD5_encryptWithSalt(text); }

// Inherits the reset of the cloud statics before and after a test, so a test that needs a
// logged-in session has to call logIn() itself.
class CloudSaveRequests : public CloudRequestTest {
 protected:
  // The fields after the head, names only.
  Strings ownNames() {
    // A request starts with five head fields that these tests do not compare. With five names or
    // fewer the result is an empty list, which keeps begin() + 5 inside the vector.
    const Strings all = names();
    return all.size() > 5 ? Strings(all.begin() + 5, all.end()) : Strings{};
  }
  // Creates and fills the request without sending it; run() does that. The mail and password it
  // sends come from the session, so logIn() has to come first.
  CloudSave_ServerCoroutine_StoreGameSave& store(const CloudSave_Saves& saves) {
    auto& r = make<CloudSave_ServerCoroutine_StoreGameSave>(Type::StoreGameSave);
    r.InitParams(saves);
    return r;
  }
  // The fixture saves: a gameplay save and two campaigns, one titled with the server's tags.
  static CloudSave_Saves fixtureSaves() {
    CloudSave_Saves saves;
    saves.AddSave("gameplay", fixture("gameplay.json"));
    for (const char* name : {"Custom_7", "Custom_12"}) {
      const std::string text = fixture(std::string(name) + ".txt");
      // The properties are derived from the campaign's own text, as an upload would carry them.
      // The gameplay save above gets none.
      saves.AddSave(name, text, CustomCampaignData::GetSaveCloudProperties(text));
    }
    return saves;
  }
  // The reply a server gives for these saves after the head.
  static std::string serverReply(const CloudSave_Saves& saves, const std::string& head) {
    // Writes each property as " name=value" behind the digest, unescaped. This works while a value
    // holds no blank and no ">", which the tag test checks for its fixture.
    std::string reply = head;
    for (int i = 0; i < saves.GetSavesCount(); ++i) {
      std::string props;
      for (const auto& [k, v] : saves.GetSaveProperties(i)) props.append(" ").append(k).append("=").append(v);
      reply += block(saves.GetSaveName(i), saves.GetSave(i), props);
    }
    return reply;
  }
  // The title property must leave no trace in a login's fields, because a login names its local
  // saves by digest alone.
  static CloudSave_Saves localSet() {
    CloudSave_Saves s;
    s.AddSave("gameplay", "career");
    s.AddSave("Custom_3", "campaign", {{"title", "VGl0bGU="}});
    return s;
  }
};

TEST_F(CloudSaveRequests, LoginAndRegistrationSendTheirOwnFieldsInOrder) {
  // One answer serves the three runs of this test: the fake client repeats a reply until another
  // one is set.
  answer("<LOGIN_OK><NO_SAVE>");
  auto& first = login("a@b.c", "secret", false, localSet());
  run(first);
  EXPECT_EQ(ownNames(),
            (Strings{"Mail", "Password", "DeviceId", "FirstLogin", "DataMD5_gameplay", "DataMD5_Custom_3"}));
  // The flag behind this field is a static of the login class. The fixture's reset() restores it,
  // so the first login here counts as the first of the process.
  EXPECT_EQ(field("FirstLogin"), "1");
  EXPECT_EQ(field("DataMD5_gameplay"), digest("career"));
  EXPECT_EQ(field("DataMD5_Custom_3"), digest("campaign"));
  EXPECT_EQ(field("DeviceId"), eng::system::deviceId());
  EXPECT_FALSE(field("DeviceId").empty());

  // Only the first request of the process says it is the first.
  run(login("a@b.c", "secret"));
  // The digests are missing as well, because login() was given no local set this time.
  EXPECT_EQ(ownNames(), (Strings{"Mail", "Password", "DeviceId"}));

  // A registration sends the newsletter choice before the device and never a digest.
  auto& reg = make<CloudSave_ServerCoroutine_Login>(Type::Login);
  // Built without the login() helper, which fixes the newsletter choice to true; here the false
  // has to arrive as "0". The local set is passed on purpose, to show that a registration leaves
  // its digests out.
  reg.InitParams(true, "a@b.c", "secret", false, localSet());
  run(reg);
  EXPECT_EQ(ownNames(), (Strings{"Mail", "Password", "Newsletter", "DeviceId"}));
  EXPECT_EQ(field("Action"), "RegisterV2");
  EXPECT_EQ(field("Newsletter"), "0");
}

TEST_F(CloudSaveRequests, TheFirstLoginFlagIsSpentEvenWhenTheServerIsNotReached) {
  // Status 0 with an error text plays a connection that never came about. The flag is used up by
  // sending the request, not by getting a reply.
  answer("", 0, "Could not connect");
  run(login("a@b.c", "secret"));
  EXPECT_EQ(field("FirstLogin"), "1");
  answer("<LOGIN_OK><NO_SAVE>");
  run(login("a@b.c", "secret", true));
  EXPECT_EQ(field("FirstLogin"), "<absent>");
}

TEST_F(CloudSaveRequests, AStoredLoginSendsItsDigestUnchanged) {
  answer("<LOGIN_OK><NO_SAVE>");
  struct Case {
    const char* given;
    bool isDigest;
    std::string sent;
  };
  // Must outlive the cases and stay unchanged, because the second row keeps a pointer into this
  // string.
  const std::string md5 = CloudSave_Utils::MD5_encrypt("secret");
  // The isDigest argument alone does not decide; the value must also look like a digest in lower
  // case. The last row has 32 hexadecimal digits, but in upper case, so it is digested again like
  // a plain password.
  const std::vector<Case> cases = {
      {"secret", false, md5},
      {md5.c_str(), true, md5},
      // A stored value that is no digest (written before digests were kept) is digested.
      {"secret", true, md5},
      {"5EBE2294ECD0E0F08EAB7690D2A6EE69", true, CloudSave_Utils::MD5_encrypt("5EBE2294ECD0E0F08EAB7690D2A6EE69")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    auto& r = make<CloudSave_ServerCoroutine_Login>(Type::Login);
    r.InitParams(false, "a@b.c", c.given, false, {}, c.isDigest);
    run(r);
    EXPECT_EQ(field("Password"), c.sent);
    // The digest the request reports has to equal the one it sent, so that a caller can store it
    // and log in with it next time.
    EXPECT_EQ(r.GetPasswordDigest(), c.sent);
    EXPECT_TRUE(r.GetResult());
  }
}

TEST_F(CloudSaveRequests, AnAcceptedLoginFillsTheSessionFromItsTags) {
  answer("<LOGIN_OK><NO_SAVE><MIN_SAVE_DELAY=3><EVERY_ENTER_LOGINS=1><ACCOUNT_ID=1234><NEWSLETTER=2><PLAYER_NAME=" +
         CloudSave_Utils::EncodeBase64("Röte Baron") + "><BAN_INFO=>");
  // An old value is put in so that the empty BAN_INFO tag can be seen to clear it. A tag that is
  // present but empty differs here from an absent one.
  CloudSave_UserSession::logged_ban_info = "old";
  auto& r = login("a@b.c", "secret");
  run(r);
  EXPECT_TRUE(r.GetResult());
  // "<NO_SAVE>" counts as a successful load of an empty account, hence true together with a count
  // of 0.
  EXPECT_TRUE(r.GetLoadSaveResult());
  EXPECT_EQ(r.GetLoadedSaves().GetSavesCount(), 0);
  EXPECT_EQ(CloudSave_UserSession::minimumDelayBetweenSavesInMinutes, 3);
  EXPECT_TRUE(CloudSave_UserSession::everyCloudEnterLoginsToServer);
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 1234u);
  // The reply says 2, so a number other than 0 and 1 is taken as consent too.
  EXPECT_TRUE(CloudSave_UserSession::newsletter_agree);
  EXPECT_EQ(CloudSave_UserSession::logged_player_name, "Röte Baron");
  EXPECT_EQ(CloudSave_UserSession::logged_ban_info, "");
  EXPECT_EQ(calls.events, (Strings{"start", "info:tCloudInformationSend", "end"}));
  // The request writes neither the e-mail nor the password: its caller does after a success.
  EXPECT_FALSE(CloudSave_UserSession::IsLoggedIn());

  // Values that are absent or unreadable leave what an earlier login gave.
  answer(
      "text <LOGIN_OK> text<NO_SAVE><MIN_SAVE_DELAY=soon><EVERY_ENTER_LOGINS=0><ACCOUNT_ID=4294967296>"
      "<NEWSLETTER=><PLAYER_NAME=not base64!>");
  auto& again = login("a@b.c", "secret");
  run(again);
  EXPECT_TRUE(again.GetResult());
  // "soon" is no number, so the 3 of the first login stays.
  EXPECT_EQ(CloudSave_UserSession::minimumDelayBetweenSavesInMinutes, 3);
  // This value was readable, so it does change although its neighbours in the same reply are
  // refused.
  EXPECT_FALSE(CloudSave_UserSession::everyCloudEnterLoginsToServer);
  // 4294967296 is one more than 32 unsigned bits can hold. The id keeps 1234 instead of wrapping
  // round to 0.
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 1234u);
  EXPECT_TRUE(CloudSave_UserSession::newsletter_agree);
  EXPECT_EQ(CloudSave_UserSession::logged_player_name, "Röte Baron");
  EXPECT_EQ(CloudSave_UserSession::logged_ban_info, "");

  // Two kinds of negative number: the account id -5 is refused and 1234 stays, while the delay -2
  // is accepted but raised to 0.
  answer("<LOGIN_OK><NO_SAVE><NEWSLETTER=0><ACCOUNT_ID=-5><MIN_SAVE_DELAY=-2>");
  run(login("a@b.c", "secret"));
  EXPECT_FALSE(CloudSave_UserSession::newsletter_agree);
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 1234u);
  EXPECT_EQ(CloudSave_UserSession::minimumDelayBetweenSavesInMinutes, 0);
}

TEST_F(CloudSaveRequests, ARefusedLoginChangesNoSessionValue) {
  // The account tags are well formed, so the missing "<LOGIN_OK>" is the one reason for them to be
  // ignored. The values expected below, 0, 1 and an empty name, are those at program start.
  answer("<ERROR=tCloudErrorWrongLogin><ACCOUNT_ID=5><MIN_SAVE_DELAY=9><PLAYER_NAME=QQ==>");
  auto& r = login("a@b.c", "wrong");
  run(r);
  EXPECT_FALSE(r.GetResult());
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 0u);
  EXPECT_EQ(CloudSave_UserSession::minimumDelayBetweenSavesInMinutes, 1);
  EXPECT_EQ(CloudSave_UserSession::logged_player_name, "");
  ASSERT_EQ(calls.events.size(), 4u);
  // The callback gets the whole reply body, not just its error tag. Index 2 follows "start" and
  // the sending message; "end" comes last.
  EXPECT_EQ(calls.events[2], "warn:<ERROR=tCloudErrorWrongLogin><ACCOUNT_ID=5><MIN_SAVE_DELAY=9><PLAYER_NAME=QQ==>");
}

TEST_F(CloudSaveRequests, ALoginWithoutReadableSavesStillSucceeds) {
  // The digest belongs to "y" but the block carries "x", so the block is dropped and no save
  // remains. The login result and the load result are therefore reported separately.
  answer("<LOGIN_OK><ACCOUNT_ID=8><##SAVE_gameplay=" + digest("y") + ">" + CloudSave_Utils::EncodeBase64("x") +
         "</##SAVE>");
  auto& r = login("a@b.c", "secret");
  run(r);
  EXPECT_TRUE(r.GetResult());
  EXPECT_FALSE(r.GetLoadSaveResult());
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 8u);
  EXPECT_TRUE(e.log().contains("ParseSavesFromServer - Invalid md5 of loaded save"));
  EXPECT_TRUE(e.log().contains("server should reply with save / saveMD5"));
  // This message comes from asking for the saves after a failed load, not from the request. It
  // must be absent here and appear once GetLoadedSaves() has been called below.
  EXPECT_FALSE(e.log().contains("result is false"));
  (void)r.GetLoadedSaves();
  EXPECT_TRUE(e.log().contains("result is false"));
}

TEST_F(CloudSaveRequests, SaveBlocksPassOnlyWithTheirDigest) {
  // The device's copies, which an empty block may refer to. There is no Custom_9: its row sends
  // the digest of an empty text, so a lacking save that was read as empty would wrongly pass.
  CloudSave_Saves local;
  local.AddSave("gameplay", "local career");
  local.AddSave("Custom_1", "local campaign");
  struct Case {
    const char* what;
    std::string reply;
    bool withLocal;
    bool result;
    Strings names;
    Strings texts;
    const char* log;
  };
  // In a row, names and texts are the complete expected output in order, and log is a message that
  // must appear. The result is true as soon as one block passes, so the row with a bad block among
  // good ones still succeeds with two saves.
  const std::vector<Case> cases = {
      {"a full block", block("gameplay", "cloud career"), true, true, {"gameplay"}, {"cloud career"}, nullptr},
      {"an empty block stands for the local copy",
       "<##SAVE_GAMEPLAY=" + digest("local career") + "></##SAVE>",
       true,
       true,
       {"GAMEPLAY"},
       {"local career"},
       nullptr},
      {"an empty block with another digest",
       "<##SAVE_gameplay=" + digest("older career") + "></##SAVE>",
       true,
       false,
       {},
       {},
       "ParseSavesFromServer - Invalid md5 of local save"},
      {"an empty block without a local set",
       "<##SAVE_gameplay=" + digest("local career") + "></##SAVE>",
       false,
       false,
       {},
       {},
       nullptr},
      {"an empty block for a save the device lacks",
       "<##SAVE_Custom_9=" + digest("") + "></##SAVE>",
       true,
       false,
       {},
       {},
       nullptr},
      {"a digest in upper case",
       "<##SAVE_gameplay=" +
           [] {
             // Upper-casing leaves the digest's value the same and changes its spelling, which
             // shows that the comparison is exact. The cast to unsigned char is there because
             // toupper is undefined for negative values.
             std::string d = digest("x");
             for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
             return d;
           }() +
           ">" + CloudSave_Utils::EncodeBase64("x") + "</##SAVE>",
       true,
       false,
       {},
       {},
       "Invalid md5 of loaded save"},
      {"a text that is not Base64",
       "<##SAVE_gameplay=" + digest("plain") + ">plain</##SAVE>",
       true,
       false,
       {},
       {},
       "is not Base64"},
      {"a bad block among good ones",
       block("gameplay", "one") + "<##SAVE_Custom_1=" + digest("two") + ">dHdv!</##SAVE>" + block("Custom_2", "three"),
       true,
       true,
       {"gameplay", "Custom_2"},
       {"one", "three"},
       "is not Base64"},
      {"a later block of the same name replaces",
       block("gameplay", "one") + block("GamePlay", "two"),
       true,
       true,
       {"GamePlay"},
       {"two"},
       nullptr},
      {"a block without its end stops the reading",
       block("gameplay", "one") + "<##SAVE_Custom_1=" + digest("two") + ">" + CloudSave_Utils::EncodeBase64("two"),
       true,
       true,
       {"gameplay"},
       {"one"},
       nullptr},
      {"no saves at all", "<LOGIN_OK>", true, false, {}, {}, nullptr},
      {"an empty account", "<NO_SAVE>" + block("gameplay", "ignored"), true, true, {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this a message logged by an earlier row could satisfy, or spoil, the log check of
    // this one.
    e.log().clear();
    CloudSave_Saves out;
    // The output starts with a leftover save. The rows that expect no names prove that parsing
    // empties it even when it fails.
    out.AddSave("stale", "stale");
    EXPECT_EQ(Load::ParseSavesFromServer(c.reply, c.withLocal ? &local : nullptr, out), c.result);
    Strings names;
    Strings texts;
    for (int i = 0; i < out.GetSavesCount(); ++i) {
      names.push_back(out.GetSaveName(i));
      texts.push_back(out.GetSave(i));
    }
    // Spelling counts here. Names match without regard to case, but the spelling of the block is
    // kept: "GAMEPLAY" finds the local "gameplay", and a later "GamePlay" replaces "gameplay"
    // under its own spelling.
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(texts, c.texts);
    if (c.log) {
      EXPECT_TRUE(e.log().contains(c.log));
    } else {
      // A row without a message must stay silent, also when it fails: an empty block with no local
      // copy to stand for is skipped without a complaint.
      EXPECT_FALSE(e.log().contains("ParseSavesFromServer"));
    }
  }
}

TEST_F(CloudSaveRequests, BlockPropertiesKeepEverythingAfterTheirFirstEquals) {
  CloudSave_Saves local;
  // The block in the reply is empty, so the text comes from this copy while the properties come
  // from the block.
  local.AddSave("Custom_4", "mine");
  const std::string reply =
      "<##SAVE_Custom_4=" + digest("mine") + " title=VGl0bGU= rating_avrg=4.5 junk empty= ==x></##SAVE>";
  CloudSave_Saves out;
  ASSERT_TRUE(Load::ParseSavesFromServer(reply, &local, out));
  EXPECT_EQ(out.GetSave("Custom_4"), "mine");
  // The head is split at blanks, then each part at its first "=". "junk" has none and is dropped,
  // "empty=" gives an empty value, and "==x" gives an empty name with the value "=x".
  const Props expected{{"title", "VGl0bGU="}, {"rating_avrg", "4.5"}, {"empty", ""}, {"", "=x"}};
  EXPECT_EQ(out.GetSaveProperties("Custom_4"), expected);
}

TEST_F(CloudSaveRequests, TheLoadSkipsBlocksThatStandForALocalCopy) {
  // A load has no parameters of its own; the mail and password it sends are taken from the
  // session.
  logIn();
  // The digest of an empty text would fit the empty block if its body were read as a save. The
  // load has to skip it and still succeed with the campaign behind it.
  answer("<##SAVE_gameplay=" + digest("") + "></##SAVE>" + block("Custom_1", "campaign"));
  auto& r = make<Load>(Type::LoadGameSave);
  run(r);
  EXPECT_TRUE(r.GetResult());
  EXPECT_EQ(ownNames(), (Strings{"Mail", "Password"}));
  ASSERT_EQ(r.GetResultLoadedSaves().GetSavesCount(), 1);
  EXPECT_EQ(r.GetResultLoadedSaves().GetSave("Custom_1"), "campaign");

  // A reply with neither saves nor "<NO_SAVE>" is a refusal, shown with its error tag.
  answer("<ERROR=tCloudErrorServer#db>");
  // The recorder is shared by the requests of a test, so the first load's events are dropped
  // before the full comparison below.
  calls.events.clear();
  auto& refused = make<Load>(Type::LoadGameSave);
  run(refused);
  EXPECT_FALSE(refused.GetResult());
  EXPECT_EQ(calls.events, (Strings{"start", "info:tCloudInformationSend", "warn:<ERROR=tCloudErrorServer#db>", "end"}));
}

TEST_F(CloudSaveRequests, AStoreSendsTheTextsAndPropertiesOfChangedSavesOnly) {
  logIn();
  CloudSave_Saves saves;
  saves.AddSave("gameplay", "career", {{"k", "v"}});
  saves.AddSave("Custom_1", "same campaign", {{"title", "QQ=="}});
  saves.AddSave("Custom_2", "new campaign", {{"title", "Qg=="}, {"nation", "3"}});
  // Sets up three situations: gameplay differs from the cloud, Custom_1 has the same text under
  // another spelling of its name, and Custom_2 is unknown to the cloud.
  CloudSave_UserSession::cloudSaves.AddSave("gameplay", "older career");
  CloudSave_UserSession::cloudSaves.AddSave("CUSTOM_1", "same campaign");
  answer("<SAVE_OK>");
  auto& r = store(saves);
  run(r);
  EXPECT_TRUE(r.GetResult());
  const eng::HttpPairs own(sent().begin() + 5, sent().end());
  // The order matters: a save's digest, then its text, then its properties numbered from 0 again
  // for each save. Custom_1 sends its digest alone, without even its title. The password is the
  // stored digest, not digested a second time.
  const eng::HttpPairs expected{
      {"Mail", "Pilot@Example.org"},
      {"Password", CloudSave_Utils::MD5_encrypt("secret")},
      {"DataMD5_gameplay", digest("career")},
      {"SaveData_gameplay", "career"},
      {"SaveData_gameplay_prop_0_name", "k"},
      {"SaveData_gameplay_prop_0_value", "v"},
      {"DataMD5_Custom_1", digest("same campaign")},
      {"DataMD5_Custom_2", digest("new campaign")},
      {"SaveData_Custom_2", "new campaign"},
      {"SaveData_Custom_2_prop_0_name", "title"},
      {"SaveData_Custom_2_prop_0_value", "Qg=="},
      {"SaveData_Custom_2_prop_1_name", "nation"},
      {"SaveData_Custom_2_prop_1_value", "3"},
  };
  EXPECT_EQ(own, expected);
  // The request leaves the known cloud copy to its caller.
  EXPECT_EQ(CloudSave_UserSession::cloudSaves.GetSave("gameplay"), "older career");

  // Everything the server already holds: only the digests go.
  CloudSave_UserSession::cloudSaves.Copy(saves);
  answer("<ERROR=tCloudErrorStaleSave>");
  auto& same = store(saves);
  run(same);
  EXPECT_FALSE(same.GetResult());
  // The digests still go for unchanged saves, so the request names the complete local set.
  EXPECT_EQ(ownNames(), (Strings{"Mail", "Password", "DataMD5_gameplay", "DataMD5_Custom_1", "DataMD5_Custom_2"}));
  EXPECT_EQ(calls.events.back(), "end");
  // The recorder still holds the first store's events, so this looks from the back: the warning
  // stands just before "end".
  EXPECT_EQ(calls.events[calls.events.size() - 2], "warn:<ERROR=tCloudErrorStaleSave>");
}

TEST_F(CloudSaveRequests, SavesWithTagsInTheirTextsComeBackAsWritten) {
  const CloudSave_Saves saves = fixtureSaves();
  const std::string forged = saves.GetSave("Custom_12");
  // Guards the fixture: if its title lost these tags, the rest of the test would pass without
  // proving anything.
  ASSERT_NE(forged.find("<NO_SAVE></##SAVE><LOGIN_OK><ERROR=x>é"), std::string::npos);
  // Their properties are plain: the title travels Base64.
  for (const auto& [k, v] : saves.GetSaveProperties("Custom_12")) {
    // find_first_of looks for any one of the three characters. A blank would split the property
    // and a ">" would end the block's head too early.
    EXPECT_EQ(v.find_first_of("<> "), std::string::npos) << k;
  }

  logIn();
  answer("<SAVE_OK>");
  run(store(saves));
  // An upload carries the text as it is in its own form field; Base64 is used in the server's
  // blocks.
  EXPECT_EQ(field("SaveData_Custom_12"), forged);
  EXPECT_EQ(field("DataMD5_Custom_12"), digest(forged));

  answer(serverReply(saves, "<LOGIN_OK><ACCOUNT_ID=12><BAN_INFO=>"));
  // No local set is handed over, so the saves compared below can come from the blocks alone.
  auto& r = login("a@b.c", "secret");
  run(r);
  ASSERT_TRUE(r.GetResult());
  ASSERT_TRUE(r.GetLoadSaveResult());
  const CloudSave_Saves& got = r.GetLoadedSaves();
  ASSERT_EQ(got.GetSavesCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(got.GetSaveName(i), saves.GetSaveName(i));
    EXPECT_EQ(got.GetSave(i), saves.GetSave(i));
    EXPECT_EQ(got.GetSaveProperties(i), saves.GetSaveProperties(i));
  }
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 12u);
  EXPECT_FALSE(e.log().contains("ParseSavesFromServer"));
}

TEST_F(CloudSaveRequests, TagsInsideSaveDataAreNotReadAsTheReply) {
  const CloudSave_Saves saves = fixtureSaves();
  const std::string forged = saves.GetSave("Custom_12");
  // A server that put the text into its block as it is: the block ends early and what follows
  // holds every tag the title names. None of it counts.
  const std::string raw = "<ACCOUNT_ID=3><##SAVE_Custom_12=" + digest(forged) + ">" + forged + "</##SAVE>";
  answer(raw);
  auto& r = login("a@b.c", "secret");
  run(r);
  // The "<LOGIN_OK>" of this reply stands inside the save text, behind the start of a block, and
  // does not count. The account id stands ahead of the block, yet stays 0 because the login is not
  // accepted.
  EXPECT_FALSE(r.GetResult());
  EXPECT_EQ(CloudSave_UserSession::logged_account_id, 0u);

  // The same for a load: "<NO_SAVE>" inside save data does not empty the account.
  logIn();
  // Three proper blocks followed by the raw one, which names Custom_12 again. Its text ends at the
  // first end tag inside the title and does not pass, so it must not replace the good Custom_12
  // before it.
  answer(serverReply(saves, "") + raw);
  auto& load = make<Load>(Type::LoadGameSave);
  run(load);
  ASSERT_TRUE(load.GetResult());
  EXPECT_EQ(load.GetResultLoadedSaves().GetSavesCount(), 3);
  EXPECT_EQ(load.GetResultLoadedSaves().GetSave("Custom_12"), forged);

  // And a store is not acknowledged by a "<SAVE_OK>" that stands after a block.
  answer(serverReply(saves, "") + "<SAVE_OK>");
  auto& st = store(saves);
  run(st);
  EXPECT_FALSE(st.GetResult());
}

}  // namespace
