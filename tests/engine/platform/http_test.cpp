/*
 * Tests the web request layer in three parts: address checks and form encoding, the in-memory fake
 * client, and the curl client against an HTTPS server run in this process. Both clients hand back
 * a request object at once and finish it from poll(), so the tests poll and then read its status,
 * error and text. The server is started once for the whole curl suite with a certificate made on
 * the spot, and its handlers report through one mutex-guarded record. Requests refused for their
 * address or headers are finished on return, without a poll.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/core/log.hpp"
#include "engine/platform/http.hpp"
#include "engine/platform/temp_dir.hpp"

namespace eng {
namespace {

using namespace std::chrono_literals;
using platform_test::TempDir;

// ---- helpers shared by the fake and the real client -----------------------------------------

TEST(PlatformHttp, OnlyWebAddressesAreAccepted) {
  // The scheme may be in either case, but a host must follow it: a port or a user name alone is
  // not enough, and an IPv6 bracket must be closed. Spaces and control characters are refused
  // wherever they stand, leading and trailing ones included, so nothing is trimmed first.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com", true},
      {"http://example.com/path?q=1#top", true},
      {"HTTPS://EXAMPLE.COM/", true},
      {"https://user:pw@example.com:8443/", true},
      {"http://127.0.0.1:8080", true},
      {"http://[::1]:8080/", true},
      {"https://", false},
      {"https:///path", false},
      {"https://:443/", false},
      {"https://user@/x", false},
      {"http://[::1/", false},
      {"https:example.com", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"mailto:pilot@example.com", false},
      {"ftp://example.com/", false},
      {"", false},
      {" https://example.com", false},
      {"https://exa mple.com", false},
      {"https://example.com/\n", false},
      {"https://example.com/\x7F", false},
      {"https://example.com\tpath", false},
  };
  for (const auto& [url, ok] : cases) EXPECT_EQ(http::isWebUrl(url), ok) << url;
}

TEST(PlatformHttp, FormEncodingKeepsOrderAndEscapesBothSides) {
  EXPECT_EQ(http::formEncode({}), "");
  // The repeated key b stays as two fields in their given places, so the pairs are not treated as
  // a map.
  EXPECT_EQ(http::formEncode({{"b", "2"}, {"a", "1"}, {"b", "3"}}), "b=2&a=1&b=3");
  // A space becomes %20, not a plus, and a real plus becomes %2B, so the two cannot be confused. A
  // pair with empty key and value still yields its equals sign.
  EXPECT_EQ(http::formEncode({{"pilot name", "M\xC3\xBCller & Co=1+1"}, {"", ""}}),
            "pilot%20name=M%C3%BCller%20%26%20Co%3D1%2B1&=");
}

// ---- the fake client ------------------------------------------------------------------------

TEST(PlatformHttpFake, RepliesArriveAfterTheirDelay) {
  FakeHttpClient fake;
  // The pattern needs to match only part of the address: /scores also answers the request with a
  // host before it and a query after it. A delay of 2 means the second poll completes the request.
  fake.reply("/scores", {.body = "[1,2,3]", .delayFrames = 2});
  auto r = fake.get("https://api.example.com/scores?top=3");
  EXPECT_FALSE(r->done());
  fake.poll();
  EXPECT_FALSE(r->done());
  fake.poll();
  ASSERT_TRUE(r->done());
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->statusCode(), 200);
  EXPECT_EQ(r->text(), "[1,2,3]");
  EXPECT_EQ(r->bytes(), (std::vector<std::uint8_t>{'[', '1', ',', '2', ',', '3', ']'}));
  EXPECT_EQ(fake.pendingCount(), 0u);
}

TEST(PlatformHttpFake, ZeroDelayIsDoneAtOnceAndLatestReplyWins) {
  FakeHttpClient fake;
  fake.reply("example.com", {.body = "general"});
  // The special address contains both patterns, and the reply registered last is the one used.
  fake.reply("example.com/special", {.body = "special"});
  EXPECT_EQ(fake.get("https://example.com/special")->text(), "special");
  EXPECT_EQ(fake.get("https://example.com/other")->text(), "general");
  fake.clearReplies();
  auto r = fake.get("https://example.com/other");
  ASSERT_TRUE(r->done());
  // An address with no reply finishes at once with an error and status 0, so a test that forgot to
  // register one fails instead of waiting.
  EXPECT_EQ(r->error(), "fake: no reply for https://example.com/other");
  EXPECT_EQ(r->statusCode(), 0);
}

TEST(PlatformHttpFake, FailuresLookLikeTheRealClientsFailures) {
  FakeHttpClient fake;
  // A reply with an error status keeps its code and body beside the error text, whereas a
  // transport failure has no HTTP status and reports 0.
  fake.reply("/gone", {.body = "not here", .status = 404});
  fake.reply("/down", {.error = "Could not resolve host"});
  auto gone = fake.get("https://x.test/gone");
  EXPECT_EQ(gone->error(), "HTTP 404");
  EXPECT_EQ(gone->statusCode(), 404);
  EXPECT_EQ(gone->text(), "not here");
  auto down = fake.get("https://x.test/down");
  EXPECT_EQ(down->error(), "Could not resolve host");
  EXPECT_EQ(down->statusCode(), 0);
}

TEST(PlatformHttpFake, RecordsEveryRequestIncludingRefusedOnes) {
  FakeHttpClient fake;
  fake.reply("/login", {.body = "ok"});
  const HttpPairs fields = {{"user", "ace"}, {"pass", "s3cret"}};
  const HttpPairs headers = {{"X-Client", "1"}};
  (void)fake.postForm("https://x.test/login", fields, headers);
  // Created after the valid login, so the two warnings counted below belong to the two refused
  // requests.
  LogCapture cap;
  auto refused = fake.get("file:///etc/passwd");
  // The line break in the value would otherwise start a second header, here a forged Host, so the
  // request is refused and the error names only the header.
  auto injected = fake.get("https://x.test/", {{"X-Evil", "a\r\nHost: other"}});
  ASSERT_EQ(fake.requests().size(), 3u);
  EXPECT_EQ(fake.requests()[0].url, "https://x.test/login");
  EXPECT_EQ(fake.requests()[0].method, HttpMethod::PostForm);
  EXPECT_EQ(fake.requests()[0].fields, fields);
  EXPECT_EQ(fake.requests()[0].headers, headers);
  EXPECT_EQ(fake.requests()[1].method, HttpMethod::Get);
  EXPECT_TRUE(refused->done());
  EXPECT_EQ(refused->error(), "refused URL (only http and https are allowed): file:///etc/passwd");
  EXPECT_TRUE(injected->done());
  EXPECT_EQ(injected->error(), "invalid header: X-Evil");
  EXPECT_EQ(cap.countLevel(LogLevel::Warning), 2u);
  // A refused address is quoted on one line, so it cannot forge log lines.
  EXPECT_EQ(fake.get("javascript:x\nwarning: forged")->error(),
            "refused URL (only http and https are allowed): javascript:x?warning: forged");
}

TEST(PlatformHttpFake, DisposeAbortsAPendingRequest) {
  FakeHttpClient fake;
  fake.reply("/slow", {.body = "late", .delayFrames = 5});
  auto r = fake.get("https://x.test/slow");
  r->dispose();
  EXPECT_TRUE(r->done());
  EXPECT_EQ(r->error(), "aborted");
  // Disposing finishes the request for its holder at once; the client drops it from its pending
  // list by the next poll.
  fake.poll();
  EXPECT_EQ(fake.pendingCount(), 0u);
  // Together with the poll above this makes six, which is past the reply's delay of five.
  for (int i = 0; i < 5; ++i) fake.poll();
  EXPECT_EQ(r->text(), "");  // the late reply never lands on a disposed request
  EXPECT_EQ(r->error(), "aborted");
}

TEST(PlatformHttpFake, ProcessWideClientIsTheInstalledOne) {
  auto fake = std::make_unique<FakeHttpClient>();
  // The raw pointer has to be taken before the move, which leaves fake null.
  FakeHttpClient* raw = fake.get();
  http::install(std::move(fake));
  EXPECT_EQ(&http::client(), raw);
  http::install(nullptr);
}

// ---- the real client against a local HTTPS server -------------------------------------------

// A throw-away self-signed certificate for 127.0.0.1 and localhost, written as PEM files.
struct TestCertificate {
  std::filesystem::path certFile;
  std::filesystem::path keyFile;

  // Builds the certificate in memory, signs it with its own key and writes both to dir, which must
  // already exist. The checks are EXPECT and not ASSERT because an ASSERT can only be used in a
  // function returning void.
  static TestCertificate create(const std::filesystem::path& dir) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    EXPECT_TRUE(key && cert);
    // Versions count from zero, so 2 means X.509 v3, the version that allows the extensions added
    // below.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starting an hour in the past keeps the certificate valid under small clock differences; it
    // ends a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    // Issuer equal to subject makes it self-signed. The name is copied, so the CN entry must be
    // added first.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // The certificate is both issuer and subject in the context. The key identifier "hash" is
    // computed from the subject's public key, so X509_set_pubkey has to come before the loop.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] :
         {std::pair{NID_basic_constraints, "critical,CA:TRUE"}, std::pair{NID_subject_key_identifier, "hash"},
          std::pair{NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      EXPECT_EQ(X509_add_ext(cert, ext, -1), 1) << value;
      // X509_add_ext stores a copy, so the original is still ours to free.
      X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers the names, dates, key and extensions; a
    // later change would invalidate it.
    EXPECT_GT(X509_sign(cert, key, EVP_sha256()), 0);

    TestCertificate out{dir / "cert.pem", dir / "key.pem"};
    FILE* f = std::fopen(out.certFile.c_str(), "w");
    EXPECT_EQ(PEM_write_X509(f, cert), 1);
    std::fclose(f);
    f = std::fopen(out.keyFile.c_str(), "w");
    // The null cipher writes the key unencrypted, so the server can load it without a password.
    EXPECT_EQ(PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    std::fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
    return out;
  }
};

// What the server saw; written on the server thread, read by the test after a reply.
struct Seen {
  // Guards all the plain fields below and is also the mutex that releaseSlow waits on.
  std::mutex mutex;
  std::string formBody;
  std::string formContentType;
  std::string formNote;
  std::string squadronHeader;
  std::string userAgent;
  // Keeps growing across the suite, so a test must compare it with an earlier reading, not with a
  // fixed number.
  int formPosts = 0;
  std::condition_variable releaseSlow;
  // Set once, at the end of the suite, and never cleared; the slow handler waits for it.
  bool slowReleased = false;
};

class PlatformHttpCurl : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The certificate files must exist before the
  // server loads them, and the handlers are registered before listening starts. They capture
  // nothing, since seen is a static member.
  static void SetUpTestSuite() {
    dir = new TempDir();
    cert = TestCertificate::create(dir->path());
    seen = new Seen();
    server = new httplib::SSLServer(cert.certFile.c_str(), cert.keyFile.c_str());
    ASSERT_TRUE(server->is_valid());
    server->Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(seen->mutex);
      seen->squadronHeader = req.get_header_value("X-Squadron");
      seen->userAgent = req.get_header_value("User-Agent");
      res.set_content("hello pilot", "text/plain");
    });
    server->Post("/form", [](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(seen->mutex);
      ++seen->formPosts;
      seen->formBody = req.body;
      seen->formContentType = req.get_header_value("Content-Type");
      seen->formNote = req.get_param_value("note");
      res.set_content("form ok", "text/plain");
    });
    server->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server->Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(1000, 'b'), "application/octet-stream");
    });
    // Sends 10 parts of 100 bytes without a Content-Length, so a client learns the total of 1000
    // only by counting.
    server->Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
        const std::string part(100, 'c');
        for (int i = 0; i < 10; ++i) sink.write(part.data(), part.size());
        sink.done();
        return true;
      });
    });
    server->Get("/to-hello", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    server->Get("/to-file",
                [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    server->Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(seen->mutex);
      // Waiting releases the mutex, so other handlers can still record what they see. The
      // ten-second limit keeps a handler from blocking forever if nobody releases it.
      seen->releaseSlow.wait_for(lock, 10s, [] { return seen->slowReleased; });
      res.set_content("finally", "text/plain");
    });
    // Binding before the thread starts gives the port at once and lets the system pick a free one,
    // so parallel runs do not collide.
    port = server->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    // Listening blocks until stop() is called, hence a thread of its own. The loop below waits
    // until the server is running before a test can connect.
    thread = new std::thread([] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(1ms);
  }

  // The order matters: wake any slow handler, stop the server, join its thread, and only then
  // delete the server and the record that the handlers use. Without the wake-up, the join could
  // last until the handler's ten seconds ran out.
  static void TearDownTestSuite() {
    {
      std::lock_guard lock(seen->mutex);
      // Changed under the lock so that a handler between testing the flag and going to sleep
      // cannot miss the notification.
      seen->slowReleased = true;
    }
    seen->releaseSlow.notify_all();
    server->stop();
    thread->join();
    delete thread;
    delete server;
    delete seen;
    delete dir;
  }

  // Uses the numeric address, which the certificate lists as an IP entry.
  static std::string url(const std::string& path) { return "https://127.0.0.1:" + std::to_string(port) + path; }

  // Names the test certificate as the CA file, without which the client would reject the server.
  static HttpSettings trusting() {
    HttpSettings s;
    s.caFile = cert.certFile.string();
    return s;
  }

  // Polls like the frame loop until the request is done or ten seconds have passed.
  static bool pollUntilDone(HttpClient& client, const WebRequest& r) {
    // A steady clock is used so that a change of the system time cannot shorten or stretch the
    // limit. On a timeout the function returns false and the caller's ASSERT ends the test.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!r.done() && std::chrono::steady_clock::now() < deadline) {
      client.poll();
      std::this_thread::sleep_for(1ms);
    }
    return r.done();
  }

  // Shared by all tests of the suite. They are pointers so that SetUpTestSuite and
  // TearDownTestSuite decide when the objects live and in which order they go.
  static inline TempDir* dir = nullptr;
  static inline TestCertificate cert;
  static inline Seen* seen = nullptr;
  static inline httplib::SSLServer* server = nullptr;
  static inline std::thread* thread = nullptr;
  static inline int port = 0;
};

TEST_F(PlatformHttpCurl, GetWithTrustedCertificate) {
  CurlHttpClient client(trusting());
  auto r = client.get(url("/hello"), {{"X-Squadron", "Jasta 11"}});
  EXPECT_FALSE(r->done());  // nothing happens before the first poll
  ASSERT_TRUE(pollUntilDone(client, *r));
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->statusCode(), 200);
  EXPECT_EQ(r->text(), "hello pilot");
  EXPECT_EQ(client.activeCount(), 0u);
  // The fields were written on a server thread, so reading them takes the same lock.
  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->squadronHeader, "Jasta 11");
  EXPECT_EQ(seen->userAgent, "Aerodrome");
}

TEST_F(PlatformHttpCurl, FormPostSendsFieldsInOrder) {
  CurlHttpClient client(trusting());
  // The note holds characters that would split or alter the body if sent raw: & and = separate
  // fields, and + reads as a space in form decoding. The literal is cut after \xBC so that "be" is
  // not taken into the hex escape.
  auto r = client.postForm(url("/form"), {{"pilot", "Red Baron"},
                                          {"plane", "Dr.I"},
                                          {"kills", "80"},
                                          {"note",
                                           "\xC3\xBC"
                                           "ber & =+"}});
  ASSERT_TRUE(pollUntilDone(client, *r));
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->text(), "form ok");
  std::lock_guard lock(seen->mutex);
  EXPECT_EQ(seen->formBody, "pilot=Red%20Baron&plane=Dr.I&kills=80&note=%C3%BCber%20%26%20%3D%2B");
  EXPECT_EQ(seen->formContentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen->formNote,
            "\xC3\xBC"
            "ber & =+");  // the server decodes it back
}

TEST_F(PlatformHttpCurl, UntrustedCertificateFails) {
  int postsBefore;
  {
    // The lock is held only for the reading. Keeping it while polling would block a handler that
    // needs it.
    std::lock_guard lock(seen->mutex);
    postsBefore = seen->formPosts;
  }
  CurlHttpClient client;  // system trust store only
  auto get = client.get(url("/hello"));
  auto post = client.postForm(url("/form"), {{"secret", "must not arrive"}});
  // Each poll drives all transfers of the client, so the post advances while the test waits for
  // the get.
  ASSERT_TRUE(pollUntilDone(client, *get));
  ASSERT_TRUE(pollUntilDone(client, *post));
  for (const auto* r : {get.get(), post.get()}) {
    EXPECT_NE(r->error(), "");
    EXPECT_EQ(r->statusCode(), 0);
    EXPECT_EQ(r->text(), "");
  }
  EXPECT_NE(get->error().find("certificate"), std::string::npos) << get->error();
  std::lock_guard lock(seen->mutex);
  // An unchanged count shows that the fields never reached the handler: the TLS handshake fails
  // before any request is sent.
  EXPECT_EQ(seen->formPosts, postsBefore);
}

TEST_F(PlatformHttpCurl, ErrorStatusIsAnErrorWithItsBody) {
  CurlHttpClient client(trusting());
  auto r = client.get(url("/missing"));
  ASSERT_TRUE(pollUntilDone(client, *r));
  EXPECT_EQ(r->statusCode(), 404);
  // The error is the server's whole status line, while the fake client gives the shorter HTTP 404;
  // the status code is the same in both.
  EXPECT_EQ(r->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(r->text(), "no such page");
}

TEST_F(PlatformHttpCurl, NonWebAddressIsRefusedAtOnce) {
  CurlHttpClient client(trusting());
  LogCapture cap;
  for (const char* bad : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://x", "not a url"}) {
    auto r = client.get(bad);
    // No poll takes place in this loop, so the refusal has to happen inside get(), and no transfer
    // is left active.
    EXPECT_TRUE(r->done()) << bad;
    EXPECT_EQ(r->error(), std::string("refused URL (only http and https are allowed): ") + bad);
  }
  EXPECT_EQ(client.activeCount(), 0u);
}

TEST_F(PlatformHttpCurl, ReplyOverTheCapFails) {
  HttpSettings s = trusting();
  // Both replies carry 1000 bytes, ten times this cap. The partial body is discarded, so a caller
  // never sees a cut-off text.
  s.maxReplyBytes = 100;
  CurlHttpClient client(s);
  // With a length announced up front, and streamed in chunks without one.
  for (const char* path : {"/big", "/big-chunked"}) {
    auto r = client.get(url(path));
    ASSERT_TRUE(pollUntilDone(client, *r));
    EXPECT_EQ(r->error(), "reply larger than 100 bytes") << path;
    EXPECT_EQ(r->text(), "") << path;
  }
  s.maxReplyBytes = 1000;  // exactly at the cap is fine
  // The changed settings need a new client; the first one was built with the cap of 100.
  CurlHttpClient roomy(s);
  auto r = roomy.get(url("/big-chunked"));
  ASSERT_TRUE(pollUntilDone(roomy, *r));
  EXPECT_EQ(r->error(), "");
  EXPECT_EQ(r->text().size(), 1000u);
}

TEST_F(PlatformHttpCurl, RedirectsStayOnTheWeb) {
  CurlHttpClient client(trusting());
  auto ok = client.get(url("/to-hello"));
  // The first address is a valid web address, so it passes the check in get(); the file target
  // appears only in the redirect and has to be stopped during the transfer.
  auto bad = client.get(url("/to-file"));
  ASSERT_TRUE(pollUntilDone(client, *ok));
  ASSERT_TRUE(pollUntilDone(client, *bad));
  EXPECT_EQ(ok->text(), "hello pilot");
  EXPECT_NE(bad->error(), "");
  EXPECT_EQ(bad->text(), "");
}

TEST_F(PlatformHttpCurl, DisposeAndShutdownAbortRunningTransfers) {
  // Held by pointer so that the client can be destroyed in the middle of the test while the
  // requests live on.
  auto client = std::make_unique<CurlHttpClient>(trusting());
  auto disposed = client->get(url("/slow"));
  auto orphan = client->get(url("/slow"));
  // At least 40 ms of polling gets both transfers under way. They cannot finish, because the slow
  // handler waits for a release that comes at the end of the suite.
  for (int i = 0; i < 20; ++i) {
    client->poll();
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_FALSE(disposed->done());
  disposed->dispose();
  EXPECT_TRUE(disposed->done());
  EXPECT_EQ(disposed->error(), "aborted");
  // The disposed transfer is removed during a poll, which leaves only the orphan active.
  client->poll();
  EXPECT_EQ(client->activeCount(), 1u);
  client.reset();  // the engine shutting down with a transfer in flight
  // The request object outlives its client and must still end as done, or a holder waiting on it
  // would wait forever.
  EXPECT_TRUE(orphan->done());
  EXPECT_EQ(orphan->error(), "aborted");
}

}  // namespace
}  // namespace eng
