// The bridge's one gate as pure functions: message decoding, the permission table and the
// origins it grants, argument readers, and the router's promise that every call gets exactly one
// answer.
#include "bridge/router.hpp"

#include "bridge/origin.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace orvanta::bridge {
namespace {

// One recorded answer: ok says whether it resolved or was rejected, and payload holds the JSON
// text of the result or the error message.
struct answer {
    bool ok;
    std::string payload;
};

// The program's own origin. Default permissions grant it alone, and send uses it unless a test
// passes another.
constexpr const char* k_own = "orvanta://localhost";

// Each test gets a fresh table, a router with no handlers, and an empty answer list.
struct fixture : testing::Test {
    config::permission_table permissions = config::default_permissions(k_own);
    router r{permissions};
    std::vector<answer> answers;

    // Every finish callback appends to the same list, so a router that answered twice would leave
    // two entries behind.
    finish_fn collect() {
        return [this](bool ok, std::string payload) {
            answers.push_back({ok, std::move(payload)});
        };
    }
    // Sends one message and checks that exactly one answer came back. If none came, it returns a
    // refusal reading "no answer", so the test's later checks fail instead of reading an empty
    // vector.
    answer send(std::string_view message, const std::string& window = "main",
                const std::string& origin = k_own) {
        answers.clear();
        r.handle(message, {window, origin}, collect());
        EXPECT_EQ(answers.size(), 1u) << message;
        return answers.empty() ? answer{false, "no answer"} : answers.front();
    }
};

// Counts the granted commands under each set prefix. With 93 listed (7+4+5+22+8+1+11+4+26+4+1),
// the total check also proves that no command outside these sets was granted.
TEST(permission_table, grants_exactly_the_listed_sets_to_main) {
    auto table = config::default_permissions(k_own);
    const std::pair<const char*, std::size_t> sets[] = {
        {"app.", 7},     {"event.", 4},     {"image.", 5}, {"menu.", 22},
        {"path.", 8},    {"resources.", 1}, {"tray.", 11}, {"webview.", 4},
        {"window.", 26}, {"updater.", 4},   {"dialog.", 1}};
    const auto& granted = table.capabilities.at("default").commands;
    std::size_t total = 0;
    for (const auto& [prefix, count] : sets) {
        std::size_t found = 0;
        // The prefixes end with a dot, so "app." counts "app.version" but would not count a name
        // like "application.x".
        for (const auto& command : granted) found += command.starts_with(prefix);
        EXPECT_EQ(found, count) << prefix;
        total += count;
    }
    EXPECT_EQ(granted.size(), total);
    EXPECT_TRUE(table.is_granted("main", k_own, "app.version"));
    EXPECT_TRUE(table.is_granted("main", k_own, "updater.download_and_install"));
    // Lookup is exact: a different case, a trailing space and the empty name are all refused, as
    // are commands from sets that are not listed.
    for (const char* refused : {"log.write", "app.exit", "shell.execute", "fs.read_file",
                                "APP.VERSION", "app.version ", ""}) {
        EXPECT_FALSE(table.is_granted("main", k_own, refused)) << refused;
    }
    // The right origin and command are still refused in a window the capability does not name.
    EXPECT_FALSE(table.is_granted("other", k_own, "app.version"));
}

// The origin is the sending frame's, exactly: lookalikes, other schemes, ports and opaque
// origins get nothing, whatever the command.
TEST(permission_table, grants_the_own_origin_only) {
    auto table = config::default_permissions(k_own);
    const std::pair<const char*, bool> origins[] = {
        {"orvanta://localhost", true},
        {"orvanta://localhost.example.com", false},
        {"orvanta://localhost:80", false},
        {"orvanta://other", false},
        {"http://localhost", false},
        {"http://127.0.0.1:3000", false},
        {"https://orvanta.example", false},
        {"null", false},
        {"", false},
        {"ORVANTA://LOCALHOST", false},
    };
    // Every granted command is checked against every origin, so no single command may slip through
    // for a lookalike origin.
    for (const auto& [origin, granted] : origins) {
        for (const auto& command : table.capabilities.at("default").commands) {
            EXPECT_EQ(table.is_granted("main", origin, command), granted)
                << origin << " " << command;
        }
    }
}

TEST(origin, is_taken_from_the_scheme_and_authority_of_an_address) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"orvanta://localhost/index.html", "orvanta://localhost"},
        {"orvanta://localhost", "orvanta://localhost"},
        {"orvanta://localhost?x#y", "orvanta://localhost"},
        {"ORVANTA://LocalHost/tasks/", "orvanta://localhost"},
        {"orvanta://localhost@evil.example/", "orvanta://evil.example"},
        {"orvanta://localhost.evil.example/", "orvanta://localhost.evil.example"},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080"},
        {"https://user:pw@example.com:443/", "https://example.com:443"},
        {"about:blank", ""},
        {"data:text/html,<p>x", ""},
        {"mailto:someone@example.com", ""},
        {"/index.html", ""},
        {"://localhost/", ""},
        {"orvanta:///x", ""},
        {"", ""},
    };
    for (const auto& [address, origin] : cases) EXPECT_EQ(origin_of(address), origin) << address;
}

TEST(origin, relayed_calls_carry_the_sending_frame_origin_first) {
    // The split happens at the first newline only. In the second case the trailing "\n" stays part
    // of the message. Text without a newline keeps all of it as the message, with an empty origin.
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"orvanta://localhost\n{\"command\":\"app.version\"}", "orvanta://localhost",
         R"({"command":"app.version"})"},
        {"http://127.0.0.1:9\n{}\n", "http://127.0.0.1:9", "{}\n"},
        {R"({"command":"app.version"})", "", R"({"command":"app.version"})"},
        {"\n{}", "", "{}"},
    };
    for (const auto& [text, origin, message] : cases) {
        auto relayed = split_relayed(text);
        EXPECT_EQ(relayed.origin, origin) << text;
        EXPECT_EQ(relayed.message, message) << text;
    }
}

TEST_F(fixture, refuses_malformed_messages_with_a_clear_error) {
    // The errors are matched as substrings: "" fails in the JSON parser, and "[]" parses but is
    // not an object.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "malformed bridge message"},
        {"{not json", "malformed bridge message"},
        {"[]", "expected an object"},
        {"\"app.version\"", "expected an object"},
        {R"({"args":{}})", "'command' must be a non-empty string"},
        {R"({"command":""})", "'command' must be a non-empty string"},
        {R"({"command":42})", "'command' must be a non-empty string"},
        {R"({"command":"app.version","args":[1]})", "'args' must be an object"},
    };
    for (const auto& [message, error] : cases) {
        answer a = send(message);
        EXPECT_FALSE(a.ok) << message;
        EXPECT_NE(a.payload.find(error), std::string::npos) << message << " → " << a.payload;
    }
}

TEST_F(fixture, names_the_command_it_refuses) {
    // A handler resolving with the string "0.2.0" answers with its JSON text, quotes included, as
    // the last check shows.
    r.add("app.version", [](const call_ptr& c) { c->resolve("0.2.0"); });
    EXPECT_EQ(send(R"({"command":"log.write","args":{"message":"x"}})").payload,
              "command 'log.write' not allowed");
    // Refused for the window "other", then for a foreign origin in the right window. Both give the
    // same text as an ungranted command.
    EXPECT_EQ(send(R"({"command":"app.version"})", "other").payload,
              "command 'app.version' not allowed");
    EXPECT_EQ(send(R"({"command":"app.version"})", "main", "http://127.0.0.1:8080").payload,
              "command 'app.version' not allowed");
    // Granted but not provided by this build.
    EXPECT_EQ(send(R"({"command":"tray.new"})").payload, "command 'tray.new' not available");
    answer ok = send(R"({"command":"app.version"})");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.payload, "\"0.2.0\"");
}

TEST_F(fixture, every_call_gets_exactly_one_answer) {
    // Only the first answer counts; later resolve and reject calls change nothing.
    r.add("app.name", [](const call_ptr& c) {
        c->resolve("a");
        c->resolve("b");  // ignored
        c->reject("c");   // ignored
    });
    // A standard exception gives its message after the command name. A thrown int gives only the
    // generic text. A handler that returns without answering still yields one rejection, checked
    // below.
    r.add("app.identifier", [](const call_ptr&) { throw std::runtime_error("boom"); });
    r.add("app.bundle_type", [](const call_ptr&) { throw 7; });
    r.add("app.shell_version", [](const call_ptr&) {});  // forgets to answer
    EXPECT_EQ(send(R"({"command":"app.name"})").payload, "\"a\"");
    EXPECT_EQ(send(R"({"command":"app.identifier"})").payload,
              "command 'app.identifier' failed: boom");
    EXPECT_EQ(send(R"({"command":"app.bundle_type"})").payload, "command 'app.bundle_type' failed");
    EXPECT_EQ(send(R"({"command":"app.shell_version"})").payload,
              "command 'app.shell_version' ended without an answer");
}

TEST_F(fixture, argument_readers_refuse_missing_and_mistyped_values) {
    // string_arg requires a string. optional_int returns an empty value when the key is absent,
    // and here that becomes -1 in the result.
    r.add("path.basename", [](const call_ptr& c) {
        std::string path = c->string_arg("path");
        auto count = c->optional_int("count");
        c->resolve({{"path", path}, {"count", count ? *count : -1}});
    });
    // A null value counts as missing. 1.5 and 1e300 are refused as integers; the second is whole
    // but out of range.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"({"command":"path.basename","args":{}})", "'path' is required"},
        {R"({"command":"path.basename"})", "'path' is required"},
        {R"({"command":"path.basename","args":{"path":null}})", "'path' is required"},
        {R"({"command":"path.basename","args":{"path":3}})", "'path' must be a string"},
        {R"({"command":"path.basename","args":{"path":"a","count":"1"}})",
         "'count' must be an integer"},
        {R"({"command":"path.basename","args":{"path":"a","count":1.5}})",
         "'count' must be an integer"},
        {R"({"command":"path.basename","args":{"path":"a","count":1e300}})",
         "'count' must be an integer"},
    };
    for (const auto& [message, error] : cases) {
        answer a = send(message);
        EXPECT_FALSE(a.ok) << message;
        EXPECT_EQ(a.payload,
                  "invalid arguments for command 'path.basename': " + std::string(error));
    }
    // 2.0 is accepted as the integer 2, and it comes back serialized as 2.
    answer ok = send(R"({"command":"path.basename","args":{"path":"a/b","count":2.0}})");
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.payload, R"({"path":"a/b","count":2})");
}

}  // namespace
}  // namespace orvanta::bridge
