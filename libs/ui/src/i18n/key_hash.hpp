// The hash of a translation key, shared by the build step that lays out each table's slots and
// the lookup that probes them, so both place a key alike. Eight bytes a step: keys are short,
// and a lookup hashes one every time a label is drawn.
//
//   key_hash("Options|General") & (slots - 1)   // the key's first slot
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tabulon::ui::i18n {

[[nodiscard]] inline std::uint64_t key_hash(std::string_view key) noexcept {
  constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
  std::uint64_t h = 0xCBF29CE484222325ull ^ (key.size() * kMul);
  const char* p = key.data();
  std::size_t left = key.size();
  auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * kMul;
    h ^= h >> 29;
  };
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    mix(word);
  }
  if (left > 0) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < left; ++i) word |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    mix(word);
  }
  return h ^ (h >> 32);
}

}  // namespace tabulon::ui::i18n
