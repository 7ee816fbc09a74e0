// The note editor's writing commands and the voice analysis as run by the local engine.
#include "note_commands.hpp"

#include <gtest/gtest.h>

#include "spelling.hpp"

namespace orvanta::ai::local {
namespace {

using namespace std::chrono;

// A fixed date keeps words like "demain" and "vendredi" resolving the same way on every run.
constexpr date k_today{year(2025), March, day(12)};

TEST(RunNoteCommand, RunsWhatTheEngineCanDo) {
    spell_checker speller;
    const std::string note =
        "Le budget du trimestre a été présenté à l'équipe. Il faut envoyer le compte rendu demain. "
        "Le budget des salons sera réduit au trimestre prochain.";
    // The summary must keep the word "budget" and be no longer than the note.
    auto summary = run_note_command({"summarize", note, note, "Budget"}, &speller, k_today);
    ASSERT_TRUE(summary);
    EXPECT_FALSE(summary.value().is_task_list);
    EXPECT_NE(summary.value().text.find("budget"), std::string::npos);
    EXPECT_LE(summary.value().text.size(), note.size());

    // Only the "Il faut" sentence becomes a task; the lead words are dropped and the rest is
    // capitalised.
    auto tasks = run_note_command({"extract-tasks", note, note, ""}, &speller, k_today);
    ASSERT_TRUE(tasks);
    ASSERT_TRUE(tasks.value().is_task_list);
    ASSERT_EQ(tasks.value().tasks.size(), 1u);
    EXPECT_EQ(tasks.value().tasks[0].title, "Envoyer le compte rendu demain");
    EXPECT_EQ(tasks.value().tasks[0].level, priority::high);

    // With the spell checker present, "budjet" becomes "budget" and the rest of the sentence is
    // left as it is.
    auto fixed =
        run_note_command({"fix-grammar", "Le budjet est validé.", "", ""}, &speller, k_today);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed.value().text, "Le budget est validé.");
}

// Without a spell checker the grammar command is unsupported and its message names the
// dictionaries. Expand, rephrase and translate are always unsupported. Blank text and heading-only
// text are invalid_request, and an unknown command names itself in the message.
TEST(RunNoteCommand, RefusesWhatNeedsAModelOrBadInput) {
    struct row {
        const char* command;
        const char* text;
        engine_error::kind kind;
        const char* message_part;
    };
    for (const auto& [command, text, kind, message_part] : std::initializer_list<row>{
             {"expand", "Un texte.", engine_error::kind::unsupported,
              "« Développer » n'est pas disponible"},
             {"rephrase", "Un texte.", engine_error::kind::unsupported, "« Reformuler »"},
             {"translate", "Un texte.", engine_error::kind::unsupported, "« Traduire »"},
             {"fix-grammar", "Un texte.", engine_error::kind::unsupported, "dictionnaires"},
             {"summarize", "   ", engine_error::kind::invalid_request, "Aucun texte à traiter"},
             {"summarize", "# Titre\n", engine_error::kind::invalid_request, "aucune phrase"},
             {"dance", "Un texte.", engine_error::kind::invalid_request,
              "Commande inconnue : dance"},
         }) {
        // Each row passes a null spell checker and an empty last field.
        auto r = run_note_command({command, text, text, ""}, nullptr, k_today);
        ASSERT_FALSE(r) << command;
        EXPECT_EQ(r.error().what, kind) << command;
        EXPECT_NE(r.error().message.find(message_part), std::string::npos) << r.error().message;
    }
}

// The "Je dois" and "Il faut" sentences become tasks with their lead words stripped, while the
// opening statement does not. "urgent" marks the second task high.
TEST(AnalyzeVoice, SummarisesAndFindsSpokenTasks) {
    const char* spoken =
        "Alors pour le salon de juin on a validé le stand. Je dois réserver l'hôtel avant "
        "vendredi. "
        "Il faut aussi commander les flyers, c'est urgent.";
    auto both = analyze_voice(spoken, "both", k_today);
    ASSERT_TRUE(both);
    EXPECT_FALSE(both.value().summary.empty());
    ASSERT_EQ(both.value().tasks.size(), 2u);
    EXPECT_EQ(both.value().tasks[0].title, "Réserver l'hôtel avant vendredi");
    EXPECT_EQ(both.value().tasks[1].title, "Aussi commander les flyers, c'est urgent");
    EXPECT_EQ(both.value().tasks[1].level, priority::high);
    // The "summary" action yields no tasks, and an unknown action fails outright.
    EXPECT_TRUE(analyze_voice(spoken, "summary", k_today).value().tasks.empty());
    EXPECT_FALSE(analyze_voice(spoken, "sing", k_today));
}

}  // namespace
}  // namespace orvanta::ai::local
