// Tables with their columns and filters, and the sheet's own AutoFilter.
//
//   Table t; t.name = "Sales"; t.range = *core::RangeRef::parse_a1("A1:C5");
//   auto col = t.column_index("AMOUNT");   // matches "Amount" ignoring ASCII case
//   auto data = t.data_range();             // A2:C5 with a header row
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/color.hpp"

namespace tabulon::model {

/// What a table's totals row shows for a column.
enum class TotalsFunc : std::uint8_t { None, Average, Count, CountNums, Max, Min, Sum, StdDev, Var, Custom };

/// The XML mapping of a table column, kept from files.
struct XmlColumnPr {
  std::uint32_t map_id = 0;
  std::string xpath;
  std::string data_type;
  bool denormalized = false;
  friend bool operator==(const XmlColumnPr&, const XmlColumnPr&) = default;
};

struct TableColumn {
  std::string name;  ///< the header text
  TotalsFunc totals = TotalsFunc::None;
  std::optional<std::string> totals_label;  ///< shown in the totals row instead of a function
  std::optional<std::string> formula;       ///< calculated-column formula
  std::optional<std::string> unique_name;   ///< kept from files
  std::optional<XmlColumnPr> xml;
  friend bool operator==(const TableColumn&, const TableColumn&) = default;
};

/// One filtered column's condition; the evaluation belongs to the filter commands.
struct FilterCriterion {
  /// Keeps cells matching one of the texts, or blank ones when `blanks`.
  struct Values {
    std::vector<std::string> values;
    bool blanks = false;
    friend bool operator==(const Values&, const Values&) = default;
  };
  /// (operator text, value text) conditions; `a` and `b` when `and_`, else either.
  struct Custom {
    std::pair<std::string, std::string> a;
    std::optional<std::pair<std::string, std::string>> b;
    bool and_ = false;
    friend bool operator==(const Custom&, const Custom&) = default;
  };
  /// The `count` largest (smallest when `bottom`) values, or that percentage of them.
  struct Top10 {
    bool bottom = false;
    bool percent = false;
    std::uint32_t count = 10;
    friend bool operator==(const Top10&, const Top10&) = default;
  };
  /// Above the average when `above`, else below.
  struct AboveAverage {
    bool above = true;
    friend bool operator==(const AboveAverage&, const AboveAverage&) = default;
  };
  struct FillColor {
    Color color;
    friend bool operator==(const FillColor&, const FillColor&) = default;
  };
  struct FontColor {
    Color color;
    friend bool operator==(const FontColor&, const FontColor&) = default;
  };
  /// A given icon of a conditional-format icon set.
  struct Icon {
    std::string set;
    std::optional<std::uint32_t> id;
    friend bool operator==(const Icon&, const Icon&) = default;
  };

  // Initialised explicitly: GCC counts the nested payloads default-constructible only once
  // this type is complete, which would leave the criterion without a default constructor.
  std::variant<Values, Custom, Top10, AboveAverage, FillColor, FontColor, Icon> kind = Values{};
  friend bool operator==(const FilterCriterion&, const FilterCriterion&) = default;
};

/// A filter criterion on a column counted from the filtered range's first column (0).
using ColumnCriterion = std::pair<std::uint32_t, FilterCriterion>;

/// A table: header row, data rows and totals row over `range`.
struct Table {
  std::uint32_t id = 0;  ///< object id, unique among the workbook's objects
  std::string name;      ///< matched ignoring ASCII case
  core::RangeRef range;
  bool header_row = true;
  bool totals_row = false;
  std::vector<TableColumn> columns;  ///< one per column of `range`, left to right
  std::string style;
  bool banded_rows = false;
  bool banded_cols = false;
  bool first_col = false;
  bool last_col = false;
  bool filter_button = false;          ///< filter drop-downs in the header row
  std::vector<ColumnCriterion> filter;
  std::optional<std::string> table_type;        ///< kept from files
  std::optional<std::uint32_t> connection_id;   ///< kept from files

  /// Position of the first column whose name equals `wanted` ignoring ASCII case.
  [[nodiscard]] std::optional<std::size_t> column_index(std::string_view wanted) const noexcept;
  /// The data rows (without header and totals rows); nothing when none remain.
  [[nodiscard]] std::optional<core::RangeRef> data_range() const noexcept;

  friend bool operator==(const Table&, const Table&) = default;
};

/// The sheet's own AutoFilter; with no criteria it shows buttons and hides nothing.
struct AutoFilter {
  core::RangeRef range;  ///< header row included
  std::vector<ColumnCriterion> criteria;
  friend bool operator==(const AutoFilter&, const AutoFilter&) = default;
};

}  // namespace tabulon::model
