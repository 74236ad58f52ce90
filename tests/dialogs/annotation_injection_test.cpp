// Hostile texts typed into every field of the annotation dialog at once:
// line breaks, "[", "=", zero characters and 10,000 characters. Whatever is
// typed, the driver's INI file keeps every other line and gains no key or
// section, and the data file keeps its line count: each text stays inside
// its own value or its own header line.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/write_data_file.h"
#include "base/cp932.h"
#include "base/profile.h"
#include "base/version.h"
#include "dialogs/comment.h"
#include "tests/support/main_window_fixture.h"
#include "tests/support/file_bytes.h"

namespace kurvo {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const fs::path kSharedIni = fs::path(KURVO_FIXTURES) / "driver_ini_shared_with_other_sections.ini";

std::vector<std::string> lines_of(const std::string& bytes, const std::string& end)
{
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t stop = bytes.find(end, start);
        if (stop == std::string::npos) stop = bytes.size();
        lines.push_back(bytes.substr(start, stop - start));
        start = stop + end.size();
    }
    return lines;
}

std::string repeated(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

class AnnotationInjection : public testing::MainWindowFixture,
                            public ::testing::WithParamInterface<std::string> {
protected:
    AnnotationInjection()
    {
        fs::copy_file(kSharedIni, ini);
        window.state.ini_file_path = ini.string();
    }

    fs::path ini = dir.path() / "analog.ini";
};

TEST_P(AnnotationInjection, StaysInsideItsOwnValueAndLine)
{
    const std::string& text = GetParam();
    const std::vector<std::string> before = lines_of(testing::file_bytes(ini), "\n");

    CommentDlg dialog;
    dialog.open(window);
    dialog.form = {text, text, text, text, text, text};
    dialog.ok(window);

    // The INI file: the same number of lines, only the three values changed.
    const std::vector<std::string> after = lines_of(testing::file_bytes(ini), "\n");
    ASSERT_EQ(after.size(), before.size());
    const std::size_t ours[] = {5, 6, 8};  // CPU, InName0, OutName0 of [system]
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (std::find(std::begin(ours), std::end(ours), i) != std::end(ours)) continue;
        EXPECT_EQ(after[i], before[i]) << "line " << i;
    }
    EXPECT_EQ(after[5].rfind("CPU=", 0), 0u);
    EXPECT_EQ(after[6].rfind("InName0=", 0), 0u);
    EXPECT_EQ(after[8].rfind("OutName0=", 0), 0u);
    EXPECT_EQ(get_private_profile_string("System", "Other", "", 255, ini), "keep me");
    EXPECT_EQ(get_private_profile_string("Other", "CPU", "", 255, ini), "not ours");
    EXPECT_EQ(get_private_profile_string("Board", "DeviceType", "", 255, ini), "1");

    // The data file: operator and sample each on their one header line.
    fill_store(1);
    const fs::path data = dir.path() / "CV1.esv";
    ASSERT_TRUE(write_data_file(window, data.string()));
    const std::vector<std::string> lines = lines_of(from_cp932(testing::file_bytes(data)), "\r\n");
    ASSERT_EQ(lines.size(), 1u + 1 + 4 + 15);
    EXPECT_EQ(lines[6].rfind(";測定者 = ", 0), 0u);
    EXPECT_EQ(lines[7].rfind(";試料 = ", 0), 0u);
    EXPECT_EQ(lines[8], std::string(";測定ソフト = ") + kSoftwareName);
    for (const std::string& line : lines) EXPECT_EQ(line.find_first_of("\r\n"s), std::string::npos);
}

std::string case_name(std::size_t index)
{
    static const char* const names[] = {
        "CrLfSection", "LfKeyOfAnotherSection", "SectionHeading", "KeyOfTheSameSection",
        "EqualsSign",  "LoneCarriageReturns",   "ZeroCharacter",  "TenThousandCharacters",
        "TenThousandLines"};
    return names[index];
}

INSTANTIATE_TEST_SUITE_P(
    Annotation, AnnotationInjection,
    ::testing::Values("x\r\n[Other]\r\nCPU=evil"s, "\n[Board]\nDeviceType=0\n"s, "[System]"s,
                      "OutName0=evil"s, "="s, "\rOther=changed\r"s, "nul\0[Board]\nDeviceType=0"s,
                      repeated("注", 10000), repeated("x\n[y]\n", 10000) + "="),
    [](const auto& test) { return case_name(test.index); });

}  // namespace
}  // namespace kurvo
