// A1 references on arbitrary bytes: parse, print and parse again must give the same range.
#include <cstdint>
#include <string_view>

#include "tabulon/core/cell_ref.hpp"

#include "fuzz_check.hpp"

using namespace tabulon::core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto range = RangeRef::parse_a1(text)) {
    check(range->start.row <= range->end.row && range->start.col <= range->end.col, "range is normalised");
    check(range->end.is_valid(), "range lies on the sheet");
    const auto again = RangeRef::parse_a1(range->to_a1());
    check(again && *again == *range, "range text round-trips");
  }
  if (const auto prefix = parse_cell_prefix(text)) {
    check(prefix->rest.data() + prefix->rest.size() == text.data() + text.size(), "rest is the input's tail");
    const CellRef cell{prefix->row, prefix->col};
    check(cell.is_valid(), "cell lies on the sheet");
    check(CellRef::parse_a1(cell.to_a1()) == cell, "cell text round-trips");
  }
  return 0;
}
