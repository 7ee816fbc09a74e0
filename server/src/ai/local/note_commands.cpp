// Dispatch of note commands to the engine's algorithms; see note_commands.hpp.
#include "note_commands.hpp"

#include <array>

#include "spelling.hpp"
#include "summarize.hpp"
#include "text.hpp"

namespace orvanta::ai::local {
namespace {

engine_error invalid(std::string message) {
    return {engine_error::kind::invalid_request, std::move(message)};
}

// The message is in French. It names the command's label and the reason, then points to setting a
// provider key in the profile.
engine_error unsupported(std::string_view label, std::string_view why) {
    return {engine_error::kind::unsupported,
            "La commande « " + std::string(label) +
                " » n'est pas disponible avec le moteur IA local : " + std::string(why) +
                " Configurez une clé de fournisseur IA dans votre profil pour l'utiliser."};
}

// An empty summary becomes an invalid_request error rather than an empty answer.
engine_result<std::string> summary_of(std::string_view text, std::string_view title) {
    auto s = summarize(text, title);
    if (s.text.empty()) return invalid("Le texte ne contient aucune phrase à résumer.");
    return s.text;
}

}  // namespace

// The text is trimmed and checked before the command is looked at, so blank text reports "no text"
// even for an unknown command. Command names must match exactly, and `context` is not read here.
engine_result<note_command_answer> run_note_command(const note_command_request& request,
                                                    const spell_checker* speller, date today) {
    std::string_view text = trim(request.text);
    if (text.empty()) return invalid("Aucun texte à traiter");
    note_command_answer answer;
    if (request.command == "summarize") {
        auto s = summary_of(text, request.note_title);
        if (!s) return s.error();
        answer.text = std::move(s).value();
        return answer;
    }
    if (request.command == "extract-tasks") {
        answer.is_task_list = true;
        answer.tasks = extract_tasks(text, today);
        return answer;
    }
    if (request.command == "fix-grammar") {
        if (speller == nullptr)
            return unsupported("Corriger",
                               "les dictionnaires orthographiques ne sont pas installés.");
        // Only the corrected text is kept; the checker's list of corrections is dropped.
        answer.text = speller->correct(text).text;
        return answer;
    }
    // These three commands always fail with kind unsupported, whatever the text.
    if (request.command == "expand")
        return unsupported("Développer", "ajouter du contenu demande un modèle de langage.");
    if (request.command == "rephrase")
        return unsupported("Reformuler", "réécrire un texte demande un modèle de langage.");
    if (request.command == "translate")
        return unsupported("Traduire", "traduire demande un modèle de langage.");
    return invalid("Commande inconnue : " + request.command);
}

// The action is checked first, so an unknown action fails even on an empty transcription. A valid
// action on a blank transcription returns an empty summary and no tasks instead of an error;
// "both" runs both steps.
engine_result<voice_analysis> analyze_voice(std::string_view transcription, std::string_view action,
                                            date today) {
    if (action != "summary" && action != "tasks" && action != "both") {
        return invalid("Action inconnue : " + std::string(action));
    }
    voice_analysis out;
    if (trim(transcription).empty()) return out;
    if (action != "tasks")
        out.summary = summarize(transcription, {}, {.max_length = 400, .max_sentences = 3}).text;
    if (action != "summary") out.tasks = extract_tasks(transcription, today);
    return out;
}

}  // namespace orvanta::ai::local
