#pragma once

#include "dataaccess/PlainArray.h"

#include <cstddef>
#include <cstdint>

namespace da {

// A column's null marks, one bit per row. A listing appends a mark for every value it loads;
// a bit appended here costs a test and an increment, where std::vector<bool> spends a dozen
// instructions on its iterator. The bits past size() in the last word are always clear.
class NullBits {
public:
    std::size_t size() const { return size_; }
    // In bits, as std::vector<bool> counts it.
    std::size_t capacity() const { return words_.capacity() * kBits; }

    bool operator[](std::size_t row) const { return (words_[row / kBits] >> (row % kBits)) & 1U; }
    void set(std::size_t row, bool null) {
        const std::uint64_t bit = std::uint64_t(1) << (row % kBits);
        if (null)
            words_[row / kBits] |= bit;
        else
            words_[row / kBits] &= ~bit;
    }
    void push_back(bool null) {
        if (size_ % kBits == 0)
            words_.push_back(0);
        if (null)
            words_[size_ / kBits] |= std::uint64_t(1) << (size_ % kBits);
        ++size_;
    }
    // Removes a row's mark, the marks after it moving down by one.
    void erase(std::size_t row) {
        std::uint64_t* words = words_.data();
        const std::size_t first = row / kBits;
        const unsigned bit = unsigned(row % kBits);
        const std::uint64_t below = words[first] & ((std::uint64_t(1) << bit) - 1);
        const std::uint64_t above = bit + 1 < kBits ? (words[first] >> (bit + 1)) << bit : 0;
        words[first] = below | above;
        for (std::size_t w = first + 1; w < words_.size(); ++w) {
            words[w - 1] |= (words[w] & 1U) << (kBits - 1);
            words[w] >>= 1;
        }
        --size_;
        words_.truncate((size_ + kBits - 1) / kBits);
    }
    void shrink_to_fit() { words_.shrink_to_fit(); }

private:
    static constexpr std::size_t kBits = 64;

    PlainArray<std::uint64_t> words_;
    std::size_t size_ = 0;
};

} // namespace da
