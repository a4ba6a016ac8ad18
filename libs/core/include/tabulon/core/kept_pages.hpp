// Pages the process has mapped and written and no longer needs (a file's bytes once read),
// kept a while for the large fresh arrays made right after, which take them instead of fresh
// pages: moved under an array, they are mapped already. A fresh page's first write costs a
// fault, and on a virtual machine whose host has not backed it yet far more (an open's
// recalculation waited milliseconds for the 40 MB of its slots and formula list).
//
//   core::keep_pages(at, bytes);                    // a mapping handed over, not unmapped
//   const std::size_t mapped = core::take_kept_pages(data, bytes);  // [data, data + mapped)
//   core::discard_kept_pages();                     // the rest unmapped on the discarding thread
#pragma once

#include <cstddef>

namespace tabulon::core {

/// Takes over the anonymous private mapping [at, at + bytes), whole pages from a page boundary
/// (2 MiB pages ideally), whose contents nobody reads again. Unmapped at once where pages
/// cannot be moved (another system) or the kept list cannot grow.
void keep_pages(void* at, std::size_t bytes) noexcept;

/// Moves kept pages under the storage [data, data + bytes), which must be writable memory
/// holding no object yet (its contents become whatever the pages held): the whole pages from
/// its first page boundary on, as far as the kept pages go. Returns how many bytes from
/// `data` on are now mapped (at most one page's first write remains before them); 0 when none
/// are kept or the storage is under 2 MiB.
[[nodiscard]] std::size_t take_kept_pages(void* data, std::size_t bytes) noexcept;

/// The bytes kept now.
[[nodiscard]] std::size_t kept_page_bytes() noexcept;

/// Unmaps what is still kept, on the discarding thread.
void discard_kept_pages() noexcept;

}  // namespace tabulon::core
