/*
 * Loads a driver library with dlopen and makes it usable through the AnalogDriver interface.
 * LoadedDriver::load looks up each function by name into a DriverFunctions table, refuses the
 * library if a required one is missing or the interface version differs, and hands handle and
 * table to a LoadedDriver. The methods then forward to that table. Required operations are called
 * without a test because load vouches for them, whereas optional ones test their pointer first and
 * answer as the base class does when it is null.
 */
#include "driver/loaded_driver.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "driver/kurvo_driver_abi.h"

// Every operation a driver library must export, in the order of the header.
#define KURVO_DRIVER_OPERATIONS(X)                                                        \
    X(KurvoDriverInterfaceVersion)                                                        \
    X(GetAnalogueDeviceType) X(SetupAnalogue) X(OpenAnalogue) X(CloseAnalogue)            \
    X(GetAnalogueZero) X(GetAnalogueExtent) X(GetAnalogueMaximum) X(GetAnalogueTimeTick)  \
    X(ConvertAnalogueBinary) X(ConvertAnalogueFloat)                                      \
    X(GetAnalogue) X(GetAnalogueNew)                                                      \
    X(GetAnalogueSweepRest) X(GetAnalogueSweepBegin) X(GetAnalogueSweepLow)               \
    X(GetAnalogueSweepHigh) X(GetAnalogueSweepRate) X(GetAnalogueSweepTimes)              \
    X(GetAnalogueSweepDir)                                                                \
    X(SetAnalogueSweepRest) X(SetAnalogueSweepBegin) X(SetAnalogueSweepEnd)               \
    X(SetAnalogueSweepLow) X(SetAnalogueSweepHigh) X(SetAnalogueSweepRate)                \
    X(SetAnalogueSweepTimes) X(SetAnalogueSweepDir)                                       \
    X(StartAnalogueSweep) X(StopAnalogueSweep) X(PauseAnalogueSweep)                      \
    X(IsActiveAnalogueSweep) X(GetAnalogueSweepCurrentDir) X(GetAnalogueSweepCurrentTimes) \
    X(GetDriverName) X(GetDriverVersion) X(GetIniFileName)                                \
    X(AboutAnalogue) X(AnalogueWinHelp)

// The operations a driver library may leave out.
#define KURVO_DRIVER_OPTIONAL_OPERATIONS(X)                                              \
    X(GetAnalogueSweepEnd) X(GetAnalogueSweepQuiet) X(SetAnalogueSweepQuiet)              \
    X(GetAnalogueCurrentRange) X(SetAnalogueCurrentRange) X(GetAnalogueTimedReadings)

namespace kurvo {

// One pointer per operation, null until load fills it. The types come from the declarations in the
// interface header, so table and header cannot drift apart, and a name added to a list above gets
// its member and its lookup together.
struct DriverFunctions {
// For GetAnalogue this gives "decltype(&::GetAnalogue) GetAnalogue = nullptr;". The leading ::
// picks the global declaration, not the member of the same name, and decltype evaluates nothing,
// so the program needs no such function to link against.
#define KURVO_POINTER(name) decltype(&::name) name = nullptr;
    KURVO_DRIVER_OPERATIONS(KURVO_POINTER)
    KURVO_DRIVER_OPTIONAL_OPERATIONS(KURVO_POINTER)
#undef KURVO_POINTER
};

namespace {

std::string named(const std::filesystem::path& library)
{
    return "アナログドライバ " + library.string();
}

}  // namespace

std::variant<std::unique_ptr<LoadedDriver>, std::string> LoadedDriver::load(
    const std::filesystem::path& library)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(library, error))
        return named(library) + " が見つかりません。";

    // A path with a "/" is opened as it is, never searched for. A library is
    // never unmapped: what it or the libraries it brought in left behind
    // (exit handlers, registrations in a toolkit) may outlive its closing.
    const std::filesystem::path absolute = std::filesystem::absolute(library, error);
    // RTLD_NOW makes an unresolved function of the library fail here with a message instead of at
    // its first call during a measurement. RTLD_LOCAL keeps its symbols from serving libraries
    // loaded later. The library's own initialisers run inside this call, in this process.
    void* handle = dlopen(absolute.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        // dlerror may return null, and a null pointer must not reach the string, hence the
        // stand-by text.
        const char* why = dlerror();
        return named(library) + " を読み込めません（" + (why ? why : "不明な理由") + "）。";
    }

    auto functions = std::make_unique<DriverFunctions>();
    // Gathers every missing name so that one message lists them all, such as "OpenAnalogue,
    // CloseAnalogue". Only the required operations add to it.
    std::string missing;
#define KURVO_RESOLVE(name)                                                          \
    functions->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));     \
    if (functions->name == nullptr) missing += (missing.empty() ? "" : ", ") + std::string(#name);
    KURVO_DRIVER_OPERATIONS(KURVO_RESOLVE)
#undef KURVO_RESOLVE
#define KURVO_RESOLVE_OPTIONAL(name) \
    functions->name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));
    KURVO_DRIVER_OPTIONAL_OPERATIONS(KURVO_RESOLVE_OPTIONAL)
#undef KURVO_RESOLVE_OPTIONAL
    // A getter without its setter, or the other way round, is half a
    // group and is not used.
    if (!functions->GetAnalogueSweepQuiet || !functions->SetAnalogueSweepQuiet) {
        // Clearing both makes the getter answer nullopt and the setter -1 together, so the caller
        // never sees a quiet time it can read but not set.
        functions->GetAnalogueSweepQuiet = nullptr;
        functions->SetAnalogueSweepQuiet = nullptr;
    }
    if (!functions->GetAnalogueCurrentRange || !functions->SetAnalogueCurrentRange) {
        functions->GetAnalogueCurrentRange = nullptr;
        functions->SetAnalogueCurrentRange = nullptr;
    }

    // Has to come before the version is asked for, since KurvoDriverInterfaceVersion may itself be
    // the missing function and its pointer null.
    if (!missing.empty()) {
        dlclose(handle);
        return named(library) + " には次の関数がありません: " + missing + "。";
    }
    // Of the looked-up functions this is the only one called before the library is accepted.
    const int32_t version = functions->KurvoDriverInterfaceVersion();
    // Only an equal version passes: with interface version 1, a library reporting 0 or 2 is
    // refused.
    if (version != KURVO_DRIVER_INTERFACE_VERSION) {
        dlclose(handle);
        return named(library) + " のインターフェース版 " + std::to_string(version) +
               " には対応していません（対応している版は " +
               std::to_string(KURVO_DRIVER_INTERFACE_VERSION) + "）。";
    }
    // From here the LoadedDriver owns the handle and closes it; up to this point each refusal has
    // to do so itself.
    return std::unique_ptr<LoadedDriver>(new LoadedDriver(handle, std::move(functions)));
}

// Expects an open handle and a table whose required pointers are all set, as load leaves them;
// nothing is tested again here.
LoadedDriver::LoadedDriver(void* library, std::unique_ptr<DriverFunctions> functions)
    : library_(library), f_(std::move(functions))
{
}

// Gives back the handle only. RTLD_NODELETE keeps the code mapped, and CloseAnalogue is not
// called, so an open board has to be closed before the driver is destroyed.
LoadedDriver::~LoadedDriver() { dlclose(library_); }

// This and the other required operations, down to AnalogueWinHelp, pass arguments and result on
// unchanged. Codes, channel numbers and error results are not checked on the way.
int16_t LoadedDriver::GetAnalogueDeviceType(int16_t unit) { return f_->GetAnalogueDeviceType(unit); }
int16_t LoadedDriver::SetupAnalogue(WindowHandle window) { return f_->SetupAnalogue(window); }
int16_t LoadedDriver::OpenAnalogue(int16_t unit) { return f_->OpenAnalogue(unit); }
int16_t LoadedDriver::CloseAnalogue(int16_t unit) { return f_->CloseAnalogue(unit); }

int16_t LoadedDriver::GetAnalogueZero(int16_t unit) { return f_->GetAnalogueZero(unit); }
int16_t LoadedDriver::GetAnalogueExtent(int16_t unit) { return f_->GetAnalogueExtent(unit); }
int16_t LoadedDriver::GetAnalogueMaximum(int16_t unit) { return f_->GetAnalogueMaximum(unit); }
int16_t LoadedDriver::GetAnalogueTimeTick(int16_t unit) { return f_->GetAnalogueTimeTick(unit); }

// The library does the conversion itself, so what becomes of volts outside the converter's range
// is up to it.
int16_t LoadedDriver::ConvertAnalogueBinary(int16_t channel, float volts)
{
    return f_->ConvertAnalogueBinary(channel, volts);
}
float LoadedDriver::ConvertAnalogueFloat(int16_t channel, int16_t code)
{
    return f_->ConvertAnalogueFloat(channel, code);
}

int16_t LoadedDriver::GetAnalogue(int16_t channel) { return f_->GetAnalogue(channel); }
int16_t LoadedDriver::GetAnalogueNew(int16_t channel) { return f_->GetAnalogueNew(channel); }

int16_t LoadedDriver::GetAnalogueSweepRest(int16_t g) { return f_->GetAnalogueSweepRest(g); }
int16_t LoadedDriver::GetAnalogueSweepBegin(int16_t g) { return f_->GetAnalogueSweepBegin(g); }
int16_t LoadedDriver::GetAnalogueSweepLow(int16_t g) { return f_->GetAnalogueSweepLow(g); }
int16_t LoadedDriver::GetAnalogueSweepHigh(int16_t g) { return f_->GetAnalogueSweepHigh(g); }
// Unsigned, unlike its neighbours, because the rate fills all 16 bits: 65535 is one output code
// per tick and 13107 a fifth of one. As int16_t, anything above 32767 would turn negative.
uint16_t LoadedDriver::GetAnalogueSweepRate(int16_t g) { return f_->GetAnalogueSweepRate(g); }
int16_t LoadedDriver::GetAnalogueSweepTimes(int16_t g) { return f_->GetAnalogueSweepTimes(g); }
int16_t LoadedDriver::GetAnalogueSweepDir(int16_t g) { return f_->GetAnalogueSweepDir(g); }

int16_t LoadedDriver::SetAnalogueSweepRest(int16_t g, int16_t code)
{
    return f_->SetAnalogueSweepRest(g, code);
}
int16_t LoadedDriver::SetAnalogueSweepBegin(int16_t g, int16_t code)
{
    return f_->SetAnalogueSweepBegin(g, code);
}
// Setting the end is required while reading it back is optional, so a library may take an end
// potential that GetAnalogueSweepEnd cannot report.
int16_t LoadedDriver::SetAnalogueSweepEnd(int16_t g, int16_t code)
{
    return f_->SetAnalogueSweepEnd(g, code);
}
int16_t LoadedDriver::SetAnalogueSweepLow(int16_t g, int16_t code)
{
    return f_->SetAnalogueSweepLow(g, code);
}
int16_t LoadedDriver::SetAnalogueSweepHigh(int16_t g, int16_t code)
{
    return f_->SetAnalogueSweepHigh(g, code);
}
int16_t LoadedDriver::SetAnalogueSweepRate(int16_t g, uint16_t rate_code)
{
    return f_->SetAnalogueSweepRate(g, rate_code);
}
int16_t LoadedDriver::SetAnalogueSweepTimes(int16_t g, int16_t times)
{
    return f_->SetAnalogueSweepTimes(g, times);
}
int16_t LoadedDriver::SetAnalogueSweepDir(int16_t g, int16_t dir)
{
    return f_->SetAnalogueSweepDir(g, dir);
}

int16_t LoadedDriver::StartAnalogueSweep(int16_t g) { return f_->StartAnalogueSweep(g); }
int16_t LoadedDriver::StopAnalogueSweep(int16_t g) { return f_->StopAnalogueSweep(g); }
int16_t LoadedDriver::PauseAnalogueSweep(int16_t g, int16_t hold)
{
    return f_->PauseAnalogueSweep(g, hold);
}
int16_t LoadedDriver::IsActiveAnalogueSweep(int16_t g) { return f_->IsActiveAnalogueSweep(g); }
int16_t LoadedDriver::GetAnalogueSweepCurrentDir(int16_t g)
{
    return f_->GetAnalogueSweepCurrentDir(g);
}
int16_t LoadedDriver::GetAnalogueSweepCurrentTimes(int16_t g)
{
    return f_->GetAnalogueSweepCurrentTimes(g);
}

int16_t LoadedDriver::GetDriverName(char* buffer, int16_t size)
{
    return f_->GetDriverName(buffer, size);
}
int16_t LoadedDriver::GetDriverVersion(char* buffer, int16_t size)
{
    return f_->GetDriverVersion(buffer, size);
}
int16_t LoadedDriver::GetIniFileName(char* buffer, int16_t size)
{
    return f_->GetIniFileName(buffer, size);
}

int16_t LoadedDriver::AboutAnalogue(WindowHandle window) { return f_->AboutAnalogue(window); }
int16_t LoadedDriver::AnalogueWinHelp(WindowHandle window) { return f_->AnalogueWinHelp(window); }

std::optional<int16_t> LoadedDriver::GetAnalogueSweepEnd(int16_t g)
{
    // The pointer is tested, not the value: an end code of 0 is a valid potential and must stay
    // distinct from a library that cannot tell.
    if (!f_->GetAnalogueSweepEnd) return std::nullopt;
    return f_->GetAnalogueSweepEnd(g);
}
std::optional<int32_t> LoadedDriver::GetAnalogueSweepQuiet(int16_t g)
{
    // Nullopt and 0 differ: 0 is a quiet time of none kept by the board, while nullopt leaves the
    // keeping to KURVO's own settings.
    if (!f_->GetAnalogueSweepQuiet) return std::nullopt;
    // A negative quiet time is no quiet time.
    return std::max<int32_t>(0, f_->GetAnalogueSweepQuiet(g));
}
int16_t LoadedDriver::SetAnalogueSweepQuiet(int16_t g, int32_t milliseconds)
{
    // The same -1 as the base class, so callers need not know whether a board or its library lacks
    // the operation.
    if (!f_->SetAnalogueSweepQuiet) return -1;
    return f_->SetAnalogueSweepQuiet(g, milliseconds);
}
std::optional<float> LoadedDriver::GetAnalogueCurrentRange(int16_t unit)
{
    if (!f_->GetAnalogueCurrentRange) return std::nullopt;
    const float range = f_->GetAnalogueCurrentRange(unit);
    // Written as a negated comparison so that NaN, which compares false with everything, is turned
    // away too; isfinite catches infinity. A range of 0 or -1 gives nullopt, 10 is returned as it
    // is.
    if (!(range > 0.0f) || !std::isfinite(range)) return std::nullopt;
    return range;
}

int32_t LoadedDriver::GetAnalogueTimedReadings(const int16_t* channels, int16_t channel_count,
                                               TimedReading* readings, int32_t capacity)
{
    // Only a library without the function gives this result; the clamp below keeps a negative
    // count from being mistaken for it.
    if (!f_->GetAnalogueTimedReadings) return kNoTimedReadings;
    // A count beyond what was asked for must not make us read past the buffer.
    const int32_t placed =
        f_->GetAnalogueTimedReadings(channels, channel_count, readings, capacity);
    // With a capacity of 100, a count of 150 becomes 100 and -1 becomes 0. The inner max keeps the
    // upper bound from falling below the lower one, for which clamp is undefined.
    return std::clamp<int32_t>(placed, 0, std::max<int32_t>(capacity, 0));
}
int16_t LoadedDriver::SetAnalogueCurrentRange(int16_t unit, float microamps_per_volt)
{
    // Load sets or clears this pointer together with the getter's, so a refusal here goes with a
    // nullopt from GetAnalogueCurrentRange.
    if (!f_->SetAnalogueCurrentRange) return -1;
    return f_->SetAnalogueCurrentRange(unit, microamps_per_volt);
}

}  // namespace kurvo
