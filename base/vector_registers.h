#pragma once

namespace kurvo {

// Arithmetic built for the baseline x86-64 instruction set runs at about half
// speed while the upper halves of the wide vector registers are left in use
// by code built for newer processors, such as the window toolkit's drawing.
// Clearing them before a long stretch of arithmetic costs a few cycles; on
// other processors this does nothing.
void clear_upper_vector_registers();

}  // namespace kurvo
