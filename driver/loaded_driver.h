/*
 * Presents a driver library opened at run time as an AnalogDriver, so that callers use it through
 * the same interface as other implementations. The static load is the way in: it gives either an
 * owned object or a message text, and the constructor behind it stays private. The object holds
 * the library handle and the function table for its whole life. Operations a library may lack have
 * results or defaults that can express their absence.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <variant>

#include "driver/analog_driver.h"

namespace kurvo {

// Declared only by name, so that users of this header need not see the table's layout; unique_ptr
// can hold an incomplete type as long as it is not destroyed here.
struct DriverFunctions;

// A board driver loaded from a shared library that implements
// driver/kurvo_driver_abi.h. Every call goes straight to the library.
class LoadedDriver final : public AnalogDriver {
public:
    // Opens the library and checks that it is a driver of our interface
    // version with every operation; otherwise says in Japanese what is wrong.
    static std::variant<std::unique_ptr<LoadedDriver>, std::string> load(
        const std::filesystem::path& library);

    // Must be defined where DriverFunctions is complete, since destroying f_ deletes the table.
    ~LoadedDriver() override;
    // Two copies would hold the same library handle. Declaring these also suppresses the implicit
    // moves, so the object stays where load put it and is passed on through its unique_ptr.
    LoadedDriver(const LoadedDriver&) = delete;
    LoadedDriver& operator=(const LoadedDriver&) = delete;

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
    // Unsigned, unlike the other codes: a rate code of 40000 would turn into -25536 in an int16_t.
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

    // The size is an int16_t, so these three can be told of at most 32767 bytes of buffer.
    int16_t GetDriverName(char* buffer, int16_t size) override;
    int16_t GetDriverVersion(char* buffer, int16_t size) override;
    int16_t GetIniFileName(char* buffer, int16_t size) override;

    int16_t AboutAnalogue(WindowHandle window) override;
    int16_t AnalogueWinHelp(WindowHandle window) override;

    // Those the library exports; the others answer as a board without them.
    std::optional<int16_t> GetAnalogueSweepEnd(int16_t generator) override;
    std::optional<int32_t> GetAnalogueSweepQuiet(int16_t generator) override;
    int16_t SetAnalogueSweepQuiet(int16_t generator, int32_t milliseconds) override;
    std::optional<float> GetAnalogueCurrentRange(int16_t unit) override;
    int16_t SetAnalogueCurrentRange(int16_t unit, float microamps_per_volt) override;
    int32_t GetAnalogueTimedReadings(const int16_t* channels, int16_t channel_count,
                                     TimedReading* readings, int32_t capacity) override;

private:
    // Takes ownership of the table. Being private, it is out of reach of std::make_unique, so the
    // object has to be created inside a member such as load.
    LoadedDriver(void* library, std::unique_ptr<DriverFunctions> functions);

    // A raw pointer releases nothing by itself, so closing the library takes explicit code.
    void* library_;
    std::unique_ptr<DriverFunctions> f_;
};

}  // namespace kurvo
