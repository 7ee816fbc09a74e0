// Language tags and model folders: tags can never name another folder, Debian's English model is
// found for any English tag, a custom folder is read for its three pieces, and a missing or
// incomplete model is reported with what to install.
#include "ai/speech/speech_models.hpp"

#include <gtest/gtest.h>

#include <fstream>

using namespace orvanta::ai::speech;
namespace fs = std::filesystem;

// normalise_language lowercases and turns an underscore into a dash ("EN_us" becomes "en-us"). The
// bad tags below cover the empty tag, path pieces, a leading or trailing dash, a leading digit, a
// space, a line break and a 44-letter tag, and each must fail with bad_language.
TEST(SpeechModels, NormalisesTagsAndRefusesAnythingElse) {
    EXPECT_EQ(*normalise_language("en"), "en");
    EXPECT_EQ(*normalise_language("EN_us"), "en-us");
    EXPECT_EQ(*normalise_language("fr-FR"), "fr-fr");
    for (const char* bad : {"", "../fr", "fr/..", "en-", "-en", "1en", "fr fr", "fr\n",
                            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        auto r = normalise_language(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().what, SpeechError::kind::bad_language) << bad;
    }
}

TEST(SpeechModels, FindsDebiansEnglishModelForEveryEnglishTag) {
    for (const char* tag : {"en", "en-us", "en-gb"}) {
        // With no custom folders the lookup still has to find the installed English model, so this
        // test needs that model present on the machine.
        auto m = find_model({}, tag);
        ASSERT_TRUE(m) << tag << ": " << m.error().message;
        EXPECT_EQ(m->language, "en-us");
        EXPECT_EQ(m->acoustic.filename(), "en-us");
        EXPECT_EQ(m->language_model.filename(), "en-us.lm.bin");  // not the phone model
        EXPECT_EQ(m->dictionary.filename(), "cmudict-en-us.dict");
    }
}

// Each test gets its own folder, named after the process id and the test, so tests never see each
// other's files; TearDown removes it.
class CustomModels : public ::testing::Test {
  protected:
    void SetUp() override {
        m_root = fs::temp_directory_path() /
                 ("orvanta-speech-models-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_root);
    }
    void TearDown() override { fs::remove_all(m_root); }
    void touch(const fs::path& p) {
        fs::create_directories(p.parent_path());
        // Writes one byte so the file exists and is not empty; the parent folders are created
        // first.
        std::ofstream(p) << "x";
    }
    fs::path m_root;
};

TEST_F(CustomModels, ReadsALanguageFolderAndReportsWhatIsMissing) {
    // With nothing installed the error is no_model, and its message names the folder to fill: the
    // root joined with "fr", the primary part of "fr-fr".
    auto missing = find_model({m_root}, "fr-fr");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().what, SpeechError::kind::no_model);
    EXPECT_NE(missing.error().message.find(m_root.string() + "/fr"), std::string::npos);

    fs::path fr = m_root / "fr";
    touch(fr / "fr.dict");
    touch(fr / "fr-small.lm.bin");
    touch(fr / "fr-phone.lm.bin");
    // A dictionary, two language models and only mdef under ptm: the folder is found but reported
    // as incomplete.
    touch(fr / "ptm" / "mdef");
    auto incomplete = find_model({m_root}, "fr-fr");
    ASSERT_FALSE(incomplete);
    EXPECT_NE(incomplete.error().message.find("incomplet"), std::string::npos);

    // These four files, with mdef, complete the acoustic folder.
    for (const char* f : {"means", "variances", "transition_matrices", "mixture_weights"})
        touch(fr / "ptm" / f);
    auto found = find_model({m_root}, "fr-fr");
    ASSERT_TRUE(found) << found.error().message;
    // The language reported is the folder's name, "fr", not the requested tag. The small language
    // model is picked over the phone model.
    EXPECT_EQ(found->language, "fr");
    EXPECT_EQ(found->acoustic, fr / "ptm");
    EXPECT_EQ(found->dictionary, fr / "fr.dict");
    EXPECT_EQ(found->language_model, fr / "fr-small.lm.bin");

    // A second dictionary makes the choice ambiguous, and the lookup refuses rather than picking
    // one.
    touch(fr / "other.dict");
    auto ambiguous = find_model({m_root}, "fr");
    ASSERT_FALSE(ambiguous);
    EXPECT_NE(ambiguous.error().message.find("un seul dictionnaire"), std::string::npos);
}

TEST(SpeechModels, NamesTheSettingWhenNoModelIsConfigured) {
    auto r = find_model({}, "fr");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().what, SpeechError::kind::no_model);
    // With no folders configured and a non-English tag, the message names the environment setting
    // to use.
    EXPECT_NE(r.error().message.find("ORVANTA_SPEECH_MODELS"), std::string::npos);
}
