// A run that fills the sample store or the cycle table goes on: the
// operator is told once, after the tick, and the saved file says at its end
// when the store filled and how many cycles went into the last one. Each
// case runs at the program's capacities and at small ones, which must
// behave alike.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/acquisition.h"
#include "app/document.h"
#include "app/run_control.h"
#include "app/write_data_file.h"
#include "base/cp932.h"
#include "formats/journal_file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/main_window_fixture.h"

namespace kurvo {
namespace {

std::vector<std::string> comment_rows_of(const std::filesystem::path& path)
{
    const std::string text = from_cp932(testing::file_bytes(path));
    std::vector<std::string> rows;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        if (text.compare(at, 1, ";") == 0) rows.push_back(text.substr(at, end - at));
    return rows;
}

class StoreFull : public testing::MainWindowFixture {
protected:
    // Time-based recording on every tick, in a run past its release.
    void start_recording_every_tick()
    {
        window.state.TriggerEvent = kFalse;
        window.state.record_tick_count = 1;
        start_run(window);
        tick();
        ui.messages.clear();
    }
    void tick(int16_t cycle = 0)
    {
        if (cycle != 0) driver.current_times = cycle;
        driver.inputs[0] = static_cast<int16_t>(2000 + ticks % 50);
        ++ticks;
        acquisition_tick(window);
        ui.run_posted();
    }
    std::vector<std::string> saved_rows()
    {
        const std::filesystem::path path = dir.path() / "saved.esv";
        EXPECT_TRUE(write_data_file(window, path.string()));
        return comment_rows_of(path);
    }

    int ticks = 0;
};

TEST_F(StoreFull, AFullStoreIsToldOnceAfterTheTickAndTheRunGoesOn)
{
    for (const int16_t capacity : {int16_t{8192}, int16_t{100}}) {
        SCOPED_TRACE(capacity);
        clear_measurement(window);
        MeasurementState& s = window.state;
        s.sample_capacity = capacity;
        fill_store(capacity - 3);
        start_recording_every_tick();  // the third last sample
        tick();
        tick();  // the store is full now, and nothing was lost yet
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_FALSE(s.store_full_time);

        clock.set_local({2026, 12, 20, 11, 15, 42});
        driver.inputs[0] = 3999;
        acquisition_tick(window);
        EXPECT_TRUE(ui.messages.empty()) << "a message inside the tick would stop the ticks";
        ui.run_posted();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "記録領域がいっぱいになりました（" +
                                           std::to_string(capacity) +
                                           " サンプル）。\n掃引は続きますが、これ以降の測定値は記録されません。");
        EXPECT_EQ(ui.messages[0].title, "KURVO");
        EXPECT_EQ(ui.messages[0].buttons, Buttons::Ok);
        EXPECT_EQ(ui.messages[0].icon, Icon::Exclamation);
        // A crash now still leaves a journal that knows it.
        window.journal.flush();
        EXPECT_EQ(read_journal(window.journal.path()).run.at("store_full"), "2026-12-20 11:15:42");

        clock.set_local({2026, 12, 20, 11, 20, 0});
        for (int t = 0; t < 10; ++t) tick(static_cast<int16_t>(2 + t / 3));
        EXPECT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(s.sweep_running, kTrue);
        EXPECT_EQ(s.sample_count, capacity);
        EXPECT_EQ(s.merged_cycles, 0);  // cycles after a full store are lost with their readings
        EXPECT_EQ(window.tick.last_x_code, driver.inputs[0]);  // the read-outs still follow

        driver.active = 0;
        stop_run(window);
        const std::vector<std::string> rows = saved_rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), ";記録領域満杯 = " +
                                   data_file_time_text(DateTime{2026, 12, 20, 11, 15, 42}) +
                                   " 以降の測定値は記録されていません");
    }
}

TEST_F(StoreFull, AFullCycleTableIsToldOnceAndTheFileCountsTheMergedCycles)
{
    for (const int16_t capacity : {int16_t{512}, int16_t{4}}) {
        SCOPED_TRACE(capacity);
        clear_measurement(window);
        driver.current_times = 0;
        MeasurementState& s = window.state;
        s.cycle_capacity = capacity;
        s.cycle_count = static_cast<int16_t>(capacity - 1);
        for (int k = 0; k < capacity - 1; ++k) s.cycle_starts[static_cast<std::size_t>(k)] = 0;
        start_recording_every_tick();
        tick(1);  // the last entry of the table
        EXPECT_TRUE(ui.messages.empty());

        for (int16_t cycle = 2; cycle <= 4; ++cycle) {
            tick(cycle);
            tick();
        }
        const std::string last = std::to_string(capacity);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "サイクル数が上限の " + last + " に達しました。\n記録は続きますが、" +
                                           std::to_string(capacity + 1) + " サイクル目以降は " +
                                           last + " サイクル目に含めて記録します。");
        EXPECT_EQ(s.cycle_count, capacity);
        EXPECT_EQ(s.merged_cycles, 3);
        EXPECT_FALSE(s.store_full_time);

        driver.active = 0;
        stop_run(window);
        const std::vector<std::string> rows = saved_rows();
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.back(), ";サイクル数上限 = " + std::to_string(capacity + 1) +
                                   " サイクル目以降の 3 サイクルは " + last +
                                   " サイクル目に含まれています");
    }
}

TEST_F(StoreFull, ANewMeasurementStartsWithNothingLost)
{
    window.state.sample_capacity = 10;
    fill_store(10);
    start_recording_every_tick();
    tick(1);
    ASSERT_TRUE(window.state.store_full_time);
    driver.active = 0;
    stop_run(window);
    ui.answers = {Answer::No};
    file_new_command(window);

    start_recording_every_tick();
    tick(1);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(window.state.store_full_time);
    driver.active = 0;
    stop_run(window);
    for (const std::string& row : saved_rows()) EXPECT_EQ(row.find("満杯"), std::string::npos) << row;
}

}  // namespace
}  // namespace kurvo
