/*
 * Fills the store behind append when a code turns up for the first time in a column. The code is
 * converted to volts, then either linked to a cell another column already has for it or written
 * into a new cell; later calls find the slot set and skip all this.
 */
#include "formats/column_texts.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "base/number_text.h"

namespace kurvo {

ColumnTexts::ColumnTexts(ChannelVolts volts, std::vector<int16_t> channels)
    : volts_(std::move(volts)), channels_(std::move(channels)), blocks_of_column_(channels_.size())
{
}

const ColumnTexts::Slot& ColumnTexts::new_text(std::size_t column, int16_t code)
{
    // Makes negative codes usable as an index: -1 becomes 65535, which is entry 255 of block 255.
    const auto key = static_cast<uint16_t>(code);
    Slot& s = slot(column, key);
    s.value = volts_(channels_[column], code);
    if (const Slot* same = same_value_elsewhere(column, key, s.value)) {
        s.cell = same->cell;
        return s;
    }
    std::array<char, kPlainNumberMax> text{};
    const auto length =
        static_cast<std::size_t>(write_plain_number(text.data(), s.value) - text.data());
    // Growing cells_ may move its elements, which is why slots keep an index and not a pointer.
    Cell& cell = cells_.emplace_back();
    std::copy_n(text.data(), std::min(length, cell.chars.size()), cell.chars.data());
    cell.length = static_cast<uint8_t>(std::min(length, cell.chars.size()));
    s.cell = static_cast<uint32_t>(cells_.size() - 1);
    return s;
}

ColumnTexts::Slot& ColumnTexts::slot(std::size_t column, uint16_t key)
{
    // A reference to the table entry, so that a newly made block is recorded there.
    Block*& block = blocks_of_column_[column][key / kBlockSize];
    if (block == nullptr) block = &blocks_.emplace_back();
    return (*block)[key % kBlockSize];
}

const ColumnTexts::Slot* ColumnTexts::same_value_elsewhere(std::size_t column, uint16_t key,
                                                          float value) const
{
    // Compared bit for bit, so that only the very same value shares a text.
    for (std::size_t other = 0; other < channels_.size(); ++other) {
        if (other == column) continue;
        const Block* block = blocks_of_column_[other][key / kBlockSize];
        if (block == nullptr) continue;
        const Slot& s = (*block)[key % kBlockSize];
        if (s.cell != kUnset && std::bit_cast<uint32_t>(s.value) == std::bit_cast<uint32_t>(value))
            return &s;
    }
    return nullptr;
}

}  // namespace kurvo
