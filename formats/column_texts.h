#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

namespace kurvo {

// The number texts of a data file's columns: each column's codes in volts,
// converted by the board's driver for that column's channel. A column holds at most
// 65536 different codes and a full store 8192 samples, so each code's text
// is worked out once per file. A code that another column's channel turns
// into the very same value shares that column's text: the input channels of
// a board usually have one converter.
class ColumnTexts {
public:
    // Each text is kept in a cell of this size and copied as a whole, so
    // that a data line is put together without a length-dependent copy.
    static constexpr std::size_t kCellSize = 16;

    // The volts of a converter code on an input channel, in single precision.
    using ChannelVolts = std::function<float(int16_t channel, int16_t code)>;

    ColumnTexts(ChannelVolts volts, std::vector<int16_t> channels);

    // Writes the text of a column's code at out, which must have room for
    // kCellSize bytes, and gives the end of the text.
    char* append(char* out, std::size_t column, int16_t code)
    {
        // Inline, since a full store asks 32768 times, mostly for a code
        // already seen.
        const auto key = static_cast<uint16_t>(code);
        const Block* block = blocks_of_column_[column][key / kBlockSize];
        const Slot* s = block != nullptr ? &(*block)[key % kBlockSize] : nullptr;
        if (s == nullptr || s->cell == kUnset) s = &new_text(column, code);
        const Cell& cell = cells_[s->cell];
        std::memcpy(out, &cell, kCellSize);
        return out + cell.length;
    }

private:
    static constexpr uint32_t kUnset = UINT32_MAX;
    static constexpr std::size_t kBlockSize = 256;

    // A float's plain text is 13 characters at most ("-1.234567E-38").
    struct Cell {
        std::array<char, kCellSize - 1> chars{};
        uint8_t length = 0;
    };
    static_assert(sizeof(Cell) == kCellSize);

    struct Slot {
        uint32_t cell = kUnset;  // index into cells_
        float value = 0;
    };
    using Block = std::array<Slot, kBlockSize>;

    const Slot& new_text(std::size_t column, int16_t code);
    Slot& slot(std::size_t column, uint16_t key);
    // The slot of that code in another column that holds the same value.
    const Slot* same_value_elsewhere(std::size_t column, uint16_t key, float value) const;

    ChannelVolts volts_;
    std::vector<int16_t> channels_;
    // Slots come in blocks of 256 codes, made when the first code of a block
    // shows up: a 12-bit board's codes fill 16 blocks, not 65536 slots. Each
    // block is its own small allocation, which the heap reuses from one save
    // to the next, and stays in place while more are made.
    std::vector<std::array<Block*, 65536 / kBlockSize>> blocks_of_column_;
    std::deque<Block> blocks_;
    std::vector<Cell> cells_;
};

}  // namespace kurvo
