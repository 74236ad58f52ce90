/*
 * Runs the INI reader and writer on real files in a temporary folder. A test puts raw bytes into
 * the file, reads or changes single keys through the fixture's short forms and then compares the
 * whole file byte for byte. The exact comparison matters because a change must leave hand-written
 * remarks, blank lines and line ends as they were. Later tests cover cut-off files, over-long or
 * unsuitable texts and places that cannot be written.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "base/profile.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

class Profile : public ::testing::Test {
protected:
    // Binary mode stores \r\n exactly as given. The stream is a temporary, so the file is closed
    // and complete when the statement ends.
    void put(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
    std::string content() const
    {
        return testing::file_bytes(file);
    }
    // The answer "default" tells a missing key from an empty value. A buffer size of 255 yields at
    // most 254 bytes, as if one were kept for a terminating null.
    std::string get(const std::string& section, const std::string& key,
                    std::size_t buffer_size = 255) const
    {
        return get_private_profile_string(section, key, "default", buffer_size, file);
    }
    bool set(const std::string& section, const std::string& key, const std::string& value) const
    {
        return write_private_profile_string(section, key, value, file);
    }

    // The folder must be declared before the path, because members are initialized in this order
    // and the path is built from it.
    testing::TempDir dir;
    fs::path file = dir.path() / "KURVO.INI";
};

TEST_F(Profile, MissingFileSectionOrKeyReadsTheDefault)
{
    EXPECT_EQ(get("KURVO", "SampleNumber"), "default");
    EXPECT_FALSE(fs::exists(file));  // reading creates nothing

    put("[Other]\nSampleNumber=4\n[KURVO]\nxDelta=1\n");
    EXPECT_EQ(get("Missing", "SampleNumber"), "default");
    EXPECT_EQ(get("KURVO", "SampleNumber"), "default");  // only in another section
    // The default is cut to the buffer in the same way as a stored value: 300 characters become
    // 254.
    EXPECT_EQ(get_private_profile_string("KURVO", "x", std::string(300, 'd'), 255, file),
              std::string(254, 'd'));
}

TEST_F(Profile, LookupIgnoresCaseAndTrimsBlanks)
{
    // Section names have to match whole, so [KURVO2] must not answer for KURVO. The remark
    // contains an "=" too and still must not count as a key.
    put("  [ kurvo ]  \n; comment=1\n  samplenumber \t=  13 \t\nEmpty=\nBlanks=   \n"
        "Equals= a=b=c \n[KURVO2]\nSampleNumber=99\n[Quotes]\nDouble= \" kept blanks \" \n"
        "Single='x'\nTwice=\"\"x\"\"\nUnmatched=\"x'\nLone=\"\nInner=5\" disk\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"KURVO", "SampleNumber", "13"},
        {"Kurvo", "SAMPLENUMBER", "13"},
        {"KURVO", "Empty", ""},          // an empty value is not the default
        {"KURVO", "Blanks", ""},
        {"KURVO", "Equals", "a=b=c"},    // only the first "=" separates
        {"KURVO", "; comment", "default"},
        {"KURVO2", "samplenumber", "99"},
        {"Quotes", "Double", " kept blanks "},  // one pair of outer quotes is dropped
        {"Quotes", "Single", "x"},
        {"Quotes", "Twice", "\"x\""},
        {"Quotes", "Unmatched", "\"x'"},
        {"Quotes", "Lone", "\""},
        {"Quotes", "Inner", "5\" disk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(get(c.section, c.key), c.expected);
    }
}

TEST_F(Profile, FirstWriteCreatesFolderAndFile)
{
    // Neither of the two folders exists yet, so the first write has to create both of them before
    // the file.
    file = dir.path() / "new" / "folder" / "KURVO.INI";
    EXPECT_TRUE(set("KURVO", "SampleNumber", " 13"));
    EXPECT_TRUE(set("KURVO", "TriggerEvent", "-1"));
    // The value goes into the file with its leading blank, and reading trims it again.
    EXPECT_EQ(content(), "[KURVO]\nSampleNumber= 13\nTriggerEvent=-1\n");
    EXPECT_EQ(get("KURVO", "SampleNumber"), "13");
}

TEST_F(Profile, WritingKeepsEveryOtherLineExactly)
{
    put("; settings of the lab PC\n"
        "\n"
        "[Other]\n"
        "key = value with  blanks  \n"
        "; a remark inside\n"
        "line without equals\n"
        "\n"
        "[kurvo]\n"
        "SampleNumber = 3\n"
        "xDelta=.01\n"
        "; trailing remark\n"
        "\n"
        "[Last]\n"
        "a=1\n");
    // The existing line keeps its place and the file's spelling of the key. The blanks around its
    // "=" go, since the line is rebuilt as key, "=" and value.
    EXPECT_TRUE(set("KURVO", "samplenumber", " 4"));
    // A new key follows the last key of its section, ahead of the remark and the blank line that
    // close it.
    EXPECT_TRUE(set("KURVO", "TimeInterval", " .1"));
    // A new section goes to the end of the file, set off by a blank line.
    EXPECT_TRUE(set("New", "Key", "v"));
    EXPECT_EQ(content(),
              "; settings of the lab PC\n"
              "\n"
              "[Other]\n"
              "key = value with  blanks  \n"
              "; a remark inside\n"
              "line without equals\n"
              "\n"
              "[kurvo]\n"
              "SampleNumber= 4\n"
              "xDelta=.01\n"
              "TimeInterval= .1\n"
              "; trailing remark\n"
              "\n"
              "[Last]\n"
              "a=1\n"
              "\n"
              "[New]\n"
              "Key=v\n");
}

TEST_F(Profile, KeyAddedToASectionWithoutKeysFollowsItsHeading)
{
    put("[KURVO]\n[Other]\na=1");  // the last line has no line end
    EXPECT_TRUE(set("KURVO", "k", "1"));
    // The last line has to get its missing line end first, or the new key would be glued to it as
    // "a=1b=2".
    EXPECT_TRUE(set("Other", "b", "2"));
    EXPECT_EQ(content(), "[KURVO]\nk=1\n[Other]\na=1\nb=2\n");
}

TEST_F(Profile, ChangingTheLastLineAddsNoLineEnd)
{
    // The replaced line takes over the ending of the old one: CR LF in the middle of the file,
    // nothing at its end.
    put("[KURVO]\r\nk=1\r\na=1");
    EXPECT_TRUE(set("KURVO", "a", "2"));
    EXPECT_EQ(content(), "[KURVO]\r\nk=1\r\na=2");
    EXPECT_TRUE(set("KURVO", "k", "3"));
    EXPECT_EQ(content(), "[KURVO]\r\nk=3\r\na=2");
}

// A file that ends inside a CR LF (the LF never written) keeps its last
// line: the CR is completed, not taken into the value or doubled.
TEST_F(Profile, FileCutOffInsideALineEndIsCompleted)
{
    fs::copy_file(fs::path(KURVO_FIXTURES) / "settings_cut_off_inside_crlf.ini", file);
    EXPECT_EQ(get("KURVO", "SampleNumber"), "12");
    EXPECT_TRUE(set("KURVO", "xDelta", " .01"));
    // The missing LF completes the old line, and the added line ends in CR LF like the rest of the
    // file.
    EXPECT_EQ(content(), "[kurvo]\r\nSampleNumber=12\r\nxDelta= .01\r\n");
    // Changing the key on that cut-off line keeps the file's end as it was.
    fs::remove(file);
    fs::copy_file(fs::path(KURVO_FIXTURES) / "settings_cut_off_inside_crlf.ini", file);
    EXPECT_TRUE(set("KURVO", "SampleNumber", " 13"));
    EXPECT_EQ(content(), "[kurvo]\r\nSampleNumber= 13\r");
}

TEST_F(Profile, DuplicateKeysAndSections)
{
    put("[KURVO]\nk=first\nk=second\n[Other]\n[kurvo]\nlater=3\n");
    EXPECT_EQ(get("KURVO", "k"), "first");
    EXPECT_EQ(get("KURVO", "later"), "3");  // a repeated heading continues the section

    // Reading and changing both take the first match, so a written value is the one read back; the
    // second k stays in the file untouched.
    EXPECT_TRUE(set("KURVO", "K", "new"));
    EXPECT_TRUE(set("KURVO", "later", "4"));
    // The new key joins the first block under this name, after its last key, not the repeated
    // block further down.
    EXPECT_TRUE(set("KURVO", "added", "5"));
    EXPECT_EQ(content(), "[KURVO]\nk=new\nk=second\nadded=5\n[Other]\n[kurvo]\nlater=4\n");
}

TEST_F(Profile, HandEditedWindowsFileWithByteOrderMark)
{
    // The three bytes before the heading must be skipped when the section is looked up, and still
    // be there after a rewrite.
    put("\xEF\xBB\xBF[KURVO]\r\nSampleNumber=7\r\n\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(get("KURVO", "SampleNumber"), "7");  // no CR in the value
    EXPECT_TRUE(set("KURVO", "SampleNumber", "8"));
    EXPECT_TRUE(set("KURVO", "xDelta", ".5"));
    EXPECT_EQ(content(),
              "\xEF\xBB\xBF[KURVO]\r\nSampleNumber=8\r\nxDelta=.5\r\n\r\n[Other]\r\nx=1\r\n");
}

TEST_F(Profile, LongKeysAndValues)
{
    const std::string key(300, 'k');
    const std::string value(300, 'v');
    EXPECT_TRUE(set("KURVO", key, value));
    // The size includes one byte that is not available for text: 301 returns all 300 characters, 1
    // returns none, and 0 must not wrap around to a huge length.
    EXPECT_EQ(get("KURVO", key, 301), value);
    EXPECT_EQ(get("KURVO", key), std::string(254, 'v'));
    EXPECT_EQ(get("KURVO", key, 1), "");
    EXPECT_EQ(get("KURVO", key, 0), "");

    // A cut never splits a character: 84 three-byte characters fill 252
    // bytes, the 85th would not fit into 254.
    std::string japanese;
    for (int i = 0; i < 100; ++i) japanese += "曲";
    EXPECT_TRUE(set("KURVO", "Operator", japanese));
    EXPECT_EQ(get("KURVO", "Operator"), japanese.substr(0, 252));
}

TEST_F(Profile, TextThatCannotStayOnOneLine)
{
    // A line break in a value would start a new line that reads as a key or heading of its own, so
    // CR and LF each become one blank; the pair therefore leaves two.
    EXPECT_TRUE(set("KURVO", "Operator", "two\nlines\r\nhere"));
    EXPECT_EQ(get("KURVO", "Operator"), "two lines  here");
    // Names are refused and not altered: an "=" would end the key early, a leading ";" would make
    // the line a remark, and a "]" would close the heading too soon.
    EXPECT_FALSE(set("KURVO", "a=b", "1"));
    EXPECT_FALSE(set("KURVO", "a\nb", "1"));
    EXPECT_FALSE(set("KURVO", ";a", "1"));
    EXPECT_FALSE(set("KU]RVO", "a", "1"));
    EXPECT_FALSE(set("KU\nRVO", "a", "1"));
    // The refused writes have left no trace, not even an empty section.
    EXPECT_EQ(content(), "[KURVO]\nOperator=two lines  here\n");
}

TEST_F(Profile, UnwritablePlacesReturnFalse)
{
    std::ofstream(dir.path() / "plain-file") << "x";
    // On Linux /dev/full opens normally but fails each write for lack of space, so success has to
    // be judged by the writing and not by the opening. Reading it gives null bytes without end, so
    // a reader that waits for the end of the file would not return.
    const fs::path cases[] = {
        dir.path() / "plain-file" / "KURVO.INI",            // folder is a file
        dir.path() / "plain-file" / "deeper" / "KURVO.INI",
        dir.path(),                                         // the file is a folder
        "/dev/full",                                        // every write fails
    };
    for (const fs::path& target : cases) {
        SCOPED_TRACE(target.string());
        EXPECT_FALSE(write_private_profile_string("KURVO", "k", "v", target));
        EXPECT_EQ(get_private_profile_string("KURVO", "k", "d", 255, target), "d");
    }
    // The failed attempt to write onto the folder itself must not have removed or replaced it.
    EXPECT_TRUE(fs::is_directory(dir.path()));
}

TEST_F(Profile, ReplacesTheFileWholeAndKeepsItsPermissions)
{
    put("[KURVO]\na=1\n");
    // Access for the owner alone is narrower than what a newly created file usually gets, so a
    // replacement that did not copy the permissions would show here.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(set("KURVO", "a", "2"));
    EXPECT_EQ(content(), "[KURVO]\na=2\n");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename(), "KURVO.INI");  // no temporary file left
        ++entries;
    }
    // The count makes sure the loop saw the file at all, as it would also pass on an empty folder.
    EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace kurvo
