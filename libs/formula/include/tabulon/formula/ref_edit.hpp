// One structural edit of a sheet, as the insert, delete, move and cut-paste commands
// describe it to the reference adjustment.
//
//   RefEdit edit{RefEdit::InsertLines{.at = 2, .count = 1, .columns = false}};
//   Expr moved = std::move(tree).adjust_for_edit("Sheet1", "Sheet1", edit);
//   // A3 became A4; a reference pushed off the sheet became #REF!
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tabulon::formula {

/// A structural edit. Rows and columns are zero-based and inside the sheet limits.
struct RefEdit {
  /// `count` empty rows (columns when `columns`) inserted before line `at`.
  struct InsertLines {
    std::uint32_t at = 0;
    std::uint32_t count = 0;
    bool columns = false;
    friend bool operator==(const InsertLines&, const InsertLines&) = default;
  };
  /// Empty lines inserted before several lines at once, each place named by its line before
  /// the edit: the same as inserting at one place after another from the last place up, in
  /// one pass. Build it with `of`.
  struct InsertLineSet {
    struct Place {
      std::uint32_t at = 0;
      std::uint32_t count = 0;
      std::uint64_t through = 0;  ///< lines inserted at this place and the places before it
      friend bool operator==(const Place&, const Place&) = default;
    };
    std::vector<Place> places;  ///< ascending by `at`, each line once
    bool columns = false;

    /// The set of (line, count) pairs in any order; a line given twice gets both counts.
    static InsertLineSet of(std::span<const std::pair<std::uint32_t, std::uint32_t>> lines, bool columns);
    /// How many lines are inserted before line `x` (at it or above it).
    [[nodiscard]] std::uint64_t before(std::uint32_t x) const;
    friend bool operator==(const InsertLineSet&, const InsertLineSet&) = default;
  };
  /// Lines `at` to `at` + `count` - 1 removed; later lines move back by `count`.
  struct DeleteLines {
    std::uint32_t at = 0;
    std::uint32_t count = 0;
    bool columns = false;
    friend bool operator==(const DeleteLines&, const DeleteLines&) = default;
  };
  /// The block first..last (inclusive) moved on the same sheet so that its top-left cell
  /// lands at (to_row, to_col).
  struct MoveBlock {
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_col = 0;
    std::uint32_t to_row = 0;
    std::uint32_t to_col = 0;
    friend bool operator==(const MoveBlock&, const MoveBlock&) = default;
  };
  /// Empty cells inserted over the block; the cells there shift right when `horizontal`,
  /// else down.
  struct InsertCells {
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_col = 0;
    bool horizontal = false;
    friend bool operator==(const InsertCells&, const InsertCells&) = default;
  };
  /// The block's cells removed; the cells beyond shift left when `horizontal`, else up.
  struct DeleteCells {
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_col = 0;
    bool horizontal = false;
    friend bool operator==(const DeleteCells&, const DeleteCells&) = default;
  };
  /// The block moved to (to_row, to_col) of the sheet named `sheet`.
  struct MoveBlockToSheet {
    std::string sheet;
    std::uint32_t first_row = 0;
    std::uint32_t first_col = 0;
    std::uint32_t last_row = 0;
    std::uint32_t last_col = 0;
    std::uint32_t to_row = 0;
    std::uint32_t to_col = 0;
    friend bool operator==(const MoveBlockToSheet&, const MoveBlockToSheet&) = default;
  };

  std::variant<InsertLines, InsertLineSet, DeleteLines, MoveBlock, InsertCells, DeleteCells, MoveBlockToSheet> edit;

  friend bool operator==(const RefEdit&, const RefEdit&) = default;
};

}  // namespace tabulon::formula
