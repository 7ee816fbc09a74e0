// Checks of provider answers: well-formed answers become the fields the front end reads,
// wrongly shaped ones are refused so the next engine can answer.
#include <gtest/gtest.h>

#include "api/prompts.hpp"

namespace json = boost::json;
using namespace orvanta::api;

namespace {
// Parses a literal and takes it as an object. Boost.JSON throws if the text is not an object, so
// only well-formed object literals are passed.
json::object obj(const char* text) { return json::parse(text).as_object(); }
}  // namespace

TEST(Prompts, RefuseRequestsMissingTheirText) {
    // Refused inputs are a title of only spaces, an unknown command, an empty text, and a task
    // list that is not an array.
    EXPECT_FALSE(build_prompt("generate-subtasks", obj(R"({"taskTitle":"  "})")));
    EXPECT_FALSE(build_prompt("note-command", obj(R"({"command":"dance","text":"x"})")));
    EXPECT_FALSE(build_prompt("note-command", obj(R"({"command":"summarize","text":""})")));
    EXPECT_FALSE(build_prompt("prioritize-tasks", obj(R"({"tasks":"none"})")));
    auto ok = build_prompt("note-command",
                           obj(R"({"command":"translate","text":"Bonjour","noteTitle":"T"})"));
    ASSERT_TRUE(ok);
    // The note's text must reach the user message of the built prompt.
    EXPECT_NE(ok->user.find("Bonjour"), std::string::npos);
}

TEST(Prompts, ReadWellFormedAnswers) {
    auto sub =
        read_answer("generate-subtasks", {},
                    "```json\n{\"subtasks\":[{\"title\":\"Écrire\",\"description\":\"d\"}]}\n```");
    ASSERT_TRUE(sub) << sub.error();
    EXPECT_EQ(sub->at("subtasks").as_array()[0].as_object().at("title"), "Écrire");

    auto prompts = read_answer("suggest-prompts", {},
                               R"({"prompts":[{"title":"t","category":"weird","prompt":"p"}]})");
    ASSERT_TRUE(prompts);
    // An unknown category is replaced by "implementation" rather than refused.
    EXPECT_EQ(prompts->at("prompts").as_array()[0].as_object().at("category"), "implementation");

    // For extract-tasks, a task with a blank title is dropped, an unknown priority becomes
    // "medium", and the list is wrapped under result.tasks.
    auto tasks = read_answer(
        "note-command", obj(R"({"command":"extract-tasks"})"),
        R"({"tasks":[{"title":"Appeler"},{"title":" "},{"title":"Payer","priority":"urgent"}]})");
    ASSERT_TRUE(tasks);
    auto& list = tasks->at("result").as_object().at("tasks").as_array();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].as_object().at("priority"), "medium");

    auto text =
        read_answer("note-command", obj(R"({"command":"summarize"})"), R"({"result":"Court."})");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->at("result"), "Court.");
}

TEST(Prompts, RefuseWronglyShapedAnswers) {
    struct Case {
        const char* endpoint;
        const char* body;
        const char* answer;
    };
    // Each case must be refused: text that is not JSON, a list given as a string, a sub-task with
    // no title, and an unknown suggested priority for prioritize-tasks (unlike extract-tasks). So
    // must an empty summary, an empty voice task list, and a template with only a name.
    std::vector<Case> cases = {
        {"generate-subtasks", "{}", "not json"},
        {"generate-subtasks", "{}", R"({"subtasks":"a,b"})"},
        {"generate-subtasks", "{}", R"({"subtasks":[{"description":"no title"}]})"},
        {"prioritize-tasks", "{}",
         R"({"prioritized_tasks":[{"id":"1","suggested_priority":"urgent"}]})"},
        {"note-command", R"({"command":"summarize"})", R"({"result":""})"},
        {"voice-analysis", "{}", R"({"tasks":[]})"},
        {"generate-template", "{}", R"({"name":"n"})"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(read_answer(c.endpoint, obj(c.body), c.answer)) << c.answer;
}
