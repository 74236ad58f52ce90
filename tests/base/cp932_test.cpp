#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/cp932.h"

namespace kurvo {
namespace {

struct Cp932Case {
    const char* utf8;
    std::string bytes;
};

TEST(Cp932, TextsOfTheDataFileEncode)
{
    const Cp932Case cases[] = {
        {"～", "\x81\x60"},                            // the wave dash of the date line
        {"ｻﾝﾌﾟﾙ", "\xBB\xDD\xCC\xDF\xD9"},              // half-width katakana: one byte each
        {"曲線", "\x8B\xC8\x90\xFC"},
        {";CV曲線 ｻﾝﾌﾟﾙ#:CV12", ";CV\x8B\xC8\x90\xFC \xBB\xDD\xCC\xDF\xD9#:CV12"},
        {"^A/:V,-.2\\~", "^A/:V,-.2\\~"},               // ASCII unchanged, backslash and tilde too
        {"ｘ軸", "\x82\x98\x8E\xB2"},
        {"", ""},
    };
    for (const Cp932Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(to_cp932(c.utf8), c.bytes);
        EXPECT_EQ(from_cp932(c.bytes), c.utf8);
    }
}

TEST(Cp932, CharactersWithoutAFormBecomeQuestionMarks)
{
    const Cp932Case cases[] = {
        {"a😀b", "a?b"},                               // four-byte character, one mark
        {"é", "?"},
        {"曲\xFF線", "\x8B\xC8?\x90\xFC"},               // a byte that is no UTF-8
        {"\xE6\x9B", "??"},                              // a character cut off at the end
        {"\xC0\x80", "??"},                              // overlong form of NUL
        {"\xED\xA0\x80x", "???x"},                       // surrogate
    };
    for (const Cp932Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(to_cp932(c.utf8), c.bytes);
    }
}

TEST(Cp932, NamesTheCharactersThatWouldBecomeQuestionMarks)
{
    using Chars = std::vector<std::string>;
    EXPECT_EQ(characters_without_cp932("Müller✓"), (Chars{"ü", "✓"}));
    EXPECT_EQ(characters_without_cp932("ü✓üaü😀"), (Chars{"ü", "✓", "😀"}));  // each once
    EXPECT_EQ(characters_without_cp932("田中 ﾃｽﾄ ～ α ① ?"), Chars{});  // all of them are kept
    EXPECT_EQ(characters_without_cp932(""), Chars{});
    // Whatever the function names, the encoder turns into "?", and nothing else.
    const std::string text = "Müller✓ 測定 é";
    std::string marked = text;
    for (const std::string& c : characters_without_cp932(text))
        for (std::size_t at; (at = marked.find(c)) != std::string::npos;) marked.replace(at, c.size(), "?");
    EXPECT_EQ(to_cp932(marked), to_cp932(text));
}

TEST(Cp932, MalformedBytesDecodeToReplacementCharacters)
{
    EXPECT_EQ(from_cp932("\x8B\xC8\x81"), "曲\xEF\xBF\xBD");  // lead byte at the end
    EXPECT_EQ(from_cp932("\x81 A"), "\xEF\xBF\xBD A");        // no trail byte: the blank is kept
    EXPECT_EQ(from_cp932("\xA0x"), "\xEF\xBF\xBDx");
}

TEST(Cp932, LongTextConvertsWhole)
{
    std::string utf8, bytes;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "曲ｻ";
        bytes += "\x8B\xC8\xBB";
    }
    EXPECT_EQ(to_cp932(utf8), bytes);
    EXPECT_EQ(from_cp932(bytes), utf8);
}

TEST(Cp932, ExactDecodingRefusesWhatIsNotCodePage932)
{
    EXPECT_EQ(from_cp932_exact(";CV\x8B\xC8\x90\xFC \xBB\xDD\xCC\xDF\xD9#:CV12"), ";CV曲線 ｻﾝﾌﾟﾙ#:CV12");
    // Half-width katakana grow from one byte to three.
    EXPECT_EQ(from_cp932_exact(std::string(5000, '\xBB')), [] {
        std::string s;
        for (int i = 0; i < 5000; ++i) s += "ｻ";
        return s;
    }());
    for (const std::string bytes : {"\x8B\xC8\x81", "\x81 A", "\xE6\x9B\xB2\xE7\xB7\x9A"}) {
        EXPECT_FALSE(from_cp932_exact(bytes)) << bytes;  // cut off, no trail byte, UTF-8
    }
}

}  // namespace
}  // namespace kurvo
