// The one order of value kinds when kinds differ: numbers < texts < logicals < errors, then
// empty values and arrays. Formulas compare an empty value before arrays, since beside a
// number, text or logical it stands for 0, "" or FALSE (compare.cpp); sorts keep blanks
// last, after arrays, whatever they would read as (sort_key.cpp).
#pragma once

#include <cstdint>

#include "tabulon/core/value.hpp"

namespace tabulon::core {

enum class EmptyRank : std::uint8_t { BeforeArrays, Last };

constexpr std::uint8_t kind_rank(ValueKind kind, EmptyRank empty) noexcept {
  switch (kind) {
    case ValueKind::Number:
      return 0;
    case ValueKind::Text:
      return 1;
    case ValueKind::Bool:
      return 2;
    case ValueKind::Error:
      return 3;
    case ValueKind::Empty:
      return empty == EmptyRank::Last ? 5 : 4;
    case ValueKind::Array:
      return empty == EmptyRank::Last ? 4 : 5;
  }
  return 5;
}

}  // namespace tabulon::core
