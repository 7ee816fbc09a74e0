// Request reading and answer building for the local engine's endpoints; see json_api.hpp.
// Every field is type-checked: a wrong type is a clear 400-style error, never a crash.
#include "json_api.hpp"

#include "note_commands.hpp"
#include "prioritize.hpp"
#include "subtasks.hpp"
#include "template_draft.hpp"

namespace orvanta::ai::local {
namespace json = boost::json;
namespace {

// Every reading failure in this file is built here, so all of them carry the invalid_request kind
// and never unsupported; the French message goes back to the client unchanged.
engine_error invalid(std::string message) {
    return {engine_error::kind::invalid_request, std::move(message)};
}

// Optional text field: absent or null reads as empty; any other non-string is an error.
engine_result<std::string> text_field(const json::object& o, std::string_view key) {
    // if_contains gives a null pointer for a missing key, so a missing key and an explicit JSON
    // null both read as "", and the caller cannot tell them apart from an empty string.
    const json::value* v = o.if_contains(key);
    if (v == nullptr || v->is_null()) return std::string();
    // Numbers, booleans, arrays and objects are refused rather than converted: {"text": 5} fails
    // with "Le champ text doit être un texte."
    if (!v->is_string()) return invalid("Le champ " + std::string(key) + " doit être un texte.");
    return std::string(v->as_string());
}

engine_result<const json::object*> object_body(const json::value& body) {
    // An array, string or number at the top level is refused. The returned pointer points into
    // `body`, so `body` must outlive every use of it.
    if (!body.is_object()) return invalid("Le corps de la requête doit être un objet JSON.");
    return &body.as_object();
}

// Every successful answer starts from these four fields. The local engine reports zero tokens,
// zero cost and no cache hit, and each endpoint adds its own keys on top.
json::object answer() {
    return {{"fromCache", false}, {"tokensUsed", 0}, {"estimatedCost", 0}, {"provider", "local"}};
}

// "title" and "priority" are always written, while "description" is left out when empty, so
// clients must treat it as optional.
json::array tasks_json(const std::vector<extracted_task>& tasks) {
    json::array out;
    for (const auto& t : tasks) {
        json::object o{{"title", t.title}, {"priority", to_string(t.level)}};
        if (!t.description.empty()) o["description"] = t.description;
        out.push_back(std::move(o));
    }
    return out;
}

// Shared by the subtask and prompt endpoints. The title is checked before the description is read,
// so a bad title is reported even when the description is also wrong.
engine_result<std::pair<std::string, std::string>> title_and_description(const json::value& body) {
    auto o = object_body(body);
    if (!o) return o.error();
    auto title = text_field(*o.value(), "taskTitle");
    if (!title) return title.error();
    // A title made only of spaces, tabs and newlines counts as blank: "  \n" is refused, just like
    // a missing or null taskTitle.
    if (title.value().find_first_not_of(" \t\n") == std::string::npos)
        return invalid("Le titre de la tâche est requis.");
    auto description = text_field(*o.value(), "taskDescription");
    if (!description) return description.error();
    return std::pair{std::move(title).value(), std::move(description).value()};
}

}  // namespace

// The subtasks keep the order generate_subtasks returns, and each one becomes a {title,
// description} object.
engine_result<json::object> generate_subtasks_json(const json::value& body) {
    auto input = title_and_description(body);
    if (!input) return input.error();
    json::array list;
    for (const auto& s : generate_subtasks(input.value().first, input.value().second)) {
        list.push_back(json::object{{"title", s.title}, {"description", s.description}});
    }
    auto out = answer();
    out["subtasks"] = std::move(list);
    return out;
}

engine_result<json::object> suggest_prompts_json(const json::value& body) {
    auto input = title_and_description(body);
    if (!input) return input.error();
    json::array list;
    for (const auto& p : suggest_prompts(input.value().first, input.value().second)) {
        list.push_back(
            json::object{{"title", p.title}, {"category", p.category}, {"prompt", p.prompt}});
    }
    auto out = answer();
    out["prompts"] = std::move(list);
    return out;
}

engine_result<json::object> prioritize_tasks_json(const json::value& body, date today) {
    auto o = object_body(body);
    if (!o) return o.error();
    const json::value* tasks = o.value()->if_contains("tasks");
    // An empty list passes this check and goes on to prioritize_tasks; only a missing or non-array
    // "tasks" is refused.
    if (tasks == nullptr || !tasks->is_array())
        return invalid("Le champ tasks doit être une liste.");
    std::vector<task_to_rank> input;
    for (const auto& t : tasks->as_array()) {
        if (!t.is_object()) return invalid("Chaque tâche doit être un objet.");
        const auto& to = t.as_object();
        task_to_rank task;
        // Each pair couples a key with the member it fills, so all five fields follow text_field's
        // rules. The first bad field rejects the whole request, with no partial result.
        for (auto [key, target] : {std::pair{"id", &task.id},
                                   {"title", &task.title},
                                   {"description", &task.description},
                                   {"status", &task.status},
                                   {"priority", &task.priority}}) {
            auto v = text_field(to, key);
            if (!v) return v.error();
            *target = std::move(v).value();
        }
        // Only the id is required, so a task with {"id":"a"} alone is accepted, with every other
        // text field left empty.
        if (task.id.empty()) return invalid("Chaque tâche doit avoir un id.");
        auto due = text_field(to, "due_date");
        if (!due) return due.error();
        // due_date is parsed only when it is non-empty; absent, null or "" leaves task.due_date
        // untouched.
        if (!due.value().empty()) task.due_date = parse_iso_date(due.value());
        input.push_back(std::move(task));
    }
    // `today` comes from the caller, so the same tasks can rank differently on different days.
    auto result = prioritize_tasks(input, today);
    json::array list;
    for (const auto& r : result.prioritized_tasks) {
        list.push_back(json::object{{"id", r.id},
                                    {"suggested_priority", to_string(r.suggested_priority)},
                                    {"order", r.order},
                                    {"explanation", r.explanation}});
    }
    auto out = answer();
    out["prioritized_tasks"] = std::move(list);
    out["overall_strategy"] = result.overall_strategy;
    return out;
}

// The speller pointer and `today` are passed through to run_note_command untouched; any error it
// returns is forwarded with its own kind.
engine_result<json::object> note_command_json(const json::value& body, const spell_checker* speller,
                                              date today) {
    auto o = object_body(body);
    if (!o) return o.error();
    note_command_request request;
    for (auto [key, target] : {std::pair{"command", &request.command},
                               {"text", &request.text},
                               {"context", &request.context},
                               {"noteTitle", &request.note_title}}) {
        auto v = text_field(*o.value(), key);
        if (!v) return v.error();
        *target = std::move(v).value();
    }
    auto result = run_note_command(request, speller, today);
    if (!result) return result.error();
    auto out = answer();
    // "result" is either an object holding a task list or a plain string, so clients must check
    // its JSON type before reading it.
    if (result.value().is_task_list) {
        out["result"] = json::object{{"tasks", tasks_json(result.value().tasks)}};
    } else {
        out["result"] = result.value().text;
    }
    return out;
}

engine_result<json::object> voice_analysis_json(const json::value& body, date today) {
    auto o = object_body(body);
    if (!o) return o.error();
    auto transcription = text_field(*o.value(), "transcription");
    if (!transcription) return transcription.error();
    auto action = text_field(*o.value(), "action");
    if (!action) return action.error();
    // An absent, null or empty action falls back to "both".
    auto result = analyze_voice(transcription.value(),
                                action.value().empty() ? "both" : action.value(), today);
    if (!result) return result.error();
    auto out = answer();
    out["summary"] = result.value().summary;
    out["tasks"] = tasks_json(result.value().tasks);
    return out;
}

engine_result<json::object> generate_template_json(const json::value& body) {
    auto o = object_body(body);
    if (!o) return o.error();
    template_request request;
    for (auto [key, target] : {std::pair{"projectDescription", &request.project_description},
                               {"category", &request.category},
                               {"complexity", &request.complexity}}) {
        auto v = text_field(*o.value(), key);
        if (!v) return v.error();
        *target = std::move(v).value();
    }
    // A description that is blank in the same sense as the task title is refused before any
    // drafting starts.
    if (request.project_description.find_first_not_of(" \t\n") == std::string::npos) {
        return invalid("Veuillez décrire votre projet");
    }
    // Absent or null leaves request.duration as its default. Whole numbers that boost.json stores
    // as int64 are cast to int. Only values too large for int64 arrive as uint64, and those are
    // capped at 3650 first. Fractions are truncated, so 7.9 becomes 7, and a string such as "30"
    // is refused.
    if (const json::value* d = o.value()->if_contains("duration"); d != nullptr && !d->is_null()) {
        if (d->is_int64())
            request.duration = static_cast<int>(d->as_int64());
        else if (d->is_uint64())
            request.duration = static_cast<int>(std::min<std::uint64_t>(d->as_uint64(), 3650));
        else if (d->is_double())
            request.duration = static_cast<int>(d->as_double());
        else
            return invalid("Le champ duration doit être un nombre de jours.");
    }
    auto draft = draft_template(request);
    json::object structure;
    json::array folders, tasks, notes, checklist;
    for (const auto& f : draft.structure.folders)
        folders.push_back(json::object{{"name", f.name}, {"description", f.description}});
    for (const auto& t : draft.structure.tasks) {
        tasks.push_back(json::object{{"title", t.title},
                                     {"description", t.description},
                                     {"priority", t.priority},
                                     {"status", t.status},
                                     {"tags", json::value_from(t.tags)}});
    }
    for (const auto& n : draft.structure.notes) {
        notes.push_back(json::object{
            {"title", n.title}, {"content", n.content}, {"tags", json::value_from(n.tags)}});
    }
    // Each checklist entry becomes one array element as it is, in draft order.
    for (const auto& c : draft.structure.checklist) checklist.push_back(json::value(c));
    structure["folders"] = std::move(folders);
    structure["tasks"] = std::move(tasks);
    structure["notes"] = std::move(notes);
    structure["checklist"] = std::move(checklist);

    // The template's keys are added after the shared answer fields, so a draft can never drop
    // "provider" or "tokensUsed".
    auto out = answer();
    out["name"] = draft.name;
    out["description"] = draft.description;
    out["category"] = draft.category;
    out["structure"] = std::move(structure);
    out["tags"] = json::value_from(draft.tags);
    out["complexity_estimate"] = draft.complexity_estimate;
    out["duration_estimate"] = draft.duration_estimate;
    return out;
}

}  // namespace orvanta::ai::local
