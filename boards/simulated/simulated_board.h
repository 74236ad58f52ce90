#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/clock.h"
#include "boards/simulated/board_setup.h"
#include "boards/simulated/cell.h"
#include "boards/simulated/potentiostat.h"
#include "boards/simulated/sweep_generator.h"
#include "driver/analog_driver.h"

namespace kurvo {

class BoardWindows;

// An AD/DA board with one sweep generator driving a cell through a
// potentiostat. It keeps no time of its own: every call first brings the
// sweep and the cell up to the injected clock, one cell step per driver
// tick, so a hand-driven clock gives the same readings every time.
// Its converter, tick, noise and cell come from its setup (board_setup.h),
// read from its INI file when it is created and when it is opened; its
// sweep program is kept there too, so it survives a restart.
//
// Inputs: 0 the electrode potential, 1 the cell current as the current
// range's output voltage, 2 and 3 the amplitude and phase outputs of a
// lock-in amplifier (potentiostat.h); other channels read the zero code. Each reading has a
// few codes of noise (the setup says how many) that depend only on the
// board's noise seed, the channel and the tick: the same seed on the same
// clock gives the same readings.
class SimulatedBoard final : public AnalogDriver {
public:
    // The factory setup: 12 bits, -5 V .. +5 V, a 1 ms tick.
    static constexpr int16_t kZeroCode = 2048;
    static constexpr int16_t kExtent = 4096;
    static constexpr int16_t kMaximum = 10000;    // full span in millivolts
    static constexpr int16_t kTickMicroseconds = 1000;
    static constexpr double kVoltsPerCode = kMaximum / 1000.0 / kExtent;
    // A gap between two calls longer than this many ticks is crossed in at
    // most kGapSteps cell steps before the last kExactTicks ticks are
    // stepped one by one, so that no call costs more than about a
    // millisecond.
    static constexpr int64_t kExactTicks = 2000;
    static constexpr int64_t kGapSteps = 64;
    // Readings timed by the board are kept for this many ticks at most, at
    // least those of every tick stepped one by one.
    static constexpr std::size_t kTimedReadingsKept = 4096;
    static_assert(kTimedReadingsKept >= kExactTicks);

    // config_folder holds the board's own INI file "analog.ini". Each
    // noise_seed draws other noise.
    SimulatedBoard(const Clock& clock, std::filesystem::path config_folder,
                   uint64_t noise_seed = 0);

    // Puts a fresh cell of this choice behind the output from now on, for
    // this board only: the setup in the INI file stays as it is.
    void use_cell(const CellChoice& cell);
    const CellChoice& cell() const { return setup_.cell; }

    // Where the board shows its setup dialog, about box and help; without
    // them those calls return -1.
    void set_windows(BoardWindows* windows) { windows_ = windows; }
    // The program that tries a driver library chosen in the setup dialog
    // (driver/library_trial.h); without it every library is refused.
    void set_driver_check(std::filesystem::path program) { driver_check_ = std::move(program); }

    int16_t GetAnalogueDeviceType(int16_t unit) override;
    int16_t SetupAnalogue(WindowHandle window) override;
    int16_t OpenAnalogue(int16_t unit) override;
    int16_t CloseAnalogue(int16_t unit) override;

    int16_t GetAnalogueZero(int16_t unit) override;
    int16_t GetAnalogueExtent(int16_t unit) override;
    int16_t GetAnalogueMaximum(int16_t unit) override;
    int16_t GetAnalogueTimeTick(int16_t unit) override;

    int16_t ConvertAnalogueBinary(int16_t channel, float volts) override;
    float ConvertAnalogueFloat(int16_t channel, int16_t code) override;

    int16_t GetAnalogue(int16_t channel) override;
    int16_t GetAnalogueNew(int16_t channel) override;

    int16_t GetAnalogueSweepRest(int16_t generator) override;
    int16_t GetAnalogueSweepBegin(int16_t generator) override;
    int16_t GetAnalogueSweepLow(int16_t generator) override;
    int16_t GetAnalogueSweepHigh(int16_t generator) override;
    uint16_t GetAnalogueSweepRate(int16_t generator) override;
    int16_t GetAnalogueSweepTimes(int16_t generator) override;
    int16_t GetAnalogueSweepDir(int16_t generator) override;

    int16_t SetAnalogueSweepRest(int16_t generator, int16_t code) override;
    int16_t SetAnalogueSweepBegin(int16_t generator, int16_t code) override;
    int16_t SetAnalogueSweepEnd(int16_t generator, int16_t code) override;
    int16_t SetAnalogueSweepLow(int16_t generator, int16_t code) override;
    int16_t SetAnalogueSweepHigh(int16_t generator, int16_t code) override;
    int16_t SetAnalogueSweepRate(int16_t generator, uint16_t rate_code) override;
    int16_t SetAnalogueSweepTimes(int16_t generator, int16_t times) override;
    int16_t SetAnalogueSweepDir(int16_t generator, int16_t dir) override;

    int16_t StartAnalogueSweep(int16_t generator) override;
    int16_t StopAnalogueSweep(int16_t generator) override;
    int16_t PauseAnalogueSweep(int16_t generator, int16_t hold) override;
    int16_t IsActiveAnalogueSweep(int16_t generator) override;
    int16_t GetAnalogueSweepCurrentDir(int16_t generator) override;
    int16_t GetAnalogueSweepCurrentTimes(int16_t generator) override;

    int16_t GetDriverName(char* buffer, int16_t size) override;
    int16_t GetDriverVersion(char* buffer, int16_t size) override;
    int16_t GetIniFileName(char* buffer, int16_t size) override;

    int16_t AboutAnalogue(WindowHandle window) override;
    int16_t AnalogueWinHelp(WindowHandle window) override;

    std::optional<int16_t> GetAnalogueSweepEnd(int16_t generator) override;
    std::optional<int32_t> GetAnalogueSweepQuiet(int16_t generator) override;
    // A negative quiet time is refused (-1).
    int16_t SetAnalogueSweepQuiet(int16_t generator, int32_t milliseconds) override;
    // The cell's current range: it applies at once and is kept in the INI
    // file; one outside what the setup dialog allows is refused (-1).
    std::optional<float> GetAnalogueCurrentRange(int16_t unit) override;
    int16_t SetAnalogueCurrentRange(int16_t unit, float microamps_per_volt) override;
    // The readings of every tick stepped one by one, each exactly what
    // GetAnalogue and the sweep calls answer at that tick; ticks crossed in
    // long steps after a gap take none.
    int32_t GetAnalogueTimedReadings(const int16_t* channels, int16_t channel_count,
                                     TimedReading* readings, int32_t capacity) override;

private:
    // Takes the setup and the sweep program from the INI file.
    void load_setup();
    int64_t clock_tick() const;
    // Runs the sweep and the cell up to the clock's present tick.
    void catch_up();
    // Advances the sweep by ticks and the cell with it in one step.
    void step(int64_t ticks);
    double electrode_volts() const;
    int16_t reading(int16_t channel);
    // The code of a channel at the present state, with the noise of a tick.
    int16_t code_at(int16_t channel, int64_t tick) const;
    int16_t cycle_counter() const;
    void keep_timed_reading(int64_t tick);
    // The sweep generator for a generator number, or null when the board has
    // no such generator (it has only generator 0).
    SweepGenerator* generator(int16_t number);
    // A setting of a generator; 0 for a generator that does not exist.
    template <typename T>
    T setting(int16_t generator, T SweepSettings::*field);
    // Changes a setting; -1 for a generator that does not exist.
    template <typename T>
    int16_t set_setting(int16_t generator, T SweepSettings::*field, T value);

    const Clock& clock_;
    std::filesystem::path ini_file_;
    uint64_t noise_offset_;
    BoardWindows* windows_ = nullptr;
    std::filesystem::path driver_check_;
    BoardSetup setup_;
    bool open_ = false;
    std::unique_ptr<Cell> cell_;
    Potentiostat potentiostat_{1.0, 1.0};  // set with the cell
    SweepGenerator sweep_;
    int64_t tick_ = 0;
    double cell_current_a_ = 0.0;
    // The timed readings not yet handed over, oldest at timed_first_, of
    // the channels last asked for. Left as the allocator gives it, so that a
    // board never asked for them keeps no memory in use for them.
    std::unique_ptr<TimedReading[]> timed_{new TimedReading[kTimedReadingsKept]};
    std::size_t timed_first_ = 0;
    std::size_t timed_count_ = 0;
    std::array<int16_t, 4> timed_channels_{};
    int16_t timed_channel_count_ = 0;
};

}  // namespace kurvo
