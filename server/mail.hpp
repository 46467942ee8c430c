// The server's outgoing mail: password-reset messages, sent through an SMTP server when one is
// configured, otherwise written as .eml files into a spool folder for a person (or a test) to
// read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace server {

struct MailSettings {
  std::string smtpUrl;   // "smtp://host:port" or "smtps://..."; empty: spool only
  std::string from;      // sender address
  std::string spoolDir;  // where .eml files go without SMTP
};

struct Mail {
  std::string to;
  std::string subject;
  std::string body;  // UTF-8, lines ending in "\n"
};

// The message as sent: headers and body with CRLF line ends. Header values lose any line break,
// so no text can add a header.
[[nodiscard]] std::string formatMail(const MailSettings& settings, const Mail& mail, std::string_view messageId);

// Delivers `mail`; false with the reason in `why` when it could not be sent or spooled.
bool deliverMail(const MailSettings& settings, const Mail& mail, std::string* why);

// A mail text: its first line is the subject, the rest the body. "{link}" and "{minutes}" are
// replaced wherever they stand. std::nullopt for an empty text.
[[nodiscard]] std::optional<Mail> fillMailTemplate(std::string_view templateText, std::string_view to,
                                                   std::string_view link, int minutes);

}  // namespace server
