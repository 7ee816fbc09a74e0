// Scoring and explanation of task priorities; see prioritize.hpp. Deadlines dominate, then
// urgency words, then work already started; the user's own priority breaks the remaining ties so
// a task without any signal keeps the rank and priority the user gave it.
#include "prioritize.hpp"

#include <algorithm>
#include <numeric>

namespace orvanta::ai::local {
namespace {

// Chooses between a French and an English literal by the language given; the returned views refer
// to string literals.
struct wording {
    language lang;
    std::string_view operator()(std::string_view fr, std::string_view en) const {
        return lang == language::fr ? fr : en;
    }
};

// Any value other than high or low reads as Medium.
std::string label(priority p, wording w) {
    switch (p) {
        case priority::high:
            return std::string(w("Haute", "High"));
        case priority::low:
            return std::string(w("Basse", "Low"));
        default:
            return std::string(w("Moyenne", "Medium"));
    }
}

// Joins the terms with ", ", wrapping each in « » for French and in double quotes otherwise.
std::string quoted(const std::vector<std::string>& terms, wording w) {
    std::string out;
    for (const auto& t : terms) {
        if (!out.empty()) out += ", ";
        out += w.lang == language::fr ? "« " + t + " »" : "\"" + t + "\"";
    }
    return out;
}

// Per-task result: score orders the tasks, suggested is the proposed priority, and reasons become
// the explanation in the order they were pushed.
struct assessment {
    double score = 0;
    priority suggested = priority::medium;
    std::vector<std::string> reasons;
    bool pressing = false;  // overdue or due within a day
};

// Title and description are read together for urgency words and written dates. A priority that
// cannot be parsed counts as medium.
assessment assess(const task_to_rank& task, date today, wording w) {
    assessment a;
    std::string text = task.title + "\n" + task.description;
    auto signals = read_urgency(text, today);
    priority current = parse_priority(task.priority).value_or(priority::medium);

    // A due date field wins over a date found in the text. When the text's date is used, its
    // phrase is added in parentheses to the reason.
    std::optional<date> due = task.due_date ? task.due_date : signals.due;
    if (due) {
        int days = days_between(today, *due);
        std::string when = task.due_date ? "" : " (" + signals.due_phrase + ")";
        if (days < 0) {
            // Overdue tasks score 8 plus 0.2 per day late, counting at most 14 days: 3 days late
            // gives 8.6, a month late gives 10.8. Today gives 7 and tomorrow 6, so an overdue
            // deadline always scores above them.
            a.score += 8 + std::min(-days, 14) * 0.2;
            a.reasons.push_back(std::string(w("échéance dépassée de ", "overdue by ")) +
                                std::to_string(-days) + std::string(w(" jour", " day")) +
                                (days < -1 ? "s" : "") + when);
        } else if (days <= 1) {
            a.score += 7 - days;
            a.reasons.push_back(std::string(days == 0 ? w("à rendre aujourd'hui", "due today")
                                                      : w("à rendre demain", "due tomorrow")) +
                                when);
        } else if (days <= 7) {
            // Within a week the score falls from 3.4 at two days to 1.9 at seven; beyond a week it
            // is a flat 1.
            a.score += 4 - days * 0.3;
            a.reasons.push_back(std::string(w("échéance dans ", "due in ")) + std::to_string(days) +
                                std::string(w(" jours", " days")) + when);
        } else {
            a.score += 1;
            a.reasons.push_back(std::string(w("échéance lointaine (", "distant deadline (")) +
                                std::to_string(days) + std::string(w(" jours)", " days)")));
        }
        // Pressing covers overdue, today and tomorrow. It only feeds the count in the overall
        // strategy.
        a.pressing = days <= 1;
    }
    // Urgency words add 4 and relaxed words take away 2. An undated "urgent" task at medium scores
    // 4.5, between a medium task due in two days (3.4 + 0.5 = 3.9) and one due tomorrow (6.5).
    if (!signals.urgent_terms.empty()) {
        a.score += 4;
        a.reasons.push_back(std::string(w("mots d'urgence : ", "urgency words: ")) +
                            quoted(signals.urgent_terms, w));
    }
    if (!signals.relaxed_terms.empty()) {
        a.score -= 2;
        a.reasons.push_back(
            std::string(w("formulée comme non pressante : ", "worded as not pressing: ")) +
            quoted(signals.relaxed_terms, w));
    }
    if (task.status == "in-progress") {
        a.score += 1.5;
        a.reasons.push_back(std::string(w("déjà en cours : la terminer libère de l'attention",
                                          "already in progress: finishing it frees attention")));
    }
    // Adds 1, 0.5 or 0, so among tasks with equal signals high sorts before medium, which sorts
    // before low.
    a.score += current == priority::high ? 1.0 : current == priority::medium ? 0.5 : 0.0;

    // priority_from_signals first sees the text's own date. When the task has a due date field, it
    // is run again with that date in its place, so the suggestion rests on the same deadline as
    // the score. If it gives nothing, the current priority is kept.
    auto from_signals = priority_from_signals(signals, today);
    if (task.due_date) {
        urgency_signals with_field = signals;
        with_field.due = task.due_date;
        from_signals = priority_from_signals(with_field, today);
    }
    a.suggested = from_signals.value_or(current);
    // A vague "later" does not overrule a priority the user raised by hand unless nothing else
    // speaks.
    if (from_signals == priority::low && current == priority::high) a.suggested = priority::medium;
    return a;
}

}  // namespace

// When no language is given, one is detected from all titles and descriptions joined together.
// Each task is assessed once, then the indices are sorted by score.
prioritization prioritize_tasks(std::span<const task_to_rank> tasks, date today,
                                std::optional<language> lang) {
    if (!lang) {
        std::string all;
        for (const auto& t : tasks) all += t.title + " " + t.description + " ";
        lang = detect_language(all);
    }
    wording w{*lang};
    std::vector<assessment> assessed;
    for (const auto& t : tasks) assessed.push_back(assess(t, today, w));

    std::vector<std::size_t> order(tasks.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps equal scores in their input order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return assessed[a].score > assessed[b].score;
    });

    prioritization out;
    int raised = 0, lowered = 0, pressing = 0;
    // The rank in the answer starts at 1. raised and lowered compare priorities by the enum's
    // order, the same comparison that chooses between "raised" and "lowered" in the wording.
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const auto& t = tasks[order[rank]];
        const auto& a = assessed[order[rank]];
        priority current = parse_priority(t.priority).value_or(priority::medium);
        std::string explanation;
        if (a.reasons.empty()) {
            explanation =
                std::string(w("Aucune échéance ni mot d'urgence : priorité actuelle conservée (",
                              "No deadline or urgency words: current priority kept (")) +
                label(current, w) + ").";
        } else {
            // Reasons are joined with "; " and the first one is capitalised, e.g. "Due tomorrow;
            // urgency words: "asap"", followed by ". " and the verdict on the priority.
            for (const auto& r : a.reasons) {
                explanation += explanation.empty() ? capitalize_first(r) : "; " + r;
            }
            explanation += ". ";
            if (a.suggested == current) {
                explanation += std::string(w("Priorité ", "Priority ")) + label(current, w) +
                               std::string(w(" confirmée.", " confirmed."));
            } else {
                explanation +=
                    std::string(a.suggested > current
                                    ? w("Priorité relevée de ", "Priority raised from ")
                                    : w("Priorité abaissée de ", "Priority lowered from ")) +
                    label(current, w) + std::string(w(" à ", " to ")) + label(a.suggested, w) + ".";
            }
        }
        raised += a.suggested > current;
        lowered += a.suggested < current;
        pressing += a.pressing;
        out.prioritized_tasks.push_back(
            {t.id, a.suggested, static_cast<int>(rank) + 1, std::move(explanation)});
    }

    // With no tasks, the strategy still reads "0 task(s)" followed by the sentence for nothing
    // pressing.
    auto n = [](int v) { return std::to_string(v); };
    if (w.lang == language::fr) {
        out.overall_strategy =
            "Moteur local : " + n(static_cast<int>(tasks.size())) +
            " tâche(s) classée(s) d'après les échéances, les mots d'urgence, le statut et la "
            "priorité actuelle. ";
        out.overall_strategy +=
            pressing > 0 ? n(pressing) + " tâche(s) en retard ou dues sous 24 h passent en tête ; "
                         : "Aucune tâche en retard ni due sous 24 h ; ";
        out.overall_strategy +=
            n(raised) + " priorité(s) relevée(s), " + n(lowered) + " abaissée(s).";
    } else {
        out.overall_strategy =
            "Local engine: " + n(static_cast<int>(tasks.size())) +
            " task(s) ranked by deadlines, urgency words, status and current priority. ";
        out.overall_strategy += pressing > 0
                                    ? n(pressing) + " overdue or due within 24 h come first; "
                                    : "Nothing is overdue or due within 24 h; ";
        out.overall_strategy += n(raised) + " priority(ies) raised, " + n(lowered) + " lowered.";
    }
    return out;
}

}  // namespace orvanta::ai::local
