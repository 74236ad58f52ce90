#pragma once

#include <cstdint>
#include <optional>

#include "driver/kurvo_driver_abi.h"

namespace kurvo {

// Opaque handle of the main window, passed to the driver's own windows.
using WindowHandle = void*;

// One reading the board took at its own tick: the codes of the channels
// asked for, the potential put out (1/65535 of an output code), the sweep
// direction and the cycle counter at that tick.
using TimedReading = KurvoTimedReading;

// What GetAnalogueTimedReadings returns when the board cannot time its
// readings.
constexpr int32_t kNoTimedReadings = -1;

// The AD/DA board as the program sees it. Operation names and argument types
// follow the board driver's calling convention: signed 16-bit codes, single
// precision volts, unit 0 wherever no channel is named. Results the program
// does not rely on are still returned so that a driver can report them.
class AnalogDriver {
public:
    virtual ~AnalogDriver() = default;

    virtual int16_t GetAnalogueDeviceType(int16_t unit) = 0;  // 0: no board configured
    virtual int16_t SetupAnalogue(WindowHandle window) = 0;
    virtual int16_t OpenAnalogue(int16_t unit) = 0;
    virtual int16_t CloseAnalogue(int16_t unit) = 0;

    virtual int16_t GetAnalogueZero(int16_t unit) = 0;     // code of 0 V
    virtual int16_t GetAnalogueExtent(int16_t unit) = 0;   // volts per code = Maximum / 1000 / Extent
    virtual int16_t GetAnalogueMaximum(int16_t unit) = 0;
    virtual int16_t GetAnalogueTimeTick(int16_t unit) = 0; // sweep tick in microseconds

    virtual int16_t ConvertAnalogueBinary(int16_t channel, float volts) = 0;
    virtual float ConvertAnalogueFloat(int16_t channel, int16_t code) = 0;

    virtual int16_t GetAnalogue(int16_t channel) = 0;
    virtual int16_t GetAnalogueNew(int16_t channel) = 0;

    virtual int16_t GetAnalogueSweepRest(int16_t generator) = 0;
    virtual int16_t GetAnalogueSweepBegin(int16_t generator) = 0;
    virtual int16_t GetAnalogueSweepLow(int16_t generator) = 0;
    virtual int16_t GetAnalogueSweepHigh(int16_t generator) = 0;
    virtual uint16_t GetAnalogueSweepRate(int16_t generator) = 0;
    virtual int16_t GetAnalogueSweepTimes(int16_t generator) = 0;
    virtual int16_t GetAnalogueSweepDir(int16_t generator) = 0;

    virtual int16_t SetAnalogueSweepRest(int16_t generator, int16_t code) = 0;
    virtual int16_t SetAnalogueSweepBegin(int16_t generator, int16_t code) = 0;
    virtual int16_t SetAnalogueSweepEnd(int16_t generator, int16_t code) = 0;
    virtual int16_t SetAnalogueSweepLow(int16_t generator, int16_t code) = 0;
    virtual int16_t SetAnalogueSweepHigh(int16_t generator, int16_t code) = 0;
    virtual int16_t SetAnalogueSweepRate(int16_t generator, uint16_t rate_code) = 0;
    virtual int16_t SetAnalogueSweepTimes(int16_t generator, int16_t times) = 0;
    virtual int16_t SetAnalogueSweepDir(int16_t generator, int16_t dir) = 0;

    virtual int16_t StartAnalogueSweep(int16_t generator) = 0;
    virtual int16_t StopAnalogueSweep(int16_t generator) = 0;
    virtual int16_t PauseAnalogueSweep(int16_t generator, int16_t hold) = 0;  // 1 hold, 0 release
    virtual int16_t IsActiveAnalogueSweep(int16_t generator) = 0;             // 0 once ended
    virtual int16_t GetAnalogueSweepCurrentDir(int16_t generator) = 0;        // 0 while rising
    virtual int16_t GetAnalogueSweepCurrentTimes(int16_t generator) = 0;      // cycle counter

    // Fill the caller's buffer (not necessarily zero-terminated) and return
    // the number of characters placed in it.
    virtual int16_t GetDriverName(char* buffer, int16_t size) = 0;
    virtual int16_t GetDriverVersion(char* buffer, int16_t size) = 0;
    virtual int16_t GetIniFileName(char* buffer, int16_t size) = 0;

    virtual int16_t AboutAnalogue(WindowHandle window) = 0;
    virtual int16_t AnalogueWinHelp(WindowHandle window) = 0;

    // Operations a board may lack. These defaults are those of a board
    // without them: nothing to report, and a setter that takes nothing (-1).

    // The end potential last set with SetAnalogueSweepEnd. Without it the
    // end follows the begin potential, as the sweep dialog always set it.
    virtual std::optional<int16_t> GetAnalogueSweepEnd(int16_t /*generator*/)
    {
        return std::nullopt;
    }
    // The quiet time, in milliseconds, that the board keeps with its sweep
    // program; KURVO holds the sweep at its begin potential that long before
    // it starts. Without it KURVO keeps the quiet time in its own settings.
    virtual std::optional<int32_t> GetAnalogueSweepQuiet(int16_t /*generator*/)
    {
        return std::nullopt;
    }
    virtual int16_t SetAnalogueSweepQuiet(int16_t /*generator*/, int32_t /*milliseconds*/)
    {
        return -1;
    }
    // The instrument's current range in microamperes per volt of its current
    // output, where the board knows it; the setter returns 0 when taken.
    virtual std::optional<float> GetAnalogueCurrentRange(int16_t /*unit*/) { return std::nullopt; }
    virtual int16_t SetAnalogueCurrentRange(int16_t /*unit*/, float /*microamps_per_volt*/)
    {
        return -1;
    }
    // The readings the board took at its own tick since the last call, as in
    // driver/kurvo_driver_abi.h: the number placed, or kNoTimedReadings from
    // a board that reads only when asked.
    virtual int32_t GetAnalogueTimedReadings(const int16_t* /*channels*/,
                                             int16_t /*channel_count*/,
                                             TimedReading* /*readings*/, int32_t /*capacity*/)
    {
        return kNoTimedReadings;
    }
};

}  // namespace kurvo
