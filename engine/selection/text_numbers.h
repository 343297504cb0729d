#pragma once
// Numbers for texts: 0, 1, 2 … in the order they are first seen, the same number for equal texts. The
// photo choice numbers the ids, days and people of a whole pool with it, so it keeps one flat table:
// no allocation per text, and a short text is compared where it lies in the table.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace rirazovar::PhotoMath {

class TextNumbers {
public:
    // Room for about `expected` texts before the table grows.
    explicit TextNumbers(std::size_t expected = 0);

    // The number of the text, a new one when the text is new. The table keeps a view of each text
    // longer than 16 bytes, which must outlive the table.
    std::uint32_t number(std::string_view text);
    // The number of a text already seen.
    [[nodiscard]] std::optional<std::uint32_t> find(std::string_view text) const;

    [[nodiscard]] std::size_t size() const { return texts_.size(); }
    [[nodiscard]] std::string_view text(std::uint32_t number) const { return texts_[number]; }

private:
    static constexpr std::uint32_t freeSlot = UINT32_MAX;

    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t number = freeSlot;
        std::uint32_t length = 0;
        std::array<char, 16> head{};  // the text itself when it fits
    };

    [[nodiscard]] bool matches(const Slot& slot, std::uint64_t hash, std::string_view text) const;
    [[nodiscard]] std::size_t slotFor(std::uint64_t hash, std::string_view text) const;
    void grow();

    std::vector<Slot> slots_;  // a power of two, never more than half full
    std::vector<std::string_view> texts_;
};

}  // namespace rirazovar::PhotoMath
