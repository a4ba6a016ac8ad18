/*
 * Wraps malloc, realloc and free so that the blocks a thread takes are charged to its budget,
 * t_left, and credited back when freed. Each block carries its requested size in a header ahead of
 * the pointer handed out, so capped_free and capped_realloc accept only pointers from these
 * functions.
 */
#include "capped_alloc.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tabulon::core {
namespace {

// Counted per thread, so decodes on several threads each keep their own cap.
thread_local std::size_t t_left = 0;

constexpr std::size_t kHeader = 16;  // keeps the size in front of each block, aligned

}  // namespace

void* capped_malloc(std::size_t size) {
  // The second test keeps size + kHeader from wrapping to a tiny allocation.
  if (size > t_left || size > SIZE_MAX - kHeader) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  t_left -= size;
  return block + kHeader;
}

void capped_free(void* p) {
  if (p == nullptr) return;
  auto* block = static_cast<unsigned char*>(p) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  t_left += size;
  std::free(block);
}

void* capped_realloc(void* p, std::size_t size) {
  if (p == nullptr) return capped_malloc(size);
  std::size_t old = 0;
  std::memcpy(&old, static_cast<unsigned char*>(p) - kHeader, sizeof old);
  // The new block is charged while the old one is still held, so growing 60 bytes to 80 needs 80
  // left. On failure the old block stays valid.
  void* fresh = capped_malloc(size);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, p, std::min(old, size));
  capped_free(p);
  return fresh;
}

AllocationCap::AllocationCap(std::size_t limit) : saved_left_(t_left) { t_left = limit; }

AllocationCap::~AllocationCap() { t_left = saved_left_; }

}  // namespace tabulon::core
