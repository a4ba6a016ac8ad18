/*
 * Stores the cells of kBandRows rows column by column, each kind of content packed in a dense
 * block with a bit mask of the rows that have an entry. A row's index in a block is its rank in
 * that mask, so mask and block must change together. Formulas, values and styles sit in
 * copy-on-write inputs; formula results sit in a separately shared block, so new results leave the
 * inputs shared. Single writes go through clear_row and place, while bulk writes build blocks in
 * ascending row order. Columns stay sorted by number, and removals drop a column left with nothing
 * stored.
 */
#include "tabulon/model/band.hpp"

#include "tabulon/model/formula.hpp"

#include <algorithm>
#include <array>

namespace tabulon::model {

using core::Value;

namespace {

// The offset is a row's place within its band, not its sheet row; it must be below the width of
// RowMask, or the shift is undefined.
constexpr RowMask bit_of(std::uint32_t offset) noexcept { return RowMask{1} << offset; }

template <class T>
void insert_at(std::vector<T>& data, std::size_t at, T item) {
  // `at` may equal the size, which appends. Entries behind it move up one place, matching the
  // ranks once the caller sets the new bit.
  data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
}

template <class T>
void erase_at(std::vector<T>& data, std::size_t at) {
  data.erase(data.begin() + static_cast<std::ptrdiff_t>(at));
}

// The results for writing: made on first use, copied while another band shares them.
ColumnResults& results_mut(BandColumn& column) {
  if (!column.results) {
    column.results = std::make_shared<ColumnResults>();
  } else if (column.results.use_count() > 1) {
    // Only this column's pointer moves to the copy. The other holders keep the old block and do
    // not see the write that follows.
    column.results = std::make_shared<ColumnResults>(*column.results);
  }
  return *column.results;
}

// Writes the result of the formula at the row offset; `fresh` when the formula is being
// added there (its bit not yet in the mask).
void write_result(ColumnResults& results, RowMask formulas, std::uint32_t offset, Value value, bool fresh) {
  // Each formula has a slot in `numbers`, even when its result is no number; the slot then holds
  // 0.0 as a filler. With formulas in rows 1, 4 and 6 and texts in rows 4 and 6, row 6 uses
  // numbers[2] = 0.0 and other_values[1].
  const std::size_t at = rank(formulas, offset);
  const RowMask bit = bit_of(offset);
  const double number = value.is_number() ? value.as_number() : 0.0;
  if (fresh) {
    insert_at(results.numbers, at, number);
  } else {
    results.numbers[at] = number;
  }
  // Taken before the bit of this row changes below; rank counts only lower rows, so the index
  // serves for erasing, replacing and inserting alike.
  const std::size_t other = rank(results.others, offset);
  if (value.is_empty()) {
    results.empties |= bit;
  } else {
    results.empties &= ~bit;
  }
  if (value.is_number() || value.is_empty()) {
    // The row's earlier result may have been a text or another non-number; its entry must go
    // together with its bit, or the ranks of later rows would point one entry too far.
    if (results.others & bit) {
      erase_at(results.other_values, other);
      results.others &= ~bit;
    }
  } else if (results.others & bit) {
    results.other_values[other] = std::move(value);
  } else {
    insert_at(results.other_values, other, std::move(value));
    results.others |= bit;
  }
}

// Appends the result of a formula below every other of its column: the fast form of
// write_result for results made in row order.
void append_result(ColumnResults& results, RowMask bit, Value&& value) {
  if (value.is_number()) {
    results.numbers.push_back(value.as_number());
    return;
  }
  // The filler keeps `numbers` in step with the formulas, so that the rank in the formula mask
  // stays a valid index for the rows below.
  results.numbers.push_back(0.0);
  if (value.is_empty()) {
    results.empties |= bit;
  } else {
    results.others |= bit;
    results.other_values.push_back(std::move(value));
  }
}

// Removes the result slot of one formula. The three masks of the results are independent of the
// formula mask, whose bit the caller clears itself.
void erase_result(ColumnResults& results, RowMask formulas, std::uint32_t offset) {
  erase_at(results.numbers, rank(formulas, offset));
  const RowMask bit = bit_of(offset);
  results.empties &= ~bit;
  if (results.others & bit) {
    erase_at(results.other_values, rank(results.others, offset));
    results.others &= ~bit;
  }
}

// Sets the style of one row and keeps the runs in their normal form: ascending, not overlapping,
// without runs of style 0, and with equal neighbours joined.
void set_style(ColumnInputs& in, std::uint32_t offset, std::uint32_t style) {
  if (in.style_at(offset) == style) return;
  std::vector<StyleRun>& runs = in.styles;
  // Cells arrive mostly in row order: extend or open the last run.
  if (style != 0 && (runs.empty() || runs.back().last < offset)) {
    // With a last run of rows 0 to 2 in style 4, row 3 in style 4 extends it to 0 to 3, while row
    // 5 in style 4 opens a new run, since row 4 lies between.
    if (!runs.empty() && runs.back().last + 1u == offset && runs.back().style == style) {
      runs.back().last = static_cast<std::uint8_t>(offset);
    } else {
      runs.push_back({static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset), style});
    }
    return;
  }
  // A change inside or before the last run, or a reset to 0, expands the runs to one style per row
  // and joins them again. Setting row 2 to style 9 in a run of rows 0 to 5 with style 7 gives 0-1
  // in 7, 2-2 in 9 and 3-5 in 7.
  std::array<std::uint32_t, kBandRows> styles{};
  for (const StyleRun& run : runs) std::fill(styles.begin() + run.first, styles.begin() + run.last + 1, run.style);
  styles[offset] = style;
  runs.clear();
  for (std::uint32_t at = 0; at < kBandRows; ++at) {
    if (styles[at] == 0) continue;
    if (!runs.empty() && runs.back().last + 1u == at && runs.back().style == styles[at]) {
      runs.back().last = static_cast<std::uint8_t>(at);
    } else {
      runs.push_back({static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at), styles[at]});
    }
  }
}

// Drops whatever the row holds, style included.
void clear_row(BandColumn& column, ColumnInputs& in, std::uint32_t offset) {
  const RowMask bit = bit_of(offset);
  // A row holds at most one kind of content, so the first mask that has its bit decides which
  // block loses an entry. Logicals and style-only cells have no block entry to erase.
  if (in.numbers & bit) {
    erase_at(in.number_data, rank(in.numbers, offset));
  } else if (in.formulas & bit) {
    erase_at(in.formula_data, rank(in.formulas, offset));
    // The result goes along with its formula, which may copy the results block when it is shared.
    erase_result(results_mut(column), in.formulas, offset);
  } else if (in.others & bit) {
    erase_at(in.other_data, rank(in.others, offset));
    if (in.rich & bit) erase_at(in.rich_data, rank(in.rich, offset));
  } else if (in.errors & bit) {
    erase_at(in.error_data, rank(in.errors, offset));
  }
  // The branches above test these bits, so they are cleared only after the entries are gone.
  in.numbers &= ~bit;
  in.formulas &= ~bit;
  in.others &= ~bit;
  in.rich &= ~bit;
  in.errors &= ~bit;
  in.bools &= ~bit;
  in.trues &= ~bit;
  in.styled &= ~bit;
  // A column without formulas carries no results block; results_mut makes one again when a formula
  // arrives.
  if (in.formulas == 0) column.results.reset();
  set_style(in, offset, 0);
}

// Stores the value of a cell without a formula in an empty row: `add(block, mask, item)`
// puts the item where the row's rank in the mask places it.
template <class Add>
void place_value(ColumnInputs& in, RowMask bit, Cell&& cell, Add&& add) {
  switch (cell.value.kind()) {
    case core::ValueKind::Number:
      add(in.number_data, in.numbers, cell.value.as_number());
      in.numbers |= bit;
      break;
    case core::ValueKind::Bool:
      // Logicals need no block: `bools` says the row holds one and `trues` says which, so a false
      // is a bit in `bools` alone.
      in.bools |= bit;
      if (cell.value.as_bool()) in.trues |= bit;
      break;
    case core::ValueKind::Error:
      add(in.error_data, in.errors, cell.value.as_error().code());
      in.errors |= bit;
      break;
    case core::ValueKind::Empty:
      // An empty value without a formula is kept as a style-only cell, known by its bit in
      // `styled`; the style itself is in the runs.
      in.styled |= bit;
      break;
    default:
      // The runs are checked and stored before the value is moved out, because whether they fit
      // depends on the cell's text. Runs that do not fit are dropped, and `rich` marks only rows
      // that are also in `others`.
      if (cell.runs_fit()) {
        add(in.rich_data, in.rich, std::move(cell.rich));
        in.rich |= bit;
      }
      add(in.other_data, in.others, std::move(cell.value));
      in.others |= bit;
      break;
  }
}

// Stores the cell in an empty row.
void place(BandColumn& column, ColumnInputs& in, std::uint32_t offset, Cell cell) {
  const RowMask bit = bit_of(offset);
  // The row must be empty here: place only inserts, so an entry left over from an earlier cell
  // would stay in its block and shift the rows after it.
  set_style(in, offset, cell.style);
  if (cell.formula) {
    insert_at(in.formula_data, rank(in.formulas, offset), std::move(cell.formula));
    write_result(results_mut(column), in.formulas, offset, std::move(cell.value), true);
    // The formula's bit is set after both inserts, which take the rank in the mask as it was; the
    // rank is the same either way, as it counts only the rows above.
    in.formulas |= bit;
    return;
  }
  place_value(in, bit, std::move(cell), [offset](auto& block, RowMask mask, auto item) {
    insert_at(block, rank(mask, offset), std::move(item));
  });
}

// Stores the cell below every row the column holds, as a file's rows arrive: each block then
// grows at its end, and the row's style (0 there, as for every row that stores nothing) can
// only extend or open the last run, so neither ranks nor a search of the runs are needed.
void place_below(BandColumn& column, ColumnInputs& in, std::uint32_t offset, Cell&& cell) {
  const RowMask bit = bit_of(offset);
  if (cell.style != 0) {
    std::vector<StyleRun>& runs = in.styles;
    if (!runs.empty() && runs.back().last + 1u == offset && runs.back().style == cell.style) {
      runs.back().last = static_cast<std::uint8_t>(offset);
    } else {
      runs.push_back({static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset), cell.style});
    }
  }
  if (cell.formula) {
    in.formula_data.push_back(std::move(cell.formula));
    append_result(results_mut(column), bit, std::move(cell.value));
    in.formulas |= bit;
    return;
  }
  place_value(in, bit, std::move(cell), [](auto& block, RowMask, auto item) { block.push_back(std::move(item)); });
}

}  // namespace

// Looks up the style in the runs; 0 stands for a row that no run covers.
std::uint32_t ColumnInputs::style_at(std::uint32_t offset) const noexcept {
  for (const StyleRun& run : styles) {
    // The runs ascend, so once one starts below the row no later run can cover it.
    if (offset < run.first) break;
    if (offset <= run.last) return run.style;
  }
  return 0;
}

// The row must hold a formula, which also means that `results` is not null; neither is checked.
// The number is read only after the other two masks rule out the 0.0 filler.
Value BandColumn::result_at(std::uint32_t offset) const noexcept {
  if ((results->empties >> offset) & 1) return Value();
  if ((results->others >> offset) & 1) return results->other_values[rank(results->others, offset)];
  return Value::number(results->numbers[rank(inputs->formulas, offset)]);
}

Value BandColumn::value_at(std::uint32_t offset) const {
  const ColumnInputs& in = *inputs;
  const RowMask bit = bit_of(offset);
  if (in.numbers & bit) return Value::number(in.number_data[rank(in.numbers, offset)]);
  if (in.formulas & bit) return result_at(offset);
  if (in.others & bit) return in.other_data[rank(in.others, offset)];
  if (in.bools & bit) return Value::boolean((in.trues & bit) != 0);
  if (in.errors & bit) return Value::error(in.error_data[rank(in.errors, offset)]);
  return Value();
}

// Gives the formula as stored, not adapted to the row as cell_at does. The pointer leads into the
// column's block, so a change to the column can invalidate it.
const FormulaPtr* BandColumn::stored_formula(std::uint32_t offset) const noexcept {
  const ColumnInputs& in = *inputs;
  if ((in.formulas & bit_of(offset)) == 0) return nullptr;
  return &in.formula_data[rank(in.formulas, offset)];
}

// Builds a complete cell by value; `base_row` is the sheet row of the band's first row, needed
// because a band column knows only offsets.
std::optional<Cell> BandColumn::cell_at(std::uint32_t offset, std::uint32_t base_row) const {
  const ColumnInputs& in = *inputs;
  const RowMask bit = bit_of(offset);
  if ((in.stored() & bit) == 0) return std::nullopt;
  Cell cell;
  cell.style = in.styles.empty() ? 0 : in.style_at(offset);
  if (in.formulas & bit) {
    // One stored formula can serve many rows, as after fill_column, so the cell's own sheet
    // position is passed to get the formula meant for it.
    cell.formula = formula_for_cell(in.formula_data[rank(in.formulas, offset)], base_row + offset, col);
    cell.value = result_at(offset);
  } else {
    cell.value = value_at(offset);
    if (in.rich & bit) cell.rich = in.rich_data[rank(in.rich, offset)];
  }
  return cell;
}

RowMask Band::stored_rows() const noexcept {
  RowMask rows = 0;
  for (const BandColumn& column : columns_) rows |= column.inputs->stored();
  return rows;
}

// Binary search for the first column not left of `col`. It relies on the columns being sorted, and
// its result is also the place to insert a missing column; it equals the size when every column
// lies to the left.
std::size_t Band::lower_bound(std::uint32_t col) const noexcept {
  return static_cast<std::size_t>(
      std::lower_bound(columns_.begin(), columns_.end(), col,
                       [](const BandColumn& stored, std::uint32_t wanted) { return stored.col < wanted; }) -
      columns_.begin());
}

const BandColumn* Band::find_column(std::uint32_t col) const noexcept {
  const std::size_t c = lower_bound(col);
  return (c < columns_.size() && columns_[c].col == col) ? &columns_[c] : nullptr;
}

// `row` is a sheet row. Its remainder gives the offset and what is left gives the base row, so the
// band does not check that the row belongs to it.
std::optional<Cell> Band::find(std::uint32_t row, std::uint32_t col) const {
  const BandColumn* column = find_column(col);
  return column ? column->cell_at(row % kBandRows, row - row % kBandRows) : std::nullopt;
}

bool Band::holds(std::uint32_t row, std::uint32_t col) const noexcept {
  const BandColumn* column = find_column(col);
  return column != nullptr && (column->inputs->stored() & bit_of(row % kBandRows)) != 0;
}

// Writes one cell, replacing all that the row held, style included. Returns true only when the row
// stored nothing before, so a caller can keep a cell count.
bool Band::put(std::uint32_t row, std::uint32_t col, Cell cell) {
  const std::uint32_t offset = row % kBandRows;
  const std::size_t c = lower_bound(col);
  if (c == columns_.size() || columns_[c].col != col) {
    insert_at(columns_, c, BandColumn{col, CowPtr<ColumnInputs>(), nullptr});
  }
  BandColumn& column = columns_[c];
  // Copies the inputs first when another snapshot shares them; the reference stays good while the
  // old content is cleared and the new one placed.
  ColumnInputs& in = column.inputs.make_mut();
  const bool fresh = (in.stored() & bit_of(offset)) == 0;
  if (!fresh) clear_row(column, in, offset);
  place(column, in, offset, std::move(cell));
  return fresh;
}

namespace {

// Rows arrive in order while a file is read: a block a column starts in the band is given room
// for the rest of the band at once instead of growing row by row (`Band::fit_blocks` gives
// back what is not used).
void reserve_rest(BandColumn& column, ColumnInputs& in, std::uint32_t offset, const Cell& cell) {
  const std::size_t rest = kBandRows - offset;
  const auto room = [rest](auto& block) {
    // Only an empty block gets room, so later rows of the same column do not reserve again. A
    // first number at offset 10 reserves kBandRows - 10 entries, enough for every row still to
    // come.
    if (block.empty()) block.reserve(rest);
  };
  if (cell.formula) {
    room(in.formula_data);
    room(results_mut(column).numbers);
    return;
  }
  switch (cell.value.kind()) {
    case core::ValueKind::Number: room(in.number_data); break;
    case core::ValueKind::Bool:
    // Error codes do have a block, but it is left to grow on its own.
    case core::ValueKind::Error:
    case core::ValueKind::Empty: break;
    default: room(in.other_data); break;
  }
}

}  // namespace

void Band::fit_blocks() {
  for (BandColumn& column : columns_) {
    // Asking a shared column for writable inputs would copy it, costing memory instead of saving
    // it, so shared inputs and shared results stay as they are. The four blocks shrunk here are
    // the ones reserve_rest gives room to.
    if (!column.inputs.is_shared()) {
      ColumnInputs& in = column.inputs.make_mut();
      in.number_data.shrink_to_fit();
      in.other_data.shrink_to_fit();
      in.formula_data.shrink_to_fit();
    }
    if (column.results && column.results.use_count() == 1) column.results->numbers.shrink_to_fit();
  }
}

// Adds a cell below everything its column holds. On false nothing was stored and `cell` is not
// moved from, so the caller can still store it another way, such as with `put`.
bool Band::append(std::uint32_t row, std::uint32_t col, Cell& cell) {
  const std::uint32_t offset = row % kBandRows;
  // The old size is the index of a column added at the end, so the push_back branch needs no
  // assignment.
  std::size_t c = columns_.size();
  // Rows arrive column after column: the column after the last one appended comes next.
  if (append_cursor_ + 1 < columns_.size() && columns_[append_cursor_ + 1].col == col) {
    c = append_cursor_ + 1;
  } else if (columns_.empty() || columns_.back().col < col) {
    columns_.push_back(BandColumn{col, CowPtr<ColumnInputs>(), nullptr});
  } else if (columns_.back().col == col) {
    c = columns_.size() - 1;
  } else {
    // Reached, for example, when a new row begins: after column 2 of columns 0, 1 and 2, column 0
    // is searched for here, and column 1 then follows by the cursor. The last column lies to the
    // right of `col`, so the index is in range.
    c = lower_bound(col);
    if (columns_[c].col != col) insert_at(columns_, c, BandColumn{col, CowPtr<ColumnInputs>(), nullptr});
  }
  BandColumn& column = columns_[c];
  // The shift leaves the bits of this row and those below it; any of them means that the cell
  // would not come last. A column just added stores nothing, so a refusal never leaves an empty
  // one behind.
  if ((column.inputs->stored() >> offset) != 0) return false;
  ColumnInputs& in = column.inputs.make_mut();
  reserve_rest(column, in, offset, cell);
  place_below(column, in, offset, std::move(cell));
  // The cursor is only a guess at the next column. It is compared with the column number before
  // use, so inserts and erasures elsewhere need not update it.
  append_cursor_ = static_cast<std::uint32_t>(c);
  return true;
}

// Changes the value of an existing cell and keeps its style; false means that no cell is stored
// there and nothing was changed.
bool Band::set_value(std::uint32_t row, std::uint32_t col, Value value) {
  const std::uint32_t offset = row % kBandRows;
  const std::size_t c = lower_bound(col);
  if (c == columns_.size() || columns_[c].col != col) return false;
  BandColumn& column = columns_[c];
  const RowMask bit = bit_of(offset);
  if (column.inputs->formulas & bit) {
    // For a formula cell the value is its result: the formula stays, and only the results block is
    // copied when shared, not the inputs.
    write_result(results_mut(column), column.inputs->formulas, offset, std::move(value), false);
    return true;
  }
  if ((column.inputs->stored() & bit) == 0) return false;
  // Style and rich text runs are read before clear_row, which removes both.
  const std::uint32_t style = column.inputs->style_at(offset);
  ColumnInputs& in = column.inputs.make_mut();
  // Runs that still spell the new text stay; `place` drops them otherwise.
  RichTextPtr runs = (in.rich & bit) ? in.rich_data[rank(in.rich, offset)] : nullptr;
  clear_row(column, in, offset);
  place(column, in, offset, Cell{std::move(value), nullptr, style, std::move(runs)});
  return true;
}

// Stores results for the column at index `at`, which is a position in the band and not a column
// number. `rows` may contain only rows with formulas, and `by_offset` is indexed by row offset and
// needs a valid pointer for each of them.
void Band::set_results(std::size_t at, RowMask rows, const Value* const* by_offset) {
  BandColumn& column = columns_[at];
  const RowMask formulas = column.inputs->formulas;
  if (rows != formulas) {
    ColumnResults& results = results_mut(column);
    // Each round takes the lowest set bit and then clears it, so rows come in ascending order:
    // 0b1100 gives offset 2, becomes 0b1000, then gives offset 3.
    for (RowMask left = rows; left != 0; left &= left - 1) {
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
      write_result(results, formulas, offset, *by_offset[offset], false);
    }
    return;
  }
  // Every formula gets a result: the block is made again. (Refilling an unshared block in
  // place was tried: undoing a fill became slower.)
  auto fresh = std::make_shared<ColumnResults>();
  fresh->numbers.reserve(count_rows(rows));
  for (RowMask left = rows; left != 0; left &= left - 1) {
    const Value& value = *by_offset[std::countr_zero(left)];
    if (value.is_number()) {
      fresh->numbers.push_back(value.as_number());
    } else {
      // `left & -left` isolates the lowest set bit, the one belonging to this offset: 0b1100 gives
      // 0b0100.
      append_result(*fresh, left & -left, Value(value));
    }
  }
  column.results = std::move(fresh);
}

// Sets the styles of the rows in `rows`, taking each from `styles` at its offset, and leaves
// values and formulas alone. Returns the change in the number of stored cells, which can be
// negative.
std::ptrdiff_t Band::restyle_column(std::uint32_t col, RowMask rows,
                                    const std::array<std::uint32_t, kBandRows>& styles) {
  std::size_t c = lower_bound(col);
  if (c == columns_.size() || columns_[c].col != col) {
    bool any = false;
    for (RowMask left = rows; left != 0 && !any; left &= left - 1) any = styles[std::countr_zero(left)] != 0;
    // With no column and no style to set, returning here avoids adding a column that stores
    // nothing.
    if (!any) return 0;
    insert_at(columns_, c, BandColumn{col, CowPtr<ColumnInputs>(), nullptr});
  }
  ColumnInputs& in = columns_[c].inputs.make_mut();
  // Rows that store nothing have style 0 in the runs, so the expanded runs are the styles
  // of the stored rows.
  std::array<std::uint32_t, kBandRows> all{};
  for (const StyleRun& run : in.styles) std::fill(all.begin() + run.first, all.begin() + run.last + 1, run.style);
  const RowMask stored = in.stored();
  RowMask added = 0;
  RowMask dropped = 0;
  for (RowMask left = rows; left != 0; left &= left - 1) {
    const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
    const RowMask bit = bit_of(offset);
    all[offset] = styles[offset];
    // Styling an empty row creates a style-only cell, and taking the style from such a cell
    // removes it. Rows with a value or formula remain stored whatever their style.
    if ((stored & bit) == 0) {
      if (styles[offset] != 0) added |= bit;
    } else if ((in.styled & bit) != 0 && styles[offset] == 0) {
      dropped |= bit;
    }
  }
  in.styled = (in.styled | added) & ~dropped;
  in.styles.clear();
  for (std::uint32_t at = 0; at < kBandRows; ++at) {
    if (all[at] == 0) continue;
    if (!in.styles.empty() && in.styles.back().last + 1u == at && in.styles.back().style == all[at]) {
      in.styles.back().last = static_cast<std::uint8_t>(at);
    } else {
      in.styles.push_back({static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at), all[at]});
    }
  }
  // Removing the last style-only cells can leave the column with nothing stored.
  if (in.stored() == 0) erase_at(columns_, c);
  return static_cast<std::ptrdiff_t>(count_rows(added)) - static_cast<std::ptrdiff_t>(count_rows(dropped));
}

// Writes one cell for each set bit of `rows`, in ascending order: with rows 0b1010, cells[0] goes
// to offset 1 and cells[1] to offset 3. A blank cell removes what is stored there. The cells are
// moved from, and the change in the cell count is returned.
std::ptrdiff_t Band::write_column(std::uint32_t col, RowMask rows, std::span<Cell> cells) {
  const std::size_t c = lower_bound(col);
  const bool exists = c < columns_.size() && columns_[c].col == col;
  const RowMask before = exists ? columns_[c].inputs->stored() : 0;
  // True when the column stores a cell outside `rows`. With 0b1010 stored and rows 0b0110, offset
  // 3 must survive, so the column cannot simply be replaced.
  if ((before & ~rows) != 0) {
    // Cells the write leaves alone stay where they are: cell by cell.
    std::ptrdiff_t added = 0;
    std::size_t i = 0;
    for (RowMask left = rows; left != 0; left &= left - 1, ++i) {
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
      if (cells[i].is_blank()) {
        // The offset can stand in for the sheet row, since storing uses only the remainder and the
        // taken cell is thrown away. Both calls search for the column anew, because a take can
        // erase it and a put can bring it back.
        if (take(offset, col)) --added;
      } else if (put(offset, col, std::move(cells[i]))) {
        ++added;
      }
    }
    return added;
  }
  // Every cell of the column is rewritten: its blocks are made in row order, each sized once,
  // so nothing is inserted in the middle of a block and no block grows step by step.
  BandColumn fresh{col, CowPtr<ColumnInputs>(), nullptr};
  ColumnInputs& in = fresh.inputs.make_mut();
  std::size_t formulas = 0;
  std::size_t numbers = 0;
  for (const Cell& cell : cells) {
    if (cell.formula) {
      ++formulas;
    } else if (cell.value.is_number()) {
      ++numbers;
    }
  }
  in.formula_data.reserve(formulas);
  in.number_data.reserve(numbers);
  ColumnResults* results = nullptr;
  if (formulas > 0) {
    fresh.results = std::make_shared<ColumnResults>();
    results = fresh.results.get();
    results->numbers.reserve(formulas);
  }
  std::size_t i = 0;
  for (RowMask left = rows; left != 0; left &= left - 1, ++i) {
    Cell& cell = cells[i];
    if (cell.is_blank()) continue;
    const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
    if (!cell.formula) {
      // Rows come in ascending order, so the rank of each new value is the end of its block and
      // the insert moves nothing.
      place(fresh, in, offset, std::move(cell));
      continue;
    }
    // A formula appended below every other: its result goes at the end of the results.
    const RowMask bit = bit_of(offset);
    if (cell.style != 0) set_style(in, offset, cell.style);
    in.formula_data.push_back(std::move(cell.formula));
    in.formulas |= bit;
    append_result(*results, bit, std::move(cell.value));
  }
  const RowMask after = in.stored();
  // All cells were blank: the old column goes, and the fresh one is not stored.
  if (after == 0) {
    if (exists) erase_at(columns_, c);
  } else if (exists) {
    columns_[c] = std::move(fresh);
  } else {
    insert_at(columns_, c, std::move(fresh));
  }
  return static_cast<std::ptrdiff_t>(count_rows(after)) - static_cast<std::ptrdiff_t>(count_rows(before));
}

// Writes the same content to every row in `rows`, but a row that already stores a cell keeps its
// own style. Returns the change in the cell count.
std::ptrdiff_t Band::fill_column(std::uint32_t col, RowMask rows, const Cell& cell) {
  const std::size_t c = lower_bound(col);
  const bool exists = c < columns_.size() && columns_[c].col == col;
  const RowMask before = exists ? columns_[c].inputs->stored() : 0;
  // Each row's style: the stored cell's, else the one given.
  std::array<std::uint32_t, kBandRows> styles;
  styles.fill(cell.style);
  if (exists) {
    // The runs do not list stored rows of style 0, so these are reset first and then overlaid with
    // the runs. Given style 3, with row 0 stored in style 0, row 1 stored in style 5 and row 2
    // empty, the styles become 0, 5 and 3.
    for (RowMask left = before & rows; left != 0; left &= left - 1) styles[std::countr_zero(left)] = 0;
    for (const StyleRun& run : columns_[c].inputs->styles) {
      for (std::uint32_t at = run.first; at <= run.last; ++at) {
        if ((rows >> at) & 1) styles[at] = run.style;
      }
    }
  }
  if ((before & ~rows) != 0) {
    // Cells the write leaves alone stay where they are: cell by cell.
    std::ptrdiff_t added = 0;
    for (RowMask left = rows; left != 0; left &= left - 1) {
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
      Cell copy = cell;
      copy.style = styles[offset];
      if (put(offset, col, std::move(copy))) ++added;
    }
    return added;
  }
  BandColumn fresh{col, CowPtr<ColumnInputs>(), nullptr};
  ColumnInputs& in = fresh.inputs.make_mut();
  for (std::uint32_t at = 0; at < kBandRows; ++at) {
    if (((rows >> at) & 1) == 0 || styles[at] == 0) continue;
    if (!in.styles.empty() && in.styles.back().last + 1u == at && in.styles.back().style == styles[at]) {
      in.styles.back().last = static_cast<std::uint8_t>(at);
    } else {
      in.styles.push_back({static_cast<std::uint8_t>(at), static_cast<std::uint8_t>(at), styles[at]});
    }
  }
  const std::size_t n = count_rows(rows);
  const Value& value = cell.value;
  if (cell.formula) {
    in.formulas = rows;
    // All rows hold a pointer to the same formula object; cell_at adapts it to the row when a cell
    // is read.
    in.formula_data.assign(n, cell.formula);
    auto results = std::make_shared<ColumnResults>();
    results->numbers.assign(n, value.is_number() ? value.as_number() : 0.0);
    if (value.is_empty()) {
      // With every row alike, a whole mask is assigned at once. `numbers` was filled with 0.0
      // above for results that are not numbers.
      results->empties = rows;
    } else if (!value.is_number()) {
      results->others = rows;
      results->other_values.assign(n, value);
    }
    fresh.results = std::move(results);
  } else {
    switch (value.kind()) {
      case core::ValueKind::Number:
        in.numbers = rows;
        in.number_data.assign(n, value.as_number());
        break;
      case core::ValueKind::Bool:
        in.bools = rows;
        if (value.as_bool()) in.trues = rows;
        break;
      case core::ValueKind::Error:
        in.errors = rows;
        in.error_data.assign(n, value.as_error().code());
        break;
      case core::ValueKind::Empty:
        in.styled = rows;
        break;
      default:
        in.others = rows;
        in.other_data.assign(n, value);
        if (cell.runs_fit()) {
          in.rich = rows;
          in.rich_data.assign(n, cell.rich);
        }
        break;
    }
  }
  if (exists) {
    columns_[c] = std::move(fresh);
  } else {
    insert_at(columns_, c, std::move(fresh));
  }
  // No stored cell lies outside `rows` at this point, so the new total is simply the number of
  // rows written.
  return static_cast<std::ptrdiff_t>(n) - static_cast<std::ptrdiff_t>(count_rows(before));
}

// Swaps each pointer to the formula object `from` for `to` and returns how many were changed.
// Objects are compared by address, so an equal formula in another object is not touched, and the
// stored results stay as they were.
std::size_t Band::replace_formula(std::uint32_t col, const Formula* from, const FormulaPtr& to) {
  const std::size_t c = lower_bound(col);
  if (c == columns_.size() || columns_[c].col != col) return 0;
  const auto holds_it = [&](const FormulaPtr& stored) { return stored.get() == from; };
  // Looking first avoids copying shared inputs when there is nothing to replace.
  if (std::ranges::none_of(columns_[c].inputs->formula_data, holds_it)) return 0;
  std::size_t replaced = 0;
  for (FormulaPtr& stored : columns_[c].inputs.make_mut().formula_data) {
    if (!holds_it(stored)) continue;
    stored = to;
    ++replaced;
  }
  return replaced;
}

// Puts the given column in place of the stored one with the same number; nothing of the old column
// is merged in. A column that stores nothing just removes the old one. Returns the change in the
// cell count.
std::ptrdiff_t Band::replace_column(BandColumn column) {
  const std::size_t c = lower_bound(column.col);
  const bool exists = c < columns_.size() && columns_[c].col == column.col;
  const RowMask before = exists ? columns_[c].inputs->stored() : 0;
  const RowMask after = column.inputs->stored();
  if (after == 0) {
    if (exists) erase_at(columns_, c);
  } else if (exists) {
    columns_[c] = std::move(column);
  } else {
    insert_at(columns_, c, std::move(column));
  }
  return static_cast<std::ptrdiff_t>(count_rows(after)) - static_cast<std::ptrdiff_t>(count_rows(before));
}

// `in_` points at the inputs held by `column_`, made writable once so that the add calls need not
// ask again. `numbers` only sizes the number block and is no limit.
ColumnBuilder::ColumnBuilder(std::uint32_t col, std::size_t numbers)
    : column_{col, CowPtr<ColumnInputs>(), nullptr}, in_(&column_.inputs.make_mut()) {
  in_->number_data.reserve(numbers);
}

// Rows must be added in ascending order and each only once: every add call appends to the blocks,
// and nothing here checks the order.
void ColumnBuilder::add_style(std::uint32_t offset, std::uint32_t style) {
  if (style == 0) return;
  std::vector<StyleRun>& runs = in_->styles;
  if (!runs.empty() && runs.back().last + 1u == offset && runs.back().style == style) {
    runs.back().last = static_cast<std::uint8_t>(offset);
  } else {
    runs.push_back({static_cast<std::uint8_t>(offset), static_cast<std::uint8_t>(offset), style});
  }
}

void ColumnBuilder::add_number(std::uint32_t offset, double x, std::uint32_t style) {
  add_style(offset, style);
  in_->number_data.push_back(x);
  in_->numbers |= bit_of(offset);
}

void ColumnBuilder::add_logical(std::uint32_t offset, bool x, std::uint32_t style) {
  add_style(offset, style);
  in_->bools |= bit_of(offset);
  if (x) in_->trues |= bit_of(offset);
}

void ColumnBuilder::add_style_only(std::uint32_t offset, std::uint32_t style) {
  if (style == 0) return;  // a style-only cell of style 0 is no cell
  add_style(offset, style);
  in_->styled |= bit_of(offset);
}

void ColumnBuilder::add_formula(std::uint32_t offset, FormulaPtr formula, Value result, std::uint32_t style) {
  add_style(offset, style);
  if (!column_.results) column_.results = std::make_shared<ColumnResults>();
  // Formula and result are appended in the same call, which keeps both at the same index.
  in_->formula_data.push_back(std::move(formula));
  in_->formulas |= bit_of(offset);
  append_result(*column_.results, bit_of(offset), std::move(result));
}

// Copies a value straight from the other column's blocks without building a Cell. `from` is the
// row offset in that column and `offset` the one here; the style is the argument, not the one
// stored at the source.
void ColumnBuilder::add_stored_value(std::uint32_t offset, const BandColumn& column, std::uint32_t from,
                                     std::uint32_t style) {
  const ColumnInputs& src = *column.inputs;
  const RowMask bit = bit_of(from);
  if (src.numbers & bit) {
    add_number(offset, src.number_data[rank(src.numbers, from)], style);
  } else if (src.bools & bit) {
    add_logical(offset, (src.trues & bit) != 0, style);
  } else if (src.errors & bit) {
    add_style(offset, style);
    in_->error_data.push_back(src.error_data[rank(src.errors, from)]);
    in_->errors |= bit_of(offset);
  } else if (src.others & bit) {
    add_style(offset, style);
    in_->other_data.push_back(src.other_data[rank(src.others, from)]);
    in_->others |= bit_of(offset);
  } else {
    add_style_only(offset, style);
  }
}

// Hands over the column and ends the builder's use: `in_` is null afterwards, so no further add
// call may follow.
BandColumn ColumnBuilder::finish() && {
  in_ = nullptr;
  return std::move(column_);
}

// Removes a cell and returns it, or returns nothing when none is stored. The cell is built before
// the row is cleared, since its content is read from the blocks being changed.
std::optional<Cell> Band::take(std::uint32_t row, std::uint32_t col) {
  const std::uint32_t offset = row % kBandRows;
  const std::size_t c = lower_bound(col);
  if (c == columns_.size() || columns_[c].col != col) return std::nullopt;
  std::optional<Cell> taken = columns_[c].cell_at(offset, row - offset);
  if (!taken) return std::nullopt;
  clear_row(columns_[c], columns_[c].inputs.make_mut(), offset);
  if (columns_[c].inputs->stored() == 0) erase_at(columns_, c);
  return taken;
}

void Band::take_rect(std::uint32_t first_row, std::uint32_t last_row, std::uint32_t first_col,
                     std::uint32_t last_col, std::vector<PlacedCell>& out) {
  // The first sheet row of the band. Both rows must lie in this same band, as their distances from
  // the base become bit positions.
  const std::uint32_t base = first_row / kBandRows * kBandRows;
  const RowMask rows = rows_between(first_row - base, last_row - base);
  const std::size_t lo = lower_bound(first_col);
  std::size_t hi = lo;
  while (hi < columns_.size() && columns_[hi].col <= last_col) ++hi;
  // `out` may already hold cells; only those added from here on are sorted.
  const std::size_t start = out.size();
  for (std::size_t c = lo; c < hi; ++c) {
    for (RowMask left = columns_[c].inputs->stored() & rows; left != 0; left &= left - 1) {
      const auto offset = static_cast<std::uint32_t>(std::countr_zero(left));
      out.push_back({base + offset, columns_[c].col, *columns_[c].cell_at(offset, base)});
    }
  }
  // Columns were visited in order, so ordering by row alone gives row-major order.
  std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(start), out.end(),
                   [](const PlacedCell& a, const PlacedCell& b) { return a.row < b.row; });
  // Going from the last column to the first, an erasure shifts only columns already handled.
  for (std::size_t c = hi; c-- > lo;) {
    BandColumn& column = columns_[c];
    const RowMask hit = column.inputs->stored() & rows;
    if (hit == 0) continue;
    // When the rectangle covers everything the column stores, the column is erased whole, which
    // spares copying shared inputs only to empty them.
    if (hit == column.inputs->stored()) {
      erase_at(columns_, c);
      continue;
    }
    ColumnInputs& in = column.inputs.make_mut();
    for (RowMask left = hit; left != 0; left &= left - 1) {
      clear_row(column, in, static_cast<std::uint32_t>(std::countr_zero(left)));
    }
  }
}

// Tests the masks alone, so no cell is built. Both rows must belong to this band, because only
// their offsets are used.
bool Band::any_in_rect(std::uint32_t first_row, std::uint32_t last_row, std::uint32_t first_col,
                       std::uint32_t last_col) const noexcept {
  const RowMask rows = rows_between(first_row % kBandRows, last_row % kBandRows);
  for (std::size_t c = lower_bound(first_col); c < columns_.size() && columns_[c].col <= last_col; ++c) {
    if (columns_[c].inputs->stored() & rows) return true;
  }
  return false;
}

}  // namespace tabulon::model

namespace tabulon::model {

namespace {

// Takes signed 64-bit positions so that a move beyond the top or left edge shows as a negative
// number instead of wrapping around.
bool on_sheet_at(std::int64_t row, std::int64_t col) noexcept {
  return row >= 0 && row <= core::kLastRow && col >= 0 && col <= core::kLastCol;
}

}  // namespace

// Shifts the columns from `from_col` on by `col_delta`; `row_delta` affects only formula anchors.
// All checks come before the first change, so false leaves the band as it was. With columns 2, 5
// and 7, moving from column 5 by -3 is refused, as 5 - 3 meets column 2, while -2 gives columns 3
// and 5.
bool Band::move_columns_from(std::uint32_t from_col, std::int64_t row_delta, std::int64_t col_delta,
                             MovedGroups& groups, std::size_t& dropped) {
  const std::size_t first = lower_bound(from_col);
  if (first == columns_.size()) return true;
  // Moved columns keep their order, so only the first of them can reach one that stays.
  if (first > 0 && std::int64_t{columns_[first].col} + col_delta <= std::int64_t{columns_[first - 1].col}) return false;
  if (std::int64_t{columns_[first].col} + col_delta < 0) return false;
  for (std::size_t i = first; i < columns_.size(); ++i) {
    if (std::int64_t{columns_[i].col} + col_delta > core::kLastCol) break;  // dropped
    for (const FormulaPtr& f : columns_[i].inputs->formula_data) {
      // An anchor can lie away from the cell that uses it, so it may leave the sheet although the
      // column itself still fits.
      if (f->anchor && !on_sheet_at(f->anchor->row + row_delta, f->anchor->col + col_delta)) return false;
    }
  }
  std::size_t keep = first;
  for (std::size_t i = first; i < columns_.size(); ++i) {
    BandColumn& column = columns_[i];
    const std::int64_t to = std::int64_t{column.col} + col_delta;
    if (to > core::kLastCol) {
      // Adds to the caller's count instead of setting it, so that one counter can serve several
      // bands.
      dropped += count_rows(column.inputs->stored());
      continue;
    }
    column.col = static_cast<std::uint32_t>(to);
    // Checked first so that a column without anchored formulas keeps sharing its inputs; only its
    // number changes.
    const bool grouped = std::ranges::any_of(column.inputs->formula_data, [](const FormulaPtr& f) { return f->anchor.has_value(); });
    if (grouped) {
      for (FormulaPtr& f : column.inputs.make_mut().formula_data) {
        if (!f->anchor) continue;
        // Cells that shared a formula must share the moved one too, so the first cell met makes it
        // and the others look it up by the old address. Calls given the same map reuse it.
        auto [it, fresh] = groups.try_emplace(f.get());
        if (fresh) {
          Formula moved = *f;
          moved.anchor = core::CellRef{static_cast<std::uint32_t>(f->anchor->row + row_delta),
                                       static_cast<std::uint32_t>(f->anchor->col + col_delta)};
          // Storing the old pointer as well keeps that object alive, so its address cannot be
          // reused by another formula while it serves as a key.
          it->second = {f, share(std::move(moved))};
        }
        f = it->second.second;
      }
    }
    if (keep != i) columns_[keep] = std::move(column);
    ++keep;
  }
  // Removes the places left at the end by columns pushed off the sheet.
  columns_.erase(columns_.begin() + static_cast<std::ptrdiff_t>(keep), columns_.end());
  append_cursor_ = 0;
  return true;
}

}  // namespace tabulon::model
