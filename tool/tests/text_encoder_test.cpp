#include <gtest/gtest.h>

#include <string>

#include "tool/text/text_encoder.h"

namespace {

TEST(TextEncoder, WritesWhatReadsBackAsItself) {
    TextEncoder codePage932(932), codePage1252(1252), utf8(65001);
    EXPECT_EQ(codePage932.FromUtf8("横長 16:9"), "\x89\xa1\x92\xb7 16:9");
    EXPECT_EQ(codePage932.FromUtf8("表\\"), "\x95\x5c\\") << "a trail byte 0x5C and a backslash";
    EXPECT_EQ(codePage932.FromUtf8(""), "");
    EXPECT_EQ(codePage1252.FromUtf8("Café"), "Caf\xe9");
    EXPECT_EQ(utf8.FromUtf8("Café 横"), "Café 横");
}

// Characters a system would write as look-alikes, which read back as other
// characters, are refused like those it cannot write at all.
TEST(TextEncoder, RefusalNamesTheCharacter) {
    const struct {
        unsigned codePage;
        const char* text;
        const char* message;
    } cases[] = {
        {932, "Café", "the character \"é\" (U+00E9) cannot be written in code page 932"},
        {932, "a¥", "the character \"¥\" (U+00A5) cannot be written in code page 932"},
        {932, "〜", "the character \"〜\" (U+301C) cannot be written in code page 932"},
        {932, "a\x7f\xc2\x85", "the character U+0085 cannot be written in code page 932"},
        {1252, "横長", "the character \"横\" (U+6A2A) cannot be written in code page 1252"},
        {932, "a\xff", "the text is not UTF-8"},
        {65001, "a\xc3", "the text is not UTF-8"},
    };
    for (const auto& c : cases) {
        TextEncoder encoder(c.codePage);
        try {
            encoder.FromUtf8(c.text);
            ADD_FAILURE() << c.text;
        } catch (const TextEncodingError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_THROW(TextEncoder(4), std::invalid_argument);
}

}  // namespace
