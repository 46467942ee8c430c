/*
 * Turns a mail template into a finished message and gets it out of the process, through libcurl or
 * as a file in the spool folder. fillMailTemplate makes a Mail; deliverMail takes one, draws a
 * random id, has formatMail render the text and picks the way out by whether smtpUrl is empty. The
 * functions share no state, and a failed delivery comes back as false with a reason.
 */
#include "server/mail.hpp"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/platform/crypto.hpp"

namespace server {
namespace {

std::string oneLine(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '\r' && c != '\n') out.push_back(c);
  return out;
}

void replaceAll(std::string& text, std::string_view what, std::string_view with) {
  // The search goes on behind the inserted text, so a replacement that contains the placeholder
  // itself cannot loop forever. `what` must not be empty.
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + with.size()))
    text.replace(p, what.size(), with);
}

struct Upload {
  std::string_view data;
  std::size_t pos = 0;
};

std::size_t readUpload(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  // Copies what is left and returns 0 at the end, which libcurl takes as the end of the mail: 40
  // bytes through a 16-byte buffer go as 16, 16, 8, 0.
  const std::size_t n = std::min(size * count, up->data.size() - up->pos);
  std::memcpy(buffer, up->data.data() + up->pos, n);
  up->pos += n;
  return n;
}

bool sendSmtp(const MailSettings& settings, const Mail& mail, const std::string& message, std::string* why) {
  CURL* curl = curl_easy_init();
  if (!curl) {
    if (why) *why = "cannot start libcurl";
    return false;
  }
  // `up` views `message` without a copy, and libcurl keeps pointers to `up` and `rcpt`, so they
  // must live until curl_easy_perform has returned.
  Upload up{message};
  curl_slist* rcpt = curl_slist_append(nullptr, ("<" + oneLine(mail.to) + ">").c_str());
  const std::string from = "<" + oneLine(settings.from) + ">";
  curl_easy_setopt(curl, CURLOPT_URL, settings.smtpUrl.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &up);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
  // Keeps libcurl from using signals for its timeouts, which does not mix with several threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  const CURLcode rc = curl_easy_perform(curl);
  curl_slist_free_all(rcpt);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) {
    if (why) *why = curl_easy_strerror(rc);
    return false;
  }
  return true;
}

}  // namespace

std::string formatMail(const MailSettings& settings, const Mail& mail, std::string_view messageId) {
  std::string out;
  out += "From: " + oneLine(settings.from.empty() ? "aerodrome-server@localhost" : settings.from) + "\r\n";
  out += "To: " + oneLine(mail.to) + "\r\n";
  out += "Subject: " + oneLine(mail.subject) + "\r\n";
  out += "Message-ID: <" + oneLine(messageId) + "@aerodrome-server>\r\n";
  out += "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n";
  std::size_t start = 0;
  while (start < mail.body.size()) {
    std::size_t end = mail.body.find('\n', start);
    // A last line without a line break still gets one: "a\nb" comes out as "a\r\nb\r\n", and start
    // = size + 1 then ends the loop.
    if (end == std::string::npos) end = mail.body.size();
    std::string line = mail.body.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A line of a single "." would end the message early on an SMTP connection.
    if (!line.empty() && line[0] == '.') line.insert(line.begin(), '.');
    out += line + "\r\n";
    start = end + 1;
  }
  return out;
}

bool deliverMail(const MailSettings& settings, const Mail& mail, std::string* why) {
  // The id goes into both the Message-ID and the spool file name, so two mails within one second
  // still get different names.
  const std::string id = eng::crypto::toHex(eng::crypto::randomBytes(12));
  const std::string message = formatMail(settings, mail, id);
  if (!settings.smtpUrl.empty()) return sendSmtp(settings, mail, message, why);
  std::error_code ec;
  std::filesystem::create_directories(settings.spoolDir, ec);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::filesystem::path file =
      std::filesystem::path(settings.spoolDir) / (std::to_string(seconds) + "-" + id + ".eml");
  const std::filesystem::path tmp = file.string() + ".tmp";
  {
    // The block closes the stream before the rename, so the .eml name appears with its whole
    // content. A failed open also shows at the flush.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << message;
    if (!out.flush()) {
      if (why) *why = "cannot write to the mail spool";
      return false;
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    if (why) *why = "cannot write to the mail spool";
    return false;
  }
  return true;
}

std::optional<Mail> fillMailTemplate(std::string_view templateText, std::string_view to, std::string_view link,
                                     int minutes) {
  // Without a line break the whole text is the subject and the body is empty.
  const std::size_t nl = templateText.find('\n');
  Mail mail;
  mail.to = std::string(to);
  mail.subject = oneLine(templateText.substr(0, nl));
  mail.body = nl == std::string_view::npos ? std::string() : std::string(templateText.substr(nl + 1));
  if (mail.subject.empty() && mail.body.empty()) return std::nullopt;
  for (std::string* part : {&mail.subject, &mail.body}) {
    replaceAll(*part, "{link}", link);
    replaceAll(*part, "{minutes}", std::to_string(minutes));
  }
  return mail;
}

}  // namespace server
