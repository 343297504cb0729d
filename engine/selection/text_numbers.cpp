#include "engine/selection/text_numbers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

namespace rirazovar::PhotoMath {

TextNumbers::TextNumbers(std::size_t expected) : slots_(std::bit_ceil(std::max<std::size_t>(16, expected * 2)))
{
    texts_.reserve(expected);
}

bool TextNumbers::matches(const Slot& slot, std::uint64_t hash, std::string_view text) const
{
    if (slot.hash != hash || slot.length != text.size())
        return false;
    if (text.size() <= slot.head.size())
        return text.empty() || std::memcmp(slot.head.data(), text.data(), text.size()) == 0;
    return texts_[slot.number] == text;
}

// The slot that holds the text, or the free slot where it belongs.
std::size_t TextNumbers::slotFor(std::uint64_t hash, std::string_view text) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t index = hash & mask;
    while (slots_[index].number != freeSlot && !matches(slots_[index], hash, text))
        index = (index + 1) & mask;
    return index;
}

std::uint32_t TextNumbers::number(std::string_view text)
{
    const std::uint64_t hash = std::hash<std::string_view>{}(text);
    std::size_t index = slotFor(hash, text);
    if (slots_[index].number != freeSlot)
        return slots_[index].number;
    if ((texts_.size() + 1) * 2 > slots_.size()) {
        grow();
        index = slotFor(hash, text);
    }
    Slot& slot = slots_[index];
    slot.hash = hash;
    slot.number = static_cast<std::uint32_t>(texts_.size());
    slot.length = static_cast<std::uint32_t>(text.size());
    if (!text.empty() && text.size() <= slot.head.size())
        std::memcpy(slot.head.data(), text.data(), text.size());
    texts_.push_back(text);
    return slot.number;
}

std::optional<std::uint32_t> TextNumbers::find(std::string_view text) const
{
    const Slot& slot = slots_[slotFor(std::hash<std::string_view>{}(text), text)];
    if (slot.number == freeSlot)
        return std::nullopt;
    return slot.number;
}

void TextNumbers::grow()
{
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number == freeSlot)
            continue;
        std::size_t index = slot.hash & mask;
        while (slots_[index].number != freeSlot)
            index = (index + 1) & mask;
        slots_[index] = slot;
    }
}

}  // namespace rirazovar::PhotoMath
