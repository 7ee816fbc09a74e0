// Task extraction rules; see task_extraction.hpp. Each rule reads one markdown line (or one
// sentence of prose) and either yields a task title or nothing; priorities are read afterwards
// from the whole line so "urgent" in a detail still counts.
#include "task_extraction.hpp"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_set>

#include "markdown_lines.hpp"
#include "text.hpp"

namespace orvanta::ai::local {
namespace {

// Holds folded forms, lower-case and unaccented, which are matched against folded words. French
// infinitives, some irregular imperatives and English imperatives share one set, so either
// language is recognised.
const std::unordered_set<std::string_view>& action_verbs() {
    static const std::unordered_set<std::string_view> verbs = {
        // French infinitives
        "appeler", "envoyer", "preparer", "faire", "verifier", "contacter", "ecrire", "rediger",
        "relire", "corriger", "mettre", "finir", "terminer", "finaliser", "acheter", "reserver",
        "organiser", "planifier", "prevoir", "creer", "ajouter", "supprimer", "installer",
        "configurer", "tester", "deployer", "livrer", "publier", "valider", "confirmer", "demander",
        "relancer", "repondre", "payer", "commander", "prendre", "fixer", "programmer", "lancer",
        "analyser", "etudier", "rechercher", "chercher", "trouver", "nettoyer", "ranger",
        "imprimer", "signer", "remplir", "soumettre", "rendre", "partager", "presenter", "discuter",
        "definir", "documenter", "rappeler", "recontacter", "inscrire", "renouveler", "implementer",
        "integrer", "migrer", "optimiser", "revoir", "lire", "reviser", "mettre", "completer",
        "transmettre", "informer", "prevenir", "regler", "resoudre", "tester", "planter", "arroser",
        "reparer", "remplacer", "recuperer", "telecharger", "sauvegarder", "archiver", "trier",
        "classer", "noter", "former", "recruter", "embaucher", "negocier", "budgeter", "chiffrer",
        "estimer", "concevoir", "developper", "coder", "refactorer", "securiser", "mesurer",
        "exporter", "importer", "convertir", "choisir", "selectionner", "comparer", "construire",
        "reunir", "rassembler", "collecter", "decider", "animer", "accueillir",
        // irregular French imperatives
        "envoie", "fais", "mets", "ecris", "relis", "prends", "lis", "finis", "reponds", "appelle",
        "rappelle", "achete", "faites", "prenez", "mettez", "ecrivez", "lisez",
        // English imperatives
        "call", "send", "prepare", "write", "check", "review", "fix", "update", "buy", "book",
        "schedule", "plan", "create", "add", "remove", "install", "configure", "test", "deploy",
        "ship", "publish", "validate", "confirm", "ask", "follow", "reply", "answer", "pay",
        "order", "finish", "complete", "draft", "clean", "email", "contact", "submit", "share",
        "present", "discuss", "define", "document", "remind", "renew", "implement", "integrate",
        "migrate", "optimize", "read", "learn", "investigate", "research", "find", "organize",
        "set", "make", "get", "print", "sign", "fill", "design", "build", "refactor", "measure"};
    return verbs;
}

// Lower-case French and English determiners. "l" stands for an elided "l'" once
// looks_like_infinitive_clause has cut it to its letter.
const std::unordered_set<std::string_view>& determiners() {
    static const std::unordered_set<std::string_view> words = {
        "le",  "la",    "les", "l",     "un",   "une",   "des",  "du",   "au",    "aux",
        "mon", "ma",    "mes", "ton",   "ta",   "tes",   "son",  "sa",   "ses",   "ce",
        "cet", "cette", "ces", "notre", "nos",  "votre", "vos",  "leur", "leurs", "the",
        "a",   "an",    "my",  "our",   "your", "this",  "that", "these"};
    return words;
}

// Headings or lead-in lines that announce a list of tasks.
constexpr std::array<std::string_view, 12> k_task_sections = {
    "taches",  "tache",        "a faire",           "todo",       "to do",         "to-do",
    "actions", "action items", "prochaines etapes", "next steps", "plan d'action", "suivi"};

// Markers written in front of a task.
constexpr std::array<std::string_view, 9> k_markers = {
    "todo", "to do", "to-do", "a faire", "action", "fixme", "@todo", "tache", "task"};

// Phrases that state an obligation; the task is what follows.
constexpr std::array<std::string_view, 24> k_intents = {
    "il faut",        "il faudrait",     "je dois",         "on doit",          "nous devons",
    "tu dois",        "vous devez",      "n'oublie pas de", "n'oubliez pas de", "ne pas oublier de",
    "penser a",       "pense a",         "pensez a",        "je dois encore",   "il reste a",
    "on doit encore", "we need to",      "i need to",       "we must",          "need to",
    "remember to",    "don't forget to", "make sure to",    "we should"};

// Expects a folded word. Besides exact members, it accepts a word that becomes one by appending
// "r", or by replacing a final "ez" with "er". Example: "preparez" becomes "preparer".
bool is_verb(std::string_view w) {
    const auto& verbs = action_verbs();
    if (verbs.contains(w)) return true;
    std::string s(w);
    if (verbs.contains(s + "r")) return true;  // "prepare" → "preparer", "verifie" → "verifier"
    if (s.ends_with("ez") && verbs.contains(s.substr(0, s.size() - 2) + "er")) return true;
    if (s.ends_with("e") && verbs.contains(s.substr(0, s.size() - 1) + "er"))
        return true;  // "envoie"
    return false;
}

// True when any section phrase matches starting at any word, so a heading only needs to contain
// one.
bool mentions_task_section(std::string_view text) {
    auto words = folded_words(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (auto phrase : k_task_sections) {
            if (match_phrase(words, i, phrase)) return true;
        }
    }
    return false;
}

// Text after a leading "TODO:"-style marker, or nothing when there is none.
std::optional<std::string_view> after_marker(std::string_view text) {
    auto words = folded_words(text);
    for (auto marker : k_markers) {
        std::size_t n = match_phrase(words, 0, marker);
        if (n == 0 && !(marker == "@todo" && fold(text).starts_with("@todo"))) continue;
        std::size_t end = n ? words[n - 1].end : 5;
        std::string_view rest = text.substr(end);
        // A marker is a marker only when punctuation or a space separates it from the task.
        std::size_t skip = rest.find_first_not_of(" :-\xE2\x80\x93\xC2\xA0)]");
        // Returns nothing when no text follows the separators, or when text is glued straight to
        // the marker.
        if (skip == std::string_view::npos || (skip == 0 && !rest.empty())) return std::nullopt;
        // "Tâche terminée" is prose; "Tâche : …" and "TODO …" are markers.
        bool punctuated = rest.substr(0, skip).find_first_of(":-)]\xE2") != std::string_view::npos;
        bool bare_marker = marker == "todo" || marker == "fixme" || marker == "@todo";
        if (!punctuated && !bare_marker && !rest.empty()) return std::nullopt;
        return trim(rest.substr(skip));
    }
    return std::nullopt;
}

// Returns the rest of the sentence after the first obligation phrase found, scanning words left to
// right and phrases in array order. A phrase that ends the sentence is skipped, since nothing
// follows it.
std::optional<std::string_view> after_intent(std::string_view sentence) {
    auto words = folded_words(sentence);
    for (std::size_t i = 0; i < words.size(); ++i) {
        for (auto phrase : k_intents) {
            std::size_t n = match_phrase(words, i, phrase);
            if (n == 0 || i + n >= words.size()) continue;
            std::string_view rest = sentence.substr(words[i + n - 1].end);
            return trim(rest);
        }
        // "n'oublie pas d'appeler": the preposition is elided into the next word.
        for (auto phrase : {"n'oublie pas", "n'oubliez pas", "ne pas oublier"}) {
            std::size_t n = match_phrase(words, i, phrase);
            if (n && i + n < words.size() && words[i + n].folded.starts_with("d'")) {
                std::string_view next = sentence.substr(words[i + n].begin);
                return next.substr(next.starts_with("d'") ? 2 : 4);  // "d'" or "d’"
            }
        }
    }
    return std::nullopt;
}

// True when a first word of more than three bytes ending in "er", "ir" or "re" is followed by a
// determiner. Example: "Envoyer le rapport" and "Lire la note" qualify. A single word never does.
bool looks_like_infinitive_clause(std::string_view text) {
    auto words = folded_words(text);
    if (words.size() < 2) return false;
    const std::string& first = words[0].folded;
    bool infinitive = first.size() > 3 &&
                      (first.ends_with("er") || first.ends_with("ir") || first.ends_with("re"));
    std::string second = words[1].folded;
    // An elided article is cut to its letter, so "l'équipe" matches "l".
    if (second.starts_with("l'") || second.starts_with("d'")) second = second.substr(0, 1);
    return infinitive && determiners().contains(second);
}

// Splits at the first separator, tried in array order, that has at least two words before it; the
// rest becomes the description. Example: "Appeler le client : parler du devis" gives the title
// "Appeler le client" and the description "parler du devis". "Note : x" is not split.
void split_detail(std::string_view text, extracted_task& task) {
    static constexpr std::array<std::string_view, 5> separators = {" : ", " \xE2\x80\x94 ",
                                                                   " \xE2\x80\x93 ", " -- ", " - "};
    std::string_view title = text;
    std::string_view detail;
    for (auto sep : separators) {
        std::size_t at = text.find(sep);
        if (at != std::string_view::npos && word_spans(text.substr(0, at)).size() >= 2) {
            title = text.substr(0, at);
            detail = text.substr(at + sep.size());
            break;
        }
    }
    // Trailing . ; , : are removed before the title is shortened to 160 and capitalised.
    std::string clean_title(trim(title));
    while (!clean_title.empty() && (clean_title.back() == '.' || clean_title.back() == ';' ||
                                    clean_title.back() == ',' || clean_title.back() == ':')) {
        clean_title.pop_back();
    }
    task.title = capitalize_first(shorten(trim(clean_title), 160));
    task.description = std::string(trim(detail));
}

}  // namespace

// The first word must start at byte 0, so leading spaces or punctuation prevent a match.
bool starts_with_action_verb(std::string_view text) {
    auto words = folded_words(text);
    return !words.empty() && words[0].begin == 0 && is_verb(words[0].folded);
}

std::vector<extracted_task> extract_tasks(std::string_view text, date today) {
    std::vector<extracted_task> tasks;
    std::set<std::string> seen;
    // Cleans and splits body, then reads urgency and due date from whole_line so that words
    // outside the title still count. Priority defaults to medium, and only the first task for each
    // folded title is kept.
    auto add = [&](std::string_view body, std::string_view whole_line) {
        std::string clean = strip_inline_markup(body);
        extracted_task task;
        split_detail(clean, task);
        if (word_spans(task.title).empty()) return;
        auto signals = read_urgency(whole_line, today);
        task.level = priority_from_signals(signals, today).value_or(priority::medium);
        task.due = signals.due;
        if (seen.insert(fold(task.title)).second) tasks.push_back(std::move(task));
    };

    // Set by section headings and lead-in lines. Only a later heading clears it; blank lines do
    // not.
    bool in_task_section = false;
    for (const auto& line : parse_markdown_lines(text)) {
        switch (line.kind) {
            case line_kind::blank:
            case line_kind::code:
                break;
            case line_kind::heading:
                // Each heading either sets or clears the section flag.
                in_task_section = mentions_task_section(line.content);
                break;
            case line_kind::checkbox:
                // Unchecked checkboxes are tasks in any section; checked ones are skipped.
                if (!line.checked) add(line.content, line.content);
                break;
            case line_kind::bullet:
            case line_kind::numbered:
                // For list items, a marker is tried first, then the section, verb or infinitive
                // test, and an obligation phrase last. Each line yields at most one task.
                if (auto rest = after_marker(line.content)) {
                    add(*rest, line.content);
                } else if (in_task_section || starts_with_action_verb(line.content) ||
                           looks_like_infinitive_clause(line.content)) {
                    add(line.content, line.content);
                } else if (auto wanted = after_intent(line.content)) {
                    add(*wanted, line.content);
                }
                break;
            case line_kind::quote:
            case line_kind::plain: {
                if (auto rest = after_marker(line.content)) {
                    if (word_spans(*rest).empty()) {
                        in_task_section = true;  // "À faire :" introduces a list
                    } else {
                        add(*rest, line.content);
                    }
                    break;
                }
                std::string_view content = trim(line.content);
                // A line ending with a colon that names a section opens a task list.
                if (content.ends_with(':') && mentions_task_section(content)) {
                    in_task_section = true;
                    break;
                }
                for (auto sentence : split_sentences(content)) {
                    // Questions never become tasks.
                    if (sentence.ends_with('?')) continue;
                    if (auto wanted = after_intent(sentence)) {
                        // In prose, urgency is read from the sentence rather than the whole line.
                        add(*wanted, sentence);
                    } else if (starts_with_action_verb(sentence)) {
                        add(sentence, sentence);
                    }
                }
                break;
            }
        }
    }
    return tasks;
}

}  // namespace orvanta::ai::local
