// CloudSave_ServerCoroutine: one request to the game's server, on a scene object of its own.
//
// Every cloud action is a form POST to the server script whose body begins with the same head
// (ServerRequestForm); the reply is plain text in which the action looks for its tags. A request
// runs as a timed task: it tells its callback that it started, checks its precondition (nothing
// is sent when that fails), posts, says "tCloudInformationSend", waits frame by frame for the
// reply, judges it, and tells the callback that it ended. A reply without the action's success
// mark goes to the callback unchanged as a warning, so that an error tag is shown translated.
// Nothing is retried and nothing times out here: the starter limits or abandons a request by
// removing it, and a removed request touches nothing when its reply arrives.
#pragma once

#include <string>
#include <string_view>

#include "engine/platform/http.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class CloudSave_CoroutineCallback;

class CloudSave_ServerCoroutine : public eng::Component {
  ENG_COMPONENT(CloudSave_ServerCoroutine, eng::Component)
 public:
  // The kind of a request; its name is also the name of the request's scene object.
  enum class CoroutineType : int {
    ChangePassword = 0,
    LoadGameSave = 1,
    Login = 2,
    SendResetPassword = 4,
    StoreGameSave = 5,
    SetNewsletter = 6,
    DeleteAccount = 7,
  };
  [[nodiscard]] static std::string_view TypeName(CoroutineType type);

  CloudSave_CoroutineCallback* callback = nullptr;  // told about start, end and messages; may be none
  bool isRunning = false;                           // between the start and the end of Run

  // A new scene object named after the type with that type's request on it, its callback set;
  // kept across scene loads when asked. None (logged) for a type this build has no request for.
  // The caller gives the request its values and runs Run() as a task of its own component.
  static CloudSave_ServerCoroutine* Instantiate(CoroutineType type, CloudSave_CoroutineCallback* callback,
                                                bool keepAcrossSceneLoads = false);

  // The action's kind, its request as a timed task, and whether it succeeded. The base versions
  // log "must be implemented" (Login, an empty task, false).
  [[nodiscard]] virtual CoroutineType GetCoroutineType();
  [[nodiscard]] virtual eng::Task Run();
  [[nodiscard]] virtual bool GetResult();

  // Removes the request's object at the end of the frame; results stay readable until then.
  void Destroy();
  [[nodiscard]] bool IsRunning() const { return isRunning; }
  void CallOnStart();
  void CallOnEnd();
  void InfoMessage(const std::string& strMsg, bool warning);
  void InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning);
  // The game interface's id and version ("" with a warning without a game interface).
  [[nodiscard]] static std::string GetGameID();
  [[nodiscard]] static std::string GetGameVersion();

  // The head of every request's form: "Action", "Hash", "GameName", "GameVersion", "SID".
  [[nodiscard]] static eng::HttpPairs ServerRequestForm(std::string_view action);
  // "Mail" and "Password" of the logged-in account: the e-mail as typed and the password digest.
  static void AddSessionLogin(eng::HttpPairs& form);

 protected:
  // What came back from the server.
  struct Reply {
    bool abandoned = false;  // the request was removed while it waited: touch nothing
    bool reached = false;    // a reply arrived without a transport error or error status
    std::string text;
  };
  // Posts the form to the server, says "tCloudInformationSend" and waits for the reply; a
  // transport error says "tCloudServerCantBeReached" and is logged with the address in use.
  eng::Task PostToServer(eng::HttpPairs form, Reply& reply);
  // A reply without the success mark: logged, and handed to the callback as a warning.
  void Refused(const std::string& reply);
};
