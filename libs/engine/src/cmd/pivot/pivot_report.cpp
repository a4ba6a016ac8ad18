/*
 * Lays a pivot summary out as a grid of cells with roles, without touching a sheet. Both axes are
 * trees whose node 0 stands for the total; they are flattened first, the columns into data columns
 * and the rows into row entries, and each body cell is then the value where a row node meets a
 * column node. The value field comes from the column or from the row, depending on where the
 * values level lies. The report's width is settled before any row is added, because rows are
 * created at that width. Labels that would fall outside the grid are ignored, while size limits
 * end the build with an error.
 */
#include "cmd/pivot/pivot_report.hpp"

#include <algorithm>

#include "tabulon/core/ascii.hpp"

namespace tabulon::engine::pivot {

using core::Value;
using model::PivotLayout;

namespace {

// Outer is an item with something beneath it, or a collapsed one; it is shown bold. Subtotal and
// Grand also decide the role of the row's cells.
enum class EntryKind : std::uint8_t { Item, Outer, Subtotal, Grand };

struct LabelCell {
  Value value;
  // Compact layout keeps this at 0 and shows depth by `indent`; the other layouts use one column
  // per level and no indent.
  std::size_t column = 0;
  std::uint8_t indent = 0;
  std::optional<std::string> format;
};

// One row of the report body: the row prefix it stands for, its value field when it lies at
// or below the values level, its labels and what it carries.
struct RowEntry {
  std::uint32_t node = 0;
  std::optional<std::size_t> value;
  std::vector<LabelCell> labels;
  // Marks the rows listed in `data_rows`. Subtotals and grand totals carry numbers too but are not
  // data, so they can't be counted twice by a reader of that list.
  bool data = false;
  // Whether the value cells of this row are filled in; without it the row shows labels only.
  bool carries = false;
  EntryKind kind = EntryKind::Item;
};

enum class ColumnKind : std::uint8_t { Leaf, Subtotal, Grand };
struct ColumnEntry {
  std::uint32_t node = 0;
  ColumnKind kind = ColumnKind::Leaf;
};
// `entry` is an index into the column entries. `value` stays empty when the value field is chosen
// by the row, or when there is none.
struct DataColumn {
  std::size_t entry = 0;
  std::optional<std::size_t> value;
};

bool label_collapsed(const model::PivotField& field, const PivotItem& item) {
  return labels_name_item(field.collapsed_items, item);
}

// The ancestor of a node at a depth (1 for the outermost item).
std::uint32_t ancestor_at(const PivotAxis& axis, std::uint32_t node, std::uint32_t depth) {
  while (axis.nodes[node].depth > depth) node = axis.nodes[node].parent;
  // A node at or above the wanted depth is returned unchanged, so callers ask only for depths up
  // to the node's own.
  return node;
}

// Flattens the row tree into `entries`, depth first, through one of two walks chosen by layout. In
// both, `field` is the row field being laid out, `placed` says whether the values level has been
// passed on this path, and `k` is the value field in force below it. It holds references, so the
// summary and the pivot must outlive it.
class RowWalker {
 public:
  RowWalker(const PivotSummary& summary, const model::PivotTable& pivot)
      : s_(summary), p_(pivot), axis_(summary.rows), fields_(summary.rows.fields.size()) {}

  std::vector<RowEntry> entries;

  // Compact and Outline: outer items have rows of their own.
  void walk(std::uint32_t parent, std::size_t field, bool placed, std::optional<std::size_t> k) {
    const std::vector<std::uint32_t>& children = axis_.nodes[parent].children;
    // The values level sits here, so everything below is repeated for each value field. With Sales
    // and Qty above Region the rows run Sales, East, West, Qty, East, West.
    if (values_here(field, placed)) {
      for (std::size_t v = 0; v < s_.values.size(); ++v) {
        RowEntry entry{parent, v, {values_label(v, s_.values_position)}};
        // Only the root can arrive here without children, since an item without children is a leaf
        // and is not walked into.
        if (children.empty()) {
          entry.data = entry.carries = true;
          entries.push_back(std::move(entry));
        } else {
          entry.kind = EntryKind::Outer;
          entries.push_back(std::move(entry));
          walk(parent, field, true, v);
        }
      }
      return;
    }
    // Items below the values level sit one level deeper than their field number says.
    const std::size_t depth = field + (placed ? 1 : 0);
    const bool to_come = s_.values_on_rows && !placed;
    for (const std::uint32_t child : children) {
      LabelCell label = item_label(child, field, depth);
      const std::string& text = axis_.item_of(child).label;
      if (is_leaf(child, field)) {
        // The values level still lies ahead, so the leaf's own row is label only and its numbers
        // go on one row per value field beneath it.
        if (to_come) {
          entries.push_back({child, k, {std::move(label)}, false, false, EntryKind::Outer});
          for (std::size_t v = 0; v < s_.values.size(); ++v) {
            entries.push_back({child, v, {values_label(v, depth + 1)}, true, true, EntryKind::Item});
          }
        } else {
          // A leaf that isn't in the innermost field is a collapsed item or one with nothing
          // below; it looks like an outer item but carries its own numbers.
          const EntryKind kind = field + 1 < fields_ ? EntryKind::Outer : EntryKind::Item;
          entries.push_back({child, k, {std::move(label)}, true, true, kind});
        }
      } else if (to_come) {
        entries.push_back({child, k, {label}, false, false, EntryKind::Outer});
        walk(child, field + 1, false, k);
        if (p_.subtotals) push_value_subtotals(child, text, label);
      } else {
        // With subtotals on top, the item's own row shows its total. Otherwise the row stays
        // without numbers and a "Total" row follows the children, so a total never appears twice.
        entries.push_back({child, k, {label}, false, p_.subtotals && p_.subtotals_top, EntryKind::Outer});
        walk(child, field + 1, placed, k);
        if (p_.subtotals && !p_.subtotals_top) {
          entries.push_back({child, k, {relabel(label, text + " Total")}, false, true, EntryKind::Subtotal});
        }
      }
    }
  }

  // Tabular: an outer item's label travels down to the first row below it.
  void walk_tabular(std::uint32_t parent, std::size_t field, bool placed, std::optional<std::size_t> k,
                    std::vector<LabelCell> carried) {
    // `carried` holds outer labels not yet put on a row. Each level adds its own and passes them
    // on until a row is written.
    const std::vector<std::uint32_t>& children = axis_.nodes[parent].children;
    if (values_here(field, placed)) {
      for (std::size_t v = 0; v < s_.values.size(); ++v) {
        std::vector<LabelCell> cells = v == 0 ? std::move(carried) : std::vector<LabelCell>{};
        cells.push_back(values_label(v, s_.values_position));
        if (children.empty()) {
          entries.push_back({parent, v, std::move(cells), true, true, EntryKind::Item});
        } else {
          walk_tabular(parent, field, true, v, std::move(cells));
        }
      }
      return;
    }
    const std::size_t depth = field + (placed ? 1 : 0);
    const bool to_come = s_.values_on_rows && !placed;
    bool first = true;
    for (const std::uint32_t child : children) {
      // Only the first child takes the waiting labels. East over A and B gives the rows "East, A"
      // and then "B" with its first column blank.
      std::vector<LabelCell> cells = first ? std::move(carried) : std::vector<LabelCell>{};
      first = false;
      // A separate copy, because `cells` is moved into the rows below while the subtotal
      // afterwards still needs this position and text.
      const LabelCell label = item_label(child, field, depth);
      cells.push_back(label);
      const std::string& text = axis_.item_of(child).label;
      if (is_leaf(child, field)) {
        if (to_come) {
          for (std::size_t v = 0; v < s_.values.size(); ++v) {
            std::vector<LabelCell> own = v == 0 ? std::move(cells) : std::vector<LabelCell>{};
            own.push_back(values_label(v, s_.values_position));
            entries.push_back({child, v, std::move(own), true, true, EntryKind::Item});
          }
        } else {
          entries.push_back({child, k, std::move(cells), true, true, EntryKind::Item});
        }
        continue;
      }
      walk_tabular(child, field + 1, placed, k, std::move(cells));
      if (!p_.subtotals) continue;
      if (to_come) {
        push_value_subtotals(child, text, label);
      } else {
        entries.push_back({child, k, {relabel(label, text + " Total")}, false, true, EntryKind::Subtotal});
      }
    }
  }

 private:
  bool values_here(std::size_t field, bool placed) const {
    return s_.values_on_rows && !placed && field == s_.values_position;
  }

  bool is_leaf(std::uint32_t node, std::size_t field) const {
    if (axis_.nodes[node].children.empty()) return true;
    // Collapsing counts only above the innermost field, where there is detail to hide. The item
    // then stands as a leaf and shows the values of its own node, which cover what it hides.
    return field + 1 < fields_ && label_collapsed(axis_.fields[field], axis_.item_of(node));
  }

  LabelCell at_depth(Value value, std::size_t depth, std::optional<std::string> format) const {
    if (p_.layout == PivotLayout::Compact) {
      // The cap keeps the depth within the 8-bit indent.
      return {std::move(value), 0, static_cast<std::uint8_t>(std::min<std::size_t>(depth, 250)), std::move(format)};
    }
    return {std::move(value), depth, 0, std::move(format)};
  }

  LabelCell item_label(std::uint32_t node, std::size_t field, std::size_t depth) const {
    const PivotItem& item = axis_.item_of(node);
    std::optional<std::string> format;
    if (item.plain_number) {
      const std::size_t col = axis_.columns[field];
      // "General" is left out, so such items get no number format at all. Only items marked as
      // plain numbers take the source column's format.
      if (col < s_.source_formats.size() && s_.source_formats[col] != "General") format = s_.source_formats[col];
    }
    return at_depth(item.value, depth, std::move(format));
  }

  // A values-level label: `depth` sets the indent in Compact layout; the other layouts put it
  // in the column of the values position.
  LabelCell values_label(std::size_t v, std::size_t depth) const {
    LabelCell cell = at_depth(Value::text_from_str(s_.values[v].field.name), depth, std::nullopt);
    if (p_.layout != PivotLayout::Compact) cell.column = s_.values_position;
    return cell;
  }

  // Keeps the position but drops the number format, as the new label is text.
  static LabelCell relabel(const LabelCell& at, std::string text) {
    return {Value::text_from_string(std::move(text)), at.column, at.indent, std::nullopt};
  }

  // Where the values level lies below an item, one subtotal can't cover all value fields, so each
  // gets a row: "East Sum of Sales", "East Sum of Qty".
  void push_value_subtotals(std::uint32_t node, const std::string& text, const LabelCell& at) {
    for (std::size_t v = 0; v < s_.values.size(); ++v) {
      entries.push_back(
          {node, v, {relabel(at, text + " " + s_.values[v].field.name)}, false, true, EntryKind::Subtotal});
    }
  }

  const PivotSummary& s_;
  const model::PivotTable& p_;
  const PivotAxis& axis_;
  std::size_t fields_;
};

// Children come before their parent's subtotal: 2024 over Q1 and Q2 gives the columns Q1, Q2, 2024
// Total.
void walk_columns(const PivotAxis& axis, bool subtotals, std::uint32_t parent, std::size_t field,
                  std::vector<ColumnEntry>& out) {
  for (const std::uint32_t child : axis.nodes[parent].children) {
    // The same leaf rule as for rows, so a collapsed column item may be a leaf at a lesser depth
    // than its neighbours.
    const bool leaf = axis.nodes[child].children.empty() ||
                      (field + 1 < axis.fields.size() && label_collapsed(axis.fields[field], axis.item_of(child)));
    if (leaf) {
      out.push_back({child, ColumnKind::Leaf});
      continue;
    }
    walk_columns(axis, subtotals, child, field + 1, out);
    if (subtotals) out.push_back({child, ColumnKind::Subtotal});
  }
}

core::Error too_large() { return {core::ErrorCode::OutOfRange, std::string(kTooManyReportCells)}; }

std::string filter_caption(const ResolvedFilterField& field) {
  const model::PivotFilter& filter = field.filter;
  if (!filter.selected) return "(All)";
  // A single selection shows its display text where there is one, else the selected text itself.
  if (filter.selected->size() == 1) return field.shown.value_or(filter.selected->front());
  return "(Multiple Items)";
}

}  // namespace

// All report rows are made here, so both limits are checked before memory is taken. `report.width`
// must be final by then, and the returned index is the new row's. A width of 0 counts as 1, which
// keeps the cell limit effective.
core::Result<std::size_t> add_report_row(PivotReport& report, PivotRowKind kind) {
  const std::size_t rows = report.rows.size();
  if ((rows + 1) * std::max<std::size_t>(report.width, 1) >= kMaxReportGridCells || rows >= kMaxReportRows) {
    return std::unexpected(too_large());
  }
  report.rows.emplace_back(report.width);
  report.row_kinds.push_back(kind);
  return rows;
}

void set_report_cell(PivotReport& report, std::size_t row, std::size_t col, Value value, PivotCellRole role,
                     std::uint8_t indent, std::optional<std::string> number_format) {
  // Writes outside the grid are ignored, so callers need no bounds check of their own for optional
  // labels.
  if (row >= report.rows.size() || col >= report.rows[row].size()) return;
  PivotReportCell& cell = report.rows[row][col];
  cell.value = std::move(value);
  cell.role = role;
  cell.indent = indent;
  cell.number_format = std::move(number_format);
}

core::Result<PivotReport> build_report(const model::Workbook& workbook, const model::PivotTable& pivot,
                                       const PivotSummary& s) {
  const PivotAxis& rows = s.rows;
  const PivotAxis& cols = s.columns;
  const std::size_t value_count = s.values.size();
  const bool many_values = value_count >= 2;
  const bool compact = pivot.layout == PivotLayout::Compact;
  PivotReport report;

  std::vector<ColumnEntry> col_entries;
  if (cols.fields.empty()) {
    // Without column fields the root is the only column, so its cells are the row totals.
    col_entries.push_back({0, ColumnKind::Leaf});
  } else {
    walk_columns(cols, pivot.subtotals, 0, 0, col_entries);
    if (pivot.grand_totals_rows) col_entries.push_back({0, ColumnKind::Grand});
  }
  std::vector<DataColumn> data_cols;
  const auto add_column = [&](std::size_t entry, std::optional<std::size_t> value) -> bool {
    data_cols.push_back({entry, value});
    // At most kColumnLimit - 1 data columns pass. The test follows the insertion, so the first one
    // too many ends the build.
    return data_cols.size() <= kColumnLimit - 1;
  };
  for (std::size_t e = 0; e < col_entries.size(); ++e) {
    bool fits = true;
    if (s.values_on_rows) {
      fits = add_column(e, std::nullopt);
    } else if (value_count > 0) {
      // Value fields vary fastest: 3 column entries with 2 value fields give 6 columns, both
      // values of the first entry first.
      for (std::size_t v = 0; v < value_count && fits; ++v) fits = add_column(e, v);
    } else if (!cols.fields.empty()) {
      // Column fields without a value field still get columns, so their headers show above an
      // empty body.
      fits = add_column(e, std::nullopt);
    }
    if (!fits) return core::fail(core::ErrorCode::OutOfRange, std::string(kReportTooWide));
  }

  // Compact puts all row levels into one column. Without row levels a column is still kept when
  // there are column fields, as the caption at the left of the header needs it.
  const std::size_t label_cols =
      s.row_levels > 0 ? (compact ? 1 : s.row_levels) : (cols.fields.empty() ? 0 : 1);
  // Page filters take two cells, name and choice, so they force a width of 2 even for a narrower
  // body.
  report.width = std::max(label_cols + data_cols.size(), std::size_t{s.page_filters.empty() ? 1u : 2u});
  const auto add_row = [&](PivotRowKind kind) { return add_report_row(report, kind); };
  const auto text = [](std::string t) { return Value::text_from_string(std::move(t)); };

  for (const std::size_t index : s.page_filters) {
    const ResolvedFilterField& filter = s.filters[index];
    TB_TRY(const std::size_t r, add_row(PivotRowKind::Filter));
    const std::string& name = filter.column < s.source_names.size() ? s.source_names[filter.column]
                                                                      : filter.filter.source_col;
    set_report_cell(report, r, 0, Value::text_from_str(name), PivotCellRole::Filter);
    set_report_cell(report, r, 1, text(filter_caption(filter)), PivotCellRole::Filter);
  }
  if (!s.page_filters.empty()) TB_TRY_STATUS(add_row(PivotRowKind::Spacer));
  // Taken after the filter and spacer rows; placing uses it to bring the header to the pivot's
  // anchor.
  report.header_row = report.rows.size();

  // An empty layout ends here with one hint row, leaving `data_rows` and `column_names` empty.
  if (rows.fields.empty() && cols.fields.empty() && value_count == 0) {
    TB_TRY(const std::size_t r, add_row(PivotRowKind::Hint));
    set_report_cell(report, r, 0, text(pivot.name + " \u2014 choose fields"), PivotCellRole::Hint);
    return report;
  }

  const auto value_name = [&](std::size_t v) { return s.values[v].field.name; };
  if (cols.fields.empty()) {
    TB_TRY(const std::size_t r, add_row(PivotRowKind::Header));
    for (std::size_t j = 0; j < data_cols.size(); ++j) {
      if (data_cols[j].value) {
        set_report_cell(report, r, label_cols + j, text(value_name(*data_cols[j].value)), PivotCellRole::Caption);
      } else if (s.values_on_rows) {
        set_report_cell(report, r, label_cols + j, text("Total"), PivotCellRole::Caption);
      }
    }
  } else {
    TB_TRY(const std::size_t first, add_row(PivotRowKind::Header));
    if (value_count == 1 && label_cols >= 1) set_report_cell(report, first, 0, text(value_name(0)), PivotCellRole::Caption);
    if (pivot.show_headers && !data_cols.empty()) {
      set_report_cell(report, first, label_cols, text(compact ? "Column Labels" : cols.fields[0].source_col),
                      PivotCellRole::Caption);
    }
    // One row per column field, and one more for value names when several fields lie on columns.
    // Two column fields with two such values make 3 rows, 4 with the caption row above.
    const std::size_t levels = cols.fields.size() + (many_values && !s.values_on_rows ? 1 : 0);
    const std::size_t level0 = report.rows.size();
    for (std::size_t l = 0; l < levels; ++l) TB_TRY_STATUS(add_row(PivotRowKind::Header));
    for (std::size_t j = 0; j < data_cols.size(); ++j) {
      const ColumnEntry& entry = col_entries[data_cols[j].entry];
      const std::size_t c = label_cols + j;
      const std::optional<std::size_t> v = data_cols[j].value;
      const bool named = many_values && v.has_value();
      if (entry.kind == ColumnKind::Grand) {
        set_report_cell(report, level0, c, text(named ? "Total " + value_name(*v) : "Grand Total"),
                        PivotCellRole::ColumnItem);
        continue;
      }
      const std::uint32_t depth = cols.nodes[entry.node].depth;
      if (entry.kind == ColumnKind::Subtotal) {
        const std::string& label = cols.item_of(entry.node).label;
        // The subtotal's label goes on the row of its own level: an outermost item has depth 1 and
        // lands on `level0`.
        set_report_cell(report, level0 + depth - 1, c, text(named ? label + " " + value_name(*v) : label + " Total"),
                        PivotCellRole::ColumnItem);
        continue;
      }
      const ColumnEntry* previous = j > 0 ? &col_entries[data_cols[j - 1].entry] : nullptr;
      for (std::uint32_t l = 0; l < depth; ++l) {
        const std::uint32_t node = ancestor_at(cols, entry.node, l + 1);
        // An item is labelled only in the first column of its run. Under 2024, Q1 gets both labels
        // and Q2 just its own; a second value field of the same entry repeats neither.
        if (previous && previous->kind != ColumnKind::Grand && cols.nodes[previous->node].depth > l &&
            ancestor_at(cols, previous->node, l + 1) == node) {
          continue;
        }
        const PivotItem& item = cols.item_of(node);
        std::optional<std::string> format;
        const std::size_t src = cols.columns[l];
        if (item.plain_number && src < s.source_formats.size() && s.source_formats[src] != "General") {
          format = s.source_formats[src];
        }
        set_report_cell(report, level0 + l, c, item.value, PivotCellRole::ColumnItem, 0, std::move(format));
      }
      if (named) {
        // Value names keep to the lowest header row even when a collapsed item ends higher up.
        set_report_cell(report, level0 + cols.fields.size(), c, text(value_name(*v)), PivotCellRole::ColumnItem);
      }
    }
  }
  if (s.row_levels > 0 && pivot.show_headers) {
    // Row captions go on the last header row, directly above the body.
    const std::size_t last = report.rows.size() - 1;
    if (compact) {
      set_report_cell(report, last, 0, text("Row Labels"), PivotCellRole::Caption);
    } else {
      std::vector<std::string> captions;
      for (const model::PivotField& field : rows.fields) captions.push_back(field.source_col);
      if (s.values_on_rows) {
        // "Values" takes the place its level has among the row fields, so the captions line up
        // with the label columns; the position is clamped to the end of the list.
        captions.insert(captions.begin() + static_cast<std::ptrdiff_t>(std::min(s.values_position, captions.size())),
                        "Values");
      }
      for (std::size_t i = 0; i < captions.size(); ++i) {
        set_report_cell(report, last, i, text(captions[i]), PivotCellRole::Caption);
      }
    }
  }

  RowWalker walker(s, pivot);
  if (s.row_levels == 0) {
    // Without row levels the body is one unlabelled row for the root, so the values still have a
    // line to stand on.
    walker.entries.push_back({0, std::nullopt, {}, true, true, EntryKind::Item});
  } else {
    if (pivot.layout == PivotLayout::Tabular) {
      walker.walk_tabular(0, 0, false, std::nullopt, {});
    } else {
      walker.walk(0, 0, false, std::nullopt);
    }
    // This flag governs the total row at the bottom; `grand_totals_rows` governs the total column.
    // Without row fields no total row is added, since the value rows already show the root's
    // totals.
    if (pivot.grand_totals_cols && !rows.fields.empty()) {
      if (s.values_on_rows) {
        for (std::size_t v = 0; v < value_count; ++v) {
          walker.entries.push_back({0, v, {{text("Total " + value_name(v))}}, false, true, EntryKind::Grand});
        }
      } else {
        walker.entries.push_back({0, std::nullopt, {{text("Grand Total")}}, false, true, EntryKind::Grand});
      }
    }
  }

  report.rows.reserve(report.rows.size() + walker.entries.size());
  report.row_kinds.reserve(report.rows.capacity());
  for (RowEntry& entry : walker.entries) {
    PivotRowKind kind = PivotRowKind::Item;
    PivotCellRole label_role = PivotCellRole::RowItem;
    PivotCellRole value_role = PivotCellRole::Value;
    switch (entry.kind) {
      case EntryKind::Item: break;
      case EntryKind::Outer: kind = PivotRowKind::ItemBold; break;
      case EntryKind::Subtotal:
        kind = PivotRowKind::Subtotal, label_role = value_role = PivotCellRole::Subtotal;
        break;
      case EntryKind::Grand:
        kind = PivotRowKind::GrandTotal, label_role = value_role = PivotCellRole::GrandTotal;
        break;
    }
    TB_TRY(const std::size_t r, add_row(kind));
    for (LabelCell& label : entry.labels) {
      set_report_cell(report, r, label.column, std::move(label.value), label_role, label.indent, std::move(label.format));
    }
    // Indexes count from the top of the report, filter and header rows included.
    if (entry.data && value_count > 0) report.data_rows.push_back(static_cast<std::uint32_t>(r));
    if (!entry.carries) continue;
    for (std::size_t j = 0; j < data_cols.size(); ++j) {
      // The column's value field wins, else the row's applies. With no value field on either side
      // the cell stays empty.
      const std::optional<std::size_t> v = data_cols[j].value ? data_cols[j].value : entry.value;
      if (!v) continue;
      // Node 0 on either side means the total over that axis, so subtotals and grand totals need
      // no separate path.
      std::optional<Value> shown = s.shown_value(workbook, entry.node, col_entries[data_cols[j].entry].node, *v);
      if (!shown) continue;
      set_report_cell(report, r, label_cols + j, std::move(*shown), value_role, 0, s.values[*v].number_format);
    }
  }

  // The innermost label column: with 3 row levels outside Compact it is column 2.
  if (s.row_levels > 0) report.label_column = compact ? 0 : s.row_levels - 1;
  if (value_count > 0) {
    for (std::size_t j = 0; j < data_cols.size(); ++j) {
      const ColumnEntry& entry = col_entries[data_cols[j].entry];
      // Subtotal and grand total columns get no name, so the list covers leaf columns only.
      if (entry.kind != ColumnKind::Leaf) continue;
      std::vector<std::string> parts;
      const std::uint32_t depth = cols.nodes[entry.node].depth;
      for (std::uint32_t l = 0; l < depth; ++l) parts.push_back(cols.item_of(ancestor_at(cols, entry.node, l + 1)).label);
      const std::optional<std::size_t> v = data_cols[j].value;
      // The value name is added only when it tells columns apart or is all there is: "2024 - Q1"
      // with one value field, "2024 - Q1 - Sum of Sales" with several.
      if (v && (many_values || parts.empty())) {
        parts.push_back(value_name(*v));
      } else if (!v && parts.empty()) {
        parts.emplace_back("Total");
      }
      std::string name;
      for (const std::string& part : parts) name += (name.empty() ? "" : " - ") + part;
      report.column_names.emplace_back(label_cols + j, std::move(name));
    }
  }
  return report;
}

core::Result<PivotReport> compute(const model::Workbook& workbook, const model::PivotTable& pivot,
                                  std::size_t sheet_index) {
  TB_TRY(const PivotSummary summary, summarize(workbook, pivot, sheet_index));
  return build_report(workbook, pivot, summary);
}

// Clears the cells of the last placed report. A bad index or a pivot that was never placed is a
// silent no-op, checked on the read-only view so that the sheet isn't made mutable for nothing.
void erase_report(model::Workbook& workbook, std::size_t sheet_index, std::size_t pivot_index) {
  if (sheet_index >= workbook.sheets.size()) return;
  const model::Sheet& view = *workbook.sheets[sheet_index];
  if (pivot_index >= view.pivots.size() || !view.pivots[pivot_index].last_range) return;
  model::Sheet& sheet = model::sheet_make_mut(workbook.sheets[sheet_index]);
  (void)sheet.remove_range(*sheet.pivots[pivot_index].last_range);
  // Must follow the removal, which reads it. Once empty, those cells no longer count as the
  // report's own.
  sheet.pivots[pivot_index].last_range.reset();
}

}  // namespace tabulon::engine::pivot
