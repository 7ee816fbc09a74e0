// Category skeletons and the filling rules of template drafting; see template_draft.hpp.
#include "template_draft.hpp"

#include <algorithm>
#include <array>
#include <map>

#include "task_extraction.hpp"
#include "text.hpp"

namespace orvanta::ai::local {
namespace {

// One stage of a skeleton, emitted as one folder plus the leading titles of `tasks`. A project
// estimated "simple" keeps only the first `core` titles, clamped to the list size. Medium and
// complex projects keep them all.
struct phase {
    std::string_view folder;
    std::string_view folder_description;
    std::vector<std::string_view> tasks;  // the last ones only for medium and complex projects
    std::size_t core;                     // how many tasks every project keeps
};

// The whole plan of a category. draft_template walks `phases` in order and gives the first phase's
// tasks "high" priority. It inserts the description's features after the second phase's tasks, and
// copies `checklist` ahead of one delivery item per feature.
struct skeleton {
    std::vector<phase> phases;
    // With "Développer", a feature "panier" that does not start with an action verb becomes the
    // task "Développer : panier".
    std::string_view feature_verb;  // how a feature of the description becomes a task
    std::vector<std::string_view> checklist;
};

// Built once, on first call, as a function-local static. draft_template maps any category that is
// not a key here to "custom" and looks skeletons up with at(), which throws std::out_of_range on a
// missing key. So "custom" and every value of category_words must stay keys. Every skeleton here
// has three phases, and features are inserted only after phase index 1.
const std::map<std::string_view, skeleton>& skeletons() {
    static const std::map<std::string_view, skeleton> table = {
        {"web",
         {{{"Conception",
            "Besoins, maquettes et architecture",
            {"Recueillir les besoins", "Réaliser les maquettes",
             "Choisir l'architecture technique"},
            2},
           {"Développement",
            "Front-end, back-end et intégrations",
            {"Mettre en place le projet", "Développer le front-end", "Développer le back-end"},
            2},
           {"Mise en ligne",
            "Tests, déploiement et suivi",
            {"Tester sur les navigateurs cibles", "Déployer en production",
             "Mettre en place le suivi des erreurs"},
            2}},
          "Développer",
          {"Nom de domaine et hébergement prêts", "Tests passés", "Sauvegardes configurées",
           "Mentions légales publiées"}}},
        {"mobile",
         {{{"Conception",
            "Parcours et maquettes",
            {"Définir les parcours utilisateur", "Réaliser les maquettes des écrans",
             "Choisir la pile technique"},
            2},
           {"Développement",
            "Écrans et services",
            {"Mettre en place le projet", "Développer les écrans", "Brancher l'API"},
            2},
           {"Publication",
            "Tests et stores",
            {"Tester sur appareils réels", "Préparer les fiches des stores",
             "Publier l'application"},
            2}},
          "Développer",
          {"Icônes et captures prêtes", "Tests sur iOS et Android",
           "Politique de confidentialité publiée"}}},
        {"marketing",
         {{{"Stratégie",
            "Cibles, messages et budget",
            {"Définir la cible", "Fixer les objectifs et le budget", "Analyser la concurrence"},
            2},
           {"Production",
            "Contenus et supports",
            {"Rédiger les messages clés", "Créer les visuels", "Planifier la diffusion"},
            2},
           {"Mesure",
            "Suivi des résultats",
            {"Suivre les indicateurs", "Faire le bilan de la campagne"},
            1}},
          "Préparer",
          {"Budget validé", "Calendrier de diffusion fixé", "Indicateurs définis"}}},
        {"research",
         {{{"Cadrage",
            "Question et méthode",
            {"Formuler la question de recherche", "Choisir la méthode", "Faire l'état de l'art"},
            2},
           {"Collecte",
            "Données et sources",
            {"Collecter les données", "Organiser les sources"},
            1},
           {"Analyse",
            "Résultats et rédaction",
            {"Analyser les résultats", "Rédiger la synthèse", "Présenter les conclusions"},
            2}},
          "Étudier",
          {"Sources citées", "Données sauvegardées", "Synthèse relue"}}},
        {"content",
         {{{"Idées",
            "Sujets et calendrier",
            {"Lister les sujets", "Établir le calendrier éditorial"},
            1},
           {"Production",
            "Écriture et création",
            {"Rédiger les contenus", "Créer les visuels", "Relire et corriger"},
            2},
           {"Diffusion",
            "Publication et promotion",
            {"Publier les contenus", "Promouvoir sur les réseaux", "Mesurer l'audience"},
            2}},
          "Produire",
          {"Contenus relus", "Visuels prêts", "Dates de publication fixées"}}},
        {"event",
         {{{"Organisation",
            "Lieu, date et budget",
            {"Fixer la date et le budget", "Réserver le lieu", "Choisir les prestataires"},
            2},
           {"Communication",
            "Invitations et inscriptions",
            {"Envoyer les invitations", "Suivre les inscriptions"},
            2},
           {"Jour J",
            "Déroulé et bilan",
            {"Préparer le déroulé", "Coordonner le jour J", "Faire le bilan"},
            2}},
          "Organiser",
          {"Lieu confirmé", "Prestataires confirmés", "Liste des participants à jour",
           "Plan B prévu"}}},
        {"product",
         {{{"Découverte",
            "Problème et utilisateurs",
            {"Interroger les utilisateurs", "Définir le problème à résoudre",
             "Prioriser les fonctionnalités"},
            2},
           {"Réalisation",
            "Prototype et version 1",
            {"Construire un prototype", "Tester le prototype", "Réaliser la version 1"},
            2},
           {"Lancement",
            "Mise sur le marché",
            {"Préparer le lancement", "Recueillir les retours"},
            2}},
          "Réaliser",
          {"Problème validé avec des utilisateurs", "Indicateurs de succès définis",
           "Plan de lancement prêt"}}},
        {"custom",
         {{{"Préparation",
            "Cadrage et ressources",
            {"Définir les objectifs", "Lister les ressources nécessaires"},
            2},
           {"Réalisation", "Travail principal", {"Planifier les étapes"}, 1},
           {"Clôture", "Vérification et bilan", {"Vérifier les résultats", "Faire le bilan"}, 1}},
          "Réaliser",
          {"Objectifs définis", "Résultats vérifiés"}}},
    };
    return table;
}

// Words that point to a category when the user left it on "custom".
const std::map<std::string_view, std::string_view>& category_words() {
    // Keys are compared with the output of tokens(), so they must be folded, lower-case,
    // unaccented spellings ("etude", "evenement"); a key written with an accent or a capital never
    // matches. "e-commerce" works because word_spans keeps a hyphen between letters inside one
    // word. Each value must be a key of skeletons().
    static const std::map<std::string_view, std::string_view> words = {{"site", "web"},
                                                                       {"web", "web"},
                                                                       {"e-commerce", "web"},
                                                                       {"backoffice", "web"},
                                                                       {"website", "web"},
                                                                       {"mobile", "mobile"},
                                                                       {"ios", "mobile"},
                                                                       {"android", "mobile"},
                                                                       {"smartphone", "mobile"},
                                                                       {"campagne", "marketing"},
                                                                       {"marketing", "marketing"},
                                                                       {"publicite", "marketing"},
                                                                       {"seo", "marketing"},
                                                                       {"etude", "research"},
                                                                       {"recherche", "research"},
                                                                       {"these", "research"},
                                                                       {"enquete", "research"},
                                                                       {"article", "content"},
                                                                       {"blog", "content"},
                                                                       {"video", "content"},
                                                                       {"podcast", "content"},
                                                                       {"newsletter", "content"},
                                                                       {"evenement", "event"},
                                                                       {"conference", "event"},
                                                                       {"seminaire", "event"},
                                                                       {"mariage", "event"},
                                                                       {"salon", "event"},
                                                                       {"soiree", "event"},
                                                                       {"produit", "product"},
                                                                       {"lancement", "product"},
                                                                       {"startup", "product"},
                                                                       {"saas", "product"}};
    return words;
}

// "Je veux créer un site web e-commerce avec panier…" → "Site web e-commerce".
std::string name_from(std::string_view description) {
    // Falls back to the whole description when no sentence survives trimming, e.g. a blank
    // description.
    std::string_view first =
        split_sentences(description).empty() ? description : split_sentences(description).front();
    auto words = word_spans(first);
    std::size_t i = 0;
    // Folded forms are compared so "Veux" and "veux" match, while words[k].text keeps the original
    // spelling for the returned name.
    auto folded = [&](std::size_t k) { return fold(words[k].text); };
    while (i < words.size() &&
           (is_stopword(folded(i)) || folded(i) == "veux" || folded(i) == "voudrais" ||
            folded(i) == "want" || folded(i) == "aimerais" || folded(i) == "souhaite" ||
            starts_with_action_verb(words[i].text))) {
        ++i;
    }
    std::size_t end = i;
    // `end - i < 6` caps the name at six words; a connector ends it earlier, so "Site vitrine pour
    // un artisan" is named "Site vitrine".
    while (end < words.size() && end - i < 6) {
        std::string f = folded(end);
        if (f == "avec" || f == "with" || f == "pour" || f == "for" || f == "qui" || f == "which")
            break;
        ++end;
    }
    // Reached when every word was skipped, as in "Je veux.", or when the description has no words
    // at all.
    if (i >= end) return "Nouveau projet";
    // Offsets are relative to `first`, so the span runs from the start of the first kept word to
    // the end of the last one and keeps the text between them verbatim ("web e-commerce").
    std::string_view span = first.substr(
        words[i].offset, words[end - 1].offset + words[end - 1].text.size() - words[i].offset);
    return capitalize_first(span);
}

// Finds the first lead marker in the description, then splits the rest of that sentence into items
// at commas, semicolons and the words "et"/"and". A marker whose text yields no item is passed
// over for the next one; with no marker the result is empty. The word markers carry a space on
// each side, so "avec" must stand as a separate, lower-case word.
std::vector<std::string> features_from(std::string_view description) {
    for (auto lead : {" avec ", " with ", " comprenant ", " incluant ", ": "}) {
        std::size_t at = description.find(lead);
        if (at == std::string_view::npos) continue;
        std::string_view list = description.substr(at + std::string_view(lead).size());
        // Only the first sentence after the marker is read, so later sentences never add features.
        if (auto sentences = split_sentences(list); !sentences.empty()) list = sentences.front();
        std::vector<std::string> out;
        std::string current;
        // Closes the item being built: trims it and keeps it only if it still holds a word, so
        // empty stretches such as ", ," add nothing.
        auto flush = [&] {
            std::string item(trim(current));
            while (!item.empty() && (item.back() == '.' || item.back() == ',')) item.pop_back();
            if (!word_spans(item).empty()) out.push_back(item);
            current.clear();
        };
        auto words = word_spans(list);
        std::size_t pos = 0;
        for (const auto& w : words) {
            std::string f = fold(w.text);
            // `between` is the raw text from the previous word's end (or the list start) up to
            // this word. A comma or semicolon in it ends the current item before this word is
            // added.
            std::string_view between = list.substr(pos, w.offset - pos);
            if (between.find(',') != std::string_view::npos ||
                between.find(';') != std::string_view::npos)
                flush();
            // A conjunction ends the item and is itself dropped: "panier, paiement et suivi des
            // commandes" gives "panier", "paiement" and "suivi des commandes". It also splits
            // inside an item, so "recherche et développement" gives two features.
            if (f == "et" || f == "and") {
                flush();
                pos = w.offset + w.text.size();
                continue;
            }
            // A separator made only of spaces, commas or semicolons collapses to one space, and so
            // does the empty gap before the first word. Anything else between two words is kept as
            // written, so "iOS/Android" stays one item.
            current += std::string(
                between.find_first_not_of(" ,;") == std::string_view::npos ? " " : between);
            current += w.text;
            pos = w.offset + w.text.size();
        }
        flush();
        if (!out.empty()) return out;
    }
    return {};
}

}  // namespace

// Picks a skeleton, estimates size and duration, and derives name, description and tags from the
// description. It then emits folders, tasks, two notes and a checklist. Views from trim() point
// into request.project_description, and every stored value is copied into a std::string, so the
// draft does not refer to the request afterwards.
template_draft draft_template(const template_request& request) {
    template_draft draft;
    std::string_view description = trim(request.project_description);

    // A category that is not a skeleton key, including an empty one, is treated as "custom". It
    // may then be replaced by the category whose words occur most often.
    draft.category = skeletons().contains(request.category) ? request.category : "custom";
    if (draft.category == "custom") {
        std::map<std::string_view, int> votes;
        for (const auto& t : tokens(description)) {
            if (auto it = category_words().find(t); it != category_words().end())
                ++votes[it->second];
        }
        // votes is a std::map, and max_element keeps the first of equal maxima, so ties go to the
        // alphabetically first category: one "site" and one "blog" give "content" over "web". With
        // no vote the category stays "custom".
        auto best = std::max_element(votes.begin(), votes.end(),
                                     [](auto& a, auto& b) { return a.second < b.second; });
        if (best != votes.end()) draft.category = std::string(best->first);
    }
    // at() finds a key here: the category is either a skeleton key or a value of category_words,
    // and all of those are keys.
    const skeleton& sk = skeletons().at(draft.category);

    auto features = features_from(description);
    // A valid requested complexity wins. Otherwise the feature count decides: 0–2 gives simple,
    // 3–5 medium, 6 or more complex, so three features give "medium".
    if (request.complexity == "simple" || request.complexity == "medium" ||
        request.complexity == "complex") {
        draft.complexity_estimate = request.complexity;
    } else {
        draft.complexity_estimate = features.size() <= 2   ? "simple"
                                    : features.size() <= 5 ? "medium"
                                                           : "complex";
    }
    // The default durations per complexity are 14, 30 and 60 days. A requested duration replaces
    // them only when present and positive, so 0 or a negative value falls back to the default.
    int default_days = draft.complexity_estimate == "simple"   ? 14
                       : draft.complexity_estimate == "medium" ? 30
                                                               : 60;
    draft.duration_estimate =
        request.duration && *request.duration > 0 ? *request.duration : default_days;

    draft.name = name_from(description);
    // The draft's description is only the first sentence; the full trimmed text goes into the
    // scope note below.
    draft.description = std::string(
        split_sentences(description).empty() ? description : split_sentences(description).front());

    // Tags are the five most frequent content tokens of at least three bytes, leaving out action
    // verbs and "veux"/"want". `order` records first appearance, and stable_sort keeps that order
    // among equal counts: "site web, site vitrine" gives site (2), web, vitrine.
    std::map<std::string, int> counts;
    std::vector<std::string> order;
    for (const auto& t : content_tokens(description)) {
        if (t.size() < 3 || starts_with_action_verb(t) || t == "veux" || t == "want") continue;
        if (counts[t]++ == 0) order.push_back(t);
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](auto& a, auto& b) { return counts[a] > counts[b]; });
    if (order.size() > 5) order.resize(5);
    draft.tags = order;

    // Only "simple" trims each phase to its core tasks; "medium" and "complex" keep every task.
    bool full = draft.complexity_estimate != "simple";
    for (std::size_t p = 0; p < sk.phases.size(); ++p) {
        const phase& ph = sk.phases[p];
        draft.structure.folders.push_back(
            {std::string(ph.folder), std::string(ph.folder_description)});
        std::size_t count = full ? ph.tasks.size() : std::min(ph.core, ph.tasks.size());
        for (std::size_t t = 0; t < count; ++t) {
            // Each skeleton task is tagged with its folder's name; tasks of the first phase are
            // "high", later ones "medium".
            draft.structure.tasks.push_back({std::string(ph.tasks[t]),
                                             "Phase « " + std::string(ph.folder) + " ».",
                                             p == 0 ? "high" : "medium",
                                             "todo",
                                             {std::string(ph.folder)}});
        }
        // The description's features belong to the making phase, right after the set-up tasks.
        if (p == 1) {
            // Complexity does not trim features: each one becomes a "high" task tagged
            // "fonctionnalité", placed after all the tasks of phase index 1.
            for (const auto& f : features) {
                // A feature that already starts with an action verb is used, capitalised, as its
                // own title; otherwise the skeleton's verb is prefixed.
                std::string title = starts_with_action_verb(f)
                                        ? capitalize_first(f)
                                        : std::string(sk.feature_verb) + " : " + f;
                draft.structure.tasks.push_back(
                    {title,
                     "Fonctionnalité demandée dans la description du projet.",
                     "high",
                     "todo",
                     {"fonctionnalité"}});
            }
        }
    }
    // The scope note is Markdown: the name as a heading, the whole trimmed description, a
    // "Périmètre" list when features exist, then the complexity and duration, e.g. "- Durée
    // estimée : 30 jours".
    std::string scope = "# " + draft.name + "\n\n" + std::string(description) + "\n";
    if (!features.empty()) {
        scope += "\n## Périmètre\n";
        for (const auto& f : features) scope += "- " + f + "\n";
    }
    scope += "\n## Repères\n- Complexité : " + draft.complexity_estimate +
             "\n- Durée estimée : " + std::to_string(draft.duration_estimate) + " jours\n";
    draft.structure.notes.push_back({"Cahier des charges", scope, {}});
    // The log note starts with two empty sections and, like the scope note, carries no tags.
    draft.structure.notes.push_back({"Journal de bord", "## Décisions\n\n## Points ouverts\n", {}});
    // The category's fixed items come first, then one delivery item per feature, e.g. "Panier
    // livré et vérifié".
    for (auto item : sk.checklist) draft.structure.checklist.emplace_back(item);
    for (const auto& f : features)
        draft.structure.checklist.push_back(capitalize_first(f) + " livré et vérifié");
    return draft;
}

}  // namespace orvanta::ai::local
