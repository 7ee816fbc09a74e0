// Recognition: the samples go to the decoder in 100 ms steps; its voice activity detector marks
// where speech starts and stops, and each stretch of speech is decoded as one utterance. Short
// utterances keep the search small on long recordings and give the segments their times.
#include "recognizer.hpp"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <cmath>

#include "audio_decode.hpp"

namespace orvanta::ai::speech {

struct Recognizer::Decoder {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    ~Decoder() {
        if (ps) ps_free(ps);
        if (config) cmd_ln_free_r(config);
    }
};

namespace {

/// Samples per step: the resolution of the segment times.
constexpr std::size_t k_step = k_sample_rate / 10;

SpeechError engine_failed(std::string detail) {
    return {SpeechError::kind::engine_failed, "La reconnaissance vocale intégrée a échoué.",
            std::move(detail)};
}

double seconds(std::size_t samples) {
    return std::round(static_cast<double>(samples) / k_sample_rate * 100) / 100;
}

/// Runs one recognition on a decoder that is between utterances; false on a decoder failure.
bool decode(ps_decoder_t* ps, std::span<const std::int16_t> pcm, Transcript& out) {
    std::size_t from = 0;
    auto close_utterance = [&](std::size_t to) {
        if (ps_end_utt(ps) < 0) return false;
        const char* hyp = ps_get_hyp(ps, nullptr);
        if (hyp && *hyp)
            out.segments.push_back(
                {static_cast<int>(out.segments.size()), seconds(from), seconds(to), hyp});
        from = to;
        return true;
    };
    if (ps_start_utt(ps) < 0) return false;
    bool in_speech = false;
    for (std::size_t at = 0; at < pcm.size(); at += k_step) {
        std::size_t n = std::min(k_step, pcm.size() - at);
        if (ps_process_raw(ps, pcm.data() + at, n, FALSE, FALSE) < 0) {
            ps_end_utt(ps);
            return false;
        }
        bool speech = ps_get_in_speech(ps) != 0;
        if (speech && !in_speech) from = at;
        if (!speech && in_speech && (!close_utterance(at + n) || ps_start_utt(ps) < 0))
            return false;
        in_speech = speech;
    }
    if (!close_utterance(pcm.size())) return false;
    for (const auto& s : out.segments) out.text += (out.text.empty() ? "" : " ") + s.text;
    return true;
}

}  // namespace

Recognizer::Recognizer(ModelFiles model, int max_decoders)
    : m_model(std::move(model)), m_max_decoders(std::max(max_decoders, 1)) {}

Recognizer::~Recognizer() = default;

SpeechResult<std::unique_ptr<Recognizer::Decoder>> Recognizer::acquire() {
    std::unique_lock lock(m_mutex);
    m_freed.wait(lock, [&] { return !m_idle.empty() || m_loaded < m_max_decoders; });
    if (!m_idle.empty()) {
        auto decoder = std::move(m_idle.back());
        m_idle.pop_back();
        return decoder;
    }
    ++m_loaded;
    lock.unlock();

    // The library's logging and its loaders share process-wide state: one load at a time, and
    // its chatter (several hundred lines per load) stays out of the service's output.
    static std::mutex loading;
    std::unique_lock load_lock(loading);
    err_set_logfp(nullptr);
    auto decoder = std::make_unique<Decoder>();
    decoder->config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", m_model.acoustic.c_str(), "-dict",
                    m_model.dictionary.c_str(), "-lm", m_model.language_model.c_str(), nullptr);
    if (decoder->config) decoder->ps = ps_init(decoder->config);
    load_lock.unlock();
    if (!decoder->ps) {
        release(nullptr);
        return unexpected(
            engine_failed("could not load the model in " + m_model.acoustic.string()));
    }
    return decoder;
}

void Recognizer::release(std::unique_ptr<Decoder> decoder) {
    {
        std::lock_guard lock(m_mutex);
        if (decoder)
            m_idle.push_back(std::move(decoder));
        else
            --m_loaded;
    }
    m_freed.notify_one();
}

SpeechResult<Transcript> Recognizer::recognize(std::span<const std::int16_t> pcm) {
    auto decoder = acquire();
    if (!decoder) return unexpected(decoder.error());
    Transcript out;
    bool ok = decode((*decoder)->ps, pcm, out);
    // A decoder that failed mid-utterance is in an unknown state: load a fresh one next time.
    release(ok ? std::move(*decoder) : nullptr);
    if (!ok) return unexpected(engine_failed("the decoder failed"));
    return out;
}

}  // namespace orvanta::ai::speech
