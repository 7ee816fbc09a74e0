// Offline speech recognition with PocketSphinx for one language model. Loading a decoder reads
// the whole model (about a second), so decoders are loaded on first use and kept for the next
// requests; at most a few run at once, since each keeps a core busy.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "speech_models.hpp"

namespace orvanta::ai::speech {

/// One stretch of speech between pauses, with its times in seconds from the start.
struct Segment {
    int id = 0;
    double start = 0, end = 0;
    std::string text;
};

struct Transcript {
    std::string text;  // the segments' words joined by spaces; empty when nothing was said
    std::vector<Segment> segments;
};

class Recognizer {
  public:
    /// Loads nothing yet; `max_decoders` bounds the recognitions running at once.
    Recognizer(ModelFiles model, int max_decoders);
    ~Recognizer();
    Recognizer(const Recognizer&) = delete;
    Recognizer& operator=(const Recognizer&) = delete;

    /// The words in 16 kHz mono samples. Thread-safe; waits while every decoder is busy.
    SpeechResult<Transcript> recognize(std::span<const std::int16_t> pcm);

    const ModelFiles& model() const { return m_model; }

  private:
    struct Decoder;
    SpeechResult<std::unique_ptr<Decoder>> acquire();
    void release(std::unique_ptr<Decoder> decoder);

    ModelFiles m_model;
    int m_max_decoders;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_loaded = 0;  // decoders in use or idle
    std::vector<std::unique_ptr<Decoder>> m_idle;
};

}  // namespace orvanta::ai::speech
