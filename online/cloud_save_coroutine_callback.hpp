// CloudSave_CoroutineCallback: how a cloud request reports to whoever started it.
//
// The controller and the cloud screens implement it; a request tells its callback when it
// starts and ends (its result may be read then) and hands it the texts to show: translation
// keys, or a server reply that may hold an error tag.
#pragma once

#include <string>

class CloudSave_ServerCoroutine;

class CloudSave_CoroutineCallback {
 public:
  virtual ~CloudSave_CoroutineCallback() = default;
  CloudSave_CoroutineCallback() = default;
  CloudSave_CoroutineCallback(const CloudSave_CoroutineCallback&) = default;
  CloudSave_CoroutineCallback& operator=(const CloudSave_CoroutineCallback&) = default;
  CloudSave_CoroutineCallback(CloudSave_CoroutineCallback&&) = default;
  CloudSave_CoroutineCallback& operator=(CloudSave_CoroutineCallback&&) = default;

  virtual void OnStartCoroutine(CloudSave_ServerCoroutine& coroutine) = 0;
  virtual void OnEndCoroutine(CloudSave_ServerCoroutine& coroutine) = 0;
  virtual void InfoMessage(const std::string& strMsg, bool warning) = 0;
  // Two texts shown joined by a blank.
  virtual void InfoMessage(const std::string& strMsg1, const std::string& strMsg2, bool warning) = 0;
};
