// Prompts and answer checks per AI endpoint; see prompts.hpp.
#include "api/prompts.hpp"

#include <set>

namespace orvanta::api {
namespace json = boost::json;
namespace {

// A missing key and a non-string value both yield an empty string, so callers treat an absent
// field and a wrongly typed one the same way.
std::string text_of(const json::object& o, std::string_view key) {
    const json::value* v = o.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

// An empty string also counts as blank, since `find_first_not_of` then returns npos.
bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// `build_prompt` checks a command against this set before calling `note_instruction`, so the last
// branch there is reached only for "extract-tasks".
const std::set<std::string_view> k_note_commands = {"summarize",   "expand",    "rephrase",
                                                    "fix-grammar", "translate", "extract-tasks"};

std::string note_instruction(const std::string& command) {
    if (command == "summarize")
        return "Résume le texte de façon concise, dans sa langue, en markdown.";
    if (command == "expand") return "Développe le texte avec plus de détails, dans sa langue.";
    if (command == "rephrase")
        return "Reformule le texte différemment, en gardant le sens et la langue.";
    if (command == "fix-grammar")
        return "Corrige la grammaire et l'orthographe du texte sans changer son sens ni sa langue.";
    if (command == "translate") return "Traduis le texte en anglais.";
    return "Identifie les actions à faire dans le texte.";
}

// Models sometimes wrap JSON in a markdown fence despite being asked not to.
std::string_view strip_fence(std::string_view t) {
    // Leading whitespace is dropped even when there is no fence, and text that is all whitespace
    // becomes empty, which then fails to parse.
    auto b = t.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    t.remove_prefix(b);
    // Example: "```json\n{\"a\":1}\n```" keeps what lies between the first newline and the last
    // fence, "{\"a\":1}\n". A fence that is never closed has `rfind` find only the opening one
    // (end 0, not after nl), so the text is returned unchanged and parsing fails.
    if (t.substr(0, 3) == "```") {
        auto nl = t.find('\n');
        auto end = t.rfind("```");
        if (nl != std::string_view::npos && end != std::string_view::npos && end > nl)
            return t.substr(nl + 1, end - nl - 1);
    }
    return t;
}

// An empty array passes. Otherwise every element must be an object in which every listed key holds
// a string; one bad element rejects the whole list.
bool list_of_objects_with(const json::value* v, std::initializer_list<std::string_view> keys) {
    if (!v || !v->is_array()) return false;
    for (const auto& item : v->as_array()) {
        if (!item.is_object()) return false;
        for (auto k : keys) {
            const json::value* f = item.as_object().if_contains(k);
            if (!f || !f->is_string()) return false;
        }
    }
    return true;
}

// Unlike `list_of_objects_with`, this drops bad items instead of failing: non-objects and items
// with a blank title are skipped. An empty description is left out, and any priority other than
// "low" or "high" becomes "medium". A value that is not an array yields an empty list.
json::array clean_tasks(const json::value* v) {
    json::array out;
    if (!v || !v->is_array()) return out;
    for (const auto& item : v->as_array()) {
        if (!item.is_object()) continue;
        const auto& o = item.as_object();
        std::string title = text_of(o, "title");
        if (blank(title)) continue;
        json::object t{{"title", title}};
        if (auto d = text_of(o, "description"); !d.empty()) t["description"] = d;
        auto p = text_of(o, "priority");
        t["priority"] = (p == "low" || p == "high") ? p : "medium";
        out.push_back(std::move(t));
    }
    return out;
}

// Appended to every system prompt, because `read_answer` parses each answer as a JSON object.
constexpr const char* k_json_rule =
    " Réponds uniquement avec un objet JSON valide, sans texte autour ni bloc de code.";

}  // namespace

Expected<PromptSpec, std::string> build_prompt(std::string_view endpoint,
                                               const json::object& body) {
    PromptSpec p;
    // Both endpoints require `taskTitle`; the description may be absent and is then sent empty.
    if (endpoint == "generate-subtasks" || endpoint == "suggest-prompts") {
        std::string title = text_of(body, "taskTitle");
        if (blank(title)) return unexpected(std::string("Le titre de la tâche est requis."));
        p.user = "Task: " + title + "\nDescription: " + text_of(body, "taskDescription");
        if (endpoint == "generate-subtasks")
            p.system = std::string(
                           "You break a task into 3 to 7 concrete, ordered sub-tasks in the "
                           "task's language. Answer {\"subtasks\": [{\"title\": string, "
                           "\"description\": string}]}.") +
                       k_json_rule;
        else
            p.system = std::string(
                           "You write 3 to 5 prompts a developer can paste into an AI "
                           "assistant to carry out the task. Answer {\"prompts\": [{\"title\": "
                           "string, \"category\": one of \"implementation\", \"testing\", "
                           "\"documentation\", \"optimization\", \"prompt\": string}]}.") +
                       k_json_rule;
        return p;
    }
    if (endpoint == "prioritize-tasks") {
        const json::value* tasks = body.if_contains("tasks");
        // Only the type is checked: the elements are passed to the model as sent, and an empty
        // list is accepted.
        if (!tasks || !tasks->is_array())
            return unexpected(std::string("Le champ tasks doit être une liste."));
        p.system = std::string(
                       "You prioritise a developer's open tasks. For every task give "
                       "suggested_priority (\"low\", \"medium\" or \"high\"), order (1 = do "
                       "first) and a one-sentence explanation. Answer {\"prioritized_tasks\": "
                       "[{\"id\": string, \"suggested_priority\": string, \"order\": integer, "
                       "\"explanation\": string}], \"overall_strategy\": string}.") +
                   k_json_rule;
        // The tasks are serialised back to JSON text, so the ids the model must echo reach it
        // unchanged.
        p.user = "Tasks: " + json::serialize(*tasks);
        return p;
    }
    if (endpoint == "note-command") {
        std::string command = text_of(body, "command");
        // A missing command reads as an empty string, which is not in the set and gives "Commande
        // inconnue : " with nothing after it.
        if (!k_note_commands.count(command))
            return unexpected(std::string("Commande inconnue : ") + command);
        std::string text = text_of(body, "text");
        if (blank(text)) return unexpected(std::string("Aucun texte à traiter"));
        // Only "extract-tasks" asks for a task list; `read_answer` picks the matching shape from
        // the same `command` field of the body.
        if (command == "extract-tasks") {
            p.system = note_instruction(command) +
                       " Réponds {\"tasks\": [{\"title\": string, \"description\": string, "
                       "\"priority\": \"low\"|\"medium\"|\"high\"}]}." +
                       k_json_rule;
        } else {
            p.system =
                note_instruction(command) +
                " Réponds {\"result\": string} où result est le texte produit, en markdown." +
                k_json_rule;
        }
        p.user = "Titre de la note : " + text_of(body, "noteTitle") + "\n\nTexte :\n" + text;
        return p;
    }
    if (endpoint == "voice-analysis") {
        std::string text = text_of(body, "transcription");
        if (blank(text)) return unexpected(std::string("La transcription est vide."));
        p.system = std::string(
                       "Tu analyses la transcription d'une note vocale : un résumé court "
                       "dans sa langue et les actions à faire. Réponds {\"summary\": string, "
                       "\"tasks\": [{\"title\": string, \"description\": string, "
                       "\"priority\": \"low\"|\"medium\"|\"high\"}]}.") +
                   k_json_rule;
        p.user = text;
        return p;
    }
    if (endpoint == "generate-template") {
        std::string description = text_of(body, "projectDescription");
        if (blank(description)) return unexpected(std::string("Veuillez décrire votre projet"));
        p.system = std::string(
                       "Tu conçois un modèle de projet. Réponds {\"name\": string, "
                       "\"description\": string, \"structure\": {\"folders\": [{\"name\", "
                       "\"description\"}], \"tasks\": [{\"title\", \"description\", "
                       "\"priority\": \"low\"|\"medium\"|\"high\", \"status\": \"todo\", "
                       "\"tags\": [string]}], \"notes\": [{\"title\", \"content\", \"tags\"}], "
                       "\"checklist\": [string]}, \"tags\": [string], \"complexity_estimate\": "
                       "\"simple\"|\"medium\"|\"complex\", \"duration_estimate\": integer "
                       "(jours)}.") +
                   k_json_rule;
        // The duration is serialised as JSON, so a number stays bare and a string keeps its
        // quotes; without the field the prompt shows "?".
        p.user = "Projet : " + description + "\nCatégorie : " + text_of(body, "category") +
                 "\nComplexité : " + text_of(body, "complexity") + "\nDurée (jours) : " +
                 (body.contains("duration") ? json::serialize(body.at("duration")) : "?");
        return p;
    }
    // Also reached for an endpoint that `read_answer` would not know, so the provider is never
    // called for it.
    return unexpected(std::string("Point d'accès inconnu"));
}

Expected<json::object, std::string> read_answer(std::string_view endpoint, const json::object& body,
                                                std::string_view text) {
    boost::system::error_code ec;
    // The fence is stripped before parsing. Any top-level value other than an object is refused,
    // as is a parse error.
    json::value parsed = json::parse(strip_fence(text), ec);
    if (ec || !parsed.is_object()) return unexpected(std::string("réponse du modèle illisible"));
    const json::object& a = parsed.as_object();
    // Every shape failure gives the same text, so a caller cannot tell which check failed.
    auto wrong = [] { return unexpected(std::string("réponse du modèle de forme inattendue")); };
    if (endpoint == "generate-subtasks") {
        // Only `title` must be a string; a missing or non-string description becomes "".
        if (!list_of_objects_with(a.if_contains("subtasks"), {"title"})) return wrong();
        json::array list;
        for (const auto& s : a.at("subtasks").as_array())
            list.push_back(json::object{{"title", s.as_object().at("title")},
                                        {"description", text_of(s.as_object(), "description")}});
        return json::object{{"subtasks", std::move(list)}};
    }
    if (endpoint == "suggest-prompts") {
        if (!list_of_objects_with(a.if_contains("prompts"), {"title", "prompt"})) return wrong();
        json::array list;
        for (const auto& s : a.at("prompts").as_array()) {
            std::string category = text_of(s.as_object(), "category");
            // A missing or unknown category, "implementation" included, ends up as
            // "implementation".
            if (category != "testing" && category != "documentation" && category != "optimization")
                category = "implementation";
            list.push_back(json::object{{"title", s.as_object().at("title")},
                                        {"category", category},
                                        {"prompt", s.as_object().at("prompt")}});
        }
        return json::object{{"prompts", std::move(list)}};
    }
    if (endpoint == "prioritize-tasks") {
        if (!list_of_objects_with(a.if_contains("prioritized_tasks"), {"id", "suggested_priority"}))
            return wrong();
        json::array list;
        int order = 0;
        // `order` counts positions from 1. Example: a third item without an integer `order` gets
        // 3. A non-integer JSON number such as 2.0 also falls back to the position, because only
        // `is_int64` is accepted.
        for (const auto& s : a.at("prioritized_tasks").as_array()) {
            const auto& o = s.as_object();
            ++order;
            std::string p = text_of(o, "suggested_priority");
            // A single priority outside the three values rejects the whole answer rather than
            // being defaulted.
            if (p != "low" && p != "medium" && p != "high") return wrong();
            const json::value* given = o.if_contains("order");
            list.push_back(
                json::object{{"id", o.at("id")},
                             {"suggested_priority", p},
                             {"order", given && given->is_int64() ? given->as_int64() : order},
                             {"explanation", text_of(o, "explanation")}});
        }
        return json::object{{"prioritized_tasks", std::move(list)},
                            {"overall_strategy", text_of(a, "overall_strategy")}};
    }
    if (endpoint == "note-command") {
        // The answer shape is chosen from the request's command, not guessed from the answer.
        if (text_of(body, "command") == "extract-tasks") {
            // Only the key's presence is required. `clean_tasks` turns a non-array value into an
            // empty list, so the answer then succeeds with no tasks.
            if (!a.contains("tasks")) return wrong();
            return json::object{
                {"result", json::object{{"tasks", clean_tasks(a.if_contains("tasks"))}}}};
        }
        std::string result = text_of(a, "result");
        if (blank(result)) return wrong();
        return json::object{{"result", result}};
    }
    if (endpoint == "voice-analysis") {
        // `summary` must be present, but a non-string summary comes out as "".
        if (!a.contains("summary")) return wrong();
        return json::object{{"summary", text_of(a, "summary")},
                            {"tasks", clean_tasks(a.if_contains("tasks"))}};
    }
    if (endpoint == "generate-template") {
        // Only fields of the expected JSON type are copied; anything else the model adds is
        // dropped.
        json::object out;
        for (const char* key : {"name", "description", "complexity_estimate"})
            if (auto v = a.if_contains(key); v && v->is_string()) out[key] = *v;
        if (auto v = a.if_contains("structure"); v && v->is_object()) out["structure"] = *v;
        if (auto v = a.if_contains("tags"); v && v->is_array()) out["tags"] = *v;
        if (auto v = a.if_contains("duration_estimate"); v && v->is_number())
            out["duration_estimate"] = *v;
        // `name` and `structure` are the only fields required; the others may be missing from the
        // answer.
        if (!out.contains("name") || !out.contains("structure")) return wrong();
        return out;
    }
    // Reached for an endpoint that none of the branches above handles.
    return wrong();
}

}  // namespace orvanta::api
