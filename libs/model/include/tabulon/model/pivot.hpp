// Pivot-table definitions; the pivot commands compute and place the output.
//
//   PivotTable p;                               // PivotTable{} is the default record
//   p.source = "Data!A1:D100"; p.rows.push_back({"Region"});
//   p.values.push_back({"Amount", PivotFunc::Sum, "Sum of Amount"});
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::model {

enum class PivotLayout : std::uint8_t { Compact, Outline, Tabular };
enum class PivotSort : std::uint8_t { Asc, Desc, None };
enum class DateGroup : std::uint8_t { None, Years, Quarters, Months, Days };
enum class PivotFunc : std::uint8_t {
  Sum, Count, Average, Max, Min, Product, CountNumbers, StdDev, StdDevP, Var, VarP,
};
enum class ShowAs : std::uint8_t {
  Normal, PercentOfGrandTotal, PercentOfColumnTotal, PercentOfRowTotal, RunningTotal, Rank,
};

/// Items a file groups in a way of its own, kept so that a refresh shows the groups it shows:
/// numbers in bands, or items put in groups by hand.
struct PivotItemGroups {
  /// Numbers from `start` to `end` in bands `interval` wide; `labels` holds the item below
  /// `start`, one per band, then the item above `end`.
  struct Bands {
    double start = 0, end = 0, interval = 1;
    friend bool operator==(const Bands&, const Bands&) = default;
  };
  std::optional<Bands> bands;
  /// Items grouped by hand, as (item label, group label); an item it does not name stays itself.
  std::vector<std::pair<std::string, std::string>> members;
  std::vector<std::string> labels;  ///< every group's label, in the file's order
  friend bool operator==(const PivotItemGroups&, const PivotItemGroups&) = default;
};

/// A source column placed among the row or column fields.
struct PivotField {
  std::string source_col;
  PivotSort sort = PivotSort::Asc;
  DateGroup date_group = DateGroup::None;
  std::vector<std::string> collapsed_items;
  /// Items in an order of the user's own, first to last, followed while `sort` is None; items
  /// it does not name come after, in source order.
  std::vector<std::string> item_order;
  /// A file's grouping of the items other than by date; not part of the record form.
  std::optional<PivotItemGroups> groups;
  friend bool operator==(const PivotField&, const PivotField&) = default;
};

struct PivotValue {
  std::string source_col;
  PivotFunc func = PivotFunc::Sum;
  std::string name;  ///< caption of the value field
  ShowAs show_as = ShowAs::Normal;
  std::optional<std::string> number_format;
  friend bool operator==(const PivotValue&, const PivotValue&) = default;
};

struct PivotFilter {
  std::string source_col;
  std::optional<std::vector<std::string>> selected;  ///< absent: all items
  friend bool operator==(const PivotFilter&, const PivotFilter&) = default;
};

/// A field computed by formula from source columns.
struct PivotCalcField {
  std::string name;
  std::string formula;
  friend bool operator==(const PivotCalcField&, const PivotCalcField&) = default;
};

struct PivotFileParts;

/// The parts a table was read with, held beside its record: two records that differ only in
/// them are the same table.
struct KeptPivotParts {
  std::shared_ptr<const PivotFileParts> parts;
  [[nodiscard]] const PivotFileParts* get() const noexcept { return parts.get(); }
  friend bool operator==(const KeptPivotParts&, const KeptPivotParts&) noexcept { return true; }
};

/// A pivot table's definition. `PivotTable{}` is the default record.
struct PivotTable {
  std::uint32_t id = 0;
  std::string name = "PivotTable1";
  std::string source;  ///< source range as reference text
  core::CellRef anchor;  ///< top-left cell of the output
  std::vector<PivotField> rows;     ///< outermost first
  std::vector<PivotField> columns;  ///< outermost first
  std::vector<PivotValue> values;
  std::vector<PivotFilter> filters;
  PivotLayout layout = PivotLayout::Compact;
  bool grand_totals_rows = true;
  bool grand_totals_cols = true;
  bool subtotals = true;
  bool subtotals_top = true;
  std::string style = "PivotStyleLight16";
  bool show_headers = true;
  std::optional<core::RangeRef> last_range;  ///< what the last refresh wrote
  std::vector<PivotCalcField> calculated_fields;
  bool values_on_rows = false;                 ///< values pseudo-field among the row fields
  std::optional<std::size_t> values_position;  ///< its position among those fields
  /// False for a table whose source lies in another workbook: it is kept as read and never
  /// recomputed from this workbook's cells. Not part of the record form.
  bool refreshable = true;
  /// Why a refresh would lose what the report shows (a file's grouping that cannot be
  /// computed again); empty when it can be refreshed. Not part of the record form.
  std::string unrefreshable;
  /// The table's parts as a file held them, written back as read while the table is as it
  /// was read. Not part of the record form.
  KeptPivotParts file_parts;
  friend bool operator==(const PivotTable&, const PivotTable&) = default;
};

/// A pivot table's parts as read from a file. Tables with one `cache_key` shared one cache.
struct PivotFileParts {
  PivotTable as_read;  ///< the record as read, without its parts
  std::string table_xml;
  std::string cache_key;
  std::shared_ptr<const std::string> cache_xml;
  std::shared_ptr<const std::string> records_xml;  ///< none when the cache kept no records
  std::optional<std::uint64_t> record_count;       ///< as the cache gives it
  /// Per cache field that lists its items: its name and their texts, in lower case and sorted.
  std::vector<std::pair<std::string, std::vector<std::string>>> field_items;
  /// What the file said of a source field, kept where a table written anew can say it too.
  struct Field {
    std::string name;
    bool dates = false;                             ///< the cache holds its values as dates
    std::optional<std::uint32_t> cache_num_fmt_id;  ///< the cache field's format
    std::optional<std::uint32_t> num_fmt_id;        ///< the table's field's format
    std::vector<std::string> item_order;            ///< the table's order of its items
  };
  std::vector<Field> fields;
  /// The custom number format ids the parts name, with their codes.
  std::vector<std::pair<std::uint32_t, std::string>> num_fmts;
  /// Whether `table` is still the table these parts were read with.
  [[nodiscard]] bool describes(const PivotTable& table) const { return table == as_read; }
};

}  // namespace tabulon::model
