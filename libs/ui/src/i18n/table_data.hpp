// The translation tables as constant data, made at build time from tables/*.txt. Each table but
// the Japanese one is sorted by key length, then bytes, with the index of each length's first
// entry, so a lookup goes straight to the keys of its length and halves among them; the
// Japanese table is the ordered pair list it is written as, looked up through a sorted index.
//
//   i18n::tr_de("Options|General");   // "Allgemein"
//   for (const i18n::Pair& p : i18n::ja_pairs()) …
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tabulon::ui::i18n {

struct Pair {
  std::string_view key;
  std::string_view text;
};

/// Key lengths 0 to 77, and one past: starts[n] .. starts[n + 1] are the entries of n bytes.
inline constexpr std::size_t kLengthSlots = 79;

[[nodiscard]] inline std::optional<std::string_view> find_sorted(std::span<const Pair> entries,
                                                                 const std::uint16_t (&starts)[kLengthSlots],
                                                                 std::string_view key) noexcept {
  if (key.size() + 1 >= kLengthSlots) return std::nullopt;
  const Pair* first = entries.data() + starts[key.size()];
  const Pair* last = entries.data() + starts[key.size() + 1];
  const Pair* at = std::lower_bound(first, last, key, [](const Pair& p, std::string_view k) { return p.key < k; });
  if (at != last && at->key == key) return at->text;
  return std::nullopt;
}

/// The same over a list kept in its own order, through an index of it sorted as above.
[[nodiscard]] inline std::optional<std::string_view> find_indexed(std::span<const Pair> entries,
                                                                  std::span<const std::uint16_t> index,
                                                                  const std::uint16_t (&starts)[kLengthSlots],
                                                                  std::string_view key) noexcept {
  if (key.size() + 1 >= kLengthSlots) return std::nullopt;
  const std::uint16_t* first = index.data() + starts[key.size()];
  const std::uint16_t* last = index.data() + starts[key.size() + 1];
  const std::uint16_t* at =
      std::lower_bound(first, last, key, [&](std::uint16_t i, std::string_view k) { return entries[i].key < k; });
  if (at != last && entries[*at].key == key) return entries[*at].text;
  return std::nullopt;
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
