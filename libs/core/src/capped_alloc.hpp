// Allocation hooks for the picture decoder: what one decode holds is counted against a cap,
// so a hostile header cannot make the decoder take more memory than its caller allows.
#pragma once

#include <cstddef>

namespace tabulon::core {

void* capped_malloc(std::size_t size);
void* capped_realloc(void* p, std::size_t size);
void capped_free(void* p);

// Sets the cap for this thread's decoding while it lives; outside one, nothing is allocated.
class AllocationCap {
 public:
  explicit AllocationCap(std::size_t limit);
  ~AllocationCap();
  AllocationCap(const AllocationCap&) = delete;
  AllocationCap& operator=(const AllocationCap&) = delete;

 private:
  std::size_t saved_left_;
};

}  // namespace tabulon::core
