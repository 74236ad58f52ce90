/*
 * Samples are copied to the clipboard as text, one line per sample with x and y parted by a comma,
 * and the text is compared character by character. Each case sets a scale, adds raw board codes
 * through the fixture and then copies, since the scale decides what volts the codes become. With a
 * current range set, a header line appears and y is given as a current.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "tests/support/document_fixture.h"

namespace kurvo {
namespace {

class SampleCopy : public testing::DocumentFixture {};

TEST_F(SampleCopy, CopiesXAndYInVoltsOneLinePerSample)
{
    const struct {
        const char* name;
        int16_t zero, extent, maximum;
        std::vector<std::vector<int16_t>> samples;  // x, y, extra 1, extra 2
        const char* expected;
    } cases[] = {
        {"three samples, linear scale of the board", 2048, 4096, 10000,
         {{2148, 2248, 1, 1}, {1948, 2048, 2, 2}, {6144, 0, 3, 3}},
         " .244140625, .48828125\r\n-.244140625, 0\r\n 10,-5\r\n"},
        {"fifteen significant digits", 0, 3, 1, {{1000, -2000, 0, 0}, {1, 3000, 0, 0}},
         " .333333333333333,-.666666666666667\r\n 3.33333333333333E-04, 1\r\n"},
        {"empty store", 2048, 4096, 10000, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.state.sample_count = 0;
        // Volts are (code - zero) / extent * maximum / 1000. For 2148 that is 100 / 4096 * 10 =
        // 0.244140625.
        use_scale(c.zero, c.extent, c.maximum);
        for (const auto& v : c.samples) add_sample(v[0], v[1], v[2], v[3]);
        ui.busy_history.clear();
        // Counting the writes shows that an empty store also writes its empty text, once.
        const int writes = ui.clipboard_writes;

        copy_samples_to_clipboard(window);

        EXPECT_EQ(ui.clipboard_text, c.expected);
        EXPECT_EQ(ui.clipboard_writes, writes + 1);
        EXPECT_EQ(ui.busy_history, (std::vector<bool>{true, false}));
    }
}

TEST_F(SampleCopy, WithACurrentRangeAHeaderSaysTheUnitAndTheCurrentsAreInIt)
{
    add_sample(2148, 2248);
    add_sample(1948, 1648);
    window.state.CurrentRange = 1e-4;
    copy_samples_to_clipboard(window);
    // 0.48828125 V and -0.9765625 V at 100 µA/V.
    EXPECT_EQ(ui.clipboard_text,
              "E / V,i / µA\r\n .244140625, 48.828125\r\n-.244140625,-97.65625\r\n");
}

}  // namespace
}  // namespace kurvo
