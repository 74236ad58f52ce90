#pragma once

#include <cstdint>

namespace kurvo {

struct MainWindow;

// Keeping the measurement in the run journal while it is not saved. A crash,
// a killed process or a power cut then loses at most what the last second
// recorded (the part the system had not yet written to disk, for a power
// cut), instead of the whole run.

// A run has begun: the first run since the last save or clear creates the
// journal with everything the store already holds.
void journal_run_started(MainWindow& window);
// After a recording tick: appends the sample and the cycle start it added,
// also one that a full cycle table merged into its last cycle.
void journal_recorded(MainWindow& window, int32_t samples_before, int16_t cycles_before,
                      int32_t merged_before);
// The store or the cycle table has filled: the run record again, which
// says when the store did.
void journal_store_limits(MainWindow& window);
// Every tick: hands the buffered records to the system once a second.
void journal_tick(MainWindow& window);
// The run has ended: its stop time, and everything on disk.
void journal_run_stopped(MainWindow& window);
// The measurement was saved or discarded: the journal goes.
void journal_discard(MainWindow& window);

// At startup, once the window is shown: a journal left behind by a program
// that did not end normally leads to one question; Yes restores its
// measurement as an unsaved document.
void offer_recovery(MainWindow& window);

}  // namespace kurvo
