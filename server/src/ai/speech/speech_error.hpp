// The one error type of the built-in speech recogniser: what went wrong (for the status code),
// a French message for the user, and the library's own detail for the log.
#pragma once

#include <string>

#include "util/expected.hpp"

namespace orvanta::ai::speech {

struct SpeechError {
    enum class kind {
        unreadable,     // not an audio recording we can decode
        too_long,       // longer than the decoding limit
        timed_out,      // decoding took longer than allowed
        no_model,       // no model installed for the language
        bad_language,   // the language tag is not a tag
        engine_failed,  // the decoder or the recogniser failed on its own
    };
    kind what = kind::unreadable;
    std::string message;
    std::string detail;
};

template <typename T>
using SpeechResult = Expected<T, SpeechError>;

}  // namespace orvanta::ai::speech
