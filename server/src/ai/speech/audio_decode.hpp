// Turns an uploaded recording (WebM or Ogg with Opus or Vorbis, WAV, MP4 as some browsers record)
// into the 16 kHz mono 16-bit samples the recogniser reads, in memory, with GStreamer. The input
// comes from users, so only the containers above are handed to the decoders, and the output is
// capped in duration and the work in time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "speech_error.hpp"

namespace orvanta::ai::speech {

inline constexpr int k_sample_rate = 16000;

struct DecodeLimits {
    /// Longer recordings are refused rather than cut: a partial transcript would look complete.
    std::chrono::seconds max_duration{600};
    std::chrono::milliseconds timeout{60'000};
};

/// The recording's samples at k_sample_rate, mono; empty for a recording without sound data.
SpeechResult<std::vector<std::int16_t>> decode_to_pcm(std::string_view bytes,
                                                      const DecodeLimits& limits = {});

}  // namespace orvanta::ai::speech
