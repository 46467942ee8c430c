/*
 * Runs four cloud requests in a row from one task, each step depending on the one before. start()
 * launches Check(), which builds a request, hands it to RunStep() to be run and waited for, and
 * then judges the reply. The flag ok carries the outcome along: once it is false the later steps
 * are skipped, and the task still reaches its end, where the result is published. Warnings that
 * arrive through InfoMessage() during a step become its failure text. Registration also fills the
 * shared CloudSave_UserSession, from which the login step takes the password digest.
 */
#include "online/cloud_check.hpp"

#include <chrono>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/system.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tasks/task.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_save_utils.hpp"

ENG_REFLECT(CloudCheck) {}

namespace {

// Steady time does not jump when the system clock is changed, so it suits the time-out; only
// differences between two readings have a meaning.
double realSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A word no earlier check used: the device and the moment.
std::string randomWord() {
  return CloudSave_Utils::MD5_encrypt(eng::system::deviceId() + std::to_string(realSeconds())).substr(0, 12);
}

// The same names, texts and properties in the same order.
bool sameSaves(const CloudSave_Saves& a, const CloudSave_Saves& b) {
  if (a.GetSavesCount() != b.GetSavesCount()) return false;
  for (int i = 0; i < a.GetSavesCount(); ++i)
    if (a.GetSaveName(i) != b.GetSaveName(i) || a.GetSave(i) != b.GetSave(i) ||
        a.GetSaveProperties(i) != b.GetSaveProperties(i))
      return false;
  return true;
}

}  // namespace

std::string CloudCheck::Readable(const std::string& text) {
  CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get();
  auto translate = [game](const std::string& t) { return game ? game->TranslateText(t) : t; };
  std::string key;
  std::string extra;
  // Text without an error tag is translated whole, with the original in brackets: without a game
  // interface "refused" reads "refused (refused)".
  if (!CloudSave_Utils::ParseErrorCode(text, key, extra))
    return translate(text) + (text.empty() ? "" : " (" + text + ")");
  return translate(key) + (extra.empty() ? "" : " " + extra) + " (" + key + ")";
}

std::string CloudCheck::Summary() const {
  if (passed) return "Cloud check: register ok, store ok, load ok, login ok";
  return "Cloud check failed: " + failedStep + ": " + message;
}

void CloudCheck::InfoMessage(const std::string& strMsg, bool warning) {
  if (warning) lastWarning_ = strMsg;
}

void CloudCheck::InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) {
  if (warning) lastWarning_ = strMsg1 + " " + strMsg2;
}

void CloudCheck::start() { (void)startTask(Check(), "cloudCheck"); }

eng::Task CloudCheck::RunStep(bool& ok, CloudSave_ServerCoroutine* request) {
  // Cleared before the wait, so a request that is removed or times out counts as failed.
  ok = false;
  lastWarning_.clear();
  const eng::Ref<CloudSave_ServerCoroutine> alive(request);
  const double until = realSeconds() + stepTimeoutSeconds;
  (void)startTask(request->Run(), "cloudCheckStep");
  // The reference is tested first because the request can be destroyed during the wait;
  // IsRunning() may be called only while it still exists.
  co_await eng::Until{[alive, until] { return !alive || !alive->IsRunning() || realSeconds() > until; }};
  if (!alive) {
    lastWarning_ = "the request was removed before it ended";
  } else if (alive->IsRunning()) {
    lastWarning_ = "no reply within " + std::to_string(static_cast<int>(stepTimeoutSeconds)) + " s";
    // Stops the task by the name it was started under above, so the two strings must stay equal.
    stopTask("cloudCheckStep");
  } else {
    ok = alive->GetResult();
  }
}

eng::Task CloudCheck::Check() {
  using Type = CloudSave_ServerCoroutine::CoroutineType;
  const std::string word = randomWord();
  const std::string email = "cloud-check-" + word + "@example.org";
  const std::string password = "check-" + word;
  CloudSave_Saves saves;
  saves.AddSave("gameplay", "cloud check " + word);
  saves.AddSave("Custom_1", "cloud check campaign <not a tag> " + word,
                {{"title", CloudSave_Utils::EncodeBase64("Check")}});

  std::string step;
  // Holds step by reference, so it names the step that is current when it is called.
  auto fail = [this, &step](const std::string& why) {
    failedStep = step;
    message = Readable(why);
  };
  bool ok = false;

  step = "register";
  const eng::Ref<CloudSave_ServerCoroutine_Login> reg =
      dynamic_cast<CloudSave_ServerCoroutine_Login*>(CloudSave_ServerCoroutine::Instantiate(Type::Login, this, true));
  reg->InitParams(true, email, password, false, {});
  co_await RunStep(ok, reg.get());
  if (ok) {
    CloudSave_UserSession::logged_email = email;
    // The session gets the digest, not the plain password; the login step sends it with the last
    // argument true, so that it is taken as a digest already.
    CloudSave_UserSession::logged_password = reg->GetPasswordDigest();
  } else {
    fail(lastWarning_.empty() ? "refused" : lastWarning_);
  }
  // The reference is empty if the request was removed during the wait.
  if (reg) reg->Destroy();

  if (ok) {
    step = "store";
    const eng::Ref<CloudSave_ServerCoroutine_StoreGameSave> store =
        dynamic_cast<CloudSave_ServerCoroutine_StoreGameSave*>(
            CloudSave_ServerCoroutine::Instantiate(Type::StoreGameSave, this, true));
    store->InitParams(saves);
    co_await RunStep(ok, store.get());
    if (!ok) fail(lastWarning_.empty() ? "refused" : lastWarning_);
    if (store) store->Destroy();
  }
  if (ok) {
    step = "load";
    const eng::Ref<CloudSave_ServerCoroutine_LoadGameSave> load = dynamic_cast<CloudSave_ServerCoroutine_LoadGameSave*>(
        CloudSave_ServerCoroutine::Instantiate(Type::LoadGameSave, this, true));
    co_await RunStep(ok, load.get());
    if (!ok) {
      fail(lastWarning_.empty() ? "refused" : lastWarning_);
    } else if (!sameSaves(load->loadedSaves, saves)) {
      // The server adds its own properties to campaign saves; the texts must be the ones stored.
      bool textsSame = load->loadedSaves.GetSavesCount() == saves.GetSavesCount();
      // Looks each text up by name, so a different order of saves is accepted; the equal count
      // rules out extra ones.
      for (int i = 0; textsSame && i < saves.GetSavesCount(); ++i)
        textsSame = load->loadedSaves.GetSave(saves.GetSaveName(i)) == saves.GetSave(i);
      if (!textsSame) {
        ok = false;
        fail("the loaded saves differ from the stored ones");
      }
    }
    if (load) load->Destroy();
  }
  if (ok) {
    step = "login";
    const eng::Ref<CloudSave_ServerCoroutine_Login> login =
        dynamic_cast<CloudSave_ServerCoroutine_Login*>(CloudSave_ServerCoroutine::Instantiate(Type::Login, this, true));
    login->InitParams(false, email, CloudSave_UserSession::logged_password, false, saves, true);
    co_await RunStep(ok, login.get());
    if (!ok) {
      // A login can succeed without loading saves, so the load result and the count of two are
      // tested separately.
      fail(lastWarning_.empty() ? "refused" : lastWarning_);
    } else if (!login->GetLoadSaveResult() || login->loadedSaves.GetSavesCount() != saves.GetSavesCount()) {
      ok = false;
      fail("the login did not give back the stored saves");
    }
    if (login) login->Destroy();
  }
  // Reached after success and failure alike; passed is set before finished, so whoever waits for
  // finished reads a settled result.
  passed = ok;
  finished = true;
  if (eng::Engine* engine = eng::Engine::current()) engine->requestQuit();
}
