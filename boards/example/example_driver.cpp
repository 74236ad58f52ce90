// An example board driver library: every operation of the shared-library
// interface forwards to one simulated board. Board makers can start from
// this file; KURVO's tests load it to run whole sweeps through the loader.

#include "boards/example/example_driver.h"

#include <chrono>
#include <memory>

#include <QApplication>

#include "base/clock.h"
#include "base/user_folders.h"
#include "boards/simulated/simulated_board.h"
#include "boards/simulated_qt/qt_board_windows.h"
#include "driver/library_trial.h"

namespace {

class ExampleClock final : public kurvo::Clock {
public:
    std::chrono::microseconds steady_now() const override
    {
        if (now_us != nullptr) return std::chrono::microseconds(now_us(context));
        return system_.steady_now();
    }
    kurvo::DateTime local_now() const override { return system_.local_now(); }

    int64_t (*now_us)(void*) = nullptr;
    void* context = nullptr;

private:
    kurvo::SystemClock system_;
};

ExampleClock example_clock;
kurvo::shell::QtBoardWindows example_windows;
std::unique_ptr<kurvo::SimulatedBoard> example_board;

// The board is made on first use, so that a host can choose the time base
// before the board takes its first reading of it. Its setup dialog, about
// box and help open in the host's widgets; a host without them gets -1 from
// those calls, as from a board without windows. A library chosen in its setup
// dialog is tried by the host's check program, which lies beside the host.
kurvo::SimulatedBoard& board()
{
    if (!example_board) {
        example_board =
            std::make_unique<kurvo::SimulatedBoard>(example_clock, kurvo::config_directory());
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
            example_board->set_windows(&example_windows);
            example_board->set_driver_check(
                std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) /
                kurvo::kDriverCheckProgram);
        }
    }
    return *example_board;
}

}  // namespace

extern "C" {

void KurvoExampleDriverUseClock(int64_t (*now_us)(void* context), void* context)
{
    example_board.reset();
    example_clock.now_us = now_us;
    example_clock.context = context;
}

int32_t KurvoDriverInterfaceVersion(void) { return KURVO_DRIVER_INTERFACE_VERSION; }

int16_t GetAnalogueDeviceType(int16_t unit) { return board().GetAnalogueDeviceType(unit); }
int16_t SetupAnalogue(void* window) { return board().SetupAnalogue(window); }
int16_t OpenAnalogue(int16_t unit) { return board().OpenAnalogue(unit); }
int16_t CloseAnalogue(int16_t unit) { return board().CloseAnalogue(unit); }

int16_t GetAnalogueZero(int16_t unit) { return board().GetAnalogueZero(unit); }
int16_t GetAnalogueExtent(int16_t unit) { return board().GetAnalogueExtent(unit); }
int16_t GetAnalogueMaximum(int16_t unit) { return board().GetAnalogueMaximum(unit); }
int16_t GetAnalogueTimeTick(int16_t unit) { return board().GetAnalogueTimeTick(unit); }

int16_t ConvertAnalogueBinary(int16_t channel, float volts)
{
    return board().ConvertAnalogueBinary(channel, volts);
}
float ConvertAnalogueFloat(int16_t channel, int16_t code)
{
    return board().ConvertAnalogueFloat(channel, code);
}

int16_t GetAnalogue(int16_t channel) { return board().GetAnalogue(channel); }
int16_t GetAnalogueNew(int16_t channel) { return board().GetAnalogueNew(channel); }

int16_t GetAnalogueSweepRest(int16_t g) { return board().GetAnalogueSweepRest(g); }
int16_t GetAnalogueSweepBegin(int16_t g) { return board().GetAnalogueSweepBegin(g); }
int16_t GetAnalogueSweepLow(int16_t g) { return board().GetAnalogueSweepLow(g); }
int16_t GetAnalogueSweepHigh(int16_t g) { return board().GetAnalogueSweepHigh(g); }
uint16_t GetAnalogueSweepRate(int16_t g) { return board().GetAnalogueSweepRate(g); }
int16_t GetAnalogueSweepTimes(int16_t g) { return board().GetAnalogueSweepTimes(g); }
int16_t GetAnalogueSweepDir(int16_t g) { return board().GetAnalogueSweepDir(g); }

int16_t SetAnalogueSweepRest(int16_t g, int16_t code) { return board().SetAnalogueSweepRest(g, code); }
int16_t SetAnalogueSweepBegin(int16_t g, int16_t code) { return board().SetAnalogueSweepBegin(g, code); }
int16_t SetAnalogueSweepEnd(int16_t g, int16_t code) { return board().SetAnalogueSweepEnd(g, code); }
int16_t SetAnalogueSweepLow(int16_t g, int16_t code) { return board().SetAnalogueSweepLow(g, code); }
int16_t SetAnalogueSweepHigh(int16_t g, int16_t code) { return board().SetAnalogueSweepHigh(g, code); }
int16_t SetAnalogueSweepRate(int16_t g, uint16_t rate) { return board().SetAnalogueSweepRate(g, rate); }
int16_t SetAnalogueSweepTimes(int16_t g, int16_t times) { return board().SetAnalogueSweepTimes(g, times); }
int16_t SetAnalogueSweepDir(int16_t g, int16_t dir) { return board().SetAnalogueSweepDir(g, dir); }

int16_t StartAnalogueSweep(int16_t g) { return board().StartAnalogueSweep(g); }
int16_t StopAnalogueSweep(int16_t g) { return board().StopAnalogueSweep(g); }
int16_t PauseAnalogueSweep(int16_t g, int16_t hold) { return board().PauseAnalogueSweep(g, hold); }
int16_t IsActiveAnalogueSweep(int16_t g) { return board().IsActiveAnalogueSweep(g); }
int16_t GetAnalogueSweepCurrentDir(int16_t g) { return board().GetAnalogueSweepCurrentDir(g); }
int16_t GetAnalogueSweepCurrentTimes(int16_t g) { return board().GetAnalogueSweepCurrentTimes(g); }

int16_t GetDriverName(char* buffer, int16_t size) { return board().GetDriverName(buffer, size); }
int16_t GetDriverVersion(char* buffer, int16_t size) { return board().GetDriverVersion(buffer, size); }
int16_t GetIniFileName(char* buffer, int16_t size) { return board().GetIniFileName(buffer, size); }

int16_t AboutAnalogue(void* window) { return board().AboutAnalogue(window); }
int16_t AnalogueWinHelp(void* window) { return board().AnalogueWinHelp(window); }

// The optional operations: the simulated board has every one of them.
int16_t GetAnalogueSweepEnd(int16_t g) { return board().GetAnalogueSweepEnd(g).value_or(0); }
int32_t GetAnalogueSweepQuiet(int16_t g) { return board().GetAnalogueSweepQuiet(g).value_or(0); }
int16_t SetAnalogueSweepQuiet(int16_t g, int32_t ms) { return board().SetAnalogueSweepQuiet(g, ms); }
float GetAnalogueCurrentRange(int16_t unit)
{
    return board().GetAnalogueCurrentRange(unit).value_or(0.0f);
}
int16_t SetAnalogueCurrentRange(int16_t unit, float microamps_per_volt)
{
    return board().SetAnalogueCurrentRange(unit, microamps_per_volt);
}
int32_t GetAnalogueTimedReadings(const int16_t* channels, int16_t channel_count,
                                 KurvoTimedReading* readings, int32_t capacity)
{
    return board().GetAnalogueTimedReadings(channels, channel_count, readings, capacity);
}

}  // extern "C"
