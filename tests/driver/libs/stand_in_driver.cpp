// A driver library that answers every call with 0, built in faulty forms
// for the loader's tests: one without AnalogueWinHelp, one that reports
// another interface version, one that aborts and one that hangs while it is
// loaded; and in two usable forms: without any optional operation, and with
// only halves of the optional groups besides the end potential. Every form,
// when loaded, adds the number of the process that loaded it to the file
// $KURVO_STAND_IN_MARKER, so that a test can tell which processes ran its
// load-time code.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/kurvo_driver_abi.h"

namespace {

struct LoadTimeCode {
    LoadTimeCode()
    {
        if (const char* marker = std::getenv("KURVO_STAND_IN_MARKER")) {
            const std::string line = std::to_string(::getpid()) + "\n";
            const int fd = ::open(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0) {
                (void)!::write(fd, line.data(), line.size());
                ::close(fd);
            }
        }
#ifdef STAND_IN_ABORT_ON_LOAD
        std::abort();
#endif
#ifdef STAND_IN_HANG_ON_LOAD
        for (;;) ::pause();
#endif
    }
} load_time_code;

}  // namespace

#ifndef STAND_IN_INTERFACE_VERSION
#define STAND_IN_INTERFACE_VERSION KURVO_DRIVER_INTERFACE_VERSION
#endif

extern "C" {

int32_t KurvoDriverInterfaceVersion(void) { return STAND_IN_INTERFACE_VERSION; }
int16_t GetAnalogueDeviceType(int16_t) { return 0; }
int16_t SetupAnalogue(void*) { return 0; }
int16_t OpenAnalogue(int16_t) { return 0; }
int16_t CloseAnalogue(int16_t) { return 0; }
int16_t GetAnalogueZero(int16_t) { return 0; }
int16_t GetAnalogueExtent(int16_t) { return 0; }
int16_t GetAnalogueMaximum(int16_t) { return 0; }
int16_t GetAnalogueTimeTick(int16_t) { return 0; }
int16_t ConvertAnalogueBinary(int16_t, float) { return 0; }
float ConvertAnalogueFloat(int16_t, int16_t) { return 0.0f; }
int16_t GetAnalogue(int16_t) { return 0; }
int16_t GetAnalogueNew(int16_t) { return 0; }
int16_t GetAnalogueSweepRest(int16_t) { return 0; }
int16_t GetAnalogueSweepBegin(int16_t) { return 0; }
int16_t GetAnalogueSweepLow(int16_t) { return 0; }
int16_t GetAnalogueSweepHigh(int16_t) { return 0; }
uint16_t GetAnalogueSweepRate(int16_t) { return 0; }
int16_t GetAnalogueSweepTimes(int16_t) { return 0; }
int16_t GetAnalogueSweepDir(int16_t) { return 0; }
int16_t SetAnalogueSweepRest(int16_t, int16_t) { return 0; }
int16_t SetAnalogueSweepBegin(int16_t, int16_t) { return 0; }
int16_t SetAnalogueSweepEnd(int16_t, int16_t) { return 0; }
int16_t SetAnalogueSweepLow(int16_t, int16_t) { return 0; }
int16_t SetAnalogueSweepHigh(int16_t, int16_t) { return 0; }
int16_t SetAnalogueSweepRate(int16_t, uint16_t) { return 0; }
int16_t SetAnalogueSweepTimes(int16_t, int16_t) { return 0; }
int16_t SetAnalogueSweepDir(int16_t, int16_t) { return 0; }
int16_t StartAnalogueSweep(int16_t) { return 0; }
int16_t StopAnalogueSweep(int16_t) { return 0; }
int16_t PauseAnalogueSweep(int16_t, int16_t) { return 0; }
int16_t IsActiveAnalogueSweep(int16_t) { return 0; }
int16_t GetAnalogueSweepCurrentDir(int16_t) { return 0; }
int16_t GetAnalogueSweepCurrentTimes(int16_t) { return 0; }
int16_t GetDriverName(char*, int16_t) { return 0; }
int16_t GetDriverVersion(char*, int16_t) { return 0; }
int16_t GetIniFileName(char*, int16_t) { return 0; }
int16_t AboutAnalogue(void*) { return 0; }
#ifndef STAND_IN_WITHOUT_HELP
int16_t AnalogueWinHelp(void*) { return 0; }
#endif

#ifdef STAND_IN_HALF_GROUPS
int16_t GetAnalogueSweepEnd(int16_t) { return 7; }
int32_t GetAnalogueSweepQuiet(int16_t) { return 1000; }
int16_t SetAnalogueCurrentRange(int16_t, float) { return 0; }
#endif

}  // extern "C"
