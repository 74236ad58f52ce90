#pragma once

#include <string>

namespace kurvo {

struct MainWindow;
struct MeasurementState;

// Creates the sample arrays for sample_capacity samples and the cycle table
// once, at startup.
void create_sample_store(MeasurementState& state);

// Empties the store: counters to 0, run flag off, nothing of an opened file
// or of a full store, untitled caption, repaint, "100.0%" free. The arrays keep their contents
// and the modified flag stays.
void clear_measurement(MainWindow& window);

// "#0.0%" text of the store's free share.
void show_free_share(MainWindow& window);

// What the operator is told, once per measurement, when a recorded reading
// finds the store full, and when a cycle finds the cycle table full.
std::string store_full_message(const MeasurementState& state);
std::string cycle_table_full_message(const MeasurementState& state);

}  // namespace kurvo
