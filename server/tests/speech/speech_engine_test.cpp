// The built-in engine end to end on recordings made here with GStreamer: a read English sentence
// (Debian's pocketsphinx-testdata) in the containers browsers record into, silence, non-audio
// bytes, a recording over the length limit, a language without a model, and two requests sharing
// one decoder.
#include "ai/speech/speech_engine.hpp"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using namespace orvanta::ai::speech;

namespace {

int s_files = 0;

// "he was not an ill disposed young man", read by a LibriVox volunteer (3 s, 16 kHz WAV).
const char* const k_sentence_wav =
    "/usr/share/pocketsphinx/test/data/librivox/sense_and_sensibility_01_austen_64kb-0880.wav";

/// The file a GStreamer pipeline writes (a seekable file, so muxers may go back and fill in an
/// index, as MP4 writers do).
std::string encode(const std::string& pipeline_text) {
    static bool ready = gst_init_check(nullptr, nullptr, nullptr);
    EXPECT_TRUE(ready);
    std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("orvanta-speech-" + std::to_string(::getpid()) + "-" + std::to_string(++s_files));
    GError* err = nullptr;
    GstElement* pipeline =
        gst_parse_launch((pipeline_text + " ! filesink location=" + file.string()).c_str(), &err);
    EXPECT_EQ(err, nullptr) << (err ? err->message : "");
    if (err) return {};
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* done = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    EXPECT_TRUE(done && GST_MESSAGE_TYPE(done) == GST_MESSAGE_EOS) << pipeline_text;
    if (done) gst_message_unref(done);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    std::ifstream in(file, std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(file);
    return out;
}

std::string sentence_as(const std::string& encoder_and_muxer) {
    EXPECT_TRUE(std::filesystem::exists(k_sentence_wav)) << "install pocketsphinx-testdata";
    return encode(std::string("filesrc location=") + k_sentence_wav +
                  " ! wavparse ! audioconvert ! audioresample ! " + encoder_and_muxer);
}

std::string silence_webm(int seconds) {
    return encode("audiotestsrc wave=silence samplesperbuffer=4800 num-buffers=" +
                  std::to_string(seconds * 10) +
                  " ! audio/x-raw,rate=48000,channels=1 ! opusenc ! webmmux streamable=true");
}

std::set<std::string> words_of(const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) {
        std::transform(w.begin(), w.end(), w.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        out.insert(w);
    }
    return out;
}

/// How many words of the recorded sentence `text` holds.
int said_words_in(const std::string& text) {
    static const std::set<std::string> said = {"he",  "was",      "not",   "an",
                                               "ill", "disposed", "young", "man"};
    auto heard = words_of(text);
    return static_cast<int>(std::count_if(said.begin(), said.end(),
                                          [&](const std::string& w) { return heard.count(w); }));
}

SpeechEngine& engine() {
    static SpeechEngine e({}, 2);
    return e;
}

}  // namespace

TEST(SpeechEngine, RecognisesASpokenSentenceInEveryBrowserContainer) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        // As MediaRecorder writes it: no duration, no index.
        {"webm/opus", sentence_as("opusenc ! webmmux streamable=true")},
        {"ogg/opus", sentence_as("opusenc ! oggmux")},
        {"wav", sentence_as("wavenc")},
        // What WebKitGTK records here: MP4 only (no AAC encoder is installed), fragmented.
        {"fragmented mp4/opus", sentence_as("opusenc ! mp4mux fragment-duration=200")},
        {"mp4/mp3, index at the end", sentence_as("lamemp3enc ! mp4mux")},
    };
    for (const auto& c : cases) {
        ASSERT_GT(c.bytes.size(), 1000u) << c.name;
        auto r = engine().transcribe(c.bytes, "en-US");
        ASSERT_TRUE(r) << c.name << ": " << r.error().message << " / " << r.error().detail;
        const Transcript& t = r->transcript;
        // Recognition slack: a read sentence, not a dictation benchmark.
        EXPECT_GE(said_words_in(t.text), 4) << c.name << ": " << t.text;
        EXPECT_EQ(r->language, "en-us");
        ASSERT_FALSE(t.segments.empty()) << c.name;
        std::string joined;
        double previous_end = 0;
        for (const auto& s : t.segments) {
            EXPECT_GE(s.start, previous_end) << c.name;
            EXPECT_LT(s.start, s.end) << c.name;
            EXPECT_LE(s.end, 3.2) << c.name;  // the recording is just under 3 s
            previous_end = s.end;
            joined += (joined.empty() ? "" : " ") + s.text;
        }
        EXPECT_EQ(joined, t.text) << c.name;
    }
}

TEST(SpeechEngine, SilenceGivesAnEmptyTranscription) {
    auto r = engine().transcribe(silence_webm(3), "en");
    ASSERT_TRUE(r) << r.error().message << " / " << r.error().detail;
    EXPECT_EQ(r->transcript.text, "");
    EXPECT_TRUE(r->transcript.segments.empty());
}

TEST(SpeechEngine, RefusesWhatItCannotDecode) {
    std::string webm = silence_webm(1);
    struct Case {
        const char* name;
        std::string bytes;
        const char* message_part;
    };
    const Case cases[] = {
        {"text", "this is not a recording, just some text", "Format audio non reconnu"},
        {"empty", "", "Format audio non reconnu"},
        {"Ogg header then noise", "OggS" + std::string(4000, '\x5a'), "n'a pas pu être décodé"},
        {"WebM header then noise", webm.substr(0, 4) + std::string(4000, '\x7f'),
         "n'a pas pu être décodé"},
    };
    for (const auto& c : cases) {
        auto r = engine().transcribe(c.bytes, "en");
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().what, SpeechError::kind::unreadable) << c.name;
        EXPECT_NE(r.error().message.find(c.message_part), std::string::npos)
            << c.name << ": " << r.error().message;
    }
}

TEST(SpeechEngine, RefusesRecordingsOverTheLengthLimit) {
    SpeechEngine short_limit({}, 1, DecodeLimits{std::chrono::seconds(2)});
    auto r = short_limit.transcribe(silence_webm(4), "en");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().what, SpeechError::kind::too_long);
    EXPECT_NE(r.error().message.find("2 secondes"), std::string::npos) << r.error().message;
    EXPECT_TRUE(short_limit.transcribe(silence_webm(1), "en"));
}

TEST(SpeechEngine, ALanguageWithoutAModelIsRefusedBeforeAnyAudioWork) {
    auto r = engine().transcribe("not even audio", "fr-FR");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().what, SpeechError::kind::no_model);
    EXPECT_NE(r.error().message.find("« fr-fr »"), std::string::npos) << r.error().message;
}

TEST(SpeechEngine, RequestsWaitForTheOneDecoderInsteadOfFailing) {
    SpeechEngine single({}, 1);
    std::string sentence = sentence_as("opusenc ! webmmux streamable=true");
    std::string results[3];
    std::vector<std::thread> threads;
    for (auto& out : results)
        threads.emplace_back([&] {
            auto r = single.transcribe(sentence, "en");
            out = r ? r->transcript.text : "error: " + r.error().message;
        });
    for (auto& t : threads) t.join();
    // One decoder used in turn gives each request a full answer of its own.
    for (const auto& text : results) EXPECT_GE(said_words_in(text), 4) << text;
}
