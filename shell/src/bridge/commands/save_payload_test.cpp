// The payload of a save: base64 decoded strictly, and a suggested name that cannot name a folder.
#include "bridge/commands/save_payload.hpp"

#include <gtest/gtest.h>

namespace orvanta::bridge::commands {
namespace {

TEST(decode_base64, decodes_every_padding_length) {
    EXPECT_EQ(decode_base64(""), "");
    EXPECT_EQ(decode_base64("TQ=="), "M");
    EXPECT_EQ(decode_base64("TWE="), "Ma");
    EXPECT_EQ(decode_base64("TWFu"), "Man");
    EXPECT_EQ(decode_base64("AP8A/w=="), std::string("\x00\xff\x00\xff", 4));
}

TEST(decode_base64, refuses_what_is_not_base64) {
    for (const char* bad : {"TQ=", "T===", "TW\nFu", "TW=u", "****", "TWFu!A=="})
        EXPECT_EQ(decode_base64(bad), std::nullopt) << bad;
}

TEST(plain_file_name, keeps_only_the_last_part) {
    EXPECT_EQ(plain_file_name("board-2026.csv"), "board-2026.csv");
    EXPECT_EQ(plain_file_name("../../.bashrc"), ".bashrc");
    EXPECT_EQ(plain_file_name("/etc/passwd"), "passwd");
    EXPECT_EQ(plain_file_name("dir/"), "export");
    EXPECT_EQ(plain_file_name(".."), "export");
}

}  // namespace
}  // namespace orvanta::bridge::commands
