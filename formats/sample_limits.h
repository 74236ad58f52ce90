#pragma once

#include <cstdint>

namespace kurvo {

// How many samples one measurement holds: the store's size is a setting
// between these two, and a data file or a journal of more samples than the
// largest store is not one of ours.
inline constexpr int32_t kDefaultSampleCapacity = 8192;
inline constexpr int32_t kLargestSampleCapacity = 2'000'000;

}  // namespace kurvo
