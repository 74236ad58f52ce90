#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kurvo {

class AnalogDriver;

// The number texts of a data file's columns: each column's codes in volts,
// converted by the driver for that column's channel. A column holds at most
// 65536 different codes and a full store 8192 samples, so each code's text
// is worked out once per file. A code that another column's channel turns
// into the very same value shares that column's text: the input channels of
// a board usually have one converter.
class ColumnTexts {
public:
    ColumnTexts(AnalogDriver& driver, std::vector<int16_t> channels);

    // Valid until the next call.
    std::string_view text(std::size_t column, int16_t code)
    {
        // Inline, since a full store asks 32768 times, mostly for a code
        // already seen.
        const auto key = static_cast<uint16_t>(code);
        if (const Block* block = blocks_of_column_[column][key / kBlockSize]) {
            const Slot& s = (*block)[key % kBlockSize];
            if (s.text != kUnset) return pool_text(s);
        }
        return new_text(column, code);
    }

private:
    static constexpr uint32_t kUnset = UINT32_MAX;
    static constexpr std::size_t kBlockSize = 256;

    struct Slot {
        // Offset into pool_ shifted left by 8, or'ed with the length: a text
        // is 13 characters at most, and the pool of all of them stays far
        // below 2^24.
        uint32_t text = kUnset;
        float value = 0;
    };
    using Block = std::array<Slot, kBlockSize>;

    std::string_view pool_text(const Slot& s) const
    {
        return std::string_view(pool_.data() + (s.text >> 8), s.text & 0xFF);
    }
    std::string_view new_text(std::size_t column, int16_t code);
    Slot& slot(std::size_t column, uint16_t key);
    // The slot of that code in another column that holds the same value.
    const Slot* same_value_elsewhere(std::size_t column, uint16_t key, float value) const;

    AnalogDriver& driver_;
    std::vector<int16_t> channels_;
    // Slots come in blocks of 256 codes, made when the first code of a block
    // shows up: a 12-bit board's codes fill 16 blocks, not 65536 slots. Each
    // block is its own small allocation, which the heap reuses from one save
    // to the next, and stays in place while more are made.
    std::vector<std::array<Block*, 65536 / kBlockSize>> blocks_of_column_;
    std::deque<Block> blocks_;
    std::string pool_;
};

}  // namespace kurvo
