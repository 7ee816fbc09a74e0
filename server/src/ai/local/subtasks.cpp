// Composition of sub-tasks and prompts; see subtasks.hpp. Only the task's words and a few fixed
// phase verbs are used, so every output can be traced back to the input.
#include "subtasks.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_set>

#include "markdown_lines.hpp"
#include "task_extraction.hpp"
#include "text.hpp"

namespace orvanta::ai::local {
namespace {

// Filled only by read_shape. Items come from the description's list lines when there are at least
// two; otherwise they are split out of an enumeration in the object or the description. Head is
// set only when that enumeration sat in the title.
struct task_shape {
    std::string title;
    std::string verb;    // leading action verb as written, or empty
    std::string object;  // the title without its verb
    std::string head;    // the title before an "avec"/":" enumeration
    std::vector<std::string> items;
    bool items_are_steps = false;     // "puis", "ensuite": keep the order and say so
    bool items_extend_title = false;  // "X avec a, b": items are parts of X
    std::vector<std::string> keywords;
};

// Splits an enumeration into trimmed items. Sequence joiners are applied first and are the only
// ones that set sequential, which is or-ed in, so the caller must start it false. Example:
// "maquette, puis code et tests" splits on ", puis " into "maquette" and "code et tests", making
// sequential true, then on " et " into three items.
std::vector<std::string> split_items(std::string_view text, bool& sequential) {
    static constexpr std::array<std::string_view, 8> joiners = {
        ", puis ", " puis ", ", ensuite ", " ensuite ",
        ", then ", " then ", " et enfin ", " and finally "};
    static constexpr std::array<std::string_view, 6> separators = {", ",    "; ",  " et ",
                                                                   " and ", " + ", " & "};
    std::vector<std::string> parts{std::string(text)};
    // Replaces every part by its pieces around sep and reports whether sep occurred in any part.
    auto split_all = [&](std::string_view sep) {
        std::vector<std::string> next;
        bool split = false;
        for (const auto& p : parts) {
            std::size_t start = 0;
            std::size_t at;
            while ((at = p.find(sep, start)) != std::string::npos) {
                next.push_back(p.substr(start, at - start));
                start = at + sep.size();
                split = true;
            }
            next.push_back(p.substr(start));
        }
        parts = std::move(next);
        return split;
    };
    // Each comma form comes before its bare form, so ", puis " is removed whole instead of leaving
    // a comma on the previous item.
    for (auto j : joiners) sequential |= split_all(j);
    for (auto s : separators) split_all(s);
    std::vector<std::string> out;
    for (auto& p : parts) {
        std::string item(trim(p));
        while (!item.empty() && (item.back() == '.' || item.back() == ',')) item.pop_back();
        // Trailing periods and commas are dropped. Pieces with no word, such as the empty piece
        // between two adjacent separators, are not kept.
        if (!word_spans(item).empty()) out.push_back(item);
    }
    return out;
}

// Reads the title's leading verb and its object, then the items. Keywords are drawn from the title
// and the description together.
task_shape read_shape(std::string_view title, std::string_view description) {
    task_shape shape;
    shape.title = std::string(trim(title));
    auto words = word_spans(shape.title);
    // The object is the title minus its first word, which starts_with_action_verb requires to
    // begin at the first byte.
    if (!words.empty() && starts_with_action_verb(shape.title)) {
        shape.verb = std::string(words[0].text);
        shape.object =
            std::string(trim(std::string_view(shape.title).substr(words[0].text.size())));
    } else {
        shape.object = shape.title;
    }

    for (const auto& line : parse_markdown_lines(description)) {
        // Checked checkboxes are finished work and never become items.
        bool listed = line.kind == line_kind::bullet || line.kind == line_kind::numbered ||
                      (line.kind == line_kind::checkbox && !line.checked);
        if (listed && !word_spans(line.content).empty()) shape.items.emplace_back(line.content);
        // Any numbered line marks the items as ordered steps.
        shape.items_are_steps |= line.kind == line_kind::numbered;
    }
    // A single list line is no enumeration, so it is discarded along with the step flag before the
    // fallback is tried.
    if (shape.items.size() < 2) {
        shape.items.clear();
        shape.items_are_steps = false;
        // An enumeration in the object, after a colon, or after "avec"/"with".
        for (std::string_view source : {std::string_view(shape.object), trim(description)}) {
            std::string_view list = source;
            static constexpr std::array<std::string_view, 7> leads = {
                ": ", " avec ", " with ", " including ", " comprenant ", " incluant ", " dont "};
            bool extends = false;
            // Leads are tried in array order, not by position, so ": " wins over " avec " wherever
            // each occurs. Only the first lead found is used.
            for (auto lead : leads) {
                std::size_t at = source.find(lead);
                if (at != std::string_view::npos) {
                    list = source.substr(at + lead.size());
                    // Only an enumeration cut from the object extends the title; the pointer
                    // comparison tells the two sources apart. The object then keeps only the text
                    // before the lead, and head becomes "verb object".
                    extends = source.data() == shape.object.data();
                    if (extends) {
                        shape.object = std::string(trim(source.substr(0, at)));
                        shape.head =
                            shape.verb.empty() ? shape.object : shape.verb + " " + shape.object;
                    }
                    break;
                }
            }
            bool sequential = false;
            auto items = split_items(
                split_sentences(list).empty() ? list : split_sentences(list).front(), sequential);
            if (items.size() >= 2) {
                shape.items = items;
                shape.items_are_steps = sequential;
                shape.items_extend_title = extends;
                break;
            }
        }
    }

    // Keywords are words of at least three bytes once folded, excluding stopwords and action
    // verbs. They are counted by folded form but kept with the spelling first seen.
    std::map<std::string, int> counts;
    std::vector<std::string> order;
    // The spans view into `text`, which must outlive the loop.
    const std::string text = std::string(title) + " " + std::string(description);
    for (const auto& w : word_spans(text)) {
        std::string f = fold(w.text);
        if (f.size() < 3 || is_stopword(f) || starts_with_action_verb(w.text)) continue;
        if (counts[f]++ == 0) order.emplace_back(w.text);
    }
    // The stable sort ranks by count and leaves ties in first-appearance order, so the five kept
    // are the most repeated, earliest first.
    std::stable_sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
        return counts[fold(a)] > counts[fold(b)];
    });
    if (order.size() > 5) order.resize(5);
    shape.keywords = order;
    return shape;
}

// Example: {"a", "b", "c"} gives "a, b et c"; one item gives that item alone, and none gives an
// empty string.
std::string joined(const std::vector<std::string>& items, std::string_view last_sep = " et ") {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += i + 1 == items.size() ? std::string(last_sep) : ", ";
        out += items[i];
    }
    return out;
}

std::string quoted(std::string_view s) { return "« " + std::string(s) + " »"; }

// Phase verbs by kind of work, chosen from the title's verb.
std::vector<std::array<std::string_view, 2>> phases_for(std::string_view verb) {
    // Entries are lower-case and unaccented, the form they are compared in after fold. A building
    // verb gets four phases, a writing verb three, and anything else, including no verb, the three
    // general ones. Each pair holds the sub-task's leading verb and the opening of its
    // description.
    static const std::unordered_set<std::string_view> building = {
        "creer",      "developper", "implementer", "coder",    "integrer",
        "construire", "build",      "implement",   "create",   "develop",
        "deployer",   "migrer",     "configurer",  "installer"};
    static const std::unordered_set<std::string_view> writing = {
        "ecrire", "rediger", "documenter", "write", "draft", "preparer", "presenter", "publier"};
    std::string f = fold(verb);
    if (building.contains(f)) {
        return {{"Concevoir", "Définir le périmètre, les choix techniques et le découpage de"},
                {"Implémenter", "Réaliser"},
                {"Tester", "Écrire et passer les tests (cas nominaux et cas limites) de"},
                {"Déployer", "Mettre en service et vérifier en conditions réelles"}};
    }
    if (writing.contains(f)) {
        return {{"Rassembler les sources pour",
                 "Réunir les informations et les chiffres nécessaires à"},
                {"Rédiger", "Écrire une première version de"},
                {"Relire", "Relire, corriger et faire valider"}};
    }
    return {{"Préparer", "Rassembler les informations, les accès et le matériel nécessaires pour"},
            {"Réaliser", "Effectuer le travail principal de"},
            {"Vérifier", "Contrôler le résultat et corriger les écarts de"}};
}

}  // namespace

// With items, this yields one sub-task per item plus a closing check, so n items give n + 1.
// Without items, it yields one sub-task per phase of the title's verb.
std::vector<generated_subtask> generate_subtasks(std::string_view title,
                                                 std::string_view description) {
    auto shape = read_shape(title, description);
    std::vector<generated_subtask> out;
    if (word_spans(shape.title).empty()) return out;
    std::string whole = quoted(shape.title);

    if (!shape.items.empty()) {
        std::size_t n = shape.items.size();
        for (std::size_t i = 0; i < n; ++i) {
            const std::string& item = shape.items[i];
            std::string sub_title;
            // An item that has its own verb stands alone; otherwise it takes the title's head or
            // verb. Example: "Créer la page avec login, menu" gives head "Créer la page" and the
            // sub-tasks "Créer la page : login", "Créer la page : menu", then "Vérifier l'ensemble
            // : la page".
            if (starts_with_action_verb(item)) {
                sub_title = capitalize_first(item);
            } else if (shape.items_extend_title) {
                sub_title = capitalize_first(shape.head) + " : " + item;
            } else if (!shape.verb.empty()) {
                sub_title = capitalize_first(shape.verb) + " " + item;
            } else {
                sub_title = capitalize_first(item);
            }
            std::string desc =
                (shape.items_are_steps
                     ? "Étape " + std::to_string(i + 1) + " sur " + std::to_string(n)
                     : "Partie " + std::to_string(i + 1) + " sur " + std::to_string(n)) +
                " de " + whole + ".";
            // Each step after the first names the item it follows.
            if (shape.items_are_steps && i > 0)
                desc += " À faire après : " + shape.items[i - 1] + ".";
            out.push_back({sub_title, desc});
        }
        out.push_back({"Vérifier l'ensemble : " + shape.object,
                       "Contrôler que " + joined(shape.items) +
                           " sont terminés et cohérents, puis clore " + whole + "."});
        return out;
    }

    // Phase mode. The first description sentence and the keywords go only into the first phase's
    // description, since out is empty only then.
    std::string context;
    auto sentences = split_sentences(description);
    if (!sentences.empty()) context = " Point de départ : " + std::string(sentences.front());
    if (!shape.keywords.empty()) context += " Mots-clés : " + joined(shape.keywords, ", ") + ".";
    // Without a verb, the whole quoted title follows each phase verb. With one, only the object
    // follows, its first letter lowered.
    std::string object = shape.verb.empty() ? quoted(shape.title) : lower_first(shape.object);
    for (const auto& [verb, what] : phases_for(shape.verb)) {
        std::string sub = std::string(verb) + " " + object;
        std::string desc = std::string(what) + " " + whole + ".";
        if (out.empty()) desc += context;
        out.push_back({sub, desc});
    }
    return out;
}

// Always yields four prompts in a fixed order: implementation, testing, documentation,
// optimization. Each is titled by its verb followed by the title with its first letter lowered.
std::vector<prompt_suggestion> suggest_prompts(std::string_view title,
                                               std::string_view description) {
    auto shape = read_shape(title, description);
    std::vector<prompt_suggestion> out;
    if (word_spans(shape.title).empty()) return out;
    std::string task = quoted(shape.title);
    // Context is added only when the description holds more than white space; parts only when
    // read_shape found items.
    std::string detail =
        trim(description).empty() ? "" : " Contexte : " + std::string(trim(description));
    std::string parts = shape.items.empty() ? "" : " Elle comprend : " + joined(shape.items) + ".";
    // The testing and optimization prompts focus on the keywords, or on the whole title when no
    // word qualified.
    std::string focus = shape.keywords.empty() ? shape.title : joined(shape.keywords, ", ");

    out.push_back(
        {"Implémenter " + lower_first(shape.title), "implementation",
         "Je travaille sur la tâche " + task + "." + parts + detail +
             " Propose une implémentation pas à pas : les fichiers à créer ou modifier, le code "
             "principal commenté et les points d'attention."});
    out.push_back(
        {"Tester " + lower_first(shape.title), "testing",
         "Écris des tests pour la tâche " + task + "." + parts +
             " Couvre les cas nominaux, les cas limites et les erreurs attendues, en particulier "
             "autour de : " +
             focus + "."});
    out.push_back({"Documenter " + lower_first(shape.title), "documentation",
                   "Rédige la documentation de " + task +
                       " : objectif, utilisation, exemples et limites connues." + parts + detail});
    out.push_back({"Optimiser " + lower_first(shape.title), "optimization",
                   "Analyse la réalisation de " + task +
                       " et propose des optimisations mesurables (performance, lisibilité, coûts) "
                       "en justifiant "
                       "chacune ; concentre-toi sur : " +
                       focus + "."});
    return out;
}

}  // namespace orvanta::ai::local
