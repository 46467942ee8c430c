/*
 * Creates each request as a component on its own scene object and supplies the steps the requests
 * share: the form's head, the session login, the post and the reports to the callback. A starter
 * calls Instantiate, sets the request's values and then starts Run, which brackets its work with
 * CallOnStart and CallOnEnd. PostToServer reports through a Reply whether the server was reached,
 * and whether the request was abandoned during the wait. The game's id and version come from the
 * game interface's instance, the session id and login from static session state.
 */
#include "online/cloud_save_server_coroutine.hpp"

#include "core/www_wrapper.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_config.hpp"
#include "online/cloud_save_coroutine_callback.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_save_utils.hpp"

ENG_REFLECT(CloudSave_ServerCoroutine) {}

// Also names the scene object of a request. A number outside the enum gives an empty view.
std::string_view CloudSave_ServerCoroutine::TypeName(CoroutineType type) {
  switch (type) {
    case CoroutineType::ChangePassword: return "ChangePassword";
    case CoroutineType::LoadGameSave: return "LoadGameSave";
    case CoroutineType::Login: return "Login";
    case CoroutineType::SendResetPassword: return "SendResetPassword";
    case CoroutineType::StoreGameSave: return "StoreGameSave";
    case CoroutineType::SetNewsletter: return "SetNewsletter";
    case CoroutineType::DeleteAccount: return "DeleteAccount";
  }
  return {};
}

CloudSave_ServerCoroutine* CloudSave_ServerCoroutine::Instantiate(CoroutineType type,
                                                                  CloudSave_CoroutineCallback* callback,
                                                                  bool keepAcrossSceneLoads) {
  // Tested before the object is created, so a refused type leaves nothing in the scene. It also
  // means that "default" in the second switch can only be StoreGameSave; a new request type has to
  // be added in both places.
  if (type != CoroutineType::Login && type != CoroutineType::LoadGameSave && type != CoroutineType::StoreGameSave) {
    eng::log::error("CloudSave - no request for {} in this build", static_cast<int>(type));
    return nullptr;
  }
  eng::SceneObject* object = eng::SceneObject::create(std::string(TypeName(type)));
  if (keepAcrossSceneLoads) eng::World::current().keepAcrossLoads(*object);
  CloudSave_ServerCoroutine* request = nullptr;
  switch (type) {
    case CoroutineType::Login: request = object->addComponent<CloudSave_ServerCoroutine_Login>(); break;
    case CoroutineType::LoadGameSave: request = object->addComponent<CloudSave_ServerCoroutine_LoadGameSave>(); break;
    default: request = object->addComponent<CloudSave_ServerCoroutine_StoreGameSave>(); break;
  }
  // May be null: the reports below test it first, so a request can run without a listener.
  request->callback = callback;
  return request;
}

namespace {
void mustBeImplemented() { eng::log::error("must be implemented"); }
}  // namespace

CloudSave_ServerCoroutine::CoroutineType CloudSave_ServerCoroutine::GetCoroutineType() {
  mustBeImplemented();
  return CoroutineType::Login;
}

eng::Task CloudSave_ServerCoroutine::Run() {
  // Makes the base version a coroutine, so awaiting it ends at once instead of failing.
  mustBeImplemented();
  co_return;
}

bool CloudSave_ServerCoroutine::GetResult() {
  mustBeImplemented();
  return false;
}

// Removes the whole scene object, which Instantiate made for this request alone. A Run still
// waiting in PostToServer then finds its reference empty and ends as abandoned.
void CloudSave_ServerCoroutine::Destroy() { eng::destroy(&object()); }

void CloudSave_ServerCoroutine::CallOnStart() {
  // Set before the callback is told, so that it sees the request as running; CallOnEnd clears it
  // first for the same reason.
  isRunning = true;
  if (callback) callback->OnStartCoroutine(*this);
}

void CloudSave_ServerCoroutine::CallOnEnd() {
  isRunning = false;
  if (callback) callback->OnEndCoroutine(*this);
}

void CloudSave_ServerCoroutine::InfoMessage(const std::string& strMsg, bool warning) {
  if (callback) callback->InfoMessage(strMsg, warning);
}

void CloudSave_ServerCoroutine::InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) {
  if (callback) callback->InfoMessage(strMsg1, strMsg2, warning);
}

std::string CloudSave_ServerCoroutine::GetGameID() {
  if (CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get()) return game->GetGameID();
  eng::log::warn("CloudSave - no game interface, the request names no game");
  return {};
}

std::string CloudSave_ServerCoroutine::GetGameVersion() {
  if (CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get()) return game->GetGameVersion();
  eng::log::warn("CloudSave - no game interface, the request names no game version");
  return {};
}

// These fields come first in each form; the caller appends those of its action.
eng::HttpPairs CloudSave_ServerCoroutine::ServerRequestForm(std::string_view action) {
  eng::HttpPairs form;
  form.emplace_back("Action", std::string(action));
  form.emplace_back("Hash", std::string(CloudSave_Config::gameHashCode));
  form.emplace_back("GameName", GetGameID());
  form.emplace_back("GameVersion", GetGameVersion());
  form.emplace_back("SID", CloudSave_UserSession::session_id);
  return form;
}

void CloudSave_ServerCoroutine::AddSessionLogin(eng::HttpPairs& form) {
  form.emplace_back("Mail", CloudSave_Utils::AES_encrypt(CloudSave_UserSession::logged_email));
  // The session keeps the digest, which is what the server knows the password by.
  form.emplace_back("Password", CloudSave_UserSession::logged_password);
}

// The form is taken by value, so the coroutine owns it through the wait. The reply is a reference
// and has to live in the awaiting coroutine's frame, not in the component, which may be destroyed
// meanwhile.
eng::Task CloudSave_ServerCoroutine::PostToServer(eng::HttpPairs form, Reply& reply) {
  // Taken before the wait, because afterwards "this" may dangle and could not be tested. Members
  // may be used after the wait only once this reference has proved to be set.
  const eng::Ref<CloudSave_ServerCoroutine> self(this);
  const std::string url = CloudSave_Utils::GetUrlWithSecureProtocol(CloudSave_Config::URLtoServer());
  const std::shared_ptr<WWWwrapper> request = WWWwrapper::Post(url, form);
  InfoMessage("tCloudInformationSend", false);
  co_await request;
  if (!self) {
    // Abandoned by its starter: the object and its callback may be gone.
    request->Dispose();
    reply.abandoned = true;
    co_return;
  }
  // A transport failure is reported here in full, so the callers only skip their reply handling
  // and do not call Refused.
  if (const std::optional<std::string> error = request->error()) {
    InfoMessage("tCloudServerCantBeReached", true);
    eng::log::error(
        "CloudSave - the server was not reached; first check the server host (AERODROME_CLOUD_HOST, now "
        "{}): {}",
        url, *error);
  } else {
    reply.reached = true;
    reply.text = request->text();
  }
  // The text has been taken into the reply by now; the abandoned path above disposes of the
  // request itself.
  request->Dispose();
}

void CloudSave_ServerCoroutine::Refused(const std::string& reply) {
  // Only the start goes to the log: a refusal is short, anything longer is not worth keeping.
  constexpr std::size_t kLogged = 400;
  // A reply of 1000 characters is logged as its first 400, while the callback below receives it
  // whole.
  eng::log::warn("CloudSave - {} refused: {}", TypeName(GetCoroutineType()), reply.substr(0, kLogged));
  InfoMessage(reply, true);
}
