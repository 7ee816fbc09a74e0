// Model lookup per request (so a model folder added while the service runs is found) and one
// recogniser per model folder.
#include "speech_engine.hpp"

namespace orvanta::ai::speech {

SpeechEngine::SpeechEngine(ModelFolders folders, int decoders_per_model, DecodeLimits limits)
    : m_folders(std::move(folders)), m_decoders_per_model(decoders_per_model), m_limits(limits) {}

// Tag check and folder lookup touch the disk on every call, outside the lock; only the map runs
// under the mutex. Entries are keyed by acoustic model path and never removed, so tags that
// resolve to one folder share a recogniser, and the pointer stays valid for the engine's lifetime.
SpeechResult<Recognizer*> SpeechEngine::recognizer_for(std::string_view language) {
    auto tag = normalise_language(language);
    if (!tag) return unexpected(tag.error());
    auto model = find_model(m_folders, *tag);
    if (!model) return unexpected(model.error());
    std::lock_guard lock(m_mutex);
    auto& slot = m_by_model[model->acoustic.string()];
    if (!slot) slot = std::make_unique<Recognizer>(std::move(*model), m_decoders_per_model);
    return slot.get();
}

SpeechResult<EngineTranscript> SpeechEngine::transcribe(std::string_view audio,
                                                        std::string_view language) {
    auto recognizer = recognizer_for(language);
    if (!recognizer) return unexpected(recognizer.error());
    // Language and model are checked first, so a bad tag costs no audio decoding.
    auto pcm = decode_to_pcm(audio, m_limits);
    if (!pcm) return unexpected(pcm.error());
    auto words = (*recognizer)->recognize(*pcm);
    if (!words) return unexpected(words.error());
    // The model's tag, which can differ from the request: "en-GB" with no custom folder reports
    // "en-us".
    return EngineTranscript{std::move(*words), (*recognizer)->model().language};
}

}  // namespace orvanta::ai::speech
