// The local engine's JSON face: request fields in, answer fields out, bad bodies refused.
#include "json_api.hpp"

#include <gtest/gtest.h>

namespace orvanta::ai::local {
namespace {

namespace json = boost::json;
using namespace std::chrono;

// A fixed date keeps due-date reasoning reproducible; task b's due date of 2025-03-11 is one day
// before it.
constexpr date k_today{year(2025), March, day(12)};

// Each JSON entry point returns a result whose value() holds the fields the screens read.
TEST(JsonApi, AnswersWithTheFieldsTheScreensRead) {
    auto subtasks = generate_subtasks_json(
        json::parse(R"({"taskTitle":"Créer le panier et le paiement","taskDescription":null})"));
    ASSERT_TRUE(subtasks);
    // Answers from this engine report provider "local" and zero tokens used.
    EXPECT_EQ(subtasks.value().at("provider"), "local");
    EXPECT_EQ(subtasks.value().at("tokensUsed"), 0);
    EXPECT_EQ(subtasks.value().at("subtasks").as_array().at(0).at("title"), "Créer le panier");

    // Both tasks start low, but b is overdue, so it must come first with suggested priority high
    // and order 1 (orders count from 1).
    auto ranked = prioritize_tasks_json(
        json::parse(R"({"tasks":[{"id":"a","title":"Lire","status":"todo","priority":"low"},
                                 {"id":"b","title":"Payer","status":"todo","priority":"low","due_date":"2025-03-11"}]})"),
        k_today);
    ASSERT_TRUE(ranked);
    const auto& first = ranked.value().at("prioritized_tasks").as_array().at(0).as_object();
    EXPECT_EQ(first.at("id"), "b");
    EXPECT_EQ(first.at("suggested_priority"), "high");
    EXPECT_EQ(first.at("order"), 1);
    EXPECT_TRUE(ranked.value().at("overall_strategy").is_string());

    // A null spell checker does not block extract-tasks. The checkbox line becomes a task, and
    // "urgent" makes it high.
    auto tasks = note_command_json(
        json::parse(
            R"({"command":"extract-tasks","text":"- [ ] Appeler Paul, urgent","context":"","noteTitle":"N"})"),
        nullptr, k_today);
    ASSERT_TRUE(tasks);
    const auto& task = tasks.value().at("result").at("tasks").as_array().at(0);
    EXPECT_EQ(task.at("title"), "Appeler Paul, urgent");
    EXPECT_EQ(task.at("priority"), "high");

    // The "both" action must yield one task from the single "Il faut" sentence.
    auto voice = voice_analysis_json(
        json::parse(R"({"transcription":"Il faut rappeler la banque.","action":"both"})"), k_today);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice.value().at("tasks").as_array().size(), 1u);

    // The requested duration comes back unchanged as duration_estimate.
    auto draft = generate_template_json(json::parse(
        R"({"projectDescription":"Site vitrine avec blog","category":"web","complexity":"simple","duration":12})"));
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft.value().at("duration_estimate"), 12);
    EXPECT_FALSE(draft.value().at("structure").at("tasks").as_array().empty());
}

// A body that is not an object, a title of the wrong type, and a whitespace-only title are all
// invalid_request.
TEST(JsonApi, RefusesMalformedRequests) {
    struct row {
        const char* body;
        engine_error::kind kind;
    };
    for (const auto& [body, kind] : std::initializer_list<row>{
             {R"([1,2])", engine_error::kind::invalid_request},
             {R"({"taskTitle":42})", engine_error::kind::invalid_request},
             {R"({"taskTitle":"  "})", engine_error::kind::invalid_request},
         }) {
        auto r = generate_subtasks_json(json::parse(body));
        ASSERT_FALSE(r) << body;
        EXPECT_EQ(r.error().what, kind) << body;
    }
    // tasks must be an array, each task needs an id, the description must be non-empty, and
    // duration must be a number.
    EXPECT_FALSE(prioritize_tasks_json(json::parse(R"({"tasks":{}})"), k_today));
    EXPECT_FALSE(prioritize_tasks_json(json::parse(R"({"tasks":[{"title":"sans id"}]})"), k_today));
    EXPECT_FALSE(generate_template_json(json::parse(R"({"projectDescription":""})")));
    EXPECT_FALSE(
        generate_template_json(json::parse(R"({"projectDescription":"x","duration":"long"})")));
    // An unknown but well-formed command is a different kind, unsupported, rather than
    // invalid_request.
    auto unsupported = note_command_json(json::parse(R"({"command":"translate","text":"Bonjour"})"),
                                         nullptr, k_today);
    ASSERT_FALSE(unsupported);
    EXPECT_EQ(unsupported.error().what, engine_error::kind::unsupported);
}

}  // namespace
}  // namespace orvanta::ai::local
