// The reader of a worksheet's rows and cells: one per pass over the sheet's data, or one per
// piece of it when the data is read in pieces (sheet_pieces.cpp), each piece's then handed to
// the whole sheet's.
//
//   SheetReader reader(ctx, sheet);
//   parse_xml(text, kRowElement, [&](XmlElement&& row) { return reader.read_row(row); });
//   reader.apply_row_heights();  // once the sheet's default row height is read
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "workbook/cell_sink.hpp"
#include "workbook/read_context.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/formula/row_template.hpp"
#include "tabulon/model/formula.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

inline constexpr std::uint32_t kMaxRow = core::kLastRow;
inline constexpr std::uint32_t kMaxCol = core::kLastCol;

/// The master of a shared-formula group: later cells of the group reuse its tree, shifted.
struct SharedMaster {
  model::SharedExpr tree;  ///< null when the master's text did not parse
  std::uint32_t row = 0, col = 0;
  bool legacy = false;
  model::FormulaPtr same_everywhere;  ///< the master's formula when no reference moves with the cell
  model::FormulaPtr group;            ///< otherwise the group its cells share, anchored at the master
  model::GroupReach reach;            ///< where the group's references stay on the sheet
};

/// Array formulas of more than one cell, for the cells inside them that hold only a cached
/// value. Rows arrive in order, so ranges whose last row has passed are dropped: each cell
/// checks only the arrays still open.
class ArrayIndex {
 public:
  void add(core::RangeRef range) { open_.push_back(range); }
  [[nodiscard]] bool covers_member(std::uint32_t row, std::uint32_t col);

 private:
  std::vector<core::RangeRef> open_;
  std::uint32_t pruned_at_ = 0;
};

/// The rows a reader of one piece of a sheet's data may meet, and what it found that only
/// a reading of the whole sheet can settle (then the piece is thrown away).
struct PieceRows {
  std::uint32_t first = 0, end = 0;  ///< [first, end), whole bands
  bool unsure = false;
  std::vector<std::string> warnings;  ///< given to the workbook in piece order
  /// Members of shared formulas whose master this piece had not met, in reading order.
  struct Pending {
    std::uint32_t row = 0, col = 0, si = 0;
  };
  std::vector<Pending> pending;
};

/// What the reader takes of a `c` element: its attributes (first of each key, as stored) and
/// the first `v`, `f` and `is` children. Views into text that outlives the cell's reading.
/// (The sheet-data scan clears each field by name: a field added here is cleared there too.)
struct CellMarkup {
  std::optional<std::string_view> r, s, t, vm, cm;
  std::optional<std::string_view> v;  ///< the text of `v`
  std::optional<std::string_view> f;  ///< the text of `f`
  std::optional<std::string_view> f_t, f_si, f_ref;
  const XmlElement* is = nullptr;
  /// `r` as the cells' filter read it (row, column), so the cell's reading need not again.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> r_read;

  /// The markup of an element of the tree.
  [[nodiscard]] static CellMarkup of(const XmlElement& c);
};

class SheetReader {
 public:
  /// `piece` is set when reading one piece of the sheet's data.
  SheetReader(WorkbookReadContext& context, model::Sheet& sheet, PieceRows* piece = nullptr)
      : ctx_(context), sheet_(sheet), sink_(sheet), piece_(piece), warnings_(&context.warnings) {}

  /// Where the whole pass's warnings go: a sheet read beside others keeps its own list.
  void warn_into(std::vector<std::string>& warnings) { warnings_ = &warnings; }

  /// Whether a child of the row being parsed is worth keeping until the row ends: a cell past
  /// the grid's last column (or with a reference that does not read) is dropped and counted
  /// at once, so a row of millions of such cells costs no memory.
  [[nodiscard]] bool keep_row_child(const XmlElement& child);
  /// Reads one `row` element: its settings and cells. Fails only in a piece that meets a row
  /// outside its bands.
  [[nodiscard]] XlsxStatus read_row(const XmlElement& row);

  /// A row read cell by cell, as `read_row` reads it: the cells' filter (`keep_cell`, for each
  /// cell in order while the row is open), then the row's start, which gives the row's index
  /// (nothing when the row is dropped), then `read_cell` for each cell kept.
  [[nodiscard]] bool keep_cell(CellMarkup& c);
  [[nodiscard]] XlsxResult<std::optional<std::uint32_t>> start_row(const XmlElement& row);
  void read_cell(const CellMarkup& c, std::uint32_t row_index, std::uint32_t& next_col);

  [[nodiscard]] std::uint64_t rows_seen() const { return rows_seen_; }
  [[nodiscard]] std::uint64_t dropped() const { return dropped_; }

  /// The formula of a shared formula's member at (row, col).
  [[nodiscard]] model::FormulaPtr member_formula(const SharedMaster& master, std::uint32_t row, std::uint32_t col);

  /// The shared-formula masters in force at the end of what this reader read.
  [[nodiscard]] const std::unordered_map<std::uint32_t, SharedMaster>& masters() const { return masters_; }

  /// The run of repeated plain formulas a column's last rows hold when this reader stops: its
  /// formula (the group the run became, or the one formula that could start it) and last row.
  struct RunEnd {
    model::FormulaPtr formula;
    std::uint32_t row = 0;
    model::GroupReach reach;  ///< when `formula` is a group
  };
  /// The runs the next row could join, by column.
  [[nodiscard]] std::unordered_map<std::uint32_t, RunEnd> run_ends() const;

  /// A piece's reader handed over to the whole sheet's: its row settings and heights after
  /// those read before it.
  void take_rows_of(SheetReader& piece);

  /// The cells read with links to kept rich values, handed over once.
  [[nodiscard]] std::vector<std::pair<core::CellRef, std::shared_ptr<const KeptRichValue>>> take_value_links() {
    return std::move(value_links_);
  }

  void warn(std::string text);

  /// Row heights without customHeight, set where they differ from the sheet's default row
  /// height, which the format element after the rows declares.
  void apply_row_heights();

 private:
  XlsxStatus give_up();
  core::Value cell_text(std::string text);
  void read_row_settings(const XmlElement& row, std::uint32_t index);
  core::Value read_value(const CellMarkup& c);
  core::Value read_number(std::string_view text);
  model::RichTextPtr runs_;  // the runs of the text `read_value` gave last, if in runs
  model::FormulaPtr make_formula(std::optional<formula::Expr> tree, std::string_view fallback, bool dynamic);
  model::FormulaPtr read_formula(const CellMarkup& c, bool dynamic, std::uint32_t row, std::uint32_t col);
  model::FormulaPtr join_column_run(std::string_view text, bool dynamic, std::uint32_t row, std::uint32_t col);
  void start_column_run(const model::FormulaPtr& formula, std::string_view text, bool dynamic, std::uint32_t row,
                        std::uint32_t col);
  model::FormulaPtr shifted_previous(std::string_view text, bool dynamic, std::uint32_t row, std::uint32_t col);
  bool prints_as(const formula::Expr& tree, std::int64_t dr, std::int64_t dc, std::string_view text);
  void remember(const model::FormulaPtr& formula, std::string_view text, bool dynamic, std::uint32_t row,
                std::uint32_t col);

  WorkbookReadContext& ctx_;
  model::Sheet& sheet_;  // outlives the reader: the pass that reads into it owns both
  CellSink sink_;
  PieceRows* piece_;  // set when reading one piece of the sheet's data; the piece's job owns it
  std::vector<std::string>* warnings_;
  std::unordered_map<std::uint32_t, SharedMaster> masters_;
  ArrayIndex arrays_;
  // Per column, the run of repeated formulas the next row may join: its group, or the
  // plain formula above that could start one.
  struct ColumnRun {
    model::FormulaPtr formula;
    std::uint32_t row = 0;
    bool dynamic = false;
    model::GroupReach reach;  // when `formula` is a group
    // The formula's tree cut at its relative rows, made when the run is first joined: each
    // next cell's text is checked against it rather than against the tree printed again.
    std::optional<formula::RowTemplate> cut;
    bool cut_made = false;
  };
  std::unordered_map<std::uint32_t, ColumnRun> column_runs_;
  // Shared strings this reader used more than once lately, each as a text of its own: the
  // readers of a sheet's pieces would otherwise all count their uses on the same table
  // entries at once, a shared cache line per string.
  struct RecentString {
    std::uint32_t index = UINT32_MAX;
    bool seen_twice = false;
    core::Value own;
  };
  std::array<RecentString, 64> recent_strings_{};
  const core::Value& shared_text(std::uint32_t index, const core::Value& text);
  std::string printed_;  // reused by prints_as
  model::FormulaPtr previous_;
  bool previous_dynamic_ = false;
  bool previous_relative_ = false;
  std::uint32_t previous_row_ = 0, previous_col_ = 0;
  std::uint64_t rows_seen_ = 0;
  std::uint64_t dropped_ = 0;
  std::vector<std::pair<core::CellRef, std::shared_ptr<const KeptRichValue>>> value_links_;
  std::uint32_t next_row_ = 0;
  std::uint32_t filter_next_col_ = 0;
  // Heights without customHeight: they count only where they differ from the sheet's default
  // row height, which the format element after the rows declares.
  std::vector<std::pair<std::uint32_t, float>> row_heights_;
};

}  // namespace tabulon::xlsx
