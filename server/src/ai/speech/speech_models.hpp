// Where the recogniser's models live: Debian's English model (pocketsphinx-en-us), and a folder
// set by ORVANTA_SPEECH_MODELS holding one subfolder per language ("fr", "de", "en-gb" ...),
// each with an acoustic model folder, a pronunciation dictionary and a language model.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "speech_error.hpp"

namespace orvanta::ai::speech {

struct ModelFolders {
    std::filesystem::path custom_root;  // ORVANTA_SPEECH_MODELS; empty when unset
    std::filesystem::path builtin_english = "/usr/share/pocketsphinx/model/en-us";
};

struct ModelFiles {
    std::string language;  // the folder's language tag, e.g. "en-us"
    std::filesystem::path acoustic, dictionary, language_model;
};

/// `tag` lower-cased with "_" read as "-", or bad_language when it is not a language tag
/// (letters, digits and hyphens, as BCP 47 has them); a tag never names another folder.
SpeechResult<std::string> normalise_language(std::string_view tag);

/// The model for a normalised tag: `custom_root`/<tag>, then `custom_root`/<primary subtag>, then
/// the built-in English model for "en"; no_model when none is there, with what to install.
SpeechResult<ModelFiles> find_model(const ModelFolders& folders, const std::string& language);

/// The files of one language folder: the subfolder holding "mdef" (the acoustic model), the one
/// "*.dict" or "*.dic" file and the one "*.lm.bin", "*.lm" or "*.lm.DMP" file not named after
/// phones. no_model with the reason when a piece is missing or ambiguous.
SpeechResult<ModelFiles> read_model_folder(const std::filesystem::path& folder,
                                           std::string language);

}  // namespace orvanta::ai::speech
