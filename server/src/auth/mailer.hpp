// Outgoing mail for confirmation links: SMTP through libcurl when configured, otherwise one
// .eml file per message in DATA/mail/ (names sortable by time, readable by the service's user
// only), so a machine without a mail server can still confirm accounts. Links are never logged.
// SMTP with a user name requires TLS (smtps:// or STARTTLS).
#pragma once

#include <atomic>
#include <string>

#include "config/options.hpp"

namespace orvanta::auth {

class Mailer {
  public:
    Mailer(config::SmtpSettings smtp, std::string mail_dir)
        : m_smtp(std::move(smtp)), m_mail_dir(std::move(mail_dir)) {}

    /// Sends a plain-text message whose body holds `link` on a line of its own.
    bool send(const std::string& to, const std::string& subject, const std::string& intro,
              const std::string& link);

  private:
    bool write_file(const std::string& message, const std::string& to);
    bool send_smtp(const std::string& message, const std::string& to);

    config::SmtpSettings m_smtp;
    std::string m_mail_dir;
    std::atomic<unsigned> m_sequence{0};
};

}  // namespace orvanta::auth
