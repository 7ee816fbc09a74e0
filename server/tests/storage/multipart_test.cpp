// Upload bodies as the storage client's FormData produces them: the text field, the file part
// with an empty field name, its media type, and bytes that contain line breaks and dashes.
#include "storage/multipart.hpp"

#include <gtest/gtest.h>

using namespace orvanta::storage;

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

TEST(Multipart, RefusesTruncatedOrMalformedBodies) {
    const char* bad[] = {
        "",
        "--X\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nno closing delimiter",
        "--X\r\nContent-Type: text/plain\r\n\r\nno disposition\r\n--X--",
        "--Y\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv\r\n--Y--",
        "--X\r\nContent-Disposition: form-data; name=\"a\"\r\nv\r\n--X--",
    };
    for (const char* body : bad) EXPECT_FALSE(parse_form(body, "X")) << body;
}
