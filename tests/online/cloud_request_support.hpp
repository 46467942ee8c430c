// Shared set-up of the cloud request tests: a test engine with the fake web client, the game
// binding, every cloud static at its program-start state, a callback that records what a
// request reports, and helpers that run a request to its end and read the form it sent.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/platform/http.hpp"
#include "engine/scene/scene_object.hpp"
#include "online/cloud_save_coroutine_callback.hpp"
#include "online/cloud_save_game.hpp"
#include "online/cloud_save_save_requests.hpp"
#include "online/cloud_save_server_coroutine.hpp"
#include "online/cloud_save_user_session.hpp"
#include "online/cloud_save_utils.hpp"

namespace cloudtest {

// Every report of a request, in order: "start", "end", "info:<text>" or "warn:<text>".
class Recorder : public CloudSave_CoroutineCallback {
 public:
  void OnStartCoroutine(CloudSave_ServerCoroutine&) override { events.emplace_back("start"); }
  void OnEndCoroutine(CloudSave_ServerCoroutine&) override { events.emplace_back("end"); }
  void InfoMessage(const std::string& strMsg, bool warning) override {
    events.push_back((warning ? "warn:" : "info:") + strMsg);
  }
  void InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) override {
    InfoMessage(strMsg1 + " " + strMsg2, warning);
  }
  std::vector<std::string> events;
};

// The server's way of writing one save block: the text travels Base64.
inline std::string block(const std::string& name, const std::string& text, const std::string& props = {}) {
  return "<##SAVE_" + name + "=" + CloudSave_Utils::MD5_encryptWithSalt(text) + props + ">" +
         CloudSave_Utils::EncodeBase64(text) + "</##SAVE>";
}

// A fixture file of tests/fixtures/server, without the line end the editor left.
inline std::string fixture(const std::string& name) {
  std::ifstream in(std::string(AERODROME_FIXTURES_DIR) + "/server/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

class CloudRequestTest : public ::testing::Test {
 protected:
  CloudRequestTest() {
    reset();
    eng::SceneObject::create("game")->addComponent<CloudSave_Game>();
  }
  ~CloudRequestTest() override { reset(); }
  static void reset() {
    CloudSave_UserSession::resetStatics();
    CloudSave_GameInterface::resetStatics();
    CloudSave_ServerCoroutine_Login::resetStatics();
  }

  // The next request to the server is answered with this body (or this failure).
  void answer(std::string body, int status = 200, std::string error = {}) {
    e.http().reply("/Game/Server.php", eng::FakeReply{std::move(body), std::move(error), status, 0});
  }
  // Runs the request as a task of its own object until it ended (or 50 frames passed).
  void run(CloudSave_ServerCoroutine& request) {
    (void)request.startTask(request.Run(), "request");
    (void)e.stepUntil([&] { return !request.IsRunning(); }, 50);
  }
  template <class T>
  T& make(CloudSave_ServerCoroutine::CoroutineType type) {
    auto* request = dynamic_cast<T*>(CloudSave_ServerCoroutine::Instantiate(type, &calls));
    EXPECT_NE(request, nullptr);
    return *request;
  }
  CloudSave_ServerCoroutine_Login& login(const std::string& mail, const std::string& password, bool reg = false,
                                         const CloudSave_Saves& local = {}) {
    auto& r = make<CloudSave_ServerCoroutine_Login>(CloudSave_ServerCoroutine::CoroutineType::Login);
    r.InitParams(reg, mail, password, true, local);
    return r;
  }
  // The form of the last request, and the value of one of its fields ("<absent>" when missing).
  const eng::HttpPairs& sent() {
    EXPECT_FALSE(e.http().requests().empty());
    static const eng::HttpPairs none;
    return e.http().requests().empty() ? none : e.http().requests().back().fields;
  }
  std::string field(const std::string& name) {
    for (const auto& [k, v] : sent())
      if (k == name) return v;
    return "<absent>";
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& kv : sent()) out.push_back(kv.first);
    return out;
  }
  static void logIn() {
    CloudSave_UserSession::logged_email = "Pilot@Example.org";
    CloudSave_UserSession::logged_password = CloudSave_Utils::MD5_encrypt("secret");
  }

  eng::TestEngine e;
  Recorder calls;
};

}  // namespace cloudtest
