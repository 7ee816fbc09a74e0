// Decoding with an in-process GStreamer pipeline fed from memory:
// appsrc ! decodebin ! audioconvert ! audioresample ! 16 kHz mono S16LE ! appsink.
#include "audio_decode.hpp"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace orvanta::ai::speech {

namespace {

// The caps before appsink force whatever decodebin produces into interleaved 16 kHz mono S16LE,
// which decode_to_pcm copies straight into int16 samples; the rate here must match k_sample_rate.
const char* const k_pipeline =
    "appsrc name=src ! decodebin ! audioconvert ! audioresample ! "
    "audio/x-raw,format=S16LE,rate=16000,channels=1,layout=interleaved ! "
    "appsink name=sink sync=false";

/// Bytes handed to the pipeline per request for data.
constexpr std::size_t k_feed_chunk = 64 * 1024;

// The French text is the user-facing message; detail keeps the technical cause separately.
SpeechError unreadable(std::string detail) {
    return {SpeechError::kind::unreadable,
            "L'enregistrement audio n'a pas pu être décodé (fichier vide, tronqué ou sans piste "
            "audio).",
            std::move(detail)};
}

/// The containers browsers record into, plus WAV; anything else never reaches a demuxer.
bool known_container(std::string_view b) {
    // The size check comes first, so short or empty input fails every test instead of reading past
    // its end.
    auto at = [&](std::size_t pos, std::string_view magic) {
        return b.size() >= pos + magic.size() && b.substr(pos, magic.size()) == magic;
    };
    return at(0, "\x1a\x45\xdf\xa3")            // Matroska / WebM (EBML)
           || at(0, "OggS")                     // Ogg
           || (at(0, "RIFF") && at(8, "WAVE"))  // WAV
           || at(4, "ftyp");                    // MP4 / ISO media
}

// Runs initialisation once per process; the failure text is kept, so every later call reports the
// same failure without retrying, and an empty string means ready.
std::string init_gstreamer() {
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        GError* err = nullptr;
        if (!gst_init_check(nullptr, nullptr, &err)) {
            failure = err ? err->message : "gst_init failed";
            if (err) g_error_free(err);
        }
    });
    return failure;
}

// Lets GstPtr drop the element and bus references on every return.
struct GstUnref {
    void operator()(gpointer p) const { gst_object_unref(p); }
};
template <typename T>
using GstPtr = std::unique_ptr<T, GstUnref>;

/// The recording as the source element reads it. Pushed in order, with seeks allowed so a
/// demuxer can fetch an MP4 index stored at the end. (In pull mode a demuxer can fail while
/// decodebin is still plugging it in; that error is swallowed and the pipeline stalls.)
struct Feed {
    // A view of the caller's upload, not owned: it must stay valid until the pipeline stops, which
    // Running ensures inside decode_to_pcm.
    std::string_view bytes;
    // need_data and seek_data can run on streaming threads, and both move offset.
    std::mutex mutex;
    std::size_t offset = 0;
};

// Pushes the next chunk from offset, or ends the stream once every byte was sent.
void need_data(GstAppSrc* src, guint length, gpointer user) {
    auto* feed = static_cast<Feed*>(user);
    std::lock_guard lock(feed->mutex);
    if (feed->offset >= feed->bytes.size()) {
        gst_app_src_end_of_stream(src);
        return;
    }
    // length is treated as a minimum: at least k_feed_chunk, never past the end. A request for
    // 4096 bytes with 10000 left sends 10000; with 1 MB left it sends 65536.
    std::size_t n =
        std::min(std::max<std::size_t>(length, k_feed_chunk), feed->bytes.size() - feed->offset);
    // A copy: buffers may outlive this call inside the pipeline's queues.
    GstBuffer* buffer = gst_buffer_new_memdup(feed->bytes.data() + feed->offset, n);
    // Marks the buffer with its byte position in the recording.
    GST_BUFFER_OFFSET(buffer) = feed->offset;
    feed->offset += n;
    gst_app_src_push_buffer(src, buffer);  // takes the buffer
}

gboolean seek_data(GstAppSrc*, guint64 offset, gpointer user) {
    auto* feed = static_cast<Feed*>(user);
    std::lock_guard lock(feed->mutex);
    // An offset equal to the size is accepted, and the next need_data then ends the stream;
    // anything beyond is refused.
    if (offset > feed->bytes.size()) return FALSE;
    feed->offset = offset;
    return TRUE;
}

// The debug text is optional and appended in parentheses; both parsed values are freed here.
std::string error_text(GstMessage* message) {
    GError* err = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    std::string out = err ? err->message : "decoding error";
    if (debug) out += std::string(" (") + debug + ")";
    if (err) g_error_free(err);
    g_free(debug);
    return out;
}

// 600 s gives "10 minutes"; 90 s is not whole minutes and gives "90 secondes".
std::string duration_text(std::chrono::seconds d) {
    auto n = d.count();
    return n >= 60 && n % 60 == 0 ? std::to_string(n / 60) + " minutes"
                                  : std::to_string(n) + " secondes";
}

/// Stops the pipeline on every way out, so no streaming thread touches the feed afterwards.
struct Running {
    // Declared after the feed and the element pointers, so it is destroyed first: the pipeline
    // reaches NULL before the feed leaves scope and before the pipeline reference is dropped.
    GstElement* pipeline;
    ~Running() { gst_element_set_state(pipeline, GST_STATE_NULL); }
};

}  // namespace

SpeechResult<std::vector<std::int16_t>> decode_to_pcm(std::string_view bytes,
                                                      const DecodeLimits& limits) {
    // Checked before GStreamer is initialised, so unknown data never starts a pipeline.
    if (!known_container(bytes))
        return unexpected(SpeechError{SpeechError::kind::unreadable,
                                      "Format audio non reconnu : envoyez un enregistrement WebM, "
                                      "Ogg, WAV ou MP4.",
                                      "unknown container"});
    if (auto failure = init_gstreamer(); !failure.empty())
        return unexpected(SpeechError{SpeechError::kind::engine_failed,
                                      "Le décodeur audio du serveur est indisponible.", failure});

    GError* parse_error = nullptr;
    GstPtr<GstElement> pipeline(gst_parse_launch(k_pipeline, &parse_error));
    // A parse error comes from the fixed description, not from the upload, so it is engine_failed,
    // not unreadable.
    if (parse_error) {
        std::string detail = parse_error->message;
        g_error_free(parse_error);
        return unexpected(SpeechError{SpeechError::kind::engine_failed,
                                      "Le décodeur audio du serveur est incomplet.", detail});
    }
    // The names must match those in k_pipeline.
    GstPtr<GstElement> src(gst_bin_get_by_name(GST_BIN(pipeline.get()), "src"));
    GstPtr<GstElement> sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink"));
    GstPtr<GstBus> bus(gst_element_get_bus(pipeline.get()));

    Feed feed;
    feed.bytes = bytes;
    auto* app_src = GST_APP_SRC(src.get());
    // A seekable stream with a known total size is what lets demuxers issue seeks through
    // seek_data.
    gst_app_src_set_stream_type(app_src, GST_APP_STREAM_TYPE_SEEKABLE);
    gst_app_src_set_size(app_src, static_cast<gint64>(bytes.size()));
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = need_data;
    callbacks.seek_data = seek_data;
    // No destroy notify is given, because feed lives on this stack frame.
    gst_app_src_set_callbacks(app_src, &callbacks, &feed, nullptr);

    // Created before the state change, so every later return, including a failed start, stops the
    // pipeline.
    Running running{pipeline.get()};
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return unexpected(unreadable("the pipeline did not start"));

    // With the defaults, 600 s × 16000 gives a cap of 9,600,000 samples.
    const std::size_t max_samples =
        static_cast<std::size_t>(limits.max_duration.count()) * k_sample_rate;
    const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
    auto* app_sink = GST_APP_SINK(sink.get());
    std::vector<std::int16_t> pcm;
    for (;;) {
        // Errors are checked before each pull, so a decoder failure ends the call as unreadable
        // instead of waiting out the deadline.
        if (GstMessage* m = gst_bus_pop_filtered(bus.get(), GST_MESSAGE_ERROR)) {
            std::string detail = error_text(m);
            gst_message_unref(m);
            return unexpected(unreadable(std::move(detail)));
        }
        // Waits up to 50 ms; null means no sample yet or end of stream.
        if (GstSample* sample = gst_app_sink_try_pull_sample(app_sink, 50 * GST_MSECOND)) {
            GstBuffer* buffer = gst_sample_get_buffer(sample);
            GstMapInfo map;
            if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                // Integer division drops a trailing odd byte.
                std::size_t n = map.size / sizeof(std::int16_t);
                std::size_t old = pcm.size();
                // A chunk that would pass the cap is not copied; the call then ends as too_long,
                // so the recording is refused whole rather than truncated.
                if (old + n <= max_samples) {
                    pcm.resize(old + n);
                    std::memcpy(pcm.data() + old, map.data, n * sizeof(std::int16_t));
                }
                gst_buffer_unmap(buffer, &map);
                if (old + n > max_samples) {
                    gst_sample_unref(sample);
                    return unexpected(SpeechError{SpeechError::kind::too_long,
                                                  "L'enregistrement dépasse la durée maximale de " +
                                                      duration_text(limits.max_duration) +
                                                      " pour la reconnaissance vocale intégrée.",
                                                  "too many samples"});
                }
            }
            gst_sample_unref(sample);
            continue;
        }
        // A recording without sound data reaches end of stream with pcm still empty.
        if (gst_app_sink_is_eos(app_sink)) return pcm;
        // The deadline is checked only on a wait that returned no sample while the stream had not
        // ended.
        if (std::chrono::steady_clock::now() > deadline)
            return unexpected(SpeechError{SpeechError::kind::timed_out,
                                          "Le décodage de l'enregistrement a pris trop de temps.",
                                          "decoding timed out"});
    }
}

}  // namespace orvanta::ai::speech
