// CloudCheck: a check of the game's cloud connection by the game's own requests, run from the
// command line (--cloud-check). It registers a new account with a random address, stores a
// small save set, loads it back, and logs in again with the stored set's digests; each step must
// succeed and give back exactly what was stored. The outcome is one line, and the engine is
// asked to stop when the check has ended.
#pragma once

#include <string>

#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"
#include "online/cloud_save_coroutine_callback.hpp"
#include "online/cloud_save_server_coroutine.hpp"

class CloudCheck : public eng::Component, public CloudSave_CoroutineCallback {
  ENG_COMPONENT(CloudCheck, eng::Component)
 public:
  // Seconds a step may wait for its reply before the check fails.
  static constexpr double stepTimeoutSeconds = 20;

  bool finished = false;
  bool passed = false;
  std::string failedStep;  // "register", "store", "load" or "login"
  std::string message;     // why it failed
  // The line to print: "Cloud check: register ok, store ok, load ok, login ok", or
  // "Cloud check failed: <step>: <message>".
  [[nodiscard]] std::string Summary() const;
  // A warning as the player would read it, with the key it came from: a text key translated,
  // a reply's error tag as its translated key and extra text.
  [[nodiscard]] static std::string Readable(const std::string& text);

  void start() override;

  void OnStartCoroutine(CloudSave_ServerCoroutine&) override {}
  void OnEndCoroutine(CloudSave_ServerCoroutine&) override {}
  // The last warning of a step is its failure message.
  void InfoMessage(const std::string& strMsg, bool warning) override;
  void InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) override;

 private:
  eng::Task Check();
  // Runs one request to its end, or fails it after the time-out; ok := its result.
  eng::Task RunStep(bool& ok, CloudSave_ServerCoroutine* request);
  std::string lastWarning_;
};
