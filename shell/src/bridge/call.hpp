// One page call of a native command: its decoded arguments, typed argument readers that refuse
// malformed input with a clear message, and the single answer (resolve or reject) it gets.
#pragma once

#include <boost/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orvanta::bridge {

/// Refusal of a call; its message reaches the page as the rejected promise's error.
class command_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// (ok, payload): payload is the JSON text of the result, or the error message.
using finish_fn = std::function<void(bool ok, std::string payload)>;

class call {
  public:
    call(std::string command, boost::json::object args, std::string window, finish_fn finish);
    ~call();
    call(const call&) = delete;
    call& operator=(const call&) = delete;

    const std::string& command() const { return m_command; }
    const std::string& window() const { return m_window; }
    const boost::json::object& args() const { return m_args; }

    void resolve(const boost::json::value& result = nullptr);
    void reject(std::string_view message);
    bool settled() const { return !m_finish; }

    // Readers: a missing or mistyped argument throws command_error naming command and argument.
    std::string string_arg(std::string_view name) const;
    std::optional<std::string> optional_string(std::string_view name) const;
    std::int64_t int_arg(std::string_view name) const;
    std::optional<std::int64_t> optional_int(std::string_view name) const;
    double number_arg(std::string_view name) const;
    bool bool_arg(std::string_view name) const;
    std::optional<bool> optional_bool(std::string_view name) const;
    const boost::json::array& array_arg(std::string_view name) const;
    const boost::json::value* find(std::string_view name) const;

    [[noreturn]] void fail(std::string_view what) const;

  private:
    std::string m_command;
    boost::json::object m_args;
    std::string m_window;
    finish_fn m_finish;
};

using call_ptr = std::shared_ptr<call>;

}  // namespace orvanta::bridge
