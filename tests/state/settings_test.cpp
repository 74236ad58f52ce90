/*
 * Pins down how settings are stored as INI text and read back, and how the paths around them are
 * formed. The fixture tests work on a real file in a temporary folder: they write through the
 * settings object or copy in a prepared file, then check both the raw bytes and the values read.
 * The path tests need no settings file; they set environment variables, pass folder names or let a
 * fake driver report a path.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "state/measurement_state.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;

// The fixture has the same name as the class under test. Inside it a plain Settings means the
// fixture, so the real class is written kurvo::Settings, which finds the one declared directly in
// kurvo before the one in the unnamed namespace.
class Settings : public ::testing::Test {
protected:
    std::string content() const
    {
        return testing::file_bytes(settings.file_path());
    }

    testing::TempDir dir;
    kurvo::Settings settings{"KURVO", dir.path()};
};

TEST_F(Settings, FileIsNamedAfterTheProgram)
{
    EXPECT_EQ(settings.program_name(), "KURVO");
    EXPECT_EQ(settings.file_path(), dir.path() / "KURVO.INI");
}

TEST_F(Settings, MissingKeysReadTheirDefaults)
{
    EXPECT_EQ(settings.read_ini_number("SampleNumber", 0), 0);
    EXPECT_EQ(settings.read_ini_number("TriggerEvent", -1), -1);
    EXPECT_EQ(settings.read_ini_number("nInputChannel3", 3), 3);
    EXPECT_DOUBLE_EQ(settings.read_ini_number("xDelta", 0.01), 0.01);
    EXPECT_EQ(settings.read_ini_text("Operator", "nobody"), "nobody");
    // Reading alone must not create the file.
    EXPECT_FALSE(fs::exists(settings.file_path()));
}

TEST_F(Settings, NumbersAreWrittenAsNumberText)
{
    settings.write_ini_number("SampleNumber", 13);
    settings.write_ini_number("TriggerEvent", -1);
    settings.write_ini_number("TimeInterval", 0.1f);
    settings.write_ini_number("xDelta", 0.01f);
    // A number that is not negative has a blank where the minus would stand, and a fraction loses
    // its leading zero: 0.1f becomes " .1". The float reaches the file as .1, without the further
    // digits it has as a double.
    EXPECT_EQ(content(),
              "[KURVO]\nSampleNumber= 13\nTriggerEvent=-1\nTimeInterval= .1\nxDelta= .01\n");
}

TEST_F(Settings, WrittenNumbersReadBackTheSame)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {13, " 13"},
        {-1, "-1"},
        {0, " 0"},
        {32767, " 32767"},
        {1e9, " 1000000000"},             // integral: exactly, not 1E+09
        {123456789012.0, " 123456789012"},
        {0.1f, " .1"},
        {-0.25f, "-.25"},
        {1.0f / 3, " .3333333"},
        {1638.35f, " 1638.35"},
        {1.0f / 4096, " 2.441406E-04"},
        {1e300, " 1E+300"},               // integral but beyond any integer type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        settings.write_ini_number("Value", c.value);
        const std::string stored = c.text[0] == ' ' ? c.text + 1 : c.text;  // read trims the blank
        EXPECT_EQ(settings.read_ini_text("Value", ""), stored);
        // The line end belongs to the search text; without it " 13" would also be found at the
        // start of a longer number such as " 130".
        EXPECT_NE(content().find(std::string("Value=") + c.text + "\n"), std::string::npos);
        // Compared as floats because the text keeps about seven digits: 1.0f / 3 is stored as
        // .3333333 and reads back one float step lower, which EXPECT_FLOAT_EQ accepts. The
        // fallback 99 is none of the cases, so a key that was not found would show.
        EXPECT_FLOAT_EQ(static_cast<float>(settings.read_ini_number("Value", 99)),
                        static_cast<float>(c.value));
    }
}

TEST_F(Settings, HandEditedFileReadsAsItsLeadingNumbers)
{
    fs::copy_file(fs::path(KURVO_FIXTURES) / "hand_edited_settings.ini", settings.file_path());
    struct Case {
        const char* key;
        double fallback;
        double expected;
    } cases[] = {
        {"SampleNumber", 0, 13},       // no blank before the number
        {"nInputChannel0", 0, 2},
        {"TimeInterval", 1, 1000},     // 1e3
        {"xDelta", 0.01, 12},          // 12abc
        {"yDelta", 0.01, 0},           // empty value: 0, not the default
        {"WithExtChannel", 1, 0},      // no number at all
        {"TriggerEvent", 0, -1},
        {"nOutputChannel0", 0, 1.5},
        {"nInputChannel1", 1, -0.25},
        {"nInputChannel2", 2, 2},      // missing: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_DOUBLE_EQ(settings.read_ini_number(c.key, c.fallback), c.expected);
    }

    // Writing one key keeps the operator's comment and the CR LF lines.
    settings.write_ini_number("SampleNumber", 14);
    // rfind with position 0 tests only the start of the content. The file's [kurvo] is used for
    // the program name KURVO, so section names match without regard to case, and the next line
    // keeps its own blanks around the equals sign.
    EXPECT_EQ(content().rfind("; edited by hand on the lab PC\r\n[kurvo]\r\nSampleNumber= 14\r\n"
                              "nInputChannel0 = 2\r\n",
                              0),
              0u);
}

TEST_F(Settings, HandQuotedValuesReadWithoutTheirQuotes)
{
    fs::copy_file(fs::path(KURVO_FIXTURES) / "quoted_values_lose_their_quotes.ini",
                  settings.file_path());
    EXPECT_FLOAT_EQ(static_cast<float>(settings.read_ini_number("TimeInterval", 1)), 0.5f);
    EXPECT_DOUBLE_EQ(settings.read_ini_number("SampleNumber", 0), 13);
    // The key is there but yields no number, so the result is 0 and not the fallback 0.01.
    EXPECT_DOUBLE_EQ(settings.read_ini_number("xDelta", 0.01), 0);  // quotes that do not match
    EXPECT_FLOAT_EQ(static_cast<float>(settings.read_ini_number("yDelta", 0.01)), 0.03f);
    EXPECT_EQ(settings.read_ini_text("TimeInterval", ""), ".5");
}

TEST_F(Settings, TextValuesEndAtAZeroAndAreCutTo254)
{
    settings.write_ini_text("Operator", "山田 太郎");
    EXPECT_EQ(settings.read_ini_text("Operator", ""), "山田 太郎");
    // The explicit length 5 carries the zero and "cd" into the string; from the bare literal it
    // would already end at "ab".
    settings.write_ini_text("Zero", std::string("ab\0cd", 5));
    EXPECT_EQ(settings.read_ini_text("Zero", ""), "ab");
    settings.write_ini_text("Long", std::string(300, '7'));
    EXPECT_EQ(settings.read_ini_text("Long", ""), std::string(254, '7'));
    // The limit holds for a returned default too, not just for stored text.
    EXPECT_EQ(settings.read_ini_text("Missing", std::string(300, 'd')), std::string(254, 'd'));
}

TEST_F(Settings, UnwritableFolderLosesTheValuesQuietly)
{
    // A regular file stands where a parent folder is needed, so the folder cannot be created
    // whatever rights the test runs with.
    std::ofstream(dir.path() / "plain-file") << "x";
    const kurvo::Settings nowhere{"KURVO", dir.path() / "plain-file" / "config"};
    EXPECT_NO_THROW(nowhere.write_ini_number("SampleNumber", 5));
    EXPECT_EQ(nowhere.read_ini_number("SampleNumber", 0), 0);
}

// Sets or clears an environment variable for one test and restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name)
    {
        // The old value is copied, since the pointer from getenv may not survive the setenv below.
        // old_ stays empty for a variable that was not set, which keeps that case apart from one
        // set to an empty text.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(SettingsPaths, ConfigurationFolderFollowsTheEnvironment)
{
    // KURVO_CONFIG_DIR wins and is taken as it stands, while the other two sources get a kurvo
    // subfolder. An empty variable counts as one that is not set.
    struct Case {
        const char* own;
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/lab/kurvo-config", "/home/op/.xdg", "/lab/kurvo-config"},
        {"", "/home/op/.xdg", "/home/op/.xdg/kurvo"},
        {nullptr, "/home/op/.xdg", "/home/op/.xdg/kurvo"},
        {nullptr, "", "/home/op/.config/kurvo"},
        {nullptr, nullptr, "/home/op/.config/kurvo"},
    };
    // Fixes HOME so that the .config results do not depend on who runs the tests.
    const ScopedEnvironment home("HOME", "/home/op");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const ScopedEnvironment own("KURVO_CONFIG_DIR", c.own);
        const ScopedEnvironment xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(config_directory(), fs::path(c.expected));
    }
}

TEST(SettingsPaths, HelpFileHasExactlyOneSeparator)
{
    // A separator is added only where one is missing, and none after an empty folder, which would
    // otherwise turn the relative name into one at the root.
    struct Case {
        const char* directory;
        const char* expected;
    } cases[] = {
        {"/opt/kurvo/bin", "/opt/kurvo/bin/KURVO.HLP"},
        {"/opt/kurvo/bin/", "/opt/kurvo/bin/KURVO.HLP"},
        {"/", "/KURVO.HLP"},
        {"", "KURVO.HLP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        EXPECT_EQ(set_help_file(c.directory, "KURVO"), c.expected);
    }
}

TEST(SettingsPaths, DriverIniPathTakesTheReportedCharacters)
{
    struct Case {
        std::string ini_file;
        std::optional<int16_t> reported;
        std::string expected;
    } cases[] = {
        {std::string(40, 'p'), std::nullopt, std::string(40, 'p')},
        {"/etc/analog.ini", 10, "/etc/analo"},
        {"/etc/analog.ini", 0, ""},
        {"/etc/analog.ini", -5, ""},                          // a negative count reads nothing
        {"/etc/analog.ini", 200, "/etc/analog.ini"},          // the zeros after the text end it
        {std::string(300, 'p'), 1000, std::string(255, 'p')}, // never past the buffer
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        testing::FakeDriver driver;
        driver.ini_file = c.ini_file;
        // Changes only the count the driver returns, not the characters it places, so the two can
        // disagree: a count of 10 cuts the 15 characters of /etc/analog.ini to /etc/analo.
        driver.ini_file_count = c.reported;
        MeasurementState state;
        read_driver_ini_path(state, driver);
        EXPECT_EQ(state.ini_file_path, c.expected);
    }
}

}  // namespace
}  // namespace kurvo
