// The readers of the game server's replies: the tag readers, the save blocks of a login or load
// reply, and a whole login request answered by the input. Besides no crash: every save read
// passed its digest (its block names it with the digest of the text it yields), "<NO_SAVE>" in
// the head gives an empty set, values read lie inside the text, and a reply whose head lacks
// "<LOGIN_OK>" changes no session value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/test_engine.hpp"
#include "engine/platform/http.hpp"
#include "engine/scene/scene_object.hpp"
#include "online/cloud_save_game.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_save_utils.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

// Filled once at start-up and shared by all inputs, it stands for the saves the player already
// has; one entry has an empty text.
CloudSave_Saves local;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Both results are reused across the four tags on purpose, so a value left over from the tag
// before shows up. With the reply "<MIN_SAVE_DELAY=5>" the first pass may leave "5" and 5, and the
// pass for "<ACCOUNT_ID=" then has to end with "" and 0.
void checkTagReaders(const std::string& reply) {
  std::string value;
  int number = 0;
  for (const char* tag : {"<MIN_SAVE_DELAY=", "<ACCOUNT_ID=", "<PLAYER_NAME=", "<BAN_INFO="}) {
    const bool found = CloudSave_Utils::GetValueOfTag(reply, tag, value);
    fuzz::check(found || value.empty(), "a missing tag gave a value");
    fuzz::check(!found || contains(reply, std::string(tag) + value + ">"), "a tag value is not in the reply");
    const bool isInt = CloudSave_Utils::GetIntValueOfTag(reply, tag, number);
    fuzz::check(!isInt || found, "a number was read from a missing tag");
    fuzz::check(isInt || number == 0, "an unreadable number was not 0");
  }
  for (const std::string& v : CloudSave_Utils::GetValuesInsideTags(reply, "SCORE_PLAYER"))
    fuzz::check(contains(reply, "<SCORE_PLAYER>" + v + "</SCORE_PLAYER>"), "a block value is not in the reply");
  std::string key;
  std::string extra;
  const bool error = CloudSave_Utils::ParseErrorCode(reply, key, extra);
  // Compared for equality, so both a tag that was missed and an error reported without one end the
  // run.
  fuzz::check(error == contains(reply, "<ERROR="), "the error tag was missed or invented");
  fuzz::check(!contains(key, "#"), "an error key holds its extra text");
  (void)CloudSave_Utils::ParseKeysAssignedValues(reply, ',');
}

void checkSaveBlocks(const std::string& reply) {
  // Each reply is read with local saves and with none, as the reader takes a null pointer too. The
  // casts give both list elements one type, which the braced list needs.
  for (const CloudSave_Saves* with :
       {static_cast<const CloudSave_Saves*>(&local), static_cast<const CloudSave_Saves*>(nullptr)}) {
    CloudSave_Saves out;
    const bool ok = CloudSave_ServerCoroutine_LoadGameSave::ParseSavesFromServer(reply, with, out);
    const bool noSave = contains(CloudSave_Utils::GetReplyHead(reply), "<NO_SAVE>");
    fuzz::check(!noSave || out.GetSavesCount() == 0, "\"<NO_SAVE>\" gave saves");
    // Success with an empty set is allowed for "<NO_SAVE>" alone; otherwise success has to mean at
    // least one save, and failure none.
    fuzz::check(ok == (noSave || out.GetSavesCount() > 0), "the result does not say whether saves were read");
    for (int i = 0; i < out.GetSavesCount(); ++i) {
      // The digest is worked out again from the text the reader returned, so a save cut short or
      // altered on the way gives an opening the reply does not hold.
      const std::string opening =
          "<##SAVE_" + out.GetSaveName(i) + "=" + CloudSave_Utils::MD5_encryptWithSalt(out.GetSave(i));
      fuzz::check(contains(reply, opening), "a save was taken without its digest");
    }
  }
}

void checkLogin(const std::string& reply) {
  eng::TestEngine& e = fuzz::engine();
  CloudSave_UserSession::resetStatics();
  // A name that differs from the reset value, so a refused login that merely clears the name is
  // noticed as well.
  CloudSave_UserSession::logged_player_name = "before";
  // A fresh client per input: the fake one keeps every request it saw.
  eng::http::install(std::make_unique<eng::FakeHttpClient>());
  e.http().reply("/Game/Server.php", eng::FakeReply{reply, "", 200, 0});
  // The cast gives null for a request of another type too, so the check below covers both cases.
  auto* login = dynamic_cast<CloudSave_ServerCoroutine_Login*>(
      CloudSave_ServerCoroutine::Instantiate(CloudSave_ServerCoroutine::CoroutineType::Login, nullptr));
  fuzz::check(login != nullptr, "no login request");
  login->InitParams(false, "a@b.c", "secret", false, local);
  (void)login->startTask(login->Run(), "login");
  (void)e.stepUntil([&] { return !login->IsRunning(); }, 10);
  // The wait above is bounded, so a login that hangs is reported here instead of stalling the run.
  // The result is read only after this point.
  fuzz::check(!login->IsRunning(), "the login did not end");
  const bool accepted = contains(CloudSave_Utils::GetReplyHead(reply), "<LOGIN_OK>");
  fuzz::check(login->GetResult() == accepted, "the login's result does not follow \"<LOGIN_OK>\"");
  // An accepted reply may change the session, so the exact comparison with the values set above is
  // for refused ones; the delay check below holds for both.
  if (!accepted) {
    fuzz::check(CloudSave_UserSession::logged_account_id == 0 &&
                    CloudSave_UserSession::logged_player_name == "before" &&
                    CloudSave_UserSession::minimumDelayBetweenSavesInMinutes == 1 &&
                    CloudSave_UserSession::logged_ban_info.empty(),
                "a refused login changed the session");
  }
  fuzz::check(CloudSave_UserSession::minimumDelayBetweenSavesInMinutes >= 0, "a negative delay between stores");
  // Destroyed and stepped once more before the next input installs another client.
  login->Destroy();
  e.step();
}

}  // namespace

// libFuzzer calls this once before the first input, so the scene object and the local saves are
// made here and not per input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  eng::SceneObject::create("game")->addComponent<CloudSave_Game>();
  local.AddSave("gameplay", "local career");
  local.AddSave("Custom_1", "");
  return 0;
}

// The readers are checked alone before the login uses the same reply, so a broken reader is named
// by its own message.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const std::string reply = fuzz::text(data, size);
  checkTagReaders(reply);
  checkSaveBlocks(reply);
  checkLogin(reply);
  return 0;
}
