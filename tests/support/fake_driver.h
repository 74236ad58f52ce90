/*
 * Stands in for a board in tests: getters return public fields, setters store into the same
 * fields, and operations that change the board also leave a line of text in one common log.
 * Nothing moves by itself. No time passes and no sweep advances, so a test that needs another
 * input, direction or cycle count assigns it between calls. Optional operations are off until
 * their field is set, which lets one class play boards with and without them.
 */
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "driver/analog_driver.h"

namespace kurvo::testing {

// A driver whose every answer the test sets, and which logs the calls that
// change the board. Conversions are linear: 12-bit bipolar, zero code 2048,
// 10/4096 V per code, unless a test changes the fields.
class FakeDriver final : public AnalogDriver {
public:
    int16_t device_type = 1;
    int16_t zero = 2048, extent = 4096, maximum = 10000, time_tick = 1000;
    std::array<int16_t, 8> inputs{2048, 2048, 2048, 2048, 2048, 2048, 2048, 2048};
    // With the default scale, rest is 0 V, begin and end are about -0.2 V, and low and high lie
    // 205 codes either side of zero, about -0.5 V and +0.5 V.
    int16_t rest = 2048, begin = 1966, end = 1966, low = 1843, high = 2253;
    uint16_t rate = 2684;
    int16_t times = 3, dir = 0;
    int16_t active = 0, current_dir = 0, current_times = 0;
    std::string name = "Fake Board", version = "1.0", ini_file = "/tmp/fake-analog.ini";
    std::optional<int16_t> ini_file_count;  // when set, GetIniFileName reports it instead
    std::vector<std::string> calls;  // board-changing calls, e.g. "PauseAnalogueSweep(0,1)"
    int input_reads = 0;
    // Input channels on a converter of another scale.
    std::map<int16_t, double> volts_per_code_of_channel;
    // Readings the board timed itself, handed over (and gone) at the next
    // call; nothing: a board that cannot time its readings.
    std::optional<std::deque<TimedReading>> timed;
    std::vector<int16_t> timed_channels;  // as last asked for
    int timed_calls = 0;

    // maximum is in millivolts: 10000 / 1000.0 / 4096 gives 0.00244140625 V per code. Dividing by
    // 1000.0 keeps the arithmetic in double.
    double volts_per_code() const { return maximum / 1000.0 / extent; }

    int16_t GetAnalogueDeviceType(int16_t) override { return device_type; }
    int16_t SetupAnalogue(WindowHandle) override { return log("SetupAnalogue"); }
    int16_t OpenAnalogue(int16_t u) override { return log("OpenAnalogue", u); }
    int16_t CloseAnalogue(int16_t u) override { return log("CloseAnalogue", u); }
    int16_t GetAnalogueZero(int16_t) override { return zero; }
    int16_t GetAnalogueExtent(int16_t) override { return extent; }
    int16_t GetAnalogueMaximum(int16_t) override { return maximum; }
    int16_t GetAnalogueTimeTick(int16_t) override { return time_tick; }
    int16_t ConvertAnalogueBinary(int16_t, float volts) override
    {
        // 1 V is 409.6 codes, rounded to 410, and gives 2458. The clamp comes before the cast
        // because a double outside the int16_t range has no defined conversion: 100 V would be
        // 43008 and becomes 32767.
        const double code = std::round(volts / volts_per_code()) + zero;
        return static_cast<int16_t>(std::clamp(code, -32768.0, 32767.0));
    }
    float ConvertAnalogueFloat(int16_t channel, int16_t code) override
    {
        const auto other = volts_per_code_of_channel.find(channel);
        // A channel's own scale replaces only the step; the zero code is shared by all channels.
        const double step =
            other != volts_per_code_of_channel.end() ? other->second : volts_per_code();
        return static_cast<float>((code - zero) * step);
    }
    int16_t GetAnalogue(int16_t channel) override
    {
        // Counts a read of a channel outside 0 to 7 as well, which answers with the zero code,
        // that is 0 V.
        ++input_reads;
        return channel >= 0 && channel < 8 ? inputs[channel] : zero;
    }
    int16_t GetAnalogueNew(int16_t channel) override { return GetAnalogue(channel); }

    int16_t GetAnalogueSweepRest(int16_t) override { return rest; }
    int16_t GetAnalogueSweepBegin(int16_t) override { return begin; }
    int16_t GetAnalogueSweepLow(int16_t) override { return low; }
    int16_t GetAnalogueSweepHigh(int16_t) override { return high; }
    uint16_t GetAnalogueSweepRate(int16_t) override { return rate; }
    int16_t GetAnalogueSweepTimes(int16_t) override { return times; }
    int16_t GetAnalogueSweepDir(int16_t) override { return dir; }

    // Each sweep setter stores the value for its getter, then logs group and value, so a test can
    // check the result or the order of calls. The group selects nothing: all groups share one set
    // of fields.
    int16_t SetAnalogueSweepRest(int16_t g, int16_t v) override { rest = v; return log("SetAnalogueSweepRest", g, v); }
    int16_t SetAnalogueSweepBegin(int16_t g, int16_t v) override { begin = v; return log("SetAnalogueSweepBegin", g, v); }
    int16_t SetAnalogueSweepEnd(int16_t g, int16_t v) override { end = v; return log("SetAnalogueSweepEnd", g, v); }
    int16_t SetAnalogueSweepLow(int16_t g, int16_t v) override { low = v; return log("SetAnalogueSweepLow", g, v); }
    int16_t SetAnalogueSweepHigh(int16_t g, int16_t v) override { high = v; return log("SetAnalogueSweepHigh", g, v); }
    int16_t SetAnalogueSweepRate(int16_t g, uint16_t v) override { rate = v; return log("SetAnalogueSweepRate", g, v); }
    int16_t SetAnalogueSweepTimes(int16_t g, int16_t v) override { times = v; return log("SetAnalogueSweepTimes", g, v); }
    int16_t SetAnalogueSweepDir(int16_t g, int16_t v) override { dir = v; return log("SetAnalogueSweepDir", g, v); }

    // Start and stop only switch the answer of IsActiveAnalogueSweep; a pause is logged and leaves
    // it unchanged.
    int16_t StartAnalogueSweep(int16_t g) override { active = -1; return log("StartAnalogueSweep", g); }
    int16_t StopAnalogueSweep(int16_t g) override { active = 0; return log("StopAnalogueSweep", g); }
    int16_t PauseAnalogueSweep(int16_t g, int16_t hold) override { return log("PauseAnalogueSweep", g, hold); }
    int16_t IsActiveAnalogueSweep(int16_t) override { return active; }
    int16_t GetAnalogueSweepCurrentDir(int16_t) override { return current_dir; }
    int16_t GetAnalogueSweepCurrentTimes(int16_t) override { return current_times; }

    int16_t GetDriverName(char* b, int16_t n) override { return fill(name, b, n); }
    int16_t GetDriverVersion(char* b, int16_t n) override { return fill(version, b, n); }
    int16_t GetIniFileName(char* b, int16_t n) override
    {
        const int16_t placed = fill(ini_file, b, n);
        // The reported count may differ from the characters placed, so a test can let the driver
        // claim too many, too few or a negative number.
        return ini_file_count.value_or(placed);
    }
    int16_t AboutAnalogue(WindowHandle) override { return log("AboutAnalogue"); }
    int16_t AnalogueWinHelp(WindowHandle) override { return log("AnalogueWinHelp"); }

    // The optional operations, there only when a test turns them on.
    bool reports_end = false;
    std::optional<int32_t> quiet_ms;       // set: the board keeps a quiet time
    std::optional<float> current_range;    // set: the board knows its current range
    std::optional<int16_t> GetAnalogueSweepEnd(int16_t) override
    {
        // The end value is stored by its setter even while this reports nothing.
        return reports_end ? std::optional<int16_t>(end) : std::nullopt;
    }
    std::optional<int32_t> GetAnalogueSweepQuiet(int16_t) override { return quiet_ms; }
    int16_t SetAnalogueSweepQuiet(int16_t g, int32_t v) override
    {
        // Without the quiet time the call fails with -1 and neither stores nor logs anything.
        if (!quiet_ms) return -1;
        quiet_ms = v;
        return log("SetAnalogueSweepQuiet", g, v);
    }
    std::optional<float> GetAnalogueCurrentRange(int16_t) override { return current_range; }
    int16_t SetAnalogueCurrentRange(int16_t u, float v) override
    {
        if (!current_range) return -1;
        current_range = v;
        // The log takes whole numbers, so a range of 0.5 is logged as 0; the exact value is in
        // current_range.
        return log("SetAnalogueCurrentRange", u, static_cast<long>(v));
    }
    int32_t GetAnalogueTimedReadings(const int16_t* channels, int16_t channel_count,
                                     TimedReading* readings, int32_t capacity) override
    {
        // An unset queue means the board cannot time readings, and the call is not counted. A
        // queue that is set but empty returns 0 instead: able, but nothing new.
        if (!timed) return kNoTimedReadings;
        ++timed_calls;
        // A null channel list is recorded as empty whatever the count says.
        timed_channels.assign(channels, channels + (channels ? channel_count : 0));
        int32_t placed = 0;
        // Readings leave in queue order, not filtered by the channels asked for. With three queued
        // and a capacity of 2, two are handed over and the third waits for the next call.
        for (; placed < capacity && !timed->empty(); ++placed) {
            readings[placed] = timed->front();
            timed->pop_front();
        }
        return placed;
    }

    int count(const std::string& call) const
    {
        // Matches the whole text with its arguments, so "PauseAnalogueSweep(0,1)" does not count a
        // call logged with (0,0).
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

private:
    // The log overloads return 0, which the operations pass on as their own result.
    int16_t log(const std::string& op) { calls.push_back(op); return 0; }
    int16_t log(const std::string& op, long a) { calls.push_back(op + "(" + std::to_string(a) + ")"); return 0; }
    int16_t log(const std::string& op, long a, long b)
    {
        calls.push_back(op + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
        return 0;
    }
    static int16_t fill(const std::string& text, char* buffer, int16_t size)
    {
        // Text longer than the buffer is cut, and no terminating zero is added, so a caller has to
        // go by the returned count.
        const auto n = static_cast<int16_t>(std::min<std::size_t>(text.size(), size));
        std::memcpy(buffer, text.data(), n);
        return n;
    }
};

}  // namespace kurvo::testing
