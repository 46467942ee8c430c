/*
 * Answers requests from a list of canned replies. start() records the request and either completes
 * it at once or queues it with a countdown that poll() lowers.
 */
#include "engine/platform/http.hpp"

#include <algorithm>

namespace eng {

void FakeHttpClient::reply(std::string urlSubstring, FakeReply reply) {
  replies_.emplace_back(std::move(urlSubstring), std::move(reply));
}

void FakeHttpClient::finish(Request& request, const FakeReply& reply) {
  std::string error = reply.error;
  if (error.empty() && reply.status >= 400) error = "HTTP " + std::to_string(reply.status);
  // An explicit error text forces status 0, while a bare 404 keeps its status and gets "HTTP 404".
  request.complete(reply.error.empty() ? reply.status : 0, reply.body, std::move(error));
}

void FakeHttpClient::noteRefused(const Outgoing& out) {
  records_.push_back({out.url, out.method, out.fields, out.headers});
}

std::shared_ptr<WebRequest> FakeHttpClient::start(Outgoing out) {
  records_.push_back({out.url, out.method, out.fields, out.headers});
  auto request = std::make_shared<Request>(out.url, out.method);
  auto match = std::find_if(replies_.rbegin(), replies_.rend(),
                            [&](const auto& r) { return out.url.find(r.first) != std::string::npos; });
  if (match == replies_.rend()) {
    request->complete(0, {}, "fake: no reply for " + out.url);
  } else if (match->second.delayFrames <= 0) {
    finish(*request, match->second);
  } else {
    // The reply is copied, so clearReplies() does not affect requests already waiting.
    pending_.push_back(Pending{request, match->second, match->second.delayFrames});
  }
  return request;
}

void FakeHttpClient::poll() {
  std::erase_if(pending_, [](Pending& p) {
    if (p.request->disposed()) return true;
    // A delay of 2 drops to 1 on the first poll and completes on the second.
    if (--p.framesLeft > 0) return false;
    finish(*p.request, p.reply);
    return true;
  });
}

}  // namespace eng
