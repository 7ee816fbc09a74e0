// Urgency words, dates and the priority they call for, resolved against a fixed day.
#include "urgency.hpp"

#include <gtest/gtest.h>

namespace orvanta::ai::local {
namespace {

using namespace std::chrono;

// Wednesday 12 March 2025.
constexpr date k_today{year(2025), March, day(12)};

TEST(ReadUrgency, ResolvesWrittenDates) {
    struct row {
        const char* text;
        date due;
        const char* phrase;
    };
    // Rows pair a text with the expected date and the phrase reported as matched. From Wednesday
    // 12 March, "demain" is the 13th and "vendredi" the 14th. "mercredi prochain" is the 19th
    // rather than today, reported as just "mercredi". "dans 3 jours" is the 15th and "cette
    // semaine" is Sunday the 16th. A day and month with no year stay in 2025 unless already past,
    // so "05/01" lands on 5 January 2026. Of two ISO dates, the earlier, 30 March, is chosen.
    for (const auto& [text, due, phrase] : std::initializer_list<row>{
             {"Envoyer le devis demain matin", date{year(2025), March, day(13)}, "demain"},
             {"Appeler Paul aujourd'hui", k_today, "aujourd'hui"},
             {"Rendre le rapport vendredi", date{year(2025), March, day(14)}, "vendredi"},
             {"Réunion mercredi prochain", date{year(2025), March, day(19)}, "mercredi"},
             {"Livrer le 3 avril", date{year(2025), April, day(3)}, "3 avril"},
             {"Livrer le 1er mai 2026", date{year(2026), May, day(1)}, "1er mai 2026"},
             {"Deadline March 20", date{year(2025), March, day(20)}, "March 20"},
             {"Payer avant le 15/03", date{year(2025), March, day(15)}, "15/03"},
             {"Payer avant le 05/01", date{year(2026), January, day(5)}, "05/01"},
             {"Audit le 2025-04-01 puis le 2025-03-30", date{year(2025), March, day(30)},
              "2025-03-30"},
             {"Finir dans 3 jours", date{year(2025), March, day(15)}, "dans 3 jours"},
             {"Finir cette semaine", date{year(2025), March, day(16)}, "cette semaine"},
         }) {
        auto s = read_urgency(text, k_today);
        ASSERT_TRUE(s.due.has_value()) << text;
        EXPECT_EQ(*s.due, due) << text;
        EXPECT_EQ(s.due_phrase, phrase) << text;
    }
    // A decimal, a fraction and a bare count must not be taken for dates.
    EXPECT_FALSE(
        read_urgency("Version 3.5, ratio 2/3 du budget, 12 pommes", k_today).due.has_value());
}

TEST(PriorityFromSignals, FollowsWordsAndDeadlines) {
    struct row {
        const char* text;
        std::optional<priority> expected;
    };
    // "URGENT", "ASAP" and "important" give high, as does a due date tomorrow or one already
    // passed (10 March). Monday the 17th, five days out, gives medium. "pas urgent" and "plus
    // tard" give low. A near date outweighs "si possible", and no signal gives no priority.
    for (const auto& [text, expected] : std::initializer_list<row>{
             {"URGENT : corriger la prod", priority::high},
             {"Répondre au client ASAP", priority::high},
             {"Point important avec la direction", priority::high},
             {"Envoyer le devis demain", priority::high},
             {"Payer la facture du 10/03", priority::high},  // already late
             {"Préparer la démo lundi", priority::medium},
             {"Ranger le bureau, pas urgent", priority::low},
             {"Lire cet article plus tard", priority::low},
             {"Trier les photos si possible demain", priority::high},  // the date wins
             {"Mettre à jour le wiki", std::nullopt},
         }) {
        // priority_from_signals reads only what read_urgency found, using the same fixed day.
        EXPECT_EQ(priority_from_signals(read_urgency(text, k_today), k_today), expected) << text;
    }
}

TEST(ReadUrgency, ReportsTermsAsWritten) {
    auto s = read_urgency("Très URGENT, à faire au plus vite !!", k_today);
    // Terms keep the casing they had in the text, and a run of "!!" counts as one term.
    EXPECT_EQ(s.urgent_terms, (std::vector<std::string>{"URGENT", "au plus vite", "!!"}));
    // The negated "pas urgent" yields no urgent term.
    EXPECT_TRUE(read_urgency("pas urgent du tout", k_today).urgent_terms.empty());
}

}  // namespace
}  // namespace orvanta::ai::local
