#pragma once

#include <cstdint>
#include <filesystem>

namespace kurvo {

// The first running number from `from` on whose data file names ("CV" and
// the number, with .esv, .csv or .txt in any case) name nothing in folder,
// so that the name Save As proposes never names a file that is there. At
// the top of the 16-bit range the number stays.
int16_t free_sample_number(const std::filesystem::path& folder, int16_t from);

}  // namespace kurvo
