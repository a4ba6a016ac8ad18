// The translation tables as constant data, made at build time from tables/*.txt. Each table but
// the Japanese one is sorted by key length, then bytes; the Japanese table is the ordered pair
// list it is written as. Every table is looked up through open-addressing slots laid out by the
// build step, so a lookup hashes the key once and compares it with the one or two keys found
// there. A table's texts lie side by side in one block of bytes, which tells a text drawn
// straight from the table from one made at run time.
//
//   for (const i18n::Table& table : i18n::tables())
//     if (table.code == "de") find_hashed(table.entries, table.slots, "Options|General");   // "Allgemein"
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "key_hash.hpp"  // beside it: the build step includes this file too

namespace tabulon::ui::i18n {

struct Pair {
  std::string_view key;
  std::string_view text;
};

/// A slot holds 0 when empty, else the entry's index plus one in its low 16 bits and the top 16
/// bits of its key's hash above them, so most keys that merely share a slot are passed over
/// without comparing bytes. The slots are a power of two, at most half full, so a probe ends.
[[nodiscard]] inline std::uint32_t slot_tag(std::uint64_t hash) noexcept {
  return static_cast<std::uint32_t>(hash >> 48);
}

[[nodiscard]] inline std::optional<std::string_view> find_hashed(std::span<const Pair> entries,
                                                                 std::span<const std::uint32_t> slots,
                                                                 std::string_view key) noexcept {
  const std::uint64_t hash = key_hash(key);
  const std::uint32_t tag = slot_tag(hash);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint32_t slot = slots[at];
    if (slot == 0) return std::nullopt;
    if ((slot >> 16) != tag) continue;
    const Pair& pair = entries[(slot & 0xFFFFu) - 1];
    if (pair.key == key) return pair.text;
  }
}

/// One language's table, named by the language's code: its entries (sorted, except Japanese's
/// list order), the slots they are looked up through, and the bytes holding every text.
struct Table {
  std::string_view code;
  std::span<const Pair> entries;
  std::span<const std::uint32_t> slots;
  std::string_view texts;
};

/// Every table made from tables/*.txt, by code.
[[nodiscard]] std::span<const Table> tables() noexcept;

}  // namespace tabulon::ui::i18n
