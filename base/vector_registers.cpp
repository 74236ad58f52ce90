#include "base/vector_registers.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kurvo {

#if defined(__x86_64__)

namespace {

__attribute__((target("avx"))) void zero_upper() { _mm256_zeroupper(); }

// Without AVX there are no upper halves, and the instruction does not exist.
// Worked out while statics are made, so the detection is started here.
const bool kHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

}  // namespace

void clear_upper_vector_registers()
{
    if (kHasAvx) zero_upper();
}

#else

void clear_upper_vector_registers() {}

#endif

}  // namespace kurvo
