// Reset mails through SMTP, and the hourly limit of reset mails per address. The SMTP side is a
// small listener inside the test that speaks just enough of the protocol to take one message.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/server/server_fixture.hpp"

namespace server_test {
namespace {

// Accepts connections on a free 127.0.0.1 port and keeps what each one sent with DATA, along
// with its MAIL FROM and RCPT TO lines.
class SmtpListener {
 public:
  // Port 0 in the zeroed address lets the system choose, and getsockname reads the choice back. If
  // a step fails, port_ stays 0 and no thread starts, so a test checks the port first.
  SmtpListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      return;
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // Shutting the socket down makes the waiting accept fail, which ends serve and lets the join
  // return.
  ~SmtpListener() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  SmtpListener(const SmtpListener&) = delete;
  SmtpListener& operator=(const SmtpListener&) = delete;

  [[nodiscard]] int port() const { return port_; }
  struct Message {
    std::string from, to, data;
  };
  // Returns a copy under the lock, since the listener's thread may be adding a message.
  std::vector<Message> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  // Serves one connection at a time, so a session has to end before the next client is greeted.
  void serve() {
    for (;;) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      session(c);
      ::close(c);
    }
  }
  static void say(int c, const std::string& line) { (void)!::write(c, line.data(), line.size()); }
  // One read may bring half a line or several at once. The buffer keeps what is incomplete, and
  // the inner loop handles everything complete before it reads again.
  void session(int c) {
    say(c, "220 test ESMTP\r\n");
    std::string buffer;
    Message m;
    bool inData = false;
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(c, chunk, sizeof chunk);
      if (n <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(n));
      for (;;) {
        // After DATA the input is message text and not commands, until a line with a single dot
        // ends it.
        if (inData) {
          const std::size_t end = buffer.find("\r\n.\r\n");
          if (end == std::string::npos) break;
          // The end mark is five bytes, of which the first two still belong to the last line of
          // text. With "Hi\r\n.\r\n" end is 2: data becomes "Hi\r\n" and all seven bytes leave the
          // buffer.
          m.data = buffer.substr(0, end + 2);
          buffer.erase(0, end + 5);
          inData = false;
          {
            // Stored before the 250 goes out, so a sender that has its confirmation can rely on
            // messages() holding the mail.
            std::lock_guard lock(mutex_);
            messages_.push_back(m);
          }
          say(c, "250 queued\r\n");
          continue;
        }
        const std::size_t eol = buffer.find("\r\n");
        if (eol == std::string::npos) break;
        const std::string line = buffer.substr(0, eol);
        buffer.erase(0, eol + 2);
        const std::string verb = line.substr(0, 4);
        if (verb == "EHLO" || verb == "HELO") {
          // Offers no extensions, so the sender goes on in plain SMTP without encryption or a
          // login.
          say(c, "250 test\r\n");
        } else if (verb == "MAIL") {
          m.from = line;
          say(c, "250 ok\r\n");
        } else if (verb == "RCPT") {
          m.to = line;
          say(c, "250 ok\r\n");
        } else if (verb == "DATA") {
          inData = true;
          say(c, "354 go on\r\n");
        } else if (verb == "QUIT") {
          say(c, "221 bye\r\n");
          return;
        } else {
          say(c, "250 ok\r\n");
        }
      }
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<Message> messages_;
};

class ServerMail : public ServerFixture {
 protected:
  // The server again, its reset mails going to `smtpUrl`.
  void restartWithSmtp(const std::string& smtpUrl) {
    // The base setup already started a server, and the options are fixed when a server is built.
    // Stopping also releases the storage and the client, which openBackend and start create again.
    stop();
    if (!openBackend()) return;
    server::ServerOptions o = options();
    o.smtpUrl = smtpUrl;
    o.mailFrom = "accounts@aerodrome.test";
    start(std::move(o));
  }
  // Calls the service directly, so the test can choose the address that the limit counts.
  std::string ask(const std::string& mail, const std::string& address) {
    return https->service().handle(
        eng::http::formEncode(head("SendResetPassword") + HttpPairs{{"Mail", mail}, {"lang", "EN"}}), address);
  }
};

TEST_P(ServerMail, AResetMailGoesOutThroughSmtpWithTheLinkAndNothingIsSpooled) {
  SmtpListener smtp;
  ASSERT_GT(smtp.port(), 0);
  restartWithSmtp("smtp://127.0.0.1:" + std::to_string(smtp.port()));
  // Registered with capitals and asked for below in lower case: the lookup ignores case, and the
  // mail goes to the address as it was registered.
  registerAccount("Smtp@Example.org", "pw");
  EXPECT_EQ(reply(head("SendResetPassword") + HttpPairs{{"Mail", "smtp@example.org"}, {"lang", "EN"}}),
            "<SEND_RESETPASSWORD_OK>");
  const auto messages = smtp.messages();
  // Stops the test here if no mail came, since the checks below read the first one.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].from, "MAIL FROM:<accounts@aerodrome.test>");
  EXPECT_EQ(messages[0].to, "RCPT TO:<Smtp@Example.org>");
  EXPECT_NE(messages[0].data.find("Subject: Aerodrome: a new password for your account\r\n"), std::string::npos);
  EXPECT_NE(messages[0].data.find("https://127.0.0.1:" + std::to_string(port) + "/Game/ResetPassword?token="),
            std::string::npos)
      << messages[0].data;
  EXPECT_NE(messages[0].data.find("within 60 minutes"), std::string::npos);
  std::error_code ec;
  // True for an empty folder, and also when there is none: is_empty then sets ec.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "mail-spool", ec) || ec);
}

TEST_P(ServerMail, AnUnreachableMailServerIsLoggedButTheAnswerStaysTheSame) {
  // A port that was free a moment ago: nothing listens there.
  int freePort = 0;
  {
    SmtpListener probe;
    freePort = probe.port();
  }
  restartWithSmtp("smtp://127.0.0.1:" + std::to_string(freePort));
  registerAccount("down@example.org", "pw");
  // The answer matches that of a mail that was sent, so the failure shows only in the log.
  EXPECT_EQ(ask("down@example.org", "10.3.0.1"), "<SEND_RESETPASSWORD_OK>");
  bool logged = false;
  for (const std::string& line : log()) {
    if (line.rfind("aerodrome-server: reset mail not sent: ", 0) == 0) logged = true;
    EXPECT_EQ(line.find("down@example.org"), std::string::npos) << "no e-mail in the log: " << line;
  }
  EXPECT_TRUE(logged);
}

TEST_P(ServerMail, AnAddressAsksForTenResetMailsAnHourAndAnE_mailForThree) {
  // Eleven different e-mails from one address: the eleventh is refused, known account or not.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(ask("user" + std::to_string(i) + "@example.org", "10.4.0.1"), "<SEND_RESETPASSWORD_OK>") << i;
  // This e-mail is new, so it is the address that has used up its ten.
  EXPECT_EQ(ask("user10@example.org", "10.4.0.1"), "<ERROR=tCloudErrorTooManyRequests>");
  // Another address still may, until its e-mail had three.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(ask("same@example.org", "10.4.0." + std::to_string(2 + i)), "<SEND_RESETPASSWORD_OK>");
  // The three requests came from three addresses and this one from a fourth, so only the e-mail's
  // own count can refuse it.
  EXPECT_EQ(ask("SAME@example.org", "10.4.0.9"), "<ERROR=tCloudErrorTooManyRequests>") << "the e-mail ignoring case";
}

INSTANTIATE_TEST_SUITE_P(, ServerMail, ::testing::Values("sqlite"), backendName);

}  // namespace
}  // namespace server_test
