/*
 * The example driver library: the simulated board behind the shared-library
 * driver interface (driver/kurvo_driver_abi.h). Besides that interface it
 * exports one function of its own, for hosts that run the board on a
 * simulated time base instead of the system's steady clock.
 */
#ifndef KURVO_EXAMPLE_DRIVER_H
#define KURVO_EXAMPLE_DRIVER_H

#include <stdint.h>

#include "driver/kurvo_driver_abi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Runs the board on now_us(context), microseconds of a monotonic time base;
 * a null now_us goes back to the system's steady clock. The board starts
 * afresh from its INI file, as after loading the library. */
KURVO_DRIVER_EXPORT void KurvoExampleDriverUseClock(int64_t (*now_us)(void* context),
                                                    void* context);

#ifdef __cplusplus
}
#endif

#endif /* KURVO_EXAMPLE_DRIVER_H */
