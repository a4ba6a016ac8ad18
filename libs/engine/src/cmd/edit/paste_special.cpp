// edit.pasteSpecial: the clipboard record pasted into the active document, by part (what),
// combined with the numbers in place (operation), with blanks skipped, transposed, or as
// links; a cut pasted whole into its own document moves its cells and every reference to
// them. edit.clearClipboard forgets the record.
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "cmd/edit/clipboard_ops.hpp"
#include "cmd/edit/edit_commands.hpp"
#include "helpers/clipboard_state.hpp"
#include "helpers/defined_names.hpp"
#include "helpers/range_walks.hpp"
#include "helpers/reference_rewrite.hpp"
#include "helpers/style_rewrite.hpp"
#include "helpers/validation_edits.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/formula/parser.hpp"
#include "tabulon/formula/printer.hpp"
#include "tabulon/model/formula.hpp"

namespace tabulon::engine {
namespace {

// Pastes the engine's clipboard record into the active document in two stages. First the
// parameters are read, impossible pastes are refused, and sheet, anchor, tiling and cut handling
// are settled in a PastePlan, with the document still unchanged. Paster then carries the plan out
// inside one edit transaction: it lifts cut cells off their sheet if needed, writes the block cell
// by cell from the clipboard's snapshot, places merges and, for a move, rewrites references last.
// The plan points into the clipboard record, so a moved record is dropped only after the commit.
enum class What : std::uint8_t {
  All,
  Formulas,
  Values,
  Formats,
  Comments,
  Validation,
  AllExceptBorders,
  ColumnWidths,
  FormulasAndNumberFormats,
  ValuesAndNumberFormats,
};

// Names are matched exactly, case included. `notes` is a second spelling of `comments`, hence
// eleven names for ten values.
constexpr std::array<std::pair<std::string_view, What>, 11> kWhatNames{{
    {"all", What::All},
    {"formulas", What::Formulas},
    {"values", What::Values},
    {"formats", What::Formats},
    {"comments", What::Comments},
    {"notes", What::Comments},
    {"validation", What::Validation},
    {"allExceptBorders", What::AllExceptBorders},
    {"columnWidths", What::ColumnWidths},
    {"formulasAndNumberFormats", What::FormulasAndNumberFormats},
    {"valuesAndNumberFormats", What::ValuesAndNumberFormats},
}};

// The order matters: apply_operation uses the numeric value as an index into its table of operator
// characters.
enum class Operation : std::uint8_t { None, Add, Subtract, Multiply, Divide };

Operation operation_named(std::string_view name) {
  if (name == "add") return Operation::Add;
  if (name == "subtract") return Operation::Subtract;
  if (name == "multiply") return Operation::Multiply;
  if (name == "divide") return Operation::Divide;
  return Operation::None;  // any other text pastes unchanged
}

// Tiling stops at selections of this many cells.
constexpr std::uint64_t kMaxTiledCells = 4'000'000;

// An absent `what` leaves the plan at All, and an absent `operation` counts as none. `at` stays
// unresolved here because reading it as a cell needs the target sheet, which is settled later.
struct PasteSpecialParams {
  std::optional<std::string> what;
  std::optional<std::string> operation;
  bool skip_blanks = false;
  bool transpose = false;
  bool link = false;
  AnyParam at;
  std::optional<SheetParam> sheet;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PasteSpecialParams;
    static const jsonbook::RecordTable table(
        "PasteSpecialParams", {param<&P::what>("what"), param<&P::operation>("operation"),
                               param<&P::skip_blanks>("skipBlanks"), param<&P::transpose>("transpose"),
                               param<&P::link>("link"), param<&P::at>("at"), param<&P::sheet>("sheet")});
    return table.spec();
  }
};

// Everything a paste decides before its transaction.
struct PastePlan {
  // Both pointers borrow from the engine's clipboard. The source sheet belongs to the record's
  // snapshot, not to the live document, so cells already pasted do not change what is still to be
  // read.
  const Clipboard* record = nullptr;
  const model::Sheet* source_sheet = nullptr;
  What what = What::All;
  Operation operation = Operation::None;
  bool skip_blanks = false;
  bool transpose = false;
  bool link = false;
  std::size_t target_sheet = 0;
  /// The copied sheet's position and name in the document now (same document only).
  std::size_t home_sheet = 0;
  // Links and moved references use this live name, which can differ from the snapshot's if the
  // sheet was renamed after the copy. It stays empty when no live sheet is found.
  std::string home_name;
  core::CellRef anchor;
  std::uint64_t tiles_down = 1;
  std::uint64_t tiles_across = 1;
  bool same_document = false;
  // True only for a cut pasted with `what` All into its own document. Any other paste of a cut
  // record acts as a copy and leaves the source cells in place.
  bool cut_move = false;
};

// Formats is left out because it changes only the style; transfer lets it through by a separate
// test.
bool transfers_content(What w) {
  return w == What::All || w == What::AllExceptBorders || w == What::Formulas ||
         w == What::FormulasAndNumberFormats || w == What::Values || w == What::ValuesAndNumberFormats;
}

// A value read as a number for an operation; none when it is not numeric.
std::optional<double> operand(const core::Value& v) {
  // A blank counts as 0, so adding 5 to it gives 5 and dividing it by 4 gives 0.
  if (v.is_empty()) return 0.0;
  if (v.is_number()) return v.as_number();
  if (v.is_text()) return core::parse_number_trimmed(v.as_text());
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  if (v.is_array()) {
    // An array is represented by its top-left element, read by the same rules; one without
    // elements counts as 0.
    const core::Array& a = v.as_array();
    if (a.rows() == 0 || a.cols() == 0) return 0.0;
    return operand(a.at(0, 0));
  }
  return std::nullopt;
}

// Keeps infinities and NaN out of cells: 1e200 times 1e200 overflows and becomes a Num error. The
// comparison with 0.0 also matches negative zero, which is replaced by plain zero.
core::Value finite_or_num(double x) {
  if (!std::isfinite(x)) return core::Value::error(core::CellError::Num);
  return core::Value::number(x == 0.0 ? 0.0 : x);
}

// Serves a single run, since the cut maps are filled once and target_ is given up at the end of a
// move. The plan, the transaction and the clipboard's snapshot are held by reference and must
// outlive it.
class Paster {
 public:
  Paster(const PastePlan& plan, Txn& txn) : plan_(plan), txn_(txn), source_(*plan.record->source) {}

  EngineResult<void> run() {
    const Clipboard& rec = *plan_.record;
    const core::RangeRef block = rec.block;
    // The whole block is lifted before any write because the destination may overlap it. When
    // A1:A3 moves to A2, clearing the source afterwards would wipe the new A2 and A3.
    if (plan_.cut_move) TB_TRY_STATUS(take_cut_cells());
    if (plan_.target_sheet >= txn_.workbook.sheets.size()) {
      return std::unexpected(failed_error_from_str("no such sheet"));
    }
    // Taken only after the cut, which may have made a fresh copy of this same sheet; an earlier
    // pointer could refer to the replaced one.
    target_ = &model::sheet_make_mut(txn_.workbook.sheets[plan_.target_sheet]);
    const std::uint64_t rows = block.row_count();
    const std::uint64_t cols = block.col_count();
    // Size of one tile on the target. A block of 2 rows by 3 columns covers 3 rows by 2 columns
    // when transposed, and the source cell at offset (0, 2) lands at offset (2, 0).
    const std::uint64_t bh = plan_.transpose ? cols : rows;
    const std::uint64_t bw = plan_.transpose ? rows : cols;
    for (std::uint64_t t = 0; t < plan_.tiles_down; ++t) {
      for (std::uint64_t u = 0; u < plan_.tiles_across; ++u) {
        for (std::uint64_t i = 0; i < rows; ++i) {
          for (std::uint64_t j = 0; j < cols; ++j) {
            const std::uint64_t di = plan_.transpose ? j : i;
            const std::uint64_t dj = plan_.transpose ? i : j;
            const std::uint64_t row = plan_.anchor.row + bh * t + di;
            const std::uint64_t col = plan_.anchor.col + bw * u + dj;
            // Cells past the last row or column are dropped and the rest are still pasted. The
            // sums are 64-bit, so this test comes before anything is narrowed to 32 bits.
            if (row > core::kLastRow || col > core::kLastCol) continue;
            const core::CellRef src{static_cast<std::uint32_t>(block.start.row + i),
                                    static_cast<std::uint32_t>(block.start.col + j)};
            paste_cell(src, {static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col)});
          }
        }
      }
    }
    // Merges have to be placed before the reference rewrite, which clears target_. A transposed
    // paste brings none, since place_merges shifts ranges without turning them.
    if ((plan_.what == What::All || plan_.what == What::Formats) && !plan_.transpose) place_merges();
    // Runs once the moved formulas are in place, so that their own references are adjusted along
    // with those in the rest of the workbook.
    if (plan_.cut_move) rewrite_moved_references();
    // The selection becomes the pasted area with all its tiles: a block of 2 rows by 1 column,
    // repeated 2 down and 3 across from B2, selects B2:D5.
    const core::CellRef end = plan_.anchor.offset_clamped(static_cast<std::int64_t>(bh * plan_.tiles_down) - 1,
                                                          static_cast<std::int64_t>(bw * plan_.tiles_across) - 1);
    txn_.selection = Selection{{core::RangeRef{plan_.anchor, end}}, plan_.anchor, plan_.anchor};
    return {};
  }

 private:
  // `cell` is absent where the sheet stores none, while `shown` can still hold a value there, such
  // as a spilled result. Pasting values therefore reads `shown`, and pasting formulas reads
  // `cell`.
  struct Source {
    std::optional<model::Cell> cell;
    core::Value shown;
    std::shared_ptr<const model::CellPicture> picture;
  };

  // The cut block leaves its sheet: cells, pictures, comments and merges inside it. The
  // moved cells are the source of the paste.
  EngineResult<void> take_cut_cells() {
    const Clipboard& rec = *plan_.record;
    if (plan_.home_sheet >= txn_.workbook.sheets.size()) {
      return std::unexpected(failed_error_from_str("no such sheet"));
    }
    model::Sheet& from = model::sheet_make_mut(txn_.workbook.sheets[plan_.home_sheet]);
    // Pictures and comments are copied out before the block is emptied, because gather and
    // source_comment serve a move from these maps.
    for (auto& [at, picture] : collect_cell_entries_in_rect(from.cell_pictures, rec.block)) cut_pictures_[at] = picture;
    for (auto& [at, comment] : collect_cell_entries_in_rect(from.comments, rec.block)) cut_comments_[at] = comment;
    erase_entries_inside(from.comments, rec.block);
    cut_merges_ = collect_ranges_inside_rect(from.merges, rec.block);
    retain_ranges_not_inside(from.merges, rec.block);
    for (model::PlacedCell& placed : from.remove_range(rec.block)) {
      // The vacated positions are reported here, since paste_cell reports only the cells it
      // writes.
      txn_.changed.push_back({plan_.home_sheet, placed.row, placed.col});
      cut_cells_.emplace(core::CellRef{placed.row, placed.col}, std::move(placed.cell));
    }
    return {};
  }

  Source gather(core::CellRef at) const {
    Source s;
    if (plan_.cut_move) {
      if (auto it = cut_cells_.find(at); it != cut_cells_.end()) s.cell = it->second;
      if (auto it = cut_pictures_.find(at); it != cut_pictures_.end()) s.picture = it->second;
      // Spilled values are not cells: they stay readable in the snapshot.
      s.shown = s.cell ? s.cell->value : plan_.source_sheet->value_at(at.row, at.col);
    } else {
      s.cell = plan_.source_sheet->cell(at.row, at.col);
      s.shown = plan_.source_sheet->value_at(at.row, at.col);
      if (auto it = plan_.source_sheet->cell_pictures.find(at); it != plan_.source_sheet->cell_pictures.end()) {
        s.picture = it->second;
      }
    }
    return s;
  }

  // Null when the position has no comment. The pointer leads into the cut map or the snapshot,
  // neither of which changes while cells are being pasted.
  const model::Comment* source_comment(core::CellRef at) const {
    if (plan_.cut_move) {
      auto it = cut_comments_.find(at);
      return it == cut_comments_.end() ? nullptr : &it->second;
    }
    auto it = plan_.source_sheet->comments.find(at);
    return it == plan_.source_sheet->comments.end() ? nullptr : &it->second;
  }

  // A style id has meaning only within its own workbook. Between documents the style is interned
  // in the target's table and the pair of ids remembered, so a thousand cells sharing one style
  // intern it once.
  std::uint32_t map_style(std::uint32_t id) {
    if (plan_.same_document) return id;
    if (auto it = style_map_.find(id); it != style_map_.end()) return it->second;
    const std::uint32_t mapped = txn_.workbook.styles.intern(source_.styles.get(id));
    style_map_.emplace(id, mapped);
    return mapped;
  }

  // Fits a formula to its new place. Copied two rows down and one column right, a relative A1
  // becomes B3. Moved, it keeps its positions here, and rewrite_moved_references later adjusts
  // those that point at moved cells. Without an expression tree nothing is returned, and transfer
  // falls back to the stored value.
  std::optional<model::Formula> rebase_formula(const model::Formula& formula, core::CellRef src, core::CellRef dst) {
    std::optional<formula::Expr> tree = formula.expr();
    if (!tree) return std::nullopt;
    if (!plan_.cut_move) {
      return model::Formula::from_expr(std::move(*tree).offset_references(
          std::int64_t{dst.row} - src.row, std::int64_t{dst.col} - src.col));
    }
    if (plan_.target_sheet != plan_.home_sheet) {
      // Moved to another sheet, a reference without a sheet keeps pointing at the source sheet.
      const std::string home = plan_.home_name;
      *tree = std::move(*tree).rewrite([&](formula::Expr&& node) {
        if (auto* ref = node.get_if<formula::Reference>();
            ref != nullptr && std::holds_alternative<formula::NoSheet>(ref->sheet)) {
          ref->sheet = formula::SingleSheet{home};
        }
        return std::move(node);
      });
    }
    model::Formula out = model::Formula::from_expr(std::move(*tree));
    // The array range is held beside the expression, so it has to be shifted separately by the
    // distance of the move. If either corner would leave the sheet, the formula goes on without a
    // range.
    if (formula.array) {
      const core::RangeRef a = *formula.array;
      const std::int64_t dr = std::int64_t{dst.row} - src.row;
      const std::int64_t dc = std::int64_t{dst.col} - src.col;
      std::optional<core::CellRef> s = a.start.offset(dr, dc);
      std::optional<core::CellRef> e = a.end.offset(dr, dc);
      if (s && e) out.array = core::RangeRef{*s, *e}.normalized();
    }
    return out;
  }

  // Gives the reference without the equals sign, which paste_cell adds. A source cell B3 yields
  // `B3` on the copied sheet itself and, for a sheet named Data, `Data!B3` on another.
  std::string link_formula(core::CellRef src) const {
    std::string text;
    if (!plan_.same_document) {
      text = formula::quote_sheet_name(plan_.source_sheet->name) + "!";
    } else if (plan_.target_sheet != plan_.home_sheet) {
      text = formula::quote_sheet_name(plan_.home_name) + "!";
    }
    return text + src.to_a1();
  }

  // Combines the pasted value in `cell` with what the target held before. The target is the left
  // operand, so subtracting a pasted 3 from 10 gives 7.
  void apply_operation(model::Cell& cell, const core::Value& before, const model::FormulaPtr& before_formula,
                       bool any_picture, std::shared_ptr<const model::CellPicture>& picture) {
    // A picture on either side cannot be calculated with: the result is a Value error, and
    // clearing the handle stops paste_cell from placing one.
    if (any_picture) {
      cell.value = core::Value::error(core::CellError::Value);
      picture = nullptr;
      return;
    }
    const core::Value& o = before;
    const core::Value p = cell.value;
    const std::optional<double> on = operand(o);
    const std::optional<double> pn = operand(p);
    const bool p_plain = p.is_empty() || p.is_number();
    // The pasted side must be empty or a number. A pasted boolean or text simply replaces the
    // target, even though operand could read it as a number.
    if (on && pn && (o.is_empty() || o.is_number() || o.is_text()) && p_plain) {
      switch (plan_.operation) {
        case Operation::Add: cell.value = finite_or_num(*on + *pn); break;
        case Operation::Subtract: cell.value = finite_or_num(*on - *pn); break;
        case Operation::Multiply: cell.value = finite_or_num(*on * *pn); break;
        case Operation::Divide:
          // Zero is tested before dividing because finite_or_num would report the infinite result
          // as Num. A blank pasted cell counts as 0 and gives Div0 too.
          cell.value = *pn == 0.0 ? core::Value::error(core::CellError::Div0) : finite_or_num(*on / *pn);
          break;
        case Operation::None: break;
      }
    } else if ((o.is_text() || o.is_error()) && p_plain) {
      // The target's own text or error survives: adding 5 to "Total" leaves "Total".
      cell.value = o;
    }
    // A formula in place is extended, not replaced by a number: `A1+1` multiplied by a pasted 2
    // becomes `=(A1+1)*2`, the brackets keeping its own operators together. This takes precedence
    // over the value worked out above.
    if (before_formula && p_plain && plan_.operation != Operation::None) {
      static constexpr std::array<char, 5> kOps{' ', '+', '-', '*', '/'};
      const std::string text = "=(" + before_formula->text + ")" + kOps[static_cast<std::size_t>(plan_.operation)] +
                               core::format_general_number(p.as_number());
      cell.formula = std::make_shared<const model::Formula>(model::Formula::parse(text));
      cell.value = core::Value();
    }
  }

  void paste_validation(core::CellRef src, core::CellRef dst) {
    // The target's rule is removed even if the source has none, so the cell ends up with the
    // source's rule or with no rule.
    validations_remove_ranges(target_->validations, {core::RangeRef::single(dst)});
    for (const model::Validation& v : plan_.source_sheet->validations) {
      if (!std::ranges::any_of(v.ranges, [&](const core::RangeRef& r) { return r.contains(src); })) continue;
      model::Validation copy = v;
      // Rule formulas are read as seen from the top-left cell of the first range, not from the
      // copied cell. For a rule on B2:B9 copied from B5 to D5, the shift runs from B2 to D5.
      const core::CellRef from = v.ranges.empty() ? src : v.ranges.front().normalized().start;
      copy.ranges = {core::RangeRef::single(dst)};
      copy.f1 = offset_formula_text(v.f1, from, dst);
      if (v.f2) copy.f2 = offset_formula_text(*v.f2, from, dst);
      target_->validations.push_back(std::move(copy));
      break;
    }
  }

  void paste_cell(core::CellRef src_at, core::CellRef dst) {
    const Source src = gather(src_at);
    const What what = plan_.what;
    // A cell is blank only if it shows nothing and has neither picture nor formula, so a formula
    // with an empty result is still pasted. A skipped target is not reported as changed.
    if (plan_.skip_blanks && !src.picture && src.shown.is_empty() && !(src.cell && src.cell->formula)) return;
    const std::optional<model::Cell> target_cell = target_->cell(dst.row, dst.col);
    const model::Cell before = target_cell.value_or(model::Cell{});
    std::shared_ptr<const model::CellPicture> target_picture;
    if (auto it = target_->cell_pictures.find(dst); it != target_->cell_pictures.end()) target_picture = it->second;
    // Starting from the old cell keeps whatever `what` leaves out: pasting values, for example,
    // preserves the format in place.
    model::Cell cell = before;
    std::shared_ptr<const model::CellPicture> picture = target_picture;

    if (plan_.link) {
      cell.formula = std::make_shared<const model::Formula>(model::Formula::parse("=" + link_formula(src_at)));
      cell.value = core::Value();
      picture = nullptr;
    } else {
      transfer(src, src_at, dst, before, cell, picture);
      const bool operates = what == What::All || what == What::Formulas || what == What::Values ||
                            what == What::ValuesAndNumberFormats;
      // A pasted formula is not combined with anything. `picture` already holds the source's
      // picture by now, which is why the target's is tested as well.
      if (operates && plan_.operation != Operation::None && !cell.formula) {
        apply_operation(cell, before.value, before.formula, picture || target_picture, picture);
      }
      if (what == What::All || what == What::Validation || what == What::AllExceptBorders) {
        paste_validation(src_at, dst);
      }
    }
    if (what == What::All || what == What::Comments) {
      // A source cell without a comment leaves the target's comment alone.
      if (const model::Comment* comment = source_comment(src_at)) target_->comments[dst] = *comment;
    }
    if (what == What::ColumnWidths) {
      if (auto it = plan_.source_sheet->cols.find(src_at.col); it != plan_.source_sheet->cols.end()) {
        target_->cols[dst.col] = it->second;
      }
    }
    // Comments and column widths are stored outside the cell, so for these two the cell itself is
    // not written.
    if (what != What::Comments && what != What::ColumnWidths) {
      target_->set_cell(dst.row, dst.col, std::move(cell));
      if (picture) target_->place_picture_in_cell(dst.row, dst.col, picture);
    }
    txn_.changed.push_back({plan_.target_sheet, dst.row, dst.col});
  }

  // Puts the chosen parts of the source into `cell` and `picture`. For comments, validation and
  // column widths it returns with both untouched, so they still hold the target's own.
  void transfer(const Source& src, core::CellRef src_at, core::CellRef dst, const model::Cell& before,
                model::Cell& cell, std::shared_ptr<const model::CellPicture>& picture) {
    const What what = plan_.what;
    if (!transfers_content(what) && what != What::Formats) return;
    const std::uint32_t src_style = src.cell ? src.cell->style : 0;
    if (what == What::Formats) {
      cell.style = map_style(src_style);
      return;
    }
    picture = src.picture;
    // The text's runs travel with the cell as a whole, never with its value alone.
    cell.rich = nullptr;
    if (what == What::Values || what == What::ValuesAndNumberFormats) {
      cell.value = src.shown;
      cell.formula = nullptr;
    } else {
      std::optional<model::Formula> rebased;
      if (src.cell && src.cell->formula) rebased = rebase_formula(*src.cell->formula, src_at, dst);
      // The stored result belongs to the old position and is not carried along with a rebased
      // formula. Otherwise the value and its text runs are taken together.
      if (rebased) {
        cell.formula = std::make_shared<const model::Formula>(std::move(*rebased));
        cell.value = core::Value();
      } else {
        cell.formula = nullptr;
        cell.value = src.cell ? src.cell->value : core::Value();
        if (src.cell) cell.rich = src.cell->rich;
      }
    }
    if (what == What::All || what == What::AllExceptBorders) {
      cell.style = map_style(src_style);
      if (what == What::AllExceptBorders) {
        // The style is mapped first so that the id is valid in the target's workbook; the borders
        // come from the cell that was there before.
        cell.style = restyle_pasted_cells(txn_.workbook.styles, cell.style,
                                          txn_.workbook.styles.get(before.style).borders);
      }
    } else if (what == What::FormulasAndNumberFormats || what == What::ValuesAndNumberFormats) {
      // Here the target's style is the base and only the number format comes from the source. It
      // is looked up in source_ because src_style is still an id of that workbook.
      cell.style = restyle_report_cells(txn_.workbook.styles, before.style, source_.styles.get(src_style).num_fmt);
    }
  }

  void place_merges() {
    const Clipboard& rec = *plan_.record;
    // The shift from block to anchor. With a block starting at A1 and pasted at C5, a merge on
    // A1:B1 becomes C5:D5.
    const std::int64_t dr = std::int64_t{plan_.anchor.row} - rec.block.start.row;
    const std::int64_t dc = std::int64_t{plan_.anchor.col} - rec.block.start.col;
    const std::vector<core::RangeRef> merges =
        plan_.cut_move ? cut_merges_ : collect_ranges_inside_rect(plan_.source_sheet->merges, rec.block);
    for (const core::RangeRef& m : merges) {
      std::optional<core::CellRef> a = m.start.offset(dr, dc);
      std::optional<core::CellRef> b = m.end.offset(dr, dc);
      if (!a || !b) continue;
      const core::RangeRef moved{*a, *b};
      // Merges that touch the new one are removed first, since merged ranges must not overlap.
      std::erase_if(target_->merges,
                    [&](const core::RangeRef& t) { return core::RangeRef::intersect(t, moved).has_value(); });
      target_->merges.push_back(moved);
    }
  }

  void rewrite_moved_references() {
    const Clipboard& rec = *plan_.record;
    const core::RangeRef b = rec.block;
    // Built before the rewrite because it needs the target's name, and target_ is given up just
    // below.
    const formula::RefEdit edit =
        plan_.target_sheet == plan_.home_sheet
            ? formula::RefEdit{formula::RefEdit::MoveBlock{b.start.row, b.start.col, b.end.row, b.end.col,
                                                           plan_.anchor.row, plan_.anchor.col}}
            : formula::RefEdit{formula::RefEdit::MoveBlockToSheet{target_->name, b.start.row, b.start.col,
                                                                  b.end.row, b.end.col, plan_.anchor.row,
                                                                  plan_.anchor.col}};
    const std::string from_name = plan_.home_name;
    target_ = nullptr;  // the rewrite may copy sheets afresh
    std::vector<std::string> name_formulas;
    // The old formulas are kept so that, after the rewrite, the names that really changed can be
    // found by comparing position by position.
    for (const model::DefinedName& name : txn_.workbook.names) name_formulas.push_back(name.formula);
    const ReferenceRewrite report = rewrite_workbook_references(txn_.workbook, from_name, edit);
    for (const ReferenceRewrite::Place& p : report.cells) txn_.changed.push_back({p.sheet, p.row, p.col});
    if (!report.names_changed) return;
    // A defined name that moved changes what its readers read: they recalculate, as after an
    // edit of the name, and the rest of the workbook does not.
    std::vector<std::string> moved_names;
    const std::vector<model::DefinedName>& names = txn_.workbook.names;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i >= name_formulas.size() || names[i].formula != name_formulas[i]) moved_names.push_back(names[i].name);
    }
    for (const ChangedCell& cell : formulas::name_reader_cells(txn_.workbook, moved_names)) txn_.changed.push_back(cell);
  }

  const PastePlan& plan_;
  Txn& txn_;
  const model::Workbook& source_;
  // Set by run once the cut is done and null again from the reference rewrite on, so later steps
  // must not use it.
  model::Sheet* target_ = nullptr;
  std::unordered_map<std::uint32_t, std::uint32_t> style_map_;
  std::map<core::CellRef, model::Cell> cut_cells_;
  std::map<core::CellRef, std::shared_ptr<const model::CellPicture>> cut_pictures_;
  std::map<core::CellRef, model::Comment> cut_comments_;
  std::vector<core::RangeRef> cut_merges_;
};

}  // namespace

// The checks come before commit_edit, so a refused paste leaves both document and clipboard as
// they were. An unknown `what` is an error, unlike an unknown operation, which pastes unchanged.
EngineResult<JsonValue> paste_special(Engine& engine, const JsonValue& params) {
  if (!engine.clipboard) return std::unexpected(failed_error_from_str("Nothing to paste."));
  TB_TRY(const PasteSpecialParams p, read_params<PasteSpecialParams>(params));
  PastePlan plan;
  plan.record = &*engine.clipboard;
  const Clipboard& rec = *engine.clipboard;
  if (p.what) {
    const auto* found = std::ranges::find_if(kWhatNames, [&](const auto& e) { return e.first == *p.what; });
    if (found == kWhatNames.end()) {
      return std::unexpected(EngineError::invalid_params_msg("edit.pasteSpecial", "unknown `what`: " + *p.what));
    }
    plan.what = found->second;
  }
  plan.operation = operation_named(p.operation.value_or("none"));
  plan.skip_blanks = p.skip_blanks;
  plan.transpose = p.transpose;
  plan.link = p.link;
  if (plan.link && !rec.areas.empty()) return std::unexpected(multiple_selections_error());
  TB_TRY(plan.target_sheet, resolve_sheet(engine, p.sheet, std::nullopt));
  TB_TRY(const Document* doc, engine.active_document());
  plan.same_document = rec.document == doc->id;
  // A link into another workbook would name only a sheet, and so point into this one.
  if (plan.link && !plan.same_document) {
    return std::unexpected(failed_error_from_str("Links can only be pasted into the workbook they were copied from."));
  }
  // Only the last range of a multiple selection counts; the active cell stands in when there is no
  // range.
  const core::RangeRef selected = doc->selection.ranges.empty() ? core::RangeRef::single(doc->selection.active)
                                                                 : doc->selection.ranges.back().normalized();
  TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", plan.target_sheet));
  // An explicit `at` wins over the selection and also rules out tiling below.
  plan.anchor = at.value_or(selected.start);
  plan.cut_move = plan.same_document && rec.cut && plan.what == What::All;

  const std::uint64_t bh = plan.transpose ? rec.block.col_count() : rec.block.row_count();
  const std::uint64_t bw = plan.transpose ? rec.block.row_count() : rec.block.col_count();
  const std::uint64_t h = selected.row_count();
  const std::uint64_t w = selected.col_count();
  // A moved cut lands once: its cells exist only in one place.
  if (!plan.cut_move && !at && h % bh == 0 && w % bw == 0 && h * w > 1 && !selected.spans_all_rows() &&
      !selected.spans_all_columns() && h * w <= kMaxTiledCells) {
    // A block of 2 rows by 1 column on a selection of 4 rows by 3 columns gives 2 tiles down and 3
    // across. A selection of 5 rows is no whole multiple, so the block lands once at the anchor.
    plan.tiles_down = h / bh;
    plan.tiles_across = w / bw;
  }
  if (rec.sheet >= rec.source->sheets.size()) {
    return std::unexpected(failed_error_from_str("The copied sheet no longer exists."));
  }
  plan.source_sheet = rec.source->sheets[rec.sheet].get();
  // A cut moves cells off, and a link names, the copied sheet as it stands now.
  if (plan.same_document) {
    const std::optional<std::size_t> home = copied_sheet_now(rec, *doc->workbook);
    // A plain copy can still be pasted after its sheet was deleted, because the snapshot supplies
    // the cells.
    if (!home && (plan.cut_move || plan.link)) {
      return std::unexpected(failed_error_from_str("The copied sheet no longer exists."));
    }
    if (home) {
      plan.home_sheet = *home;
      plan.home_name = doc->workbook->sheets[*home]->name;
    }
  }

  TB_TRY_STATUS(engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    Paster paster(plan, txn);
    if (EngineResult<void> done = paster.run(); !done) return std::unexpected(std::move(done).error());
    return JsonValue();
  }));
  // A moved cut can be pasted once. The reset waits until the commit has succeeded, because the
  // plan's pointers lead into this record; a failed paste returns earlier and keeps it.
  if (plan.cut_move) engine.clipboard.reset();
  TB_TRY(const Document* after, engine.active_document());
  JsonValue result = JsonValue::object();
  // Reports the area that run selected through the transaction, which the document holds after the
  // commit.
  result["pasted"] = ranges_to_a1_list(after->selection.ranges);
  return result;
}

namespace {

// edit.clearClipboard (Cancel Copy): drops the clipboard record and the format painter's
// pick-up, without the edit transaction.
EngineResult<JsonValue> run_clear_clipboard(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  engine.clipboard.reset();
  engine.format_pick.reset();
  return JsonValue();
}

}  // namespace

namespace edit {

// Clearing the clipboard is not undoable because it makes no document edit. It requires only an
// open workbook, so it can also be run with nothing on the clipboard.
std::vector<CommandSpec> paste_special_rows() {
  return {
      {.id = "edit.pasteSpecial", .label = "Paste Special…", .menu = {"Home", "Clipboard"},
       .params = "{what: all|formulas|values|formats|comments|validation|allExceptBorders|columnWidths|"
                 "formulasAndNumberFormats|valuesAndNumberFormats, operation?: none|add|subtract|multiply|divide, "
                 "skipBlanks?, transpose?, link?}",
       .enabled = enabled_when_clipboard, .run = paste_special, .params_spec = &PasteSpecialParams::record_spec},
      {.id = "edit.clearClipboard", .label = "Cancel Copy", .params = "{}",
       .enabled = enabled_when_workbook_open, .run = run_clear_clipboard, .undoable = false,
       .params_spec = &NoParams::record_spec},
  };
}

}  // namespace edit
}  // namespace tabulon::engine
