// Decoding, permission check and error capture for every page call.
#include "bridge/router.hpp"

#include <spdlog/spdlog.h>

namespace orvanta::bridge {

namespace {
// Messages are small command records; anything larger is not a call worth parsing.
constexpr std::size_t k_max_message_bytes = 64 * 1024 * 1024;
}  // namespace

// Every failure throws command_error, whose text handle passes to the page as the rejection. The
// size limit is checked before parsing, so an oversized text is never parsed.
request parse_request(std::string_view message) {
    if (message.size() > k_max_message_bytes) throw command_error("bridge message too large");
    boost::system::error_code ec;
    boost::json::value value = boost::json::parse(message, ec);
    if (ec) throw command_error("malformed bridge message: " + ec.message());
    auto* object = value.if_object();
    if (!object) throw command_error("malformed bridge message: expected an object");
    auto* command = object->if_contains("command");
    if (!command || !command->is_string() || command->get_string().empty()) {
        throw command_error("malformed bridge message: 'command' must be a non-empty string");
    }
    request result{std::string(command->get_string()), {}};
    // A missing or null "args" leaves the arguments an empty object, so {"command":"app.version"}
    // and the same text with "args":null decode alike. Arrays, strings and numbers are refused.
    if (auto* args = object->if_contains("args"); args && !args->is_null()) {
        if (!args->is_object()) {
            throw command_error("invalid arguments for command '" + result.command +
                                "': 'args' must be an object");
        }
        result.args = std::move(args->get_object());
    }
    return result;
}

// A second add with the same name replaces the earlier handler.
void router::add(std::string command, handler run) {
    m_handlers[std::move(command)] = std::move(run);
}

void router::handle(std::string_view message, const sender& from, finish_fn finish) const {
    request req;
    try {
        req = parse_request(message);
    } catch (const command_error& error) {
        finish(false, error.what());
        return;
    }
    // The permission check comes before the handler lookup. An ungranted command therefore reads
    // "not allowed" whether or not this build has a handler for it, and only a granted command can
    // get "not available".
    if (!m_permissions.is_granted(from.window, from.origin, req.command)) {
        spdlog::warn("refused command '{}' from window '{}', origin '{}'", req.command, from.window,
                     from.origin);
        finish(false, "command '" + req.command + "' not allowed");
        return;
    }
    auto found = m_handlers.find(req.command);
    if (found == m_handlers.end()) {
        finish(false, "command '" + req.command + "' not available");
        return;
    }
    // The call takes over finish, so from here on every answer goes through it, including the
    // failures caught below.
    auto current =
        std::make_shared<call>(req.command, std::move(req.args), from.window, std::move(finish));
    // A command_error's text reaches the page unchanged. Other standard exceptions are logged and
    // prefixed with the command's name, and anything else thrown, such as an int, gets only the
    // generic "failed" text.
    try {
        found->second(current);
    } catch (const command_error& error) {
        current->reject(error.what());
    } catch (const std::exception& error) {
        spdlog::error("command '{}' failed: {}", req.command, error.what());
        current->reject("command '" + req.command + "' failed: " + error.what());
    } catch (...) {
        current->reject("command '" + req.command + "' failed");
    }
}

}  // namespace orvanta::bridge
