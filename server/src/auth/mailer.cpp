// Mail delivery (SMTP or files).
#include "auth/mailer.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace orvanta::auth {

namespace {

// Date header in UTC: gmtime_r fills the fields, so the fixed +0000 offset is correct.
std::string rfc2822_date() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

/// Header values never carry line breaks (no header injection through an address).
std::string header_safe(std::string s) {
    // Replaces each CR and LF with a space, so a value like "a\r\nBcc: x" stays on its one header
    // line.
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// Returns the text between the first '<' and the first '>', so "Name <a@b>" gives "a@b"; without
// such a pair, the whole string is returned.
std::string bare_address(const std::string& from) {
    auto lt = from.find('<'), gt = from.find('>');
    if (lt != std::string::npos && gt != std::string::npos && gt > lt)
        return from.substr(lt + 1, gt - lt - 1);
    return from;
}

struct Upload {
    const std::string* data;
    std::size_t pos = 0;
};

// libcurl pulls the message through this callback in chunks; pos marks how much has been handed
// over, and returning 0 once pos reaches the end finishes the upload.
std::size_t read_cb(char* ptr, std::size_t size, std::size_t nmemb, void* user) {
    auto* up = static_cast<Upload*>(user);
    std::size_t n = std::min(size * nmemb, up->data->size() - up->pos);
    std::memcpy(ptr, up->data->data() + up->pos, n);
    up->pos += n;
    return n;
}

}  // namespace

bool Mailer::send(const std::string& to, const std::string& subject, const std::string& intro,
                  const std::string& link) {
    std::string message =
        "From: " + header_safe(m_smtp.from) + "\r\nTo: " + header_safe(to) +
        "\r\nSubject: " + header_safe(subject) + "\r\nDate: " + rfc2822_date() +
        "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + intro +
        "\r\n\r\n" + link + "\r\n";
    // An empty SMTP URL selects the file drop instead of delivery.
    if (m_smtp.url.empty()) return write_file(message, to);
    return send_smtp(message, to);
}

bool Mailer::write_file(const std::string& message, const std::string& to) {
    std::error_code ec;
    // Errors are ignored here: if the directory cannot be made, the open below fails and is
    // logged.
    std::filesystem::create_directories(m_mail_dir, ec);
    ::chmod(m_mail_dir.c_str(), 0700);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    // Zero-padded nanoseconds, then the counter modulo 1,000,000, make names that sort by time and
    // still differ within one nanosecond; O_EXCL below refuses to reuse a name that already
    // exists.
    std::string path = fmt::format("{}/{:020d}-{:06d}.eml", m_mail_dir, ns, m_sequence++ % 1000000);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        spdlog::error("cannot write mail file {}", path);
        return false;
    }
    // Counts as success only when a single write call takes the whole message.
    bool ok = ::write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size());
    ::close(fd);
    // The link is a credential: it stays in the private mail file and never reaches the log.
    spdlog::info("mail to {} written to {}", to, path);
    return ok;
}

bool Mailer::send_smtp(const std::string& message, const std::string& to) {
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    Upload up{&message};
    // Envelope addresses go in angle brackets, and the From header may carry a display name, so
    // only its bare address is used for MAIL FROM.
    curl_slist* rcpt = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    std::string from = "<" + bare_address(m_smtp.from) + ">";
    curl_easy_setopt(curl, CURLOPT_URL, m_smtp.url.c_str());
    // With credentials, a server (or a man in the middle) that offers no STARTTLS gets nothing:
    // the password and the link never travel in clear text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(m_smtp.user.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    if (!m_smtp.ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, m_smtp.ca_file.c_str());
    if (!m_smtp.user.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, m_smtp.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, m_smtp.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_cb);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Caps the whole transfer at 30 seconds.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    CURLcode rc = curl_easy_perform(curl);
    // The recipient list and the handle are freed whatever perform returned.
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) spdlog::error("SMTP delivery to {} failed: {}", to, curl_easy_strerror(rc));
    return rc == CURLE_OK;
}

}  // namespace orvanta::auth
