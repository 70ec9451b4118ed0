#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace da {

namespace detail {
// From this size on, an array's block is mapped by the array itself rather than taken from the
// allocator: it grows by remapping its pages, never by copying them, and it goes back to the
// system whole when freed, whatever the allocator's own threshold has become by then (glibc
// raises it each time it gives back a large block, up to 32 MB, after which the columns of a
// large listing would be copied at each doubling inside its heap). 128 KB is where glibc itself
// starts.
constexpr std::size_t kMappedBlockBytes = std::size_t(128) << 10;
void* mapBlock(std::size_t bytes);
void* remapBlock(void* block, std::size_t oldBytes, std::size_t newBytes);
void unmapBlock(void* block, std::size_t bytes) noexcept;
} // namespace detail

// Bytes of the array blocks mapped at this moment, for a measure of what the program holds
// (the allocator's own statistics do not see them).
std::int64_t mappedArrayBytes();

// A growable array of plain values (numbers, offsets, bytes) in one block. Unlike std::vector
// it grows and shrinks without copying where it can: a small block through realloc, which
// extends it in place when there is room, a large one by remapping its pages. So the columns of
// a listing of a few hundred thousand rows are not copied again at each doubling, nor when
// their spare room is given back at the end of a load.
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
            release();
            data_ = std::exchange(other.data_, nullptr);
            size_ = std::exchange(other.size_, 0);
            capacity_ = std::exchange(other.capacity_, 0);
        }
        return *this;
    }
    ~PlainArray() { release(); }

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
    // Out of line: the appends that do not grow, nearly all of them, stay a few instructions.
    [[gnu::noinline]] void grow(std::size_t needed) {
        std::size_t capacity = capacity_ < 16 ? 16 : capacity_ * 2;
        if (capacity < needed)
            capacity = needed;
        reallocate(capacity);
    }
    static bool isMapped(std::size_t capacity) { return capacity * sizeof(T) >= detail::kMappedBlockBytes; }
    void release() noexcept {
        if (isMapped(capacity_))
            detail::unmapBlock(data_, capacity_ * sizeof(T));
        else
            std::free(data_);
        data_ = nullptr;
        capacity_ = 0;
    }
    void reallocate(std::size_t capacity) {
        if (capacity == 0) {
            release();
            return;
        }
        const std::size_t kept = (size_ < capacity ? size_ : capacity) * sizeof(T);
        void* moved = nullptr;
        if (isMapped(capacity)) {
            if (isMapped(capacity_)) {
                moved = detail::remapBlock(data_, capacity_ * sizeof(T), capacity * sizeof(T));
            } else {
                moved = detail::mapBlock(capacity * sizeof(T));
                if (kept > 0)
                    std::memcpy(moved, data_, kept);
                std::free(data_);
            }
        } else if (isMapped(capacity_)) {
            moved = std::malloc(capacity * sizeof(T));
            if (!moved)
                throw std::bad_alloc();
            std::memcpy(moved, data_, kept);
            detail::unmapBlock(data_, capacity_ * sizeof(T));
        } else {
            moved = std::realloc(data_, capacity * sizeof(T));
            if (!moved)
                throw std::bad_alloc();
        }
        data_ = static_cast<T*>(moved);
        capacity_ = capacity;
        if (size_ > capacity)
            size_ = capacity;
    }

    T* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

} // namespace da
