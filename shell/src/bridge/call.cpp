// Argument readers and the answer of a call.
#include "bridge/call.hpp"

#include <cmath>

namespace orvanta::bridge {

call::call(std::string command, boost::json::object args, std::string window, finish_fn finish)
    : m_command(std::move(command)),
      m_args(std::move(args)),
      m_window(std::move(window)),
      m_finish(std::move(finish)) {}

// A command that forgets to answer must not leave the page's promise pending for ever.
call::~call() {
    // m_finish is non-empty only while the call is unsettled, so a call that was answered is
    // destroyed silently.
    if (m_finish) reject("command '" + m_command + "' ended without an answer");
}

void call::resolve(const boost::json::value& result) {
    // exchange clears m_finish before finish runs, so only the first resolve or reject reaches the
    // page and settled() turns true. The default nullptr result serialises to "null".
    if (auto finish = std::exchange(m_finish, nullptr))
        finish(true, boost::json::serialize(result));
}

void call::reject(std::string_view message) {
    if (auto finish = std::exchange(m_finish, nullptr)) finish(false, std::string(message));
}

void call::fail(std::string_view what) const {
    // The message carries the command and the problem, e.g. "invalid arguments for command 'x':
    // 'rid' is required".
    throw command_error("invalid arguments for command '" + m_command + "': " + std::string(what));
}

const boost::json::value* call::find(std::string_view name) const {
    const boost::json::value* value = m_args.if_contains(name);
    // An explicit JSON null counts as absent: optional readers give nullopt and required readers
    // report "is required".
    return value && !value->is_null() ? value : nullptr;
}

std::string call::string_arg(std::string_view name) const {
    auto value = optional_string(name);
    // A value of the wrong type fails inside optional_string with "must be a string", before the
    // required check.
    if (!value) fail("'" + std::string(name) + "' is required");
    return *value;
}

std::optional<std::string> call::optional_string(std::string_view name) const {
    const auto* value = find(name);
    if (!value) return std::nullopt;
    if (!value->is_string()) fail("'" + std::string(name) + "' must be a string");
    return std::string(value->get_string());
}

std::optional<std::int64_t> call::optional_int(std::string_view name) const {
    const auto* value = find(name);
    if (!value) return std::nullopt;
    // Accepts int64, uint64 up to INT64_MAX, and whole finite doubles below 9e15 in magnitude. 3.0
    // gives 3, while 2.5 and 1e16 fall through to the failure.
    if (value->is_int64()) return value->get_int64();
    if (value->is_uint64() && value->get_uint64() <= INT64_MAX) {
        return static_cast<std::int64_t>(value->get_uint64());
    }
    if (value->is_double()) {
        double d = value->get_double();
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15) {
            return static_cast<std::int64_t>(d);
        }
    }
    // fail is [[noreturn]], so no return statement follows it.
    fail("'" + std::string(name) + "' must be an integer");
}

std::int64_t call::int_arg(std::string_view name) const {
    auto value = optional_int(name);
    if (!value) fail("'" + std::string(name) + "' is required");
    return *value;
}

double call::number_arg(std::string_view name) const {
    const auto* value = find(name);
    if (!value) fail("'" + std::string(name) + "' is required");
    if (!value->is_number()) fail("'" + std::string(name) + "' must be a number");
    // Any JSON number is accepted here, integers included, and converted to double.
    double d = value->to_number<double>();
    if (!std::isfinite(d)) fail("'" + std::string(name) + "' must be finite");
    return d;
}

std::optional<bool> call::optional_bool(std::string_view name) const {
    const auto* value = find(name);
    if (!value) return std::nullopt;
    if (!value->is_bool()) fail("'" + std::string(name) + "' must be true or false");
    return value->get_bool();
}

bool call::bool_arg(std::string_view name) const {
    auto value = optional_bool(name);
    if (!value) fail("'" + std::string(name) + "' is required");
    return *value;
}

// The returned reference points into m_args and stays valid only while this call lives.
const boost::json::array& call::array_arg(std::string_view name) const {
    const auto* value = find(name);
    if (!value) fail("'" + std::string(name) + "' is required");
    if (!value->is_array()) fail("'" + std::string(name) + "' must be an array");
    return value->get_array();
}

}  // namespace orvanta::bridge
