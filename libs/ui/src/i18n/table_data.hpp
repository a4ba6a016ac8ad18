// The translation tables as constant data, made at build time from tables/*.txt. Each table but
// the Japanese one is sorted by key length, then bytes; the Japanese table is the ordered pair
// list it is written as. Every table is looked up through open-addressing slots laid out by the
// build step, so a lookup hashes the key once and compares it with the one or two keys found
// there. A table's texts lie side by side in one block of bytes, which tells a text drawn
// straight from the table from one made at run time.
//
//   i18n::tr_de("Options|General");   // "Allgemein"
//   for (const i18n::Pair& p : i18n::ja_pairs()) …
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

[[nodiscard]] std::optional<std::string_view> tr_es(std::string_view key) noexcept;
[[nodiscard]] std::optional<std::string_view> tr_zh(std::string_view key) noexcept;
[[nodiscard]] std::optional<std::string_view> tr_ko(std::string_view key) noexcept;
[[nodiscard]] std::optional<std::string_view> tr_ru(std::string_view key) noexcept;
[[nodiscard]] std::optional<std::string_view> tr_pt(std::string_view key) noexcept;
[[nodiscard]] std::optional<std::string_view> tr_de(std::string_view key) noexcept;
[[nodiscard]] std::optional<std::string_view> tr_cs(std::string_view key) noexcept;
[[nodiscard]] std::optional<std::string_view> tr_fr(std::string_view key) noexcept;
[[nodiscard]] std::optional<std::string_view> tr_sr(std::string_view key) noexcept;
/// The Japanese table: its pairs in their list order, and the lookup of a key among them.
[[nodiscard]] std::span<const Pair> ja_pairs() noexcept;
[[nodiscard]] std::optional<std::string_view> tr_ja(std::string_view key) noexcept;

/// The bytes holding every text of a table, one after another.
[[nodiscard]] std::string_view es_texts() noexcept;
[[nodiscard]] std::string_view zh_texts() noexcept;
[[nodiscard]] std::string_view ja_texts() noexcept;
[[nodiscard]] std::string_view ko_texts() noexcept;
[[nodiscard]] std::string_view ru_texts() noexcept;
[[nodiscard]] std::string_view pt_texts() noexcept;
[[nodiscard]] std::string_view de_texts() noexcept;
[[nodiscard]] std::string_view cs_texts() noexcept;
[[nodiscard]] std::string_view fr_texts() noexcept;
[[nodiscard]] std::string_view sr_texts() noexcept;

/// A table's entries, for tests and the coverage report: sorted, except Japanese's list order.
[[nodiscard]] std::span<const Pair> es_entries() noexcept;
[[nodiscard]] std::span<const Pair> zh_entries() noexcept;
[[nodiscard]] std::span<const Pair> ko_entries() noexcept;
[[nodiscard]] std::span<const Pair> ru_entries() noexcept;
[[nodiscard]] std::span<const Pair> pt_entries() noexcept;
[[nodiscard]] std::span<const Pair> de_entries() noexcept;
[[nodiscard]] std::span<const Pair> cs_entries() noexcept;
[[nodiscard]] std::span<const Pair> fr_entries() noexcept;
[[nodiscard]] std::span<const Pair> sr_entries() noexcept;

}  // namespace tabulon::ui::i18n
