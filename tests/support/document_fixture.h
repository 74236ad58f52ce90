#pragma once

#include <clocale>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "app/sample_store.h"
#include "app/write_data_file.h"
#include "base/cp932.h"
#include "state/main_window.h"
#include "state/settings.h"
#include "tests/support/fake_driver.h"
#include "tests/support/fake_window.h"
#include "tests/support/file_bytes.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace kurvo::testing {

// A main window with an empty sample store, untitled, captioned "KURVO",
// and dates written in the "C" locale so that they do not depend on the
// machine.
class DocumentFixture : public ::testing::Test {
protected:
    DocumentFixture()
    {
        create_sample_store(window.state);
        window.document.app_title = "KURVO";
        set_document_title(window, "");
        use_scale(2048, 4096, 10000);
        if (const char* current = std::setlocale(LC_TIME, nullptr)) saved_locale_ = current;
        std::setlocale(LC_TIME, "C");
    }
    ~DocumentFixture() override { std::setlocale(LC_TIME, saved_locale_.c_str()); }

    // Driver and state share the scale, as the startup sequence leaves them.
    void use_scale(int16_t zero, int16_t extent, int16_t maximum)
    {
        driver.zero = zero;
        driver.extent = extent;
        driver.maximum = maximum;
        window.state.zero_code = zero;
        window.state.volts_per_output_code = driver.volts_per_code();
    }

    void add_sample(int16_t x, int16_t y, int16_t extra1 = 0, int16_t extra2 = 0)
    {
        MeasurementState& s = window.state;
        const auto i = static_cast<std::size_t>(s.sample_count);
        s.x_samples[i] = x;
        s.y_samples[i] = y;
        s.extra1_samples[i] = extra1;
        s.extra2_samples[i] = extra2;
        ++s.sample_count;
    }

    // A new cycle begins with the next sample.
    void add_boundary()
    {
        MeasurementState& s = window.state;
        s.cycle_starts[static_cast<std::size_t>(s.cycle_count)] = s.sample_count;
        ++s.cycle_count;
    }

    std::string path_in_dir(const std::string& name) const { return (dir.path() / name).string(); }

    // A data file as the program writes it, of one sample: 0 V, 5 mV.
    static void write_small_data_file(const std::filesystem::path& path)
    {
        TempDir folder;
        Settings other_settings{"kurvo", folder.path()};
        FakeDriver other_driver;
        FakeWindow other_ui;
        ManualClock other_clock;
        MainWindow other{other_driver, other_settings, other_clock, other_ui.ports()};
        create_sample_store(other.state);
        other.state.zero_code = other_driver.zero;
        other.state.volts_per_output_code = other_driver.volts_per_code();
        other.state.x_samples[0] = other_driver.zero;
        other.state.y_samples[0] = static_cast<int16_t>(other_driver.zero + 2);
        other.state.sample_count = 1;
        EXPECT_TRUE(write_data_file(other, path.string()));
    }

    static std::string file_bytes(const std::filesystem::path& path)
    {
        return testing::file_bytes(path);
    }

    // The file decoded to UTF-8 and cut at CR LF; fails the test on a line
    // end without CR or on bytes after the last CR LF.
    static std::vector<std::string> file_lines(const std::filesystem::path& path)
    {
        const std::string text = from_cp932(file_bytes(path));
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find("\r\n", start);
            if (end == std::string::npos) {
                ADD_FAILURE() << "text after the last CR LF: " << text.substr(start);
                break;
            }
            lines.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        for (const std::string& line : lines)
            EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in: " << line;
        return lines;
    }

    TempDir dir;
    TempDir config;  // the settings file, apart from the data files
    Settings settings{"kurvo", config.path()};
    FakeDriver driver;
    FakeWindow ui;
    ManualClock clock;
    MainWindow window{driver, settings, clock, ui.ports()};

private:
    std::string saved_locale_ = "C";
};

}  // namespace kurvo::testing
