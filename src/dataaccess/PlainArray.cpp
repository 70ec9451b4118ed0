#include "dataaccess/PlainArray.h"

#include <atomic>
#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace da {

namespace {

std::atomic<std::int64_t> mappedBytes{0};

#ifdef __linux__
std::size_t pageRounded(std::size_t bytes) {
    static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// A large column is written through, page after page, just after it is mapped: in pages of
// 2 MB the system takes one fault where it would take 512. The whole mapping is advised, never
// a part of it, which would split it in several and keep it from being remapped.
void adviseHugePages(void* block, std::size_t length) {
#ifdef MADV_HUGEPAGE
    madvise(block, length, MADV_HUGEPAGE);
#else
    (void)block;
    (void)length;
#endif
}
#endif

} // namespace

namespace detail {

#ifdef __linux__

void* mapBlock(std::size_t bytes) {
    const std::size_t length = pageRounded(bytes);
    void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    mappedBytes += std::int64_t(length);
    adviseHugePages(block, length);
    return block;
}

void* remapBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    const std::size_t oldLength = pageRounded(oldBytes);
    const std::size_t newLength = pageRounded(newBytes);
    if (oldLength == newLength)
        return block;
    void* moved = mremap(block, oldLength, newLength, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        throw std::bad_alloc();
    mappedBytes += std::int64_t(newLength) - std::int64_t(oldLength);
    return moved;
}

void unmapBlock(void* block, std::size_t bytes) noexcept {
    const std::size_t length = pageRounded(bytes);
    munmap(block, length);
    mappedBytes -= std::int64_t(length);
}

#else

// Elsewhere the allocator keeps the large blocks too.
void* mapBlock(std::size_t bytes) {
    void* block = std::malloc(bytes);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* remapBlock(void* block, std::size_t, std::size_t newBytes) {
    void* moved = std::realloc(block, newBytes);
    if (!moved)
        throw std::bad_alloc();
    return moved;
}

void unmapBlock(void* block, std::size_t) noexcept {
    std::free(block);
}

#endif

} // namespace detail

std::int64_t mappedArrayBytes() {
    return mappedBytes.load();
}

} // namespace da
