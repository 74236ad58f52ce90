#pragma once

namespace kurvo {

struct MainWindow;

// The trace is the stored samples joined in index order, drawn from a
// reduction to the plot's pixels: a sample on the pixel the line last
// reached adds nothing, a segment wholly beyond one edge of the plot is not
// drawn, and neither is a step between two neighbouring pixels that are
// both lit already (the trace going over itself again). What is drawn
// differs from the whole polyline by less than a pixel.

// The whole trace at once, after the plot was painted afresh: however many
// samples, the work is one pass over them and a line per pixel reached.
void draw_whole_trace(MainWindow& window);

// The samples recorded since the last drawing, joined to the trace in at
// most 31 segments: when the reduction needs more, every k-th sample is
// taken, and the last one always, so the trace never falls behind.
void draw_new_samples(MainWindow& window);

}  // namespace kurvo
