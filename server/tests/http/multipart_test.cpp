// Form bodies as the storage client's and the browser's FormData produce them: text fields, the
// file part (with an empty or a given field name), its media type, and bytes that contain line
// breaks, dashes and text that looks like a delimiter.
#include "http/multipart.hpp"

#include <gtest/gtest.h>

using namespace orvanta::http;

TEST(Multipart, FindsTheBoundary) {
    EXPECT_EQ(form_boundary("multipart/form-data; boundary=----formdata-undici-0123"),
              "----formdata-undici-0123");
    EXPECT_EQ(form_boundary("Multipart/Form-Data; boundary=\"a b\""), "a b");
    EXPECT_EQ(form_boundary("audio/webm"), std::nullopt);
    EXPECT_EQ(form_boundary("multipart/form-data"), std::nullopt);
}

TEST(Multipart, ReadsFieldsAndTheFileWithItsBytesIntact) {
    // Boundary text that is not preceded by a line break is content, not a delimiter.
    std::string bytes("a--X\r\n\r\n- -X\0\xff", 14);
    std::string body =
        "--X\r\n"
        "Content-Disposition: form-data; name=\"cacheControl\"\r\n\r\n"
        "3600\r\n"
        "--X\r\n"
        "Content-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n"
        "Content-Type: audio/webm;codecs=opus\r\n\r\n" +
        bytes + "\r\n--X--\r\n";
    auto parts = parse_form(body, "X");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 2u);
    EXPECT_EQ((*parts)[0].name, "cacheControl");
    EXPECT_EQ((*parts)[0].bytes, "3600");
    EXPECT_FALSE((*parts)[0].file_name);
    EXPECT_EQ((*parts)[1].name, "");
    EXPECT_EQ((*parts)[1].file_name, "blob");
    EXPECT_EQ((*parts)[1].content_type, "audio/webm;codecs=opus");
    EXPECT_EQ((*parts)[1].bytes, bytes);
}

TEST(Multipart, FindsANamedFileAmongOtherFields) {
    std::string audio("\x1a\x45\xdf\xa3\r\n--not-the-boundary\x00\x01", 26);
    std::string body =
        "--XyZ\r\nContent-Disposition: form-data; name=\"language\"\r\n\r\nen\r\n"
        "--XyZ\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"audio.webm\"\r\n"
        "Content-Type: audio/mp4\r\n\r\n" +
        audio + "\r\n--XyZ--\r\n";
    auto parts = parse_form(body, "XyZ");
    ASSERT_TRUE(parts);
    const FormPart* file = find_part(*parts, "audio");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->file_name, "audio.webm");
    EXPECT_EQ(file->content_type, "audio/mp4");
    EXPECT_EQ(file->bytes, audio);
    ASSERT_TRUE(find_part(*parts, "language"));
    EXPECT_EQ(find_part(*parts, "language")->bytes, "en");
    EXPECT_FALSE(find_part(*parts, "video"));
}

TEST(Multipart, RefusesTruncatedOrMalformedBodies) {
    const char* bad[] = {
        "",
        "--X\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nno closing delimiter",
        "--X\r\nContent-Type: text/plain\r\n\r\nno disposition\r\n--X--",
        "--Y\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n--Y--",
        "--X\r\nContent-Disposition: form-data; name=\"a\"\r\nv\r\n--X--",
        "--X\r\ntruncated",
    };
    for (const char* body : bad) EXPECT_FALSE(parse_form(body, "X")) << body;
}
