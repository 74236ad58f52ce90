/*
 * Converts a code the first time a column asks for it and keeps value and text in a slot for later
 * requests. Slots refer to characters in one shared pool by position, so equal values in different
 * columns can share them. A returned view points into that pool, which may move when it grows.
 */
#include "data/column_texts.h"

#include <bit>
#include <utility>

#include "data/number_text.h"
#include "driver/analog_driver.h"

namespace kurvo {

ColumnTexts::ColumnTexts(AnalogDriver& driver, std::vector<int16_t> channels)
    : driver_(driver), channels_(std::move(channels)), block_numbers_(channels_.size())
{
}

std::string_view ColumnTexts::new_text(std::size_t column, int16_t code)
{
    // Negative codes land in the upper half: -1 becomes 65535, slot 255 of block 255.
    const auto key = static_cast<uint16_t>(code);
    Slot& s = slot(column, key);
    s.value = driver_.ConvertAnalogueFloat(channels_[column], code);
    if (const Slot* same = same_value_elsewhere(column, key, s.value)) {
        s.text = same->text;
    } else {
        std::array<char, kPlainNumberMax> text{};
        const auto length =
            static_cast<std::size_t>(write_plain_number(text.data(), s.value) - text.data());
        // The offset must be read before the append: offset 300 with length 6 packs to 76806.
        s.text = static_cast<uint32_t>(pool_.size() << 8 | length);
        pool_.append(text.data(), length);
    }
    return pool_text(s);
}

ColumnTexts::Slot& ColumnTexts::slot(std::size_t column, uint16_t key)
{
    uint16_t& number = block_numbers_[column][key / kBlockSize];
    // Numbers count from one, so zero can mean that no block exists yet.
    if (number == 0) {
        blocks_.emplace_back();
        number = static_cast<uint16_t>(blocks_.size());
    }
    return blocks_[number - 1u][key % kBlockSize];
}

const ColumnTexts::Slot* ColumnTexts::same_value_elsewhere(std::size_t column, uint16_t key,
                                                          float value) const
{
    // Compared bit for bit, so that only the very same value shares a text.
    for (std::size_t other = 0; other < channels_.size(); ++other) {
        if (other == column) continue;
        const uint16_t number = block_numbers_[other][key / kBlockSize];
        if (number == 0) continue;
        const Slot& s = blocks_[number - 1u][key % kBlockSize];
        // An unset slot holds value 0 and would otherwise match a real 0 V.
        if (s.text != kUnset && std::bit_cast<uint32_t>(s.value) == std::bit_cast<uint32_t>(value))
            return &s;
    }
    return nullptr;
}

}  // namespace kurvo
