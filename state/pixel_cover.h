#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kurvo {

// Which pixels of the plot the trace has lit since the plot was last
// cleared, one bit each, so that a trace that goes over itself again, cycle
// after cycle, is not drawn again.
class PixelCover {
public:
    // All dark, for a plot of this size; memory is taken only when the plot
    // has grown.
    void reset(int width, int height)
    {
        width_ = width > 0 ? width : 0;
        height_ = height > 0 ? height : 0;
        const std::size_t words = (static_cast<std::size_t>(width_) * height_ + 63) / 64;
        if (bits_.size() < words) bits_.resize(words);
        std::fill(bits_.begin(), bits_.begin() + static_cast<std::ptrdiff_t>(words), 0);
    }
    // All dark, the size kept.
    void clear() { reset(width_, height_); }

    int width() const { return width_; }
    int height() const { return height_; }

    // Pixels outside the plot are never lit.
    bool lit(int x, int y) const
    {
        const std::size_t at = index(x, y);
        return at != kOutside && (bits_[at / 64] >> (at % 64) & 1) != 0;
    }
    void light(int x, int y)
    {
        const std::size_t at = index(x, y);
        if (at != kOutside) bits_[at / 64] |= uint64_t{1} << (at % 64);
    }

    // Calls visit(x, y) for every lit pixel, row by row.
    template <typename Visit>
    void each_lit(Visit&& visit) const
    {
        const std::size_t pixels = static_cast<std::size_t>(width_) * height_;
        for (std::size_t word = 0; word * 64 < pixels; ++word) {
            for (uint64_t bits = bits_[word]; bits != 0; bits &= bits - 1) {
                const std::size_t at = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                visit(static_cast<int>(at % static_cast<std::size_t>(width_)),
                      static_cast<int>(at / static_cast<std::size_t>(width_)));
            }
        }
    }

private:
    static constexpr std::size_t kOutside = SIZE_MAX;

    std::size_t index(int x, int y) const
    {
        // Negative ones wrap to the top of the unsigned range.
        if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
            static_cast<unsigned>(y) >= static_cast<unsigned>(height_))
            return kOutside;
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<uint64_t> bits_;
};

}  // namespace kurvo
