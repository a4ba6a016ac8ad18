#include "cmd/pivot/pivot_compute.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "cmd/pivot/pivot_source.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"

namespace tabulon::engine::pivot {

using core::CellError;
using core::Value;
using model::PivotFunc;
using model::ShowAs;

namespace {

std::optional<std::size_t> find_column(std::span<const std::string> names, std::string_view wanted) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (core::eq_ignore_ascii_case(names[i], wanted)) return i;
  }
  return std::nullopt;
}

// v / d for the percent modes: an error numerator wins, then the denominator decides.
Value divide_shown(const Value& v, const std::optional<Value>& d) {
  if (v.is_error()) return v;
  if (!d) return v;
  if (d->is_number()) {
    if (!v.is_number()) return v;
    if (d->as_number() == 0) return Value::error(CellError::Div0);
    return finite_result(v.as_number() / d->as_number());
  }
  if (d->is_error()) return *d;
  return v;
}

// A field's own order of items: each label, in lower case, by its place.
using OwnOrder = std::unordered_map<std::string, std::size_t>;

OwnOrder own_order(std::span<const std::string> order) {
  OwnOrder out;
  for (std::size_t k = 0; k < order.size(); ++k) out.try_emplace(core::ascii_lower(order[k]), k);
  return out;
}

// A node's children in a field's own order of items; those it does not name follow in the
// order they were met. An item is named by its label or, for a number, its general form.
void place_in_own_order(const PivotAxis& axis, PivotNode& node, const OwnOrder& order) {
  const std::vector<PivotItem>& items = axis.items[node.depth].items();
  const auto rank = [&](std::uint32_t child) {
    const PivotItem& item = items[axis.nodes[child].item];
    if (const auto at = order.find(core::ascii_lower(item.label)); at != order.end()) return at->second;
    if (item.plain_number && item.value.is_number()) {
      if (const auto at = order.find(core::format_general_number(item.value.as_number())); at != order.end()) return at->second;
    }
    return order.size();
  };
  std::vector<std::pair<std::size_t, std::uint32_t>> ranked;
  ranked.reserve(node.children.size());
  for (const std::uint32_t child : node.children) ranked.emplace_back(rank(child), child);
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < ranked.size(); ++i) node.children[i] = ranked[i].second;
}

void sort_children(PivotAxis& axis) {
  // The items are read through a copy of what orders them, side by side with the node, so a
  // comparison touches neither the node table nor the items' other fields.
  struct Keyed {
    ItemSortKey key;
    std::uint32_t node;
  };
  std::vector<Keyed> keyed;
  std::vector<OwnOrder> own;
  for (const model::PivotField& field : axis.fields) own.push_back(own_order(field.item_order));
  for (PivotNode& node : axis.nodes) {
    if (node.children.size() < 2) continue;
    const std::size_t level = node.depth;  // children stand at depth + 1, field `level`
    const model::PivotSort sort = axis.fields[level].sort;
    const std::vector<PivotItem>& items = axis.items[level].items();
    if (sort == model::PivotSort::None && !own[level].empty()) {
      place_in_own_order(axis, node, own[level]);
      continue;
    }
    keyed.clear();
    keyed.reserve(node.children.size());
    for (const std::uint32_t child : node.children) keyed.push_back({sort_key(items[axis.nodes[child].item]), child});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [&](const Keyed& a, const Keyed& b) { return compare_sort_keys(a.key, b.key, sort) < 0; });
    for (std::size_t i = 0; i < keyed.size(); ++i) node.children[i] = keyed[i].node;
  }
}

// What a record holds past its end; read by reference, so that a record's texts are not copied.
const Value kNoValue;

// The ids of one axis's levels or of the filters, the items of the ids met so far in the
// current piece, and the items of the texts met so far by where their bytes lie (which the
// sheet keeps for the whole walk), so that a new piece finds a text met before cheaply.
struct KeyedItems {
  std::vector<std::size_t> key;                 // per level, its column's place among the keyed
  std::vector<std::vector<std::uint32_t>> known;  // per level
  std::vector<PairIndex> by_place;                // per level
};

// A value's item at `level` of `keyed`: through the id its piece of the walk gave the value,
// so that a value met before is found by its id.
std::uint32_t item_of(ItemTable& items, KeyedItems& keyed, std::size_t level, std::uint32_t id, const Value& value,
                      std::uint32_t ordinal) {
  if (id == RecordKeys::kUnkeyed) return items.intern(value, ordinal);
  std::vector<std::uint32_t>& known = keyed.known[level];
  if (id >= known.size()) known.resize(std::size_t{id} + 1, RecordKeys::kUnkeyed);
  std::uint32_t& item = known[id];
  if (item != RecordKeys::kUnkeyed) return item;
  const std::string_view text = value.as_text();
  if (!value.is_text() || text.data() == nullptr) return item = items.intern(value, ordinal);
  const auto place = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text.data()));
  PairIndex& by_place = keyed.by_place[level];
  if (const std::uint32_t found = by_place.find(place); found != PairIndex::kNone) return item = found;
  item = items.intern(value, ordinal);
  by_place.find_or_insert(place, item);
  return item;
}

// Walks a record's path down an axis, making nodes as needed; `out[0]` is the root. The
// outermost level, met by every record, is found by item without hashing.
void walk_path(PivotAxis& axis, std::span<const Value* const> record, std::uint32_t ordinal, const RecordKeys& keys,
               KeyedItems& keyed, std::vector<std::uint32_t>& out) {
  const std::size_t depth = axis.fields.size();
  out.resize(depth + 1);
  out[0] = 0;
  for (std::size_t level = 0; level < depth; ++level) {
    const std::size_t col = axis.columns[level];
    const Value& value = col < record.size() ? *record[col] : kNoValue;
    const std::uint32_t item = item_of(axis.items[level], keyed, level, keys.ids[keyed.key[level]], value, ordinal);
    const std::uint32_t parent = out[level];
    const auto fresh = static_cast<std::uint32_t>(axis.nodes.size());
    std::uint32_t node = 0;
    if (level == 0) {
      if (axis.root_children.size() <= item) axis.root_children.resize(item + 1, 0);
      if (axis.root_children[item] == 0) axis.root_children[item] = fresh;
      node = axis.root_children[item];
    } else {
      node = axis.child_index.find_or_insert(PairIndex::key(parent, item), fresh);
    }
    if (node == fresh) {
      axis.nodes.push_back(PivotNode{item, parent, static_cast<std::uint32_t>(level + 1), {}});
      axis.nodes[parent].children.push_back(node);
      if (level + 1 == depth) ++axis.leaves;
    }
    out[level + 1] = node;
  }
}

// One pass over the records: filters, paths, cells and the two limits tested after each
// record so that an oversized report stops early.
class Scanner {
 public:
  template <class FormatOf>
  Scanner(PivotSummary& summary, const model::PivotTable& pivot, core::DateSystem date_system, FormatOf&& format_of)
      : summary_(summary),
        grand_column_(pivot.grand_totals_rows ? 1 : 0),
        contributes_(!summary.rows.fields.empty() || !summary.columns.fields.empty() || !summary.values.empty()),
        collapsed_(summary.columns.fields.size()) {
    for (const model::PivotField& field : summary.columns.fields) any_collapsed_ |= !field.collapsed_items.empty();
    for (const ResolvedFilterField& filter : summary.filters) {
      if (filter.filter.selected) {
        active_.push_back({&filter, ItemTable(filter.group, format_of(filter.column), date_system, filter.groups), {}});
      }
    }
    for (std::size_t slot = 0; slot < summary.slot_columns.size(); ++slot) {
      adds_.push_back({summary.slot_columns[slot], slot, summary.slot_spread[slot]});
    }
    const auto key_of = [&](std::size_t column) {
      const auto at = std::find(keyed_.begin(), keyed_.end(), column);
      if (at != keyed_.end()) return static_cast<std::size_t>(at - keyed_.begin());
      keyed_.push_back(column);
      return keyed_.size() - 1;
    };
    for (auto [axis, items] : {std::pair{&summary.rows, &row_items_}, std::pair{&summary.columns, &col_items_}}) {
      for (const std::size_t column : axis->columns) items->key.push_back(key_of(column));
      items->known.resize(axis->columns.size());
      items->by_place.resize(axis->columns.size());
    }
    for (const ActiveFilter& filter : active_) filter_items_.key.push_back(key_of(filter.field->column));
    filter_items_.known.resize(active_.size());
    filter_items_.by_place.resize(active_.size());
  }

  [[nodiscard]] bool contributes() const noexcept { return contributes_; }
  /// The columns whose values the walk should number (`RecordKeys`).
  [[nodiscard]] std::span<const std::size_t> keyed() const noexcept { return keyed_; }

  // Takes one record; false once a limit is reached (`failure` says which).
  bool visit(std::span<const Value* const> record, std::uint32_t ordinal, const RecordKeys& keys) {
    if (keys.piece != piece_) {
      piece_ = keys.piece;
      for (KeyedItems* items : {&row_items_, &col_items_, &filter_items_})
        for (std::vector<std::uint32_t>& known : items->known) known.clear();
      combinations_.clear();
    }
    // A record alike in every keyed column to one its piece met before meets the same items,
    // so it goes where that one went: nothing it could make is new, no limit it could reach.
    std::uint32_t* went = nullptr;
    if (keys.combination != RecordKeys::kUnkeyed) {
      if (keys.combination >= combinations_.size()) combinations_.resize(std::size_t{keys.combination} + 1, kUnseen);
      went = &combinations_[keys.combination];
      if (*went == kAddsNothing) return true;
      if (*went != kUnseen) {
        ++summary_.records;
        add_values(record, *went);
        return true;
      }
    }
    if (!passes_filters(record, ordinal, keys) || !contributes_) {
      if (went != nullptr) *went = kAddsNothing;
      return true;
    }
    ++summary_.records;
    walk_path(summary_.rows, record, ordinal, keys, row_items_, row_path_);
    walk_path(summary_.columns, record, ordinal, keys, col_items_, col_path_);
    const std::uint32_t pair = pair_of_leaves();
    if (went != nullptr) *went = pair;
    add_values(record, pair);
    if (!summary_.columns.fields.empty()) {
      // Without collapsed items every column path is visible.
      std::size_t visible = summary_.columns.leaves;
      if (any_collapsed_) {
        visible_columns_.find_or_insert(PairIndex::key(0, col_path_[visible_depth()]), 0);
        visible = visible_columns_.size();
      }
      const std::size_t width = std::max<std::size_t>(summary_.values.size(), 1);
      if ((visible + grand_column_) * width >= kColumnLimit) {
        failure = kReportTooWide;
        return false;
      }
    }
    if (summary_.cells.size() > kMaxReportCells) {
      failure = kTooManyReportCells;
      return false;
    }
    return true;
  }

  std::optional<std::string_view> failure;

  // Gives each one-item selection the label of the item it names.
  void name_selected_items() {
    for (const ActiveFilter& filter : active_) {
      const std::vector<std::string>& selected = *filter.field->filter.selected;
      if (selected.size() != 1) continue;
      for (const PivotItem& item : filter.items.items()) {
        if (!labels_name_item(selected, item)) continue;
        summary_.filters[static_cast<std::size_t>(filter.field - summary_.filters.data())].shown = item.label;
        break;
      }
    }
  }

 private:
  struct ActiveFilter {
    const ResolvedFilterField* field;
    ItemTable items;
    std::vector<bool> passes;  // per item, decided when the item is first met
  };
  struct Add {
    std::size_t column;
    std::size_t slot;
    bool spread;
  };

  bool passes_filters(std::span<const Value* const> record, std::uint32_t ordinal, const RecordKeys& keys) {
    for (std::size_t f = 0; f < active_.size(); ++f) {
      ActiveFilter& filter = active_[f];
      const std::size_t col = filter.field->column;
      const std::uint32_t item = item_of(filter.items, filter_items_, f, keys.ids[filter_items_.key[f]],
                                         col < record.size() ? *record[col] : kNoValue, ordinal);
      while (filter.passes.size() <= item) {
        const PivotItem& met = filter.items.items()[filter.passes.size()];
        filter.passes.push_back(labels_name_item(*filter.field->filter.selected, met));
      }
      if (!filter.passes[item]) return false;
    }
    return true;
  }

  // The leaf pair of the paths just walked. A record adds to one cell per (row path node,
  // column path node), outermost first; a leaf pair stands for its whole paths, so its cells
  // are found once, when the pair is first met, and then read from a list; they are made in
  // the order the pairs are walked.
  std::uint32_t pair_of_leaves() {
    const std::size_t per_pair = row_path_.size() * col_path_.size();
    const auto fresh_pair = static_cast<std::uint32_t>(pair_cells_.size() / per_pair);
    const std::uint32_t pair = leaf_pairs_.find_or_insert(row_path_.back(), col_path_.back(), fresh_pair);
    if (pair == fresh_pair) {
      for (const std::uint32_t row_node : row_path_) {
        for (const std::uint32_t col_node : col_path_) {
          const auto fresh = static_cast<std::uint32_t>(summary_.cells.size());
          const std::uint32_t cell = summary_.cells.find_or_insert(row_node, col_node, fresh);
          if (cell == fresh) summary_.accumulators.resize(summary_.accumulators.size() + summary_.slots());
          pair_cells_.push_back(cell);
        }
      }
    }
    return pair;
  }

  // Adds the record's values to the cells of a leaf pair, in record order.
  void add_values(std::span<const Value* const> record, std::uint32_t pair) {
    const std::size_t slots = summary_.slots();
    const std::size_t per_pair = (summary_.rows.fields.size() + 1) * (summary_.columns.fields.size() + 1);
    const std::span<const std::uint32_t> cells(pair_cells_.data() + std::size_t{pair} * per_pair, per_pair);
    for (const Add& add : adds_) {
      if (add.column >= record.size()) continue;
      const Value& value = *record[add.column];
      PivotAccumulator* acc = summary_.accumulators.data() + add.slot;
      for (const std::uint32_t cell : cells) acc[std::size_t{cell} * slots].add(value, add.spread);
    }
  }

  // The column path's depth once cut after its first collapsed item.
  std::size_t visible_depth() {
    for (std::size_t level = 0; level + 1 < col_path_.size(); ++level) {
      const std::uint32_t item = summary_.columns.nodes[col_path_[level + 1]].item;
      std::vector<bool>& flags = collapsed_[level];
      while (flags.size() <= item) {
        const PivotItem& met = summary_.columns.items[level].items()[flags.size()];
        flags.push_back(labels_name_item(summary_.columns.fields[level].collapsed_items, met));
      }
      if (flags[item]) return level + 1;
    }
    return col_path_.size() - 1;
  }

  PivotSummary& summary_;  // the caller's, which outlives the scan
  std::size_t grand_column_;
  bool contributes_;
  std::vector<ActiveFilter> active_;
  std::vector<Add> adds_;
  std::vector<std::uint32_t> row_path_, col_path_;
  std::vector<std::size_t> keyed_;  // the columns the axes and the filters read
  KeyedItems row_items_, col_items_, filter_items_;
  std::uint32_t piece_ = 0;
  // Per combination of keyed ids met in the current piece, the leaf pair its records add to.
  static constexpr std::uint32_t kUnseen = 0xFFFFFFFFu;
  static constexpr std::uint32_t kAddsNothing = 0xFFFFFFFEu;  // filtered out, or nothing to add
  std::vector<std::uint32_t> combinations_;
  bool any_collapsed_ = false;
  PairIndex visible_columns_;
  CellIndex leaf_pairs_;                  // (row leaf, column leaf) -> its run in `pair_cells_`
  std::vector<std::uint32_t> pair_cells_;
  std::vector<std::vector<bool>> collapsed_;
};

}  // namespace

std::optional<std::uint32_t> PivotAxis::node_of(std::span<const std::uint32_t> path) const noexcept {
  std::uint32_t node = 0;
  for (const std::uint32_t item : path) {
    if (node == 0) {
      node = item < root_children.size() ? root_children[item] : 0;
      if (node == 0) return std::nullopt;
      continue;
    }
    node = child_index.find(PairIndex::key(node, item));
    if (node == PairIndex::kNone) return std::nullopt;
  }
  return node;
}

std::vector<std::uint32_t> PivotAxis::path_of(std::uint32_t node) const {
  std::vector<std::uint32_t> path(nodes[node].depth);
  for (std::uint32_t at = node; at != 0; at = nodes[at].parent) path[nodes[at].depth - 1] = nodes[at].item;
  return path;
}

std::optional<std::string> value_field_format(const model::PivotValue& field, bool calculated,
                                              std::optional<std::string_view> column_format) {
  if (field.number_format) return field.number_format;
  switch (field.show_as) {
    case ShowAs::PercentOfGrandTotal:
    case ShowAs::PercentOfColumnTotal:
    case ShowAs::PercentOfRowTotal: return "0.00%";
    case ShowAs::Rank: return std::nullopt;
    default: break;
  }
  if (field.func == PivotFunc::Count || field.func == PivotFunc::CountNumbers || calculated) return std::nullopt;
  if (!column_format || *column_format == "General") return std::nullopt;
  return std::string(*column_format);
}

Value PivotSummary::calc_field_input(std::span<const PivotAccumulator> cell, std::string_view name) const {
  for (const std::size_t column : extra_columns) {
    if (!core::eq_ignore_ascii_case(source_names[column], name)) continue;
    const auto at = std::find(slot_columns.begin(), slot_columns.end(), column);
    const auto slot = static_cast<std::size_t>(at - slot_columns.begin());
    if (slot >= cell.size()) break;
    if (cell[slot].first_error) return Value::error(*cell[slot].first_error);
    return finite_result(cell[slot].sum);
  }
  return Value::number(0);
}

std::optional<Value> PivotSummary::cell_value(const model::Workbook& workbook, std::uint32_t row_node,
                                              std::uint32_t col_node, std::size_t k) const {
  const std::uint32_t cell = cells.find(row_node, col_node);
  if (cell == PairIndex::kNone || k >= values.size()) return std::nullopt;
  const std::span<const PivotAccumulator> slots_of_cell(accumulators.data() + std::size_t{cell} * slots(), slots());
  const ResolvedValueField& field = values[k];
  if (!field.calculated) return finish_accumulator(slots_of_cell[value_slots[k]], field.field.func);
  return eval_calc_field(calc, workbook, field.index,
                         [&](std::string_view name) { return calc_field_input(slots_of_cell, name); });
}

std::optional<Value> PivotSummary::shown_value(const model::Workbook& workbook, std::uint32_t row_node,
                                               std::uint32_t col_node, std::size_t k) const {
  std::optional<Value> v = cell_value(workbook, row_node, col_node, k);
  if (!v) return v;
  switch (values[k].field.show_as) {
    case ShowAs::Normal: return v;
    case ShowAs::PercentOfGrandTotal: return divide_shown(*v, cell_value(workbook, 0, 0, k));
    case ShowAs::PercentOfColumnTotal: return divide_shown(*v, cell_value(workbook, 0, col_node, k));
    case ShowAs::PercentOfRowTotal: return divide_shown(*v, cell_value(workbook, row_node, 0, k));
    case ShowAs::RunningTotal: {
      if (row_node == 0 || !v->is_number()) return v;
      std::vector<std::uint32_t> path = rows.path_of(row_node);
      const std::uint32_t own_first = path[0];
      double total = 0;
      for (const std::uint32_t outer : rows.nodes[0].children) {
        path[0] = rows.nodes[outer].item;
        if (const std::optional<std::uint32_t> node = rows.node_of(path)) {
          const std::optional<Value> part = cell_value(workbook, *node, col_node, k);
          if (part && part->is_number()) total += part->as_number();
        }
        if (rows.nodes[outer].item == own_first) break;
      }
      return finite_result(total);
    }
    case ShowAs::Rank: {
      if (row_node == 0) return Value();
      if (!v->is_number()) return v;
      std::size_t greater = 0;
      for (const std::uint32_t sibling : rows.nodes[rows.nodes[row_node].parent].children) {
        const std::optional<Value> other = cell_value(workbook, sibling, col_node, k);
        if (other && other->is_number() && other->as_number() > v->as_number()) ++greater;
      }
      return Value::number(static_cast<double>(greater + 1));
    }
  }
  return v;
}

core::Result<PivotSummary> summarize(const model::Workbook& workbook, const model::PivotTable& pivot,
                                     std::size_t current_sheet) {
  TB_TRY(const PivotSource source, read_source_fields(workbook, pivot.source, current_sheet));
  PivotSummary summary;
  summary.source_names = source.names;
  summary.source_formats = source.formats;
  auto format_of = [&](std::size_t col) { return col < source.formats.size() ? source.formats[col] : "General"; };

  std::vector<bool> row_resolved;
  for (const model::PivotField& field : pivot.rows) {
    const std::optional<std::size_t> col = find_column(source.names, field.source_col);
    row_resolved.push_back(col.has_value());
    if (!col) continue;
    summary.rows.fields.push_back(field);
    summary.rows.columns.push_back(*col);
  }
  for (const model::PivotField& field : pivot.columns) {
    if (const std::optional<std::size_t> col = find_column(source.names, field.source_col)) {
      summary.columns.fields.push_back(field);
      summary.columns.columns.push_back(*col);
    }
  }

  summary.calc = build_calc_field_context(pivot, source.names);
  for (const model::PivotValue& field : pivot.values) {
    ResolvedValueField resolved{field};
    if (const std::optional<std::size_t> col = find_column(source.names, field.source_col)) {
      resolved.index = *col;
    } else if (const auto calc = position_field_name_ignore_case(summary.calc.names, field.source_col)) {
      resolved.calculated = true;
      resolved.index = *calc;
    } else {
      continue;
    }
    resolved.number_format = value_field_format(
        field, resolved.calculated,
        resolved.calculated ? std::nullopt : std::optional<std::string_view>(format_of(resolved.index)));
    summary.values.push_back(std::move(resolved));
  }
  for (const ResolvedValueField& field : summary.values) {
    if (!field.calculated) continue;
    for (const std::string& name : calc_field_source_fields(summary.calc, field.index)) {
      const std::optional<std::size_t> col = find_column(source.names, name);
      if (col && std::find(summary.extra_columns.begin(), summary.extra_columns.end(), *col) ==
                     summary.extra_columns.end()) {
        summary.extra_columns.push_back(*col);
      }
    }
  }

  if (summary.rows.fields.size() + summary.columns.fields.size() > kMaxAxisFields) {
    return core::fail(core::ErrorCode::OutOfRange, "A PivotTable can have at most " + std::to_string(kMaxAxisFields) +
                                                       " row and column fields.");
  }
  if (summary.values.size() > kMaxValueFields) {
    return core::fail(core::ErrorCode::OutOfRange,
                      "A PivotTable can have at most " + std::to_string(kMaxValueFields) + " value fields.");
  }

  auto axis_field_named = [&](const PivotAxis& axis, std::string_view name) -> const model::PivotField* {
    for (const model::PivotField& field : axis.fields) {
      if (core::eq_ignore_ascii_case(field.source_col, name)) return &field;
    }
    return nullptr;
  };
  for (const model::PivotFilter& filter : pivot.filters) {
    const std::optional<std::size_t> col = find_column(source.names, filter.source_col);
    if (!col) continue;
    ResolvedFilterField resolved{filter, *col};
    const model::PivotField* on_rows = axis_field_named(summary.rows, filter.source_col);
    const model::PivotField* on_axis = on_rows ? on_rows : axis_field_named(summary.columns, filter.source_col);
    if (on_axis) resolved.group = on_axis->date_group;
    if (on_axis && on_axis->groups) resolved.groups = std::make_shared<const model::PivotItemGroups>(*on_axis->groups);
    resolved.page = on_axis == nullptr;
    if (resolved.page) summary.page_filters.push_back(summary.filters.size());
    summary.filters.push_back(std::move(resolved));
  }

  const std::size_t value_count = summary.values.size();
  summary.values_on_rows = pivot.values_on_rows && value_count >= 2;
  if (summary.values_on_rows) {
    const std::size_t entries = pivot.rows.size();
    const std::size_t p = pivot.values_position && *pivot.values_position <= entries ? *pivot.values_position : entries;
    summary.values_position = static_cast<std::size_t>(std::count(row_resolved.begin(), row_resolved.begin() + p, true));
  }
  summary.row_levels = summary.rows.fields.size() + (summary.values_on_rows ? 1 : 0);

  for (PivotAxis* axis : {&summary.rows, &summary.columns}) {
    for (std::size_t level = 0; level < axis->fields.size(); ++level) {
      const auto& groups = axis->fields[level].groups;
      axis->items.emplace_back(axis->fields[level].date_group, format_of(axis->columns[level]), workbook.date_system,
                               groups ? std::make_shared<const model::PivotItemGroups>(*groups) : nullptr);
    }
  }

  // Each distinct source column is added up once per cell, whichever fields use it.
  auto slot_for = [&](std::size_t column, bool spread) {
    auto at = std::find(summary.slot_columns.begin(), summary.slot_columns.end(), column);
    if (at == summary.slot_columns.end()) {
      summary.slot_columns.push_back(column);
      summary.slot_spread.push_back(false);
      at = summary.slot_columns.end() - 1;
    }
    const auto slot = static_cast<std::size_t>(at - summary.slot_columns.begin());
    if (spread) summary.slot_spread[slot] = true;
    return slot;
  };
  for (const ResolvedValueField& field : summary.values) {
    const PivotFunc f = field.field.func;
    const bool spread = f == PivotFunc::StdDev || f == PivotFunc::StdDevP || f == PivotFunc::Var || f == PivotFunc::VarP;
    summary.value_slots.push_back(field.calculated ? 0 : slot_for(field.index, spread));
  }
  for (const std::size_t column : summary.extra_columns) slot_for(column, false);

  Scanner scanner(summary, pivot, workbook.date_system, format_of);
  if (scanner.contributes()) {
    // Only the columns a field reads are copied out of the sheet.
    std::vector<bool> read(source.width(), false);
    for (const PivotAxis* axis : {&summary.rows, &summary.columns})
      for (const std::size_t column : axis->columns) read[column] = true;
    for (const std::size_t column : summary.slot_columns) read[column] = true;
    for (const ResolvedFilterField& filter : summary.filters) read[filter.column] = true;
    for_each_keyed_record(
        workbook, source, scanner.keyed(),
        [&](std::span<const Value* const> record, std::uint32_t ordinal, const RecordKeys& keys) {
          return scanner.visit(record, ordinal, keys);
        },
        read);
  }
  if (scanner.failure) return core::fail(core::ErrorCode::OutOfRange, std::string(*scanner.failure));
  scanner.name_selected_items();
  sort_children(summary.rows);
  sort_children(summary.columns);
  return summary;
}

}  // namespace tabulon::engine::pivot
