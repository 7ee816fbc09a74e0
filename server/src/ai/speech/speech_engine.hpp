// The built-in transcription engine: recording bytes and a language tag in, words out. It picks
// the model for the language, decodes the recording and runs the recogniser; recognisers are
// made on first use per model and shared by every request after.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "audio_decode.hpp"
#include "recognizer.hpp"

namespace orvanta::ai::speech {

struct EngineTranscript {
    Transcript transcript;
    std::string language;  // the model's language tag, e.g. "en-us"
};

class SpeechEngine {
  public:
    SpeechEngine(ModelFolders folders, int decoders_per_model, DecodeLimits limits = {});

    /// Checks the tag and that a model is installed for it, before any audio work.
    SpeechResult<Recognizer*> recognizer_for(std::string_view language);

    SpeechResult<EngineTranscript> transcribe(std::string_view audio, std::string_view language);

  private:
    ModelFolders m_folders;
    int m_decoders_per_model;
    DecodeLimits m_limits;
    std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<Recognizer>> m_by_model;  // by acoustic model path
};

}  // namespace orvanta::ai::speech
