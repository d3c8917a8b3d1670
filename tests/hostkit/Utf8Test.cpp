// UTF-8 <-> GBK: a table of strings both ways (characters GBK lacks, broken input,
// cut output), and the built-in table held to the system's iconv code by code.
#include <d3ddisplay/Utf8.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <string>

namespace {

struct Case {
    const char* utf8;
    const char* gbk;
    const char* back;  // GbkToUtf8 of gbk
};

TEST(Utf8Test, ConvertsATableOfStringsBothWays) {
    const Case cases[] = {
        {"", "", ""},
        {"Hello, world ~C1!", "Hello, world ~C1!", "Hello, world ~C1!"},
        {"\xE4\xB8\xAD\xE6\x96\x87", "\xD6\xD0\xCE\xC4", "\xE4\xB8\xAD\xE6\x96\x87"},  // 中文 (GB2312 part)
        {"\xE4\xB8\x82", "\x81\x40", "\xE4\xB8\x82"},                                  // 丂, the first GBK code
        {"\xE3\x80\x80"
         "A",
         "\xA1\xA1"
         "A",
         "\xE3\x80\x80"
         "A"},                                                                                  // ideographic space
        {"HP \xE7\x94\x9F\xE5\x91\xBD", "HP \xC9\xFA\xC3\xFC", "HP \xE7\x94\x9F\xE5\x91\xBD"},  // 生命
        {"\xF0\x9F\x98\x80!", "?!", "?!"},                                                      // 😀: beyond GBK
        {"\xE2\x82\xAC"
         "5",
         "?5", "?5"},  // €: no double-byte code
        {"\xED\x95\x9C"
         "x",
         "?x", "?x"},  // 한 (Hangul): GBK lacks it
        {"a\xFF"
         "b",
         "a?b", "a?b"},  // not UTF-8
        {"a\xE4\xB8"
         "b",
         "a?b", "a?b"},              // a cut sequence
        {"\xC0\xAF", "??", "??"},    // overlong '/'
        {"\xED\xA0\x80", "?", "?"},  // a UTF-16 surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        char gbk[64], utf8[64];
        int32_t n = Utf8ToGbk(c.utf8, gbk, sizeof gbk);
        EXPECT_EQ(std::string(gbk), c.gbk);
        EXPECT_EQ(n, int32_t(std::string(c.gbk).size()));
        n = GbkToUtf8(gbk, utf8, sizeof utf8);
        EXPECT_EQ(std::string(utf8), c.back);
        EXPECT_EQ(n, int32_t(std::string(c.back).size()));
    }
}

TEST(Utf8Test, GbkBytesThatNameNoCharacterBecomeTheReplacementCharacter) {
    const Case cases[] = {
        {nullptr,
         "\x80"
         "a",
         "\xEF\xBF\xBD"
         "a"},                                // 0x80 alone
        {nullptr, "a\xB0", "a\xEF\xBF\xBD"},  // a lead byte at the end
        {nullptr,
         "\xB0"
         "1",
         "\xEF\xBF\xBD"
         "1"},  // a lead byte before a byte that trails nothing
        {nullptr,
         "\xA2\xA0"
         "z",
         "\xEF\xBF\xBD"
         "z"},  // a pair in the ranges GBK leaves empty
        {nullptr, "\xFF", "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gbk);
        char utf8[32];
        EXPECT_EQ(GbkToUtf8(c.gbk, utf8, sizeof utf8), int32_t(std::string(c.back).size()));
        EXPECT_EQ(std::string(utf8), c.back);
    }
}

TEST(Utf8Test, ASmallOutputIsCutAfterTheLastWholeCharacterAndTerminated) {
    char out[8];
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(Utf8ToGbk("ab\xE4\xB8\xAD", out, 4), 2);  // "ab" + the 2-byte 中 + the zero would need 5 bytes
    EXPECT_STREQ(out, "ab");
    EXPECT_EQ(out[3], 'X');  // nothing past the size
    EXPECT_EQ(Utf8ToGbk("ab\xE4\xB8\xAD", out, 5), 4);
    EXPECT_STREQ(out, "ab\xD6\xD0");
    EXPECT_EQ(GbkToUtf8("\xD6\xD0\xCE\xC4", out, 6), 3);  // 中 fits (3 bytes), 文 does not
    EXPECT_STREQ(out, "\xE4\xB8\xAD");
    EXPECT_EQ(Utf8ToGbk("abc", out, 1), 0);
    EXPECT_STREQ(out, "");
    out[0] = 'X';
    EXPECT_EQ(Utf8ToGbk("abc", out, 0), 0);
    EXPECT_EQ(out[0], 'X');
    EXPECT_EQ(Utf8ToGbk("abc", nullptr, 8), 0);
    EXPECT_EQ(GbkToUtf8(nullptr, out, 8), 0);
    EXPECT_STREQ(out, "");
}

TEST(Utf8Test, TheBuiltInTableAgreesWithIconvOnEveryDoubleByteCode) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    int mapped = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            char in[3] = {char(lead), char(trail), 0};
            char expected[8] = {}, got[8] = {};
            char* inPtr = in;
            char* outPtr = expected;
            size_t inLeft = 2, outLeft = sizeof expected - 1;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
                std::strcpy(expected, "\xEF\xBF\xBD");
            GbkToUtf8(in, got, sizeof got);
            ASSERT_STREQ(got, expected) << std::hex << lead << " " << trail;
            if (std::strcmp(got, "\xEF\xBF\xBD") == 0) continue;
            ++mapped;
            char again[4];
            Utf8ToGbk(got, again, sizeof again);
            char check[8];
            GbkToUtf8(again, check, sizeof check);  // the code chosen for the character names that character
            ASSERT_STREQ(check, got) << std::hex << lead << " " << trail;
        }
    }
    iconv_close(cd);
    EXPECT_GT(mapped, 21000);
}

}  // namespace
