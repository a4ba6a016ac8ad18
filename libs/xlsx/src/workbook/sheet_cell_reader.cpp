// A worksheet's rows and cells as they are parsed: row settings, values, and formulas (shared
// formulas through their masters, arrays, and repeated plain formulas joined into groups).
#include "workbook/sheet_cell_reader.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "workbook/records/sheet_records.hpp"
#include "xml/text_numbers.hpp"
#include "xml/xml_input.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/formula/compact_tree.hpp"
#include "workbook/formula_convert.hpp"
#include "workbook/rich_runs.hpp"
#include "workbook/iso_datetime.hpp"

namespace tabulon::xlsx {

using core::Value;
using model::Cell;
using model::Formula;
using model::FormulaPtr;

bool ArrayIndex::covers_member(std::uint32_t row, std::uint32_t col) {
  if (row > pruned_at_) {
    std::erase_if(open_, [&](const core::RangeRef& r) { return r.end.row < row; });
    pruned_at_ = row;
  }
  for (const core::RangeRef& r : open_)
    if (row >= r.start.row && row <= r.end.row && col >= r.start.col && col <= r.end.col &&
        !(row == r.start.row && col == r.start.col))
      return true;
  return false;
}

namespace {

// As `core::trim_white_space`, without its calls for the common value that begins and ends
// in a printable ASCII character (which no white space is).
std::string_view trimmed(std::string_view text) noexcept {
  const auto printable = [](char c) { return c > ' ' && c < '\x7f'; };
  if (!text.empty() && printable(text.front()) && printable(text.back())) return text;
  return core::trim_white_space(text);
}

// As `XmlElement::attr_u32`, of an attribute's value as stored.
std::optional<std::uint32_t> attr_u32_of(std::optional<std::string_view> raw) {
  if (!raw) return std::nullopt;
  return read_plain_unsigned<std::uint32_t>(trimmed(*raw));
}

// Whether a row's start tag sets nothing of the row itself: only its number and the span
// of its cells, as most rows are written.
bool plain_row(const XmlElement& row) noexcept {
  return std::ranges::all_of(row.attributes, [](const auto& attribute) {
    return attribute.first == "r" || attribute.first == "spans";
  });
}

}  // namespace

CellMarkup CellMarkup::of(const XmlElement& c) {
  CellMarkup out;
  out.r = c.attr_raw("r");
  out.s = c.attr_raw("s");
  out.t = c.attr_raw("t");
  out.vm = c.attr_raw("vm");
  out.cm = c.attr_raw("cm");
  if (const XmlElement* v = c.child("v")) out.v = v->text;
  if (const XmlElement* f = c.child("f")) {
    out.f = f->text;
    out.f_t = f->attr_raw("t");
    out.f_si = f->attr_raw("si");
    out.f_ref = f->attr_raw("ref");
  }
  out.is = c.child("is");
  return out;
}

bool SheetReader::keep_row_child(const XmlElement& child) {
  if (child.name != "c") return true;
  CellMarkup c;
  c.r = child.attr_raw("r");
  return keep_cell(c);
}

bool SheetReader::keep_cell(CellMarkup& c) {
  std::uint32_t col = filter_next_col_;
  if (c.r_read) {
    col = c.r_read->second;  // read with the cell's markup
  } else if (c.r) {
    auto prefix = core::parse_cell_prefix(trimmed(*c.r));
    if (!prefix || !prefix->rest.empty()) {
      ++dropped_;
      return false;
    }
    col = prefix->col;
    c.r_read.emplace(prefix->row, prefix->col);
  }
  if (col > kMaxCol) {
    ++dropped_;
    return false;
  }
  filter_next_col_ = col + 1;
  return true;
}

XlsxStatus SheetReader::read_row(const XmlElement& row) {
  auto index = start_row(row);
  if (!index) return std::unexpected(std::move(index).error());
  if (!*index) return {};
  std::uint32_t next_col = 0;
  for (const XmlElement& c : row.children)
    if (c.name == "c") read_cell(CellMarkup::of(c), **index, next_col);
  return {};
}

XlsxResult<std::optional<std::uint32_t>> SheetReader::start_row(const XmlElement& row) {
  filter_next_col_ = 0;  // the next row's cells are filtered from its first column
  ++rows_seen_;
  std::uint32_t index = 0;
  const auto r = row.attr_u32("r");
  if (piece_ != nullptr && (!r || *r == 0 || *r - 1 < piece_->first || *r - 1 >= piece_->end))
    return std::unexpected(give_up().error());
  if (r) {
    if (*r == 0 || *r > kMaxRow + 1) {
      ++dropped_;
      return std::nullopt;
    }
    index = *r - 1;
    next_row_ = *r;
  } else {
    // A row number too large for 32 bits is past the grid, not a row without a number.
    const std::string_view raw = core::trim_white_space(row.attr_raw("r").value_or(""));
    const bool too_large = !raw.empty() && std::all_of(raw.begin(), raw.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    if (too_large || next_row_ > kMaxRow) {
      ++dropped_;
      return std::nullopt;
    }
    index = next_row_++;
  }
  read_row_settings(row, index);
  return index;
}

FormulaPtr SheetReader::member_formula(const SharedMaster& master, std::uint32_t row, std::uint32_t col) {
  if (!master.tree) {
    // Parsing the master's text unshifted would point the cell at the master's cells.
    warn("a shared formula's master could not be read; its cells show #NAME?");
    return model::share(Formula::from_expr(formula::Expr::error(core::CellError::Name)));
  }
  if (master.same_everywhere) return master.same_everywhere;
  const std::int64_t dr = std::int64_t{row} - master.row;
  const std::int64_t dc = std::int64_t{col} - master.col;
  if (master.group && master.legacy == master.group->legacy && master.reach.allows(dr, dc)) return master.group;
  return make_formula(master.tree->clone().offset_references(dr, dc), {}, !master.legacy);
}

void SheetReader::take_rows_of(SheetReader& piece) {
  rows_seen_ += piece.rows_seen_;
  dropped_ += piece.dropped_;
  row_heights_.insert(row_heights_.end(), piece.row_heights_.begin(), piece.row_heights_.end());
  for (auto& [index, info] : piece.sheet_.rows) sheet_.rows[index] = std::move(info);
  for (auto& [at, picture] : piece.sheet_.cell_pictures) sheet_.cell_pictures[at] = std::move(picture);
  for (auto& link : piece.value_links_) value_links_.push_back(std::move(link));
}

XlsxStatus SheetReader::give_up() {
  piece_->unsure = true;
  return std::unexpected(XlsxError::xml("piece needs the whole sheet"));
}

// A text read for a cell, as the context cuts it; a piece leaves an over-long text (and
// its warning) to the whole pass.
Value SheetReader::cell_text(std::string text) {
  if (piece_ != nullptr && text.size() > 32'767) {
    piece_->unsure = true;
    return Value::text_from_string(std::move(text));
  }
  return ctx_.cell_text(std::move(text), *warnings_);
}

void SheetReader::warn(std::string text) {
  if (piece_ != nullptr) {
    add_warning(piece_->warnings, std::move(text));
  } else {
    add_warning(*warnings_, std::move(text));
  }
}

void SheetReader::read_row_settings(const XmlElement& row, std::uint32_t index) {
  if (plain_row(row)) return;
  model::LineInfo info;
  if (auto ht = attr_f64_first(row, "ht")) {
    const float h = *ht <= 0 ? 0.0f : static_cast<float>(std::min(*ht, 409.5) * 4 / 3);
    if (is_true(row, "customHeight")) {
      info.size = h;
      info.custom = true;
    } else {
      row_heights_.emplace_back(index, h);
    }
  }
  info.hidden = is_true(row, "hidden");
  info.collapsed = is_true(row, "collapsed");
  info.outline = static_cast<std::uint8_t>(std::min<std::uint32_t>(row.attr_u32("outlineLevel").value_or(0), 7));
  if (is_true(row, "customFormat"))
    if (auto s = row.attr_u32("s")) info.style = *s < ctx_.style_map.size() ? ctx_.style_map[*s] : 0;
  if (info != model::LineInfo{}) sheet_.rows[index] = info;
}

void SheetReader::read_cell(const CellMarkup& c, std::uint32_t row_index, std::uint32_t& next_col) {
  std::uint32_t row = row_index, col = next_col;
  if (c.r_read) {
    row = c.r_read->first;
    col = c.r_read->second;
  } else if (auto r = c.r) {
    auto prefix = core::parse_cell_prefix(trimmed(*r));
    if (!prefix || !prefix->rest.empty()) {
      ++dropped_;
      return;
    }
    row = prefix->row;
    col = prefix->col;
  }
  if (row > kMaxRow || col > kMaxCol) {
    ++dropped_;
    return;
  }
  if (piece_ != nullptr && (row < piece_->first || row >= piece_->end)) {
    piece_->unsure = true;
    return;
  }
  next_col = col + 1;

  Cell cell;
  // A cell without `s` uses xf 0 like one with s="0".
  const std::uint32_t xf = attr_u32_of(c.s).value_or(0);
  if (xf < ctx_.style_map.size()) cell.style = ctx_.style_map[xf];
  runs_ = nullptr;
  cell.value = read_value(c);
  // Runs that no longer spell the text (cut to the cell's length) are dropped by the store.
  cell.rich = std::move(runs_);
  bool picture = false;
  if (c.vm && *c.vm != "0") {
    const auto vm = attr_u32_of(c.vm);
    picture = vm && *vm >= 1 && *vm <= ctx_.value_pictures.size() && ctx_.value_pictures[*vm - 1];
    if (picture)
      sheet_.cell_pictures[{row, col}] = ctx_.value_pictures[*vm - 1];
    else if (vm && *vm >= 1 && *vm <= ctx_.value_kept.size() && ctx_.value_kept[*vm - 1]) {
      const auto& kept = ctx_.value_kept[*vm - 1];
      // The file holds a stand-in error (#VALUE!) for one it cannot write: the details name it.
      if (cell.value.is_error() && kept->error) cell.value = Value::error(*kept->error);
      value_links_.emplace_back(core::CellRef{row, col}, kept);
    }
    else
      warn("some cells have unsupported or missing value metadata; kept their scalar fallback (cell pictures may be missing)");
  }
  if (c.f) cell.formula = read_formula(c, c.cm.has_value(), row, col);
  if (picture) {
    // The picture is what the cell shows: the formula that made it (a function this program
    // does not have) would only recalculate it away, so the picture stays as a static one.
    // The formula is still read above, so a shared formula's members keep their master.
    if (c.f)
      warn("formula-generated cell pictures were imported as static pictures; their formulas were not retained");
    cell.formula = nullptr;
    cell.value = Value::error(core::CellError::Value);
  } else if (!cell.formula && arrays_.covers_member(row, col)) {
    cell.value = Value();
  }
  sink_.put(row, col, std::move(cell));
}

Value SheetReader::read_value(const CellMarkup& c) {
  const std::string_view type = c.t.value_or("n");
  if (type == "inlineStr")
    if (const XmlElement* is = c.is) {
      runs_ = string_item_runs(*is);
      return cell_text(string_item_text(*is));
    }
  if (!c.v) return Value();
  const std::string_view text = trimmed(*c.v);
  if (!c.t) return read_number(text);
  if (type == "s") {
    auto index = read_plain_unsigned<std::uint32_t>(text);
    if (!index) return Value();
    // Waits while the table is still being read and may yet reach the index.
    const SharedString* shared = ctx_.shared_strings.find(*index);
    if (shared == nullptr) {
      warn("some cells refer to missing shared strings");
      return Value();
    }
    runs_ = shared->rich;
    return shared_text(*index, shared->text);
  }
  if (type == "str" || type == "inlineStr") return cell_text(decode_xstring_escapes(*c.v));
  if (type == "b") return Value::boolean(text == "1" || text == "true" || text == "TRUE");
  if (type == "e") return Value::error(core::CellError::from_text(text).value_or(core::CellError::Value));
  if (type == "d") {
    auto serial = parse_iso_datetime(text, ctx_.date_system);
    if (!serial) {
      if (!text.empty()) warn("some date cells could not be read");
      return Value();
    }
    if (!std::isfinite(*serial)) return Value::error(core::CellError::Num);
    return Value::number(*serial == 0 ? 0.0 : *serial);
  }
  return read_number(text);
}

// A number cell's trimmed text; most cells are these, read without looking at a type.
Value SheetReader::read_number(std::string_view text) {
  if (text.empty()) return Value();
  auto number = read_finite(text);
  if (!number) {
    warn("some numeric cells could not be read");
    return Value();
  }
  return Value::number(*number == 0 ? 0.0 : *number);
}

// The table's text, or this reader's own copy of it from its second use on among the last
// strings used (a string used once, as most are in a table of unique strings, is not copied).
const core::Value& SheetReader::shared_text(std::uint32_t index, const core::Value& text) {
  RecentString& slot = recent_strings_[index % recent_strings_.size()];
  if (slot.index != index) {
    slot.index = index;
    slot.seen_twice = false;
    slot.own = Value();
    return text;
  }
  if (!slot.seen_twice) {
    slot.seen_twice = true;
    slot.own = text.is_text() ? Value::text_from_str(text.as_text()) : text;
  }
  return slot.own;
}

// A formula read from the file; `dynamic` is the cell's dynamic-array mark (`cm`).
FormulaPtr SheetReader::make_formula(std::optional<formula::Expr> tree, std::string_view fallback, bool dynamic) {
  if (!tree) return model::share(Formula::parse(fallback));
  Formula out;
  if (!dynamic) {
    const auto single_name = [this](std::string_view name) {
      if (std::size_t bang = name.rfind('!'); bang != std::string_view::npos) name.remove_prefix(bang + 1);
      return ctx_.single_value_names.contains(core::ascii_lower(name));
    };
    out = Formula::from_expr(legacy_to_model(std::move(*tree), single_name));
    out.legacy = true;
  } else {
    out = Formula::from_expr(std::move(*tree));
    out.dynamic_form = true;
  }
  if (!fallback.empty()) keep_file_spelling(out, fallback);
  return model::share(std::move(out));
}

FormulaPtr SheetReader::read_formula(const CellMarkup& c, bool dynamic, std::uint32_t row, std::uint32_t col) {
  const std::string_view text = core::trim_white_space(*c.f);
  const std::string_view kind = c.f_t.value_or("normal");
  if (kind == "shared") {
    auto si = attr_u32_of(c.f_si);
    if (!si) return nullptr;
    if (!text.empty()) {
      auto tree = parse_file_formula(text);
      SharedMaster master{nullptr, row, col, !dynamic};
      FormulaPtr formula;
      if (tree) {
        master.tree = std::make_shared<const formula::Expr>(tree->clone());
        formula = make_formula(std::move(tree), text, dynamic);
        if (!master.tree->has_relative_reference()) {
          master.same_everywhere = formula;
        } else if (model::groupable(*formula) && !dynamic && !formula->file_spelling) {
          // A group would lose the dynamic-array mark, and the file's spelling.
          master.group = model::make_group(formula->cached, {row, col}, formula->legacy);
          master.reach = model::group_reach(*formula->cached);
          formula = master.group;
        }
      } else {
        formula = model::share(Formula::parse(text));
      }
      masters_[*si] = std::move(master);
      return formula;
    }
    auto it = masters_.find(*si);
    if (it == masters_.end() && piece_ != nullptr) {
      // The master may be in an earlier piece: the joining gives the cell its formula.
      piece_->pending.push_back({row, col, *si});
      return nullptr;
    }
    if (it == masters_.end()) {
      warn("a shared formula refers to a missing master cell; kept the cached value");
      return nullptr;
    }
    return member_formula(it->second, row, col);
  }
  if (kind == "dataTable") {
    warn("what-if data tables are not supported; kept their values");
    return nullptr;
  }
  if (kind == "array") {
    if (text.empty()) return nullptr;
    core::RangeRef range{{row, col}, {row, col}};
    if (auto ref = c.f_ref)
      if (auto parsed = core::RangeRef::parse_a1(*ref)) range = *parsed;
    if (range.start != range.end) arrays_.add(range);
    if (piece_ != nullptr && range.end.row >= piece_->end) piece_->unsure = true;
    // The file's own parse, as for other formulas: text parsed from the model form
    // would miss what only the file form names (a spill after a call, say).
    auto tree = parse_file_formula(text);
    Formula formula = tree ? Formula::from_expr(std::move(*tree)) : Formula::parse(formula_from_file(text));
    if (dynamic) {
      formula.dynamic_form = true;
    } else {
      formula.array = range;
    }
    keep_file_spelling(formula, text);
    return model::share(std::move(formula));
  }
  if (text.empty()) return nullptr;
  if (FormulaPtr grouped = join_column_run(text, dynamic, row, col)) return grouped;
  FormulaPtr formula = shifted_previous(text, dynamic, row, col);
  if (!formula) {
    formula = make_formula(parse_file_formula(text), text, dynamic);
    remember(formula, text, dynamic, row, col);
  }
  start_column_run(formula, text, dynamic, row, col);
  return formula;
}

// Plain formulas repeated down a column (each the one above with its references moved a
// row) become one formula group from the second of them, as a fill would make them, while
// every relative reference stays on the sheet. Each cell still prints its own text.
FormulaPtr SheetReader::join_column_run(std::string_view text, bool dynamic, std::uint32_t row, std::uint32_t col) {
  const auto it = column_runs_.find(col);
  if (it == column_runs_.end()) return nullptr;
  ColumnRun& run = it->second;
  if (row == 0 || run.row != row - 1 || run.dynamic != dynamic) return nullptr;
  const std::int64_t dr = run.formula->is_group() ? std::int64_t{row} - run.formula->anchor->row : 1;
  if (run.formula->is_group() && !run.reach.allows(dr, 0)) return nullptr;
  if (!run.cut_made) {
    run.cut = formula::row_template(*run.formula->cached);
    run.cut_made = true;
  }
  const std::optional<bool> same = run.cut ? run.cut->matches(text, dr) : std::nullopt;
  if (same ? !*same : !prints_as(*run.formula->cached, dr, 0, text)) return nullptr;
  if (!run.formula->is_group()) {
    const model::SharedExpr tree =
        std::make_shared<const formula::Expr>(run.formula->cached->clone().offset_references(dr, 0));
    run.reach = model::group_reach(*tree);
    run.formula = model::make_group(tree, {row, col}, !dynamic);
    run.cut.reset();  // of the tree before the move
    run.cut_made = false;
  }
  run.row = row;
  return run.formula;
}

std::unordered_map<std::uint32_t, SheetReader::RunEnd> SheetReader::run_ends() const {
  std::unordered_map<std::uint32_t, RunEnd> out;
  out.reserve(column_runs_.size());
  for (const auto& [col, run] : column_runs_) out.emplace(col, RunEnd{run.formula, run.row, run.reach});
  return out;
}

// A formula that can start a run: its model text is its file text and a reference moves.
void SheetReader::start_column_run(const FormulaPtr& formula, std::string_view text, bool dynamic,
                                   std::uint32_t row, std::uint32_t col) {
  // Groups carry no dynamic-array mark, so marked formulas stay standalone.
  if (formula && formula->cached && !formula->array && !dynamic && formula->text == text &&
      model::groupable(*formula) && formula->cached->has_relative_reference()) {
    column_runs_[col] = ColumnRun{formula, row, dynamic, {}};
  } else {
    column_runs_.erase(col);
  }
}

// Files repeat a formula down a column with its references moved (SUM(A1:J1), SUM(A2:J2),
// ...). When the previous formula's tree, moved to this cell, prints as this cell's text,
// that tree is this cell's formula and the text need not be parsed.
FormulaPtr SheetReader::shifted_previous(std::string_view text, bool dynamic, std::uint32_t row, std::uint32_t col) {
  if (!previous_ || previous_dynamic_ != dynamic) return nullptr;
  if (!previous_relative_) return previous_->text == text ? previous_ : nullptr;
  const std::int64_t dr = std::int64_t{row} - previous_row_, dc = std::int64_t{col} - previous_col_;
  if (!prints_as(*previous_->cached, dr, dc, text)) return nullptr;
  Formula out;
  out.text = text;
  out.cached = formula::compact_moved(*previous_->cached, dr, dc);
  out.legacy = !dynamic;
  out.dynamic_form = dynamic;
  FormulaPtr formula = model::share(std::move(out));
  previous_ = formula;
  previous_row_ = row;
  previous_col_ = col;
  return formula;
}

// Whether the tree moved by (dr, dc) prints as the text; the tree is not copied.
bool SheetReader::prints_as(const formula::Expr& tree, std::int64_t dr, std::int64_t dc, std::string_view text) {
  printed_.clear();
  tree.write_text_moved(printed_, dr, dc);
  return printed_ == text;
}

// Only a formula whose model text is its file text can stand for the next one.
void SheetReader::remember(const FormulaPtr& formula, std::string_view text, bool dynamic, std::uint32_t row,
                           std::uint32_t col) {
  const bool usable = formula && formula->cached && !formula->array && formula->text == text;
  previous_ = usable ? formula : nullptr;
  previous_relative_ = usable && formula->cached->has_relative_reference();
  previous_dynamic_ = dynamic;
  previous_row_ = row;
  previous_col_ = col;
}

// A height at the sheet's default is kept too where a cell could make the row taller (by its
// style or a line break): the file's producer measured that row, and opening the book fits only
// rows without a height, so a wrapped header that fits on one line is not drawn two lines tall
// by our measure.
void SheetReader::apply_row_heights() {
  const std::vector<bool>& growing = ctx_.row_growing_styles;
  const auto holds_growing_cell = [&](std::uint32_t row) {
    for (auto entry : sheet_.cells.iter_row_span(row, 0, core::kLastCol)) {
      if (entry.cell.style < growing.size() && growing[entry.cell.style]) return true;
      const core::Value& value = entry.cell.value;
      if (value.is_text() && value.as_text().find('\n') != std::string_view::npos) return true;
    }
    return false;
  };
  for (const auto& [index, h] : row_heights_)
    if (std::abs(h - sheet_.default_row_height) > 0.5f || holds_growing_cell(index)) sheet_.rows[index].size = h;
}

core::Value WorkbookReadContext::cell_text(std::string text, std::vector<std::string>& into) {
  constexpr std::size_t kMaxCellChars = 32'767;
  // Fewer bytes than the limit cannot hold more characters.
  if (text.size() > kMaxCellChars && core::utf8_length(text) > kMaxCellChars) {
    std::size_t pos = 0;
    for (std::size_t n = 0; n < kMaxCellChars && pos < text.size(); ++n) (void)core::decode_utf8(text, pos);
    text.resize(pos);
    add_warning(into, "some texts were longer than the 32,767 characters a cell holds and were cut");
  }
  return core::Value::text_from_string(std::move(text));
}

}  // namespace tabulon::xlsx
