// Media types the file store keeps, as a table: a value is kept only as a well-formed
// type/subtype with well-formed parameters, rewritten from its parts; lists and stray text
// are refused, so nothing an uploader appends can change how a browser treats the file.
#include "storage/media_type.hpp"

#include <gtest/gtest.h>

using namespace orvanta::storage;

struct TypeCase {
    const char* sent;
    const char* kept;  // "" when refused
};

class CanonicalType : public testing::TestWithParam<TypeCase> {};

TEST_P(CanonicalType, KeepsOnlyWellFormedTypes) {
    EXPECT_EQ(canonical_media_type(GetParam().sent), GetParam().kept) << GetParam().sent;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanonicalType,
    testing::Values(TypeCase{"audio/webm", "audio/webm"},
                    TypeCase{"Audio/WEBM; Codecs=opus", "audio/webm;codecs=opus"},
                    TypeCase{"audio/ogg;codecs=\"opus, vorbis\"",
                             "audio/ogg;codecs=\"opus, vorbis\""},
                    TypeCase{"audio/ogg, text/html", ""}, TypeCase{"audio/ogg text/html", ""},
                    TypeCase{"audio/ogg;", ""}, TypeCase{"audio/ogg;x", ""},
                    TypeCase{"audio/ogg;x=\"open", ""}, TypeCase{"audio/", ""},
                    TypeCase{"/html", ""}, TypeCase{"audio", ""}, TypeCase{"", ""},
                    TypeCase{"audio/ogg\r\nX-Evil: 1", ""}, TypeCase{"audio/\xc3\xa9", ""}));

TEST(FileHeaders, MarkEveryFileAsASandboxedDownload) {
    orvanta::http::Response r;
    set_file_headers(r, "text/html, audio/ogg", "u1/My \"report\" été.html");
    EXPECT_EQ(r.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(r.header("Content-Disposition"),
              "attachment; filename=\"My__report____t__.html\"; "
              "filename*=UTF-8''My%20%22report%22%20%C3%A9t%C3%A9.html");
    EXPECT_EQ(r.header("Content-Security-Policy"), "default-src 'none'; sandbox");
    EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
}
