// The `sheetData` of a worksheet part: rows in order, and in each row the stored cells merged
// with the cells the store does not hold (table header names, spilled values). The stored
// cells are walked once in row order; the others are few and sit in ordered maps. A large
// sheet is written in row pieces side by side; the numbers the package hands out in
// first-use order (shared strings, rich values) are left as holes in each piece and filled
// in row order as the pieces join, so the text is the same as one pass writes.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <variant>

#include "workbook/cell_source.hpp"
#include "workbook/sheet_writer.hpp"
#include "tabulon/core/pieces.hpp"
#include "tabulon/core/worker_pool.hpp"
#include "tabulon/model/formula.hpp"
#include "workbook/dynamic_array.hpp"
#include "workbook/formula_convert.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

using core::CellError;
using core::Value;

void append_uint(std::string& out, std::uint64_t n) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, end);
}

void append_cell_name(std::string& out, std::uint32_t row, std::uint32_t col) {
  char letters[4];
  int len = 0;
  for (std::uint32_t c = col + 1; c > 0; c = (c - 1) / 26)
    letters[len++] = static_cast<char>('A' + (c - 1) % 26);
  while (len > 0) out.push_back(letters[--len]);
  append_uint(out, std::uint64_t{row} + 1);
}

// The value a cell shows: an array's first cell.
Value first_cell(const Value& value) {
  const Value* shown = &value;
  while (shown->is_array() && shown->as_array().rows() != 0 && shown->as_array().cols() != 0)
    shown = &shown->as_array().at(0, 0);
  return *shown;
}

// Errors other programs do not know are written as ones they do, and a full calculation on
// load is requested so the true result comes back.
Value writable_value(const Value& value, bool& full_calc_on_load) {
  const Value* shown = &value;
  while (shown->is_array() && shown->as_array().rows() != 0 && shown->as_array().cols() != 0)
    shown = &shown->as_array().at(0, 0);
  Value written = stored_value_form(value);
  if (shown->is_error() && !(written == *shown)) full_calc_on_load = true;
  return written;
}

// The range an array formula is written with. Reading takes every value inside it for the
// formula's own, so one whose range holds a constant (a damaged file read out of order) is
// written for its anchor cell only and the constant keeps its place.
core::RangeRef written_array_range(const model::Sheet& sheet, core::CellRef anchor,
                                   const core::RangeRef& array) {
  const core::RangeRef range = array.normalized();
  for (const model::CellEntry& entry : sheet.cells.iter_range(range))
    if (core::CellRef{entry.row, entry.col} != anchor && !entry.cell.formula && !entry.cell.value.is_empty())
      return core::RangeRef::single(anchor);
  return range;
}

std::uint32_t style_or_default(std::uint32_t style, std::size_t style_count) {
  return style < style_count ? style : 0;
}

// A formula group written as one shared formula: its first member in row order carries the
// text and the bounds of the members, the others only the group's index. Which member is
// first and the index are settled before any row is written, so row pieces written side by
// side agree on them.
struct SharedGroup {
  core::RangeRef bounds;
  std::size_t members = 0;
  model::FormulaPtr stored;
  std::optional<core::CellRef> first;  // the first member in row order outside a spill area
  model::FormulaPtr first_own;         // that member's own formula
  std::uint32_t index = 0;
  bool each_alone = false;             // dynamic-array groups: every member writes its text
};

using SharedGroups = std::unordered_map<const model::Formula*, SharedGroup>;

// A plain text of a piece: its first use there names it, the others point to it.
struct PieceText {
  Value value;
  std::size_t hash = 0;  // taken by the piece's thread rather than the joining
};

// A number the package hands out in first-use order, wanted at an offset of a piece's text:
// a shared string (plain, as an index into the piece's texts, or in runs), a kept rich value
// or a picture placed in cells.
struct Hole {
  std::size_t at = 0;
  std::variant<std::uint32_t, model::RichTextPtr, std::shared_ptr<const KeptRichValue>,
               std::shared_ptr<const model::CellPicture>>
      what;
};

// What one row piece wrote: its text with its holes, and what it tells the package.
struct PieceOutput {
  std::string text;
  std::vector<Hole> holes;
  // The piece's distinct plain texts in first-use order, found through `text_slots` (open
  // addressing: index + 1, 0 empty): the joining looks each up in the package once.
  std::vector<PieceText> texts;
  std::vector<std::uint32_t> text_slots;
  std::vector<std::string> warnings;
  bool full_calc_on_load = false;
  bool dynamic_array_written = false;

  std::uint32_t text_index(Value value) {
    const std::size_t hash = std::hash<std::string_view>{}(value.as_text());
    if (2 * (texts.size() + 1) > text_slots.size()) {
      std::vector<std::uint32_t> slots(std::max<std::size_t>(64, 2 * text_slots.size()), 0);
      for (std::size_t i = 0; i < texts.size(); ++i) {
        std::size_t at = texts[i].hash & (slots.size() - 1);
        while (slots[at] != 0) at = (at + 1) & (slots.size() - 1);
        slots[at] = static_cast<std::uint32_t>(i + 1);
      }
      text_slots = std::move(slots);
    }
    const std::size_t mask = text_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const std::uint32_t slot = text_slots[at];
      if (slot == 0) {
        text_slots[at] = static_cast<std::uint32_t>(texts.size() + 1);
        texts.push_back({std::move(value), hash});
        return static_cast<std::uint32_t>(texts.size() - 1);
      }
      if (texts[slot - 1].hash == hash && texts[slot - 1].value.as_text() == value.as_text()) return slot - 1;
    }
  }
};

// Whether a formula is written as a dynamic array, and the range it is written with.
bool written_dynamic(const model::Workbook& workbook, std::size_t sheet_index, std::uint32_t row, std::uint32_t col,
                     const model::Formula& formula, core::RangeRef& reference) {
  // A formula read without dynamic arrays goes back the same way: its "@" marks are dropped
  // on writing and the reading puts them back.
  if (formula.array || formula.legacy) return false;
  const model::Sheet& sheet = *workbook.sheet(sheet_index);
  if (!sheet.spill_areas.empty()) {
    auto it = sheet.spill_areas.find({row, col});
    if (it != sheet.spill_areas.end() && it->second.start != it->second.end) {
      reference = it->second;
      return true;
    }
  }
  if (formula.dynamic_form || formula_needs_dynamic_array(workbook, sheet_index, row, col, formula)) {
    reference = core::RangeRef::single({row, col});
    return true;
  }
  return false;
}

struct SheetDataWriter {
  const model::Workbook& workbook;
  std::size_t sheet_index;
  const model::Sheet& sheet;
  const PreparedCells& prepared;
  const SharedGroups& groups;
  // The package when this writer alone writes the sheet's rows: its numbers are taken at once.
  // Without it they are left as holes.
  PackageWriter* direct;
  std::string& out;
  PieceOutput& piece;
  std::size_t style_count = workbook.styles.size();

  // Writes the package's number for `what`, or leaves a hole for it.
  template <class What>
  void write_number(What&& what) {
    if (direct == nullptr) {
      if constexpr (std::is_same_v<std::decay_t<What>, Value>)
        piece.holes.push_back({out.size(), piece.text_index(std::forward<What>(what))});
      else
        piece.holes.push_back({out.size(), std::forward<What>(what)});
      return;
    }
    append_uint(out, take_number(*direct, what));
  }

  static std::uint32_t take_number(PackageWriter& package, const Value& text) {
    return package.shared_strings.intern(text.as_text());
  }
  static std::uint32_t take_number(PackageWriter& package, const model::RichTextPtr& rich) {
    return package.shared_strings.intern_rich(rich);
  }
  static std::uint32_t take_number(PackageWriter& package, const std::shared_ptr<const KeptRichValue>& kept) {
    return package.intern_kept_rich_value(kept);
  }
  static std::uint32_t take_number(PackageWriter& package, const std::shared_ptr<const model::CellPicture>& picture) {
    return package.intern_cell_image(picture);
  }

  // Writes the formula of a group member as a shared formula, when it can be one: the "<f>"
  // element, after the cell's value type. False when the member writes its own text.
  bool write_shared_member(std::uint32_t row, std::uint32_t col, const StoredCellView& cell, const Value& value,
                           const Value& shown) {
    const model::FormulaPtr& stored = *cell.formula;
    const auto it = groups.find(stored.get());
    if (it == groups.end() || it->second.each_alone) return false;
    const SharedGroup& group = it->second;
    if (!sheet.spill_areas.empty() && sheet.spill_areas.contains({row, col})) return false;
    if (value.is_error()) write_kept_value_link({row, col}, &cell, value, shown);
    write_value_type(value);
    out += "><f t=\"shared\"";
    if (group.first == core::CellRef{row, col}) {
      out += " ref=\"" + group.bounds.to_a1() + "\" si=\"";
      append_uint(out, group.index);
      out += "\">" + xml_escape_text(cell_formula_to_file(*group.first_own)) + "</f>";
    } else {
      out += " si=\"";
      append_uint(out, group.index);
      out += "\"/>";
    }
    write_value_element(value);
    out += "</c>";
    return true;
  }

  // The details kept for an error value, while the cell is as it was read; else, for an error
  // written as a stand-in (`shown`, #SPILL! or #CALC! written as #VALUE!), details naming it.
  void write_kept_value_link(core::CellRef at, const StoredCellView* cell, const Value& written, const Value& shown) {
    std::shared_ptr<const KeptRichValue> kept;
    if (cell != nullptr) kept = kept_rich_value_of(sheet, at, cell->cell(), written);
    if (!kept && shown.is_error() && !(shown == written)) kept = rich_error_value(shown.as_error());
    if (kept) {
      out += " vm=\"";
      write_number(std::move(kept));
      out += '"';
    }
  }

  void write_value_type(const Value& value) {
    switch (value.kind()) {
      case core::ValueKind::Text: out += " t=\"str\""; break;
      case core::ValueKind::Bool: out += " t=\"b\""; break;
      case core::ValueKind::Error: out += " t=\"e\""; break;
      default: break;
    }
  }

  void write_row_open(std::uint32_t row, const model::LineInfo* info) {
    out += "<row r=\"";
    append_uint(out, std::uint64_t{row} + 1);
    out += '"';
    if (info == nullptr) return;
    if (info->style) {
      out += " s=\"";
      append_uint(out, style_or_default(*info->style, style_count));
      out += "\" customFormat=\"1\"";
    }
    if (info->size) {
      out += " ht=\"" + xml_number(points_from_pixels(*info->size)) + "\"";
      if (info->custom) out += " customHeight=\"1\"";
    }
    if (info->hidden) out += " hidden=\"1\"";
    if (info->outline != 0) out += " outlineLevel=\"" + std::to_string(std::min<int>(info->outline, 7)) + "\"";
    if (info->collapsed) out += " collapsed=\"1\"";
  }

  bool is_dynamic(std::uint32_t row, std::uint32_t col, const model::Formula& formula,
                  core::RangeRef& reference) const {
    return written_dynamic(workbook, sheet_index, row, col, formula, reference);
  }

  void write_value_element(const Value& value) {
    switch (value.kind()) {
      case core::ValueKind::Number:
        out += "<v>";
        append_xml_number(out, value.as_number());
        out += "</v>";
        break;
      case core::ValueKind::Text:
        out += "<v>" + xml_escape_text(encode_xstring_escapes(value.as_text())) + "</v>";
        break;
      case core::ValueKind::Bool:
        out += value.as_bool() ? "<v>1</v>" : "<v>0</v>";
        break;
      case core::ValueKind::Error:
        out += "<v>";
        out += value.as_error().text();
        out += "</v>";
        break;
      default:
        piece.full_calc_on_load = true;
        break;
    }
  }

  // The common cell, a stored number with nothing else in its place, made in a buffer and
  // appended in three pieces rather than seven.
  void write_number_cell(std::uint32_t row, std::uint32_t col, std::uint32_t style, double number) {
    char buf[96];  // past the longest: 6 + 3 + 7 + 5 + 10 + 5
    char* at = buf;
    auto put = [&](std::string_view text) { at = std::copy(text.begin(), text.end(), at); };
    put("<c r=\"");
    char letters[4];
    int len = 0;
    for (std::uint32_t c = col + 1; c > 0; c = (c - 1) / 26) letters[len++] = static_cast<char>('A' + (c - 1) % 26);
    while (len > 0) *at++ = letters[--len];
    at = std::to_chars(at, at + 10, std::uint64_t{row} + 1).ptr;
    if (style != 0) {
      put("\" s=\"");
      at = std::to_chars(at, at + 10, style).ptr;
    }
    put("\"><v>");
    out.append(buf, at);
    append_xml_number(out, number);
    out.append("</v></c>");
  }

  void write_cell(std::uint32_t row, std::uint32_t col, const StoredCellView* cell) {
    if (cell != nullptr && cell->formula == nullptr && cell->value.is_number() && prepared.header_names.empty() &&
        prepared.spilled.empty()) {
      write_number_cell(row, col, style_or_default(cell->style, style_count), cell->value.as_number());
      return;
    }
    const core::CellRef at{row, col};
    const auto header = prepared.header_names.find(at);
    const auto spilled = prepared.spilled.find(at);
    const model::Formula* formula = nullptr;
    Value value;
    if (header != prepared.header_names.end()) {
      value = Value::text_from_str(header->second);
    } else if (cell != nullptr) {
      formula = cell->formula ? cell->formula->get() : nullptr;
      value = spilled != prepared.spilled.end() ? spilled->second : cell->value;
    } else if (spilled != prepared.spilled.end()) {
      value = spilled->second;
    }
    const Value shown = first_cell(value);
    value = writable_value(value, piece.full_calc_on_load);

    out += "<c r=\"";
    append_cell_name(out, row, col);
    out += '"';
    if (const std::uint32_t style = cell ? style_or_default(cell->style, style_count) : 0) {
      out += " s=\"";
      append_uint(out, style);
      out += '"';
    }
    model::FormulaPtr own;  // a group member's own formula, made only when it is written alone
    if (formula != nullptr && formula->anchor) {
      if (write_shared_member(row, col, *cell, value, shown)) return;
      own = model::formula_for_cell(*cell->formula, row, col);
      formula = own.get();
    }
    if (formula != nullptr) {
      core::RangeRef reference{};
      const bool dynamic = is_dynamic(row, col, *formula, reference);
      if (dynamic) {
        out += " cm=\"1\"";
        piece.dynamic_array_written = true;
      }
      if (value.is_error()) write_kept_value_link(at, cell, value, shown);
      write_value_type(value);
      out += '>';
      const std::string text = xml_escape_text(cell_formula_to_file(*formula));
      if (formula->array || dynamic) {
        const core::RangeRef ref = formula->array ? written_array_range(sheet, at, *formula->array) : reference;
        if (formula->array && ref.start == ref.end && formula->array->normalized() != ref)
          piece.warnings.push_back("the array formula at " + sheet.name + "!" + at.to_a1() +
                                   " covered other values and was saved for its own cell only");
        out += "<f t=\"array\" ref=\"" + ref.to_a1() + "\">" + text + "</f>";
      } else {
        out += "<f>" + text + "</f>";
      }
      write_value_element(value);
      out += "</c>";
      return;
    }
    switch (value.kind()) {
      case core::ValueKind::Number:
        out += "><v>";
        append_xml_number(out, value.as_number());
        out += "</v></c>";
        break;
      case core::ValueKind::Text:
        out += " t=\"s\"><v>";
        // Runs go with the cell's own text only, not with a header or spilled text in its place.
        if (cell != nullptr && cell->rich && header == prepared.header_names.end() && !cell->formula &&
            (*cell->rich)->text() == value.as_text()) {
          write_number(*cell->rich);
        } else {
          write_number(std::move(value));
        }
        out += "</v></c>";
        break;
      case core::ValueKind::Bool:
        out += value.as_bool() ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
        break;
      case core::ValueKind::Error:
        out += " t=\"e\"";
        if (auto picture = sheet.cell_pictures.empty() ? sheet.cell_pictures.end() : sheet.cell_pictures.find(at);
            picture != sheet.cell_pictures.end() && picture->second) {
          out += " vm=\"";
          write_number(picture->second);
          out += '"';
        } else {
          write_kept_value_link(at, cell, value, shown);
        }
        out += "><v>";
        out += value.as_error().text();
        out += "</v></c>";
        break;
      default:
        out += "/>";
        break;
    }
  }

  static bool row_worth_writing(const model::LineInfo& info) {
    return info.hidden || info.outline != 0 || info.collapsed || info.custom || info.size ||
           info.style;
  }

  // The rows [first_row, end_row); `extras` are the positions the store does not hold, in
  // row-major order.
  void run(std::uint32_t first_row, std::uint64_t end_row, const std::vector<core::CellRef>& extras) {
    constexpr std::uint32_t kNone = UINT32_MAX;
    if (end_row <= first_row) return;
    const auto last_row = static_cast<std::uint32_t>(end_row - 1);
    StoredCells stored(sheet, first_row, std::min(last_row, core::kLastRow));
    std::size_t extra = static_cast<std::size_t>(
        std::lower_bound(extras.begin(), extras.end(), core::CellRef{first_row, 0}) - extras.begin());
    const std::size_t extra_end = static_cast<std::size_t>(
        std::upper_bound(extras.begin(), extras.end(), core::CellRef{last_row, core::kLastCol}) - extras.begin());
    auto line = sheet.rows.lower_bound(first_row);
    const auto line_end = sheet.rows.upper_bound(last_row);
    for (;;) {
      std::uint32_t row = kNone;
      if (!stored.done()) row = stored.current().row;
      if (extra < extra_end) row = std::min(row, extras[extra].row);
      if (line != line_end) row = std::min(row, line->first);
      if (row == kNone) break;
      const model::LineInfo* info = nullptr;
      if (line != line_end && line->first == row) info = &(line++)->second;
      const bool has_cells = (!stored.done() && stored.current().row == row) ||
                             (extra < extra_end && extras[extra].row == row);
      if (!has_cells) {
        if (info != nullptr && row_worth_writing(*info)) {
          write_row_open(row, info);
          out += "/>";
        }
        continue;
      }
      write_row_open(row, info);
      out += '>';
      for (;;) {
        const bool stored_here = !stored.done() && stored.current().row == row;
        const bool extra_here = extra < extra_end && extras[extra].row == row;
        if (!stored_here && !extra_here) break;
        if (stored_here && (!extra_here || stored.current().col <= extras[extra].col)) {
          const StoredCellView& entry = stored.current();
          if (extra_here && extras[extra].col == entry.col) ++extra;
          write_cell(row, entry.col, &entry);
          stored.next();
        } else {
          write_cell(row, extras[extra].col, nullptr);
          ++extra;
        }
      }
      out += "</row>";
    }
  }
};

// The positions the store does not hold, in row-major order.
std::vector<core::CellRef> extra_positions(const PreparedCells& prepared) {
  std::vector<core::CellRef> extras;
  extras.reserve(prepared.header_names.size() + prepared.spilled.size());
  for (const auto& [at, name] : prepared.header_names) extras.push_back(at);
  for (const auto& [at, value] : prepared.spilled) extras.push_back(at);
  std::sort(extras.begin(), extras.end());
  extras.erase(std::unique(extras.begin(), extras.end()), extras.end());
  return extras;
}

// The groups with more than one member the cells will write, their bounds, their first
// members and their indexes: numbered in the row order of their first members, leaving out
// the groups whose members each write their own text.
SharedGroups find_groups(const model::Workbook& workbook, std::size_t sheet_index, const PreparedCells& prepared) {
  const model::Sheet& sheet = *workbook.sheet(sheet_index);
  SharedGroups groups;
  for_each_stored_formula(sheet, [&](std::uint32_t row, std::uint32_t col, const model::FormulaPtr& formula) {
    if (!formula || !formula->anchor || !formula->cached || prepared.header_names.contains({row, col})) return;
    SharedGroup& group = groups[formula.get()];
    core::RangeRef& b = group.bounds;
    const core::CellRef at{row, col};
    const bool in_spill = !sheet.spill_areas.empty() && sheet.spill_areas.contains(at);
    if (!in_spill && (!group.first || at < *group.first)) group.first = at;
    if (group.members++ == 0) {
      group.stored = formula;
      b = core::RangeRef::single(at);
      return;
    }
    b.start.row = std::min(b.start.row, row);
    b.end.row = std::max(b.end.row, row);
    b.start.col = std::min(b.start.col, col);
    b.end.col = std::max(b.end.col, col);
  });
  std::erase_if(groups, [](const auto& entry) { return entry.second.members < 2; });
  std::vector<SharedGroup*> written;
  written.reserve(groups.size());
  for (auto& [key, group] : groups) {
    if (!group.first) continue;
    group.first_own = model::formula_for_cell(group.stored, group.first->row, group.first->col);
    core::RangeRef ignored{};
    group.each_alone =
        written_dynamic(workbook, sheet_index, group.first->row, group.first->col, *group.first_own, ignored);
    if (!group.each_alone) written.push_back(&group);
  }
  std::sort(written.begin(), written.end(), [](const SharedGroup* a, const SharedGroup* b) { return *a->first < *b->first; });
  for (std::size_t i = 0; i < written.size(); ++i) written[i]->index = static_cast<std::uint32_t>(i);
  return groups;
}

// The package's numbers for a piece's holes, taken in its order, and what the piece tells the
// package. A piece text's number is taken at its first use: the package hands out the same
// numbers in the same order as when each use asks for it.
std::vector<std::uint32_t> number_piece(PieceOutput& piece, PackageWriter& package) {
  std::vector<std::uint32_t> text_numbers(piece.texts.size(), UINT32_MAX);
  std::vector<std::uint32_t> numbers;
  numbers.reserve(piece.holes.size());
  for (const Hole& hole : piece.holes) {
    numbers.push_back(std::visit(
        [&](const auto& what) -> std::uint32_t {
          if constexpr (std::is_same_v<std::decay_t<decltype(what)>, std::uint32_t>) {
            std::uint32_t& number = text_numbers[what];
            if (number != UINT32_MAX) {
              package.shared_strings.add_reference();
              return number;
            }
            const PieceText& text = piece.texts[what];
            return number = package.shared_strings.intern(text.value.as_text(), text.hash);
          } else {
            return SheetDataWriter::take_number(package, what);
          }
        },
        hole.what));
  }
  for (std::string& warning : piece.warnings) package.warnings.push_back(std::move(warning));
  package.full_calc_on_load = package.full_calc_on_load || piece.full_calc_on_load;
  package.dynamic_array_written = package.dynamic_array_written || piece.dynamic_array_written;
  // Swapped out, not assigned: an assigned empty vector keeps its room.
  std::vector<PieceText>().swap(piece.texts);
  std::vector<std::uint32_t>().swap(piece.text_slots);
  return numbers;
}

// Appends a piece's text with its holes filled by `numbers`.
void fill_piece(const PieceOutput& piece, const std::vector<std::uint32_t>& numbers, std::string& out) {
  const std::string_view text = piece.text;
  // Room for ten digits a hole, written through a pointer and cut to what was written.
  out.resize_and_overwrite(out.size() + text.size() + 10 * piece.holes.size(), [&](char* data, std::size_t room) {
    char* at = data + (room - text.size() - 10 * piece.holes.size());
    std::size_t from = 0;
    for (std::size_t h = 0; h < piece.holes.size(); ++h) {
      const std::size_t hole = piece.holes[h].at;
      at = std::copy(text.data() + from, text.data() + hole, at);
      at = std::to_chars(at, at + 10, numbers[h]).ptr;
      from = hole;
    }
    at = std::copy(text.data() + from, text.data() + text.size(), at);
    return static_cast<std::size_t>(at - data);
  });
}

// The text of a piece without holes (filled) after what `out` holds, to the stream or `out`.
void hand_on(std::string& text, std::string& out, EntryDeflater* stream) {
  if (stream != nullptr) {
    stream->append(out);
    out.clear();
    stream->append(text);
  } else {
    out += text;
  }
  std::string().swap(text);  // swapped: a cleared string keeps its room
}

}  // namespace

core::Value stored_value_form(const core::Value& value) {
  using core::CellError;
  using core::Value;
  if (value.is_array()) {
    const core::Array& array = value.as_array();
    if (array.rows() == 0 || array.cols() == 0) return Value{};
    return stored_value_form(array.at(0, 0));
  }
  if (!value.is_error()) return value;
  switch (value.as_error().code()) {
    case CellError::Spill:
    case CellError::Calc:
      return Value::error(CellError::Value);
    case CellError::Circ:
      return Value::number(0);
    default:
      return value;
  }
}


PreparedCells prepare_sheet_cells(const model::Sheet& sheet, PackageWriter& package) {
  PreparedCells prepared;
  for (const model::Table& table : sheet.tables) {
    if (!table.header_row || !table_written(table)) continue;
    const core::RangeRef range = table.range.normalized();
    // The header cells carry the names the table part gives its columns.
    const std::vector<std::string> names = table_column_names(table);
    for (std::size_t k = 0; k < names.size(); ++k)
      prepared.header_names[{range.start.row, static_cast<std::uint32_t>(range.start.col + k)}] = names[k];
  }
  for (const auto& [anchor, area_in] : sheet.spill_areas) {
    core::RangeRef area = area_in.normalized();
    if (area.start == area.end) continue;
    // Spilled values are written only inside the range the anchor's formula is written
    // with; elsewhere they would read back as constants. A formula read without dynamic
    // arrays is written without one, an array formula with its own.
    const std::optional<model::Cell> anchor_cell = stored_cell(sheet, anchor.row, anchor.col);
    const model::Formula* anchor_formula = anchor_cell ? anchor_cell->formula.get() : nullptr;
    if (anchor_formula == nullptr || (anchor_formula->legacy && !anchor_formula->array)) continue;
    if (anchor_formula->array) {
      const core::RangeRef own = written_array_range(sheet, anchor, *anchor_formula->array);
      area = {{std::max(area.start.row, own.start.row), std::max(area.start.col, own.start.col)},
              {std::min(area.end.row, own.end.row), std::min(area.end.col, own.end.col)}};
      if (area.start.row > area.end.row || area.start.col > area.end.col) continue;
    }
    std::size_t visited = 0;
    bool cut = false;
    for (std::uint32_t row = area.start.row; row <= area.end.row && !cut; ++row) {
      for (std::uint32_t col = area.start.col; col <= area.end.col; ++col) {
        if (++visited > kMaxSpillPositions) {
          cut = true;
          break;
        }
        if (core::CellRef{row, col} == anchor) continue;
        auto value = sheet.spilled_values.find({row, col});
        if (value == sheet.spilled_values.end()) continue;
        const std::optional<model::Cell> cell = stored_cell(sheet, row, col);
        if (!cell || (cell->value.is_empty() && !cell->formula))
          prepared.spilled.emplace(core::CellRef{row, col}, value->second);
      }
    }
    if (cut)
      package.warnings.push_back("the spilled result at " + sheet.name + "!" + anchor.to_a1() +
                                 " was saved only for its first 1,000,000 cells");
  }
  return prepared;
}

void write_sheet_data(const model::Workbook& workbook, std::size_t sheet_index, const PreparedCells& prepared,
                      PackageWriter& package, std::string& out, std::size_t cells_per_piece,
                      EntryDeflater* stream) {
  // Past every row, so that the last piece takes the row settings below the cells too.
  constexpr std::uint64_t kPastRows = std::uint64_t{1} << 32;
  // Streamed, the pieces written ahead of the joining are most of what the cell data holds:
  // many short pieces keep that small.
  const std::size_t max_pieces = stream != nullptr ? 1024 : 256;
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return;
  const SharedGroups groups = find_groups(workbook, sheet_index, prepared);
  const std::vector<core::CellRef> extras = extra_positions(prepared);
  const std::optional<core::RangeRef> bounds = stored_bounds(*sheet);
  const std::size_t cells = stored_count(*sheet);
  std::size_t pieces = 1;
  if (bounds && cells_per_piece != 0)
    pieces = std::clamp<std::size_t>(cells / cells_per_piece, 1,
                                     std::min<std::size_t>(max_pieces, bounds->end.row - bounds->start.row + 1));
  out += "<sheetData>";
  if (pieces == 1) {
    PieceOutput piece;
    SheetDataWriter{workbook, sheet_index, *sheet, prepared, groups, &package, out, piece}.run(0, kPastRows, extras);
    (void)number_piece(piece, package);  // written directly: no holes, only what it tells
    out += "</sheetData>";
    return;
  }
  // Without a stream the joining copies every piece into `out`: its pages are mapped side by
  // side first, as mapping fresh pages is most of what a first copy costs.
  const unsigned threads = core::pieces_for(pieces, 1);
  if (stream == nullptr) core::map_pages(out.data() + out.size(), out.capacity() - out.size(), threads);
  // Piece i holds the rows [first_row(i), first_row(i + 1)): the stored rows cut evenly.
  const std::uint64_t span = bounds->end.row - bounds->start.row + 1;
  auto first_row = [&](std::size_t i) -> std::uint64_t {
    if (i == 0) return 0;
    if (i == pieces) return kPastRows;
    return bounds->start.row + span * i / pieces;
  };
  // Each piece is written (by a helper), numbered (here, in row order: the package hands its
  // numbers out in first-use order), filled with its numbers and handed on (here, in row
  // order). Streamed, the helpers fill the pieces, so the text is made on them and only the
  // numbering and a copy are left in order; unstreamed, a piece is filled here into `out`.
  enum class Stage : char { Pending, Written, Numbered, Filled };
  std::vector<PieceOutput> outputs(pieces);
  std::vector<std::exception_ptr> failures(pieces);
  std::vector<Stage> stage(pieces, Stage::Pending);
  std::vector<std::vector<std::uint32_t>> numbers(pieces);
  std::vector<std::string> filled(pieces);
  std::deque<std::size_t> to_fill;
  // Pieces are written at most this far ahead of the handing on, so that a busy joining
  // thread does not leave the whole text waiting beside `out`.
  const std::size_t ahead = 2 * std::size_t{threads};
  std::mutex mutex;
  std::condition_variable helper_wake, main_wake;
  std::size_t next_write = 0, numbered = 0, handed = 0;
  bool stop = false;
  const auto write = [&](std::size_t i) {
    try {
      PieceOutput& piece = outputs[i];
      piece.text.reserve(40 * (cells / pieces) + 1024);  // about the size of a number cell
      SheetDataWriter{workbook, sheet_index, *sheet, prepared, groups, nullptr, piece.text, piece}.run(
          static_cast<std::uint32_t>(first_row(i)), first_row(i + 1), extras);
    } catch (...) {
      failures[i] = std::current_exception();
    }
  };
  const auto release = [&](std::size_t i) {
    std::string().swap(outputs[i].text);
    std::vector<Hole>().swap(outputs[i].holes);
    std::vector<std::uint32_t>().swap(numbers[i]);
  };
  // Fills the first piece waiting for it; called with `lock` held, returns with it held.
  const auto fill_next = [&](std::unique_lock<std::mutex>& lock) {
    const std::size_t i = to_fill.front();
    to_fill.pop_front();
    lock.unlock();
    try {
      fill_piece(outputs[i], numbers[i], filled[i]);
    } catch (...) {
      failures[i] = std::current_exception();
    }
    release(i);
    lock.lock();
    stage[i] = Stage::Filled;
  };
  const auto help = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      helper_wake.wait(lock, [&] { return stop || !to_fill.empty() || (next_write < pieces && next_write < handed + ahead); });
      if (stop) return;
      if (!to_fill.empty()) {
        fill_next(lock);
      } else {
        const std::size_t i = next_write++;
        lock.unlock();
        write(i);
        lock.lock();
        stage[i] = Stage::Written;
      }
      main_wake.notify_one();
    }
  };
  std::exception_ptr failure;
  {
    // Declared first, so the helpers are waited for (after the halt) before what they use goes.
    std::optional<core::LentWorkers> helpers;
    // However the joining ends, the helpers take no further piece.
    struct HaltOnLeave {
      std::mutex& mutex;
      bool& stop;
      std::condition_variable& woken;
      ~HaltOnLeave() {
        {
          const std::lock_guard lock(mutex);
          stop = true;
        }
        woken.notify_all();
      }
    } halt_on_leave{mutex, stop, helper_wake};
    // The helpers and this thread: this one numbers and hands on.
    helpers.emplace(threads + 1, [&](unsigned) { help(); });
    if (helpers->size() == 1) {
      // No thread to be had: every piece written here, none held back, and filled here.
      for (std::size_t i = 0; i < pieces; ++i) {
        write(i);
        stage[i] = Stage::Written;
      }
      next_write = pieces;
    }
    std::unique_lock lock(mutex);
    while (handed < pieces) {
      // The piece to hand on next may wait to be filled: this thread fills it rather than wait.
      const auto next_unfilled = [&] { return !to_fill.empty() && to_fill.front() == handed; };
      main_wake.wait(lock, [&] {
        return (numbered < pieces && stage[numbered] == Stage::Written) || stage[handed] == Stage::Filled ||
               next_unfilled();
      });
      if (numbered < pieces && stage[numbered] == Stage::Written) {
        const std::size_t i = numbered++;
        lock.unlock();
        if (failures[i]) {
          failure = failures[i];
          break;
        }
        numbers[i] = number_piece(outputs[i], package);
        if (stream == nullptr) {
          // A hole takes at most ten digits.
          const std::size_t length = outputs[i].text.size() + 10 * outputs[i].holes.size();
          if (const std::size_t wanted = out.size() + length; wanted > out.capacity()) {
            // Grown once for the pieces still to come, taken to be as long as this one, rather
            // than doubled piece by piece, each time copied into fresh pages.
            out.reserve(std::max(wanted, out.size() + length * (pieces - i) / 8 * 9));
            core::map_pages(out.data() + out.size(), out.capacity() - out.size(), threads);
          }
          fill_piece(outputs[i], numbers[i], out);
          release(i);
          lock.lock();
          stage[i] = Stage::Filled;
          handed = i + 1;
        } else if (outputs[i].holes.empty()) {
          // Nothing to fill: the text goes on as it was written.
          filled[i] = std::move(outputs[i].text);
          release(i);
          lock.lock();
          stage[i] = Stage::Filled;
        } else {
          lock.lock();
          stage[i] = Stage::Numbered;
          to_fill.push_back(i);
        }
        helper_wake.notify_all();
        continue;
      }
      if (stage[handed] == Stage::Filled && stream != nullptr) {
        const std::size_t i = handed;
        lock.unlock();
        if (failures[i]) {
          failure = failures[i];
          break;
        }
        hand_on(filled[i], out, stream);
        lock.lock();
        handed = i + 1;
        helper_wake.notify_all();
        continue;
      }
      if (next_unfilled()) fill_next(lock);
    }
  }
  if (failure) std::rethrow_exception(failure);
  out += "</sheetData>";
}

}  // namespace tabulon::xlsx::detail
