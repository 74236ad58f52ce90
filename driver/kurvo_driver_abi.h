/*
 * The interface between KURVO and an AD/DA board driver built as a shared
 * library. A driver exports every function declared here, with C linkage and
 * exactly these types; KURVO loads it at run time and refuses a library that
 * lacks one of them or reports another interface version.
 *
 * Conventions:
 * - Codes are the board's raw signed 16-bit converter values; volts are
 *   single precision.
 * - Unit, channel and generator numbers are small non-negative integers;
 *   KURVO passes 0 wherever it names no channel and uses sweep generator 0.
 * - A window handle is the main window's native handle (an X11 window id on
 *   this platform, cast to a pointer); a driver may use it to parent its own
 *   windows or ignore it.
 * - The text functions fill the caller's buffer of `size` bytes, need not
 *   terminate it with a zero, and return the number of bytes placed in it.
 * - Results that KURVO does not rely on are still returned so that a driver
 *   can report them.
 *
 * Every function is called on KURVO's one user-interface thread. The
 * functions under "Optional operations" at the end may be left out.
 */
#ifndef KURVO_DRIVER_ABI_H
#define KURVO_DRIVER_ABI_H

#include <stdint.h>

#if defined(__GNUC__)
#define KURVO_DRIVER_EXPORT __attribute__((visibility("default")))
#else
#define KURVO_DRIVER_EXPORT
#endif

/* The version of this interface; a driver returns it from
 * KurvoDriverInterfaceVersion. */
#define KURVO_DRIVER_INTERFACE_VERSION 1

#ifdef __cplusplus
extern "C" {
#endif

KURVO_DRIVER_EXPORT int32_t KurvoDriverInterfaceVersion(void);

/* Board set-up and lifetime. GetAnalogueDeviceType returns 0 when no board is
 * configured; KURVO then opens the driver's setup window before OpenAnalogue. */
KURVO_DRIVER_EXPORT int16_t GetAnalogueDeviceType(int16_t unit);
KURVO_DRIVER_EXPORT int16_t SetupAnalogue(void* window);
KURVO_DRIVER_EXPORT int16_t OpenAnalogue(int16_t unit);
KURVO_DRIVER_EXPORT int16_t CloseAnalogue(int16_t unit);

/* Scale: volts per code = Maximum / 1000 / Extent; Zero is the code of 0 V;
 * TimeTick is the sweep generator's tick in microseconds. */
KURVO_DRIVER_EXPORT int16_t GetAnalogueZero(int16_t unit);
KURVO_DRIVER_EXPORT int16_t GetAnalogueExtent(int16_t unit);
KURVO_DRIVER_EXPORT int16_t GetAnalogueMaximum(int16_t unit);
KURVO_DRIVER_EXPORT int16_t GetAnalogueTimeTick(int16_t unit);

KURVO_DRIVER_EXPORT int16_t ConvertAnalogueBinary(int16_t channel, float volts);
KURVO_DRIVER_EXPORT float ConvertAnalogueFloat(int16_t channel, int16_t code);

/* Inputs: the present code of a channel, and a fresh conversion. */
KURVO_DRIVER_EXPORT int16_t GetAnalogue(int16_t channel);
KURVO_DRIVER_EXPORT int16_t GetAnalogueNew(int16_t channel);

/* The sweep program. Rest (standby), Begin, End, Low and High are output
 * codes; Rate is the fraction of one output code moved per tick, times 65535;
 * Times > 0 is a cycle count, 0 or less endless; Dir 0 rises first, anything
 * else falls first. */
KURVO_DRIVER_EXPORT int16_t GetAnalogueSweepRest(int16_t generator);
KURVO_DRIVER_EXPORT int16_t GetAnalogueSweepBegin(int16_t generator);
KURVO_DRIVER_EXPORT int16_t GetAnalogueSweepLow(int16_t generator);
KURVO_DRIVER_EXPORT int16_t GetAnalogueSweepHigh(int16_t generator);
KURVO_DRIVER_EXPORT uint16_t GetAnalogueSweepRate(int16_t generator);
KURVO_DRIVER_EXPORT int16_t GetAnalogueSweepTimes(int16_t generator);
KURVO_DRIVER_EXPORT int16_t GetAnalogueSweepDir(int16_t generator);

KURVO_DRIVER_EXPORT int16_t SetAnalogueSweepRest(int16_t generator, int16_t code);
KURVO_DRIVER_EXPORT int16_t SetAnalogueSweepBegin(int16_t generator, int16_t code);
KURVO_DRIVER_EXPORT int16_t SetAnalogueSweepEnd(int16_t generator, int16_t code);
KURVO_DRIVER_EXPORT int16_t SetAnalogueSweepLow(int16_t generator, int16_t code);
KURVO_DRIVER_EXPORT int16_t SetAnalogueSweepHigh(int16_t generator, int16_t code);
KURVO_DRIVER_EXPORT int16_t SetAnalogueSweepRate(int16_t generator, uint16_t rate_code);
KURVO_DRIVER_EXPORT int16_t SetAnalogueSweepTimes(int16_t generator, int16_t times);
KURVO_DRIVER_EXPORT int16_t SetAnalogueSweepDir(int16_t generator, int16_t dir);

/* Running the sweep. Start puts out the standby potential; while held (Pause
 * with 1) the output stays where it is, Pause with 0 releases it. IsActive
 * returns 0 once the sweep has ended; CurrentDir is 0 while rising;
 * CurrentTimes is the cycle counter, whose every change starts a cycle. */
KURVO_DRIVER_EXPORT int16_t StartAnalogueSweep(int16_t generator);
KURVO_DRIVER_EXPORT int16_t StopAnalogueSweep(int16_t generator);
KURVO_DRIVER_EXPORT int16_t PauseAnalogueSweep(int16_t generator, int16_t hold);
KURVO_DRIVER_EXPORT int16_t IsActiveAnalogueSweep(int16_t generator);
KURVO_DRIVER_EXPORT int16_t GetAnalogueSweepCurrentDir(int16_t generator);
KURVO_DRIVER_EXPORT int16_t GetAnalogueSweepCurrentTimes(int16_t generator);

/* Texts: the driver's name and version, and the path of its own INI file,
 * whose section "System" KURVO uses for the computer and instrument names. */
KURVO_DRIVER_EXPORT int16_t GetDriverName(char* buffer, int16_t size);
KURVO_DRIVER_EXPORT int16_t GetDriverVersion(char* buffer, int16_t size);
KURVO_DRIVER_EXPORT int16_t GetIniFileName(char* buffer, int16_t size);

/* The driver's own about box and help. */
KURVO_DRIVER_EXPORT int16_t AboutAnalogue(void* window);
KURVO_DRIVER_EXPORT int16_t AnalogueWinHelp(void* window);

/* Optional operations. A library without them still loads; KURVO uses each
 * group below only when the library exports all of it.
 *
 * GetAnalogueSweepEnd: the end potential (an output code) last set with
 * SetAnalogueSweepEnd. Without it KURVO always sets the end to the begin
 * potential.
 *
 * GetAnalogueSweepQuiet, SetAnalogueSweepQuiet: a quiet time in
 * milliseconds (0 or more) that the board keeps with its sweep program. KURVO
 * times it: once the operator has switched the instrument on, it releases the
 * hold, holds again at once, so that the output stands at Begin, and releases
 * it when the quiet time is over. Without them KURVO keeps the quiet time in
 * its own settings file.
 *
 * GetAnalogueCurrentRange, SetAnalogueCurrentRange: the instrument's current
 * range in microamperes per volt of its current output, for a board that
 * knows it; Get returns 0 or less when it does not, Set returns 0 when it
 * took the range and anything else when it refused it.
 *
 * GetAnalogueTimedReadings: readings timed by the board, the readings it
 * took at its own tick since the previous call, oldest first. `channels`
 * names the `channel_count` (0 to 4) input channels the board reads at each
 * tick from this call on; 0 stops the readings, and a list other than the
 * previous one drops the readings not yet handed over. At most `capacity`
 * readings go into `readings`; the rest follow at the next call. Returns the
 * number placed. The board keeps at least 2000 readings, dropping the oldest
 * beyond that. KURVO calls it on every 50 ms tick while it records at each
 * potential step; without it that recording is not offered, and the board
 * is read once per tick. */
KURVO_DRIVER_EXPORT int16_t GetAnalogueSweepEnd(int16_t generator);
KURVO_DRIVER_EXPORT int32_t GetAnalogueSweepQuiet(int16_t generator);
KURVO_DRIVER_EXPORT int16_t SetAnalogueSweepQuiet(int16_t generator, int32_t milliseconds);
KURVO_DRIVER_EXPORT float GetAnalogueCurrentRange(int16_t unit);
KURVO_DRIVER_EXPORT int16_t SetAnalogueCurrentRange(int16_t unit, float microamps_per_volt);

/* One reading the board took at a tick of its own sweep generator. */
typedef struct KurvoTimedReading {
    int16_t codes[4];   /* the channels asked for, in their order; the rest 0 */
    int32_t output;     /* the potential put out, in 1/65535 of an output code */
    int16_t direction;  /* as GetAnalogueSweepCurrentDir at that tick */
    int16_t cycle;      /* as GetAnalogueSweepCurrentTimes at that tick */
} KurvoTimedReading;

KURVO_DRIVER_EXPORT int32_t GetAnalogueTimedReadings(const int16_t* channels,
                                                     int16_t channel_count,
                                                     KurvoTimedReading* readings,
                                                     int32_t capacity);

#ifdef __cplusplus
}
#endif

#endif /* KURVO_DRIVER_ABI_H */
