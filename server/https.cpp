#include <httplib.h>

#include <filesystem>
#include <stdexcept>

#include "server/server.hpp"

namespace server {
namespace {

// Connections served at once (each kept-alive connection holds a worker), and the requests one
// connection may carry.
constexpr std::size_t kWorkerThreads = 256;
constexpr std::size_t kKeepAliveRequests = 1000;

}  // namespace

struct HttpsServer::Impl {
  ServerOptions options;
  CloudService service;
  std::unique_ptr<httplib::SSLServer> http;
  int port = -1;

  Impl(ServerOptions o, std::shared_ptr<Storage> storage) : options(o), service(std::move(o), std::move(storage)) {}
};

HttpsServer::HttpsServer(ServerOptions options, std::shared_ptr<Storage> storage)
    : impl_(std::make_unique<Impl>(std::move(options), std::move(storage))) {
  const std::filesystem::path dir = impl_->options.dataDir;
  const std::string cert = (dir / "cert.pem").string();
  const std::string key = (dir / "key.pem").string();
  ensureCertificate(cert, key);
  impl_->http = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  if (!impl_->http->is_valid()) throw std::runtime_error("cannot load " + cert + " and " + key);
  auto& http = *impl_->http;
  // A little over the largest form the game sends, so that the form's own caps answer first;
  // a body beyond even that is turned into the same kind of refusal below.
  http.set_payload_max_length(kMaxBodyBytes);
  http.set_read_timeout(30, 0);
  http.set_write_timeout(30, 0);
  // A worker serves one connection for as long as it is kept alive, so there are enough of them
  // for every player connected at once; a connection carries many requests before it is closed,
  // sparing the players a new TLS handshake every few requests. Without TCP_NODELAY a reply
  // written in more than one piece waits for the client's delayed acknowledgement.
  http.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  http.set_keep_alive_max_count(kKeepAliveRequests);
  http.set_tcp_nodelay(true);
  CloudService* service = &impl_->service;
  // The body is read here rather than by the library, whose own reading refuses form bodies over
  // a few kilobytes; a save is far larger than that.
  http.Post("/Game/Server.php",
            [service](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
              std::string body;
              bool fits = true;
              reader([&](const char* data, std::size_t n) {
                if (body.size() + n > kMaxBodyBytes) {
                  fits = false;
                  return false;
                }
                body.append(data, n);
                return true;
              });
              if (!fits) {
                service->log("aerodrome-server: unknown ERROR=tCloudErrorSaveTooLarge");
                res.set_content("<ERROR=tCloudErrorSaveTooLarge>", "text/plain; charset=utf-8");
                return;
              }
              res.set_content(service->handle(body, req.remote_addr), "text/plain; charset=utf-8");
            });
  // The page of a reset link: nothing on it may be framed, cached, or leak the link onwards.
  auto pageHeaders = [](httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("Content-Security-Policy", "default-src 'none'; form-action 'self'");
  };
  http.Get("/Game/ResetPassword", [service, pageHeaders](const httplib::Request& req, httplib::Response& res) {
    pageHeaders(res);
    res.set_content(service->resetPage(req.get_param_value("token")), "text/html; charset=utf-8");
  });
  http.Post("/Game/ResetPassword", [service, pageHeaders](const httplib::Request& req, httplib::Response& res) {
    pageHeaders(res);
    res.set_content(service->resetSubmit(req.body), "text/html; charset=utf-8");
  });
  http.set_error_handler([service](const httplib::Request&, httplib::Response& res) -> void {
    if (res.status == 413) {
      service->log("aerodrome-server: unknown ERROR=tCloudErrorSaveTooLarge");
      res.status = 200;
      res.set_content("<ERROR=tCloudErrorSaveTooLarge>", "text/plain; charset=utf-8");
    }
  });
}

HttpsServer::~HttpsServer() { stop(); }

int HttpsServer::bind() {
  auto& http = *impl_->http;
  if (impl_->options.listenPort == 0) {
    impl_->port = http.bind_to_any_port(impl_->options.listenAddress);
  } else {
    impl_->port =
        http.bind_to_port(impl_->options.listenAddress, impl_->options.listenPort) ? impl_->options.listenPort : -1;
  }
  if (impl_->port > 0 && impl_->options.publicHost.empty())
    impl_->service.setPublicHost(impl_->options.listenAddress + ":" + std::to_string(impl_->port));
  return impl_->port;
}

void HttpsServer::run() {
  impl_->service.log("aerodrome-server: listening on https://" + impl_->options.listenAddress + ":" +
                     std::to_string(impl_->port));
  impl_->http->listen_after_bind();
}

void HttpsServer::stop() {
  if (impl_->http) impl_->http->stop();
}

bool HttpsServer::running() const { return impl_->http && impl_->http->is_running(); }

CloudService& HttpsServer::service() { return impl_->service; }

}  // namespace server
