#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace da {

// A growable array of plain values (numbers, offsets, bytes) in one block of the C heap.
// Unlike std::vector it grows and shrinks through realloc: the allocator extends a block in
// place where it can and moves a large one by remapping its pages rather than copying them,
// so the columns of a listing of a few hundred thousand rows are not copied again at each
// doubling, nor when their spare room is given back at the end of a load.
template <class T> class PlainArray {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    PlainArray() = default;
    PlainArray(const PlainArray& other) { append(other.data_, other.size_); }
    PlainArray(PlainArray&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    PlainArray& operator=(const PlainArray& other) {
        if (this != &other) {
            size_ = 0;
            append(other.data_, other.size_);
        }
        return *this;
    }
    PlainArray& operator=(PlainArray&& other) noexcept {
        if (this != &other) {
            std::free(data_);
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    ~PlainArray() { std::free(data_); }

    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](std::size_t index) { return data_[index]; }
    const T& operator[](std::size_t index) const { return data_[index]; }

    void push_back(const T& value) {
        if (size_ == capacity_)
            grow(size_ + 1);
        data_[size_++] = value;
    }
    void append(const T* values, std::size_t count) {
        if (count == 0)
            return;
        std::memcpy(extend(count), values, count * sizeof(T));
    }
    // Room for count more values at the end, left unfilled: the caller writes them, then may
    // give back what it did not use with truncate().
    T* extend(std::size_t count) {
        if (capacity_ - size_ < count)
            grow(size_ + count);
        T* start = data_ + size_;
        size_ += count;
        return start;
    }
    void truncate(std::size_t size) {
        if (size < size_)
            size_ = size;
    }
    void assign(std::size_t count, const T& value) {
        size_ = 0;
        T* start = extend(count);
        for (std::size_t i = 0; i < count; ++i)
            start[i] = value;
    }
    void erase(std::size_t index) {
        std::memmove(data_ + index, data_ + index + 1, (size_ - index - 1) * sizeof(T));
        --size_;
    }
    void reserve(std::size_t capacity) {
        if (capacity > capacity_)
            reallocate(capacity);
    }
    void shrink_to_fit() {
        if (capacity_ > size_)
            reallocate(size_);
    }

private:
    void grow(std::size_t needed) {
        std::size_t capacity = capacity_ < 16 ? 16 : capacity_ * 2;
        if (capacity < needed)
            capacity = needed;
        reallocate(capacity);
    }
    void reallocate(std::size_t capacity) {
        if (capacity == 0) {
            std::free(std::exchange(data_, nullptr));
            capacity_ = 0;
            return;
        }
        void* moved = std::realloc(data_, capacity * sizeof(T));
        if (!moved)
            throw std::bad_alloc();
        data_ = static_cast<T*>(moved);
        capacity_ = capacity;
        if (capacity * sizeof(T) >= 2 * kHugePage)
            adviseHugePages();
    }
    // A column of a large listing is written once, page after page, just after it is mapped:
    // in pages of 2 MB the system takes one fault where it would take 512.
    void adviseHugePages() const {
#ifdef MADV_HUGEPAGE
        const auto start = reinterpret_cast<std::uintptr_t>(data_);
        const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
        const std::uintptr_t last = (start + capacity_ * sizeof(T)) & ~(kHugePage - 1);
        if (last > first)
            madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
    }

    static constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace da
