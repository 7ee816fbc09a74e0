// Finding and checking model folders. The checks come before PocketSphinx sees a folder: some of
// its loaders end the process on a missing file instead of returning an error.
#include "speech_models.hpp"

#include <algorithm>
#include <vector>

namespace orvanta::ai::speech {

namespace fs = std::filesystem;

namespace {

SpeechError no_model(std::string message, std::string detail = {}) {
    return {SpeechError::kind::no_model, std::move(message), std::move(detail)};
}

// The name must be strictly longer than the suffix, so a file named just ".dict" matches nothing.
bool ends_with(const std::string& s, std::string_view suffix) {
    return s.size() > suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool is_dictionary(const std::string& name) {
    return ends_with(name, ".dict") || ends_with(name, ".dic");
}

// Any name containing "phone" is skipped, so a folder with "en-us.lm.bin" and "en-us-phone.lm.bin"
// yields one language model, not an ambiguity.
bool is_language_model(const std::string& name) {
    return (ends_with(name, ".lm.bin") || ends_with(name, ".lm") || ends_with(name, ".lm.DMP")) &&
           name.find("phone") == std::string::npos;
}

/// The acoustic model files PocketSphinx needs; "sendump" and "mixture_weights" are two forms
/// of the same table.
bool complete_acoustic_model(const fs::path& dir) {
    // With the error_code overloads, an unreadable path counts as a missing file instead of
    // throwing.
    std::error_code ec;
    for (const char* f : {"mdef", "means", "variances", "transition_matrices"})
        if (!fs::is_regular_file(dir / f, ec)) return false;
    return fs::is_regular_file(dir / "sendump", ec) ||
           fs::is_regular_file(dir / "mixture_weights", ec);
}

}  // namespace

// Maps "_" to "-" and folds ASCII upper case, stopping at the first other character; the length
// test below then rejects the tag. "fr_FR" becomes "fr-fr", while "fr/../x" stops at "/" and
// fails, so no slash or dot reaches a path.
SpeechResult<std::string> normalise_language(std::string_view tag) {
    std::string out;
    for (char c : tag) {
        if (c == '_') c = '-';
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c < 'a' || c > 'z') && (c < '0' || c > '9') && c != '-') break;
        out.push_back(c);
    }
    // The tag must also be at most 35 characters, start with a letter and not end in a hyphen, so
    // "-en" and "en-" are rejected.
    bool well_formed = out.size() == tag.size() && out.size() <= 35 && !out.empty() &&
                       out.front() >= 'a' && out.front() <= 'z' && out.back() != '-';
    // The detail keeps only the first 40 characters of the raw tag for the log.
    if (!well_formed)
        return unexpected(SpeechError{SpeechError::kind::bad_language,
                                      "Code de langue invalide : utilisez par exemple « en » ou "
                                      "« fr-FR ».",
                                      std::string(tag.substr(0, 40))});
    return out;
}

SpeechResult<ModelFiles> read_model_folder(const fs::path& folder, std::string language) {
    std::error_code ec;
    std::vector<fs::path> acoustic, dictionaries, language_models;
    // Each entry lands in at most one list. A folder that cannot be read leaves all three lists
    // empty and fails below as a missing acoustic model.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (entry.is_directory(ec) && fs::is_regular_file(entry.path() / "mdef", ec))
            acoustic.push_back(entry.path());
        else if (entry.is_regular_file(ec) && is_dictionary(name))
            dictionaries.push_back(entry.path());
        else if (entry.is_regular_file(ec) && is_language_model(name))
            language_models.push_back(entry.path());
    }
    // Exactly one candidate is accepted: none gives "un", several give "un seul", and the detail
    // carries the count.
    auto one = [&](const std::vector<fs::path>& found, const char* what) -> SpeechResult<fs::path> {
        if (found.size() == 1) return found.front();
        return unexpected(no_model("Le modèle de reconnaissance vocale « " + language + " » (" +
                                       folder.string() + ") doit contenir " +
                                       (found.empty() ? "un " : "un seul ") + what + ".",
                                   std::to_string(found.size()) + " found"));
    };
    // The pieces are checked in this order, so the first missing one is the one reported.
    auto am = one(acoustic, "dossier de modèle acoustique (avec mdef)");
    if (!am) return unexpected(am.error());
    auto dict = one(dictionaries, "dictionnaire (*.dict)");
    if (!dict) return unexpected(dict.error());
    auto lm = one(language_models, "modèle de langue (*.lm.bin ou *.lm)");
    if (!lm) return unexpected(lm.error());
    // Completeness is tested only on the single acoustic folder chosen, before its path is
    // returned for PocketSphinx to load.
    if (!complete_acoustic_model(*am))
        return unexpected(no_model("Le modèle acoustique " + am->string() +
                                   " est incomplet (mdef, means, variances, transition_matrices "
                                   "et sendump ou mixture_weights sont requis)."));
    return ModelFiles{std::move(language), std::move(*am), std::move(*dict), std::move(*lm)};
}

SpeechResult<ModelFiles> find_model(const ModelFolders& folders, const std::string& language) {
    // The text before the first hyphen, or the whole tag when there is none: "en-gb" gives "en",
    // and "fr" stays "fr".
    std::string primary = language.substr(0, language.find('-'));
    std::error_code ec;
    // The full tag wins over the primary subtag, and the folder's own name becomes the model's
    // language, so a request for "fr-ca" served by "fr" reports "fr".
    if (!folders.custom_root.empty())
        for (const std::string& name : {language, primary})
            if (fs::is_directory(folders.custom_root / name, ec))
                return read_model_folder(folders.custom_root / name, name);
    // Any English tag without a custom folder falls back to the built-in model, labelled "en-us".
    if (primary == "en" && fs::is_directory(folders.builtin_english, ec))
        return read_model_folder(folders.builtin_english, "en-us");
    // When no custom root is set, the message names the environment variable instead of a path.
    std::string where = folders.custom_root.empty() ? "le dossier indiqué par ORVANTA_SPEECH_MODELS"
                                                    : folders.custom_root.string();
    return unexpected(
        no_model("Aucun modèle de reconnaissance vocale n'est installé pour la langue "
                 "« " +
                 language + " » : placez un modèle PocketSphinx dans " + where + "/" + primary +
                 " (modèle acoustique, dictionnaire, modèle de langue)."));
}

}  // namespace orvanta::ai::speech
