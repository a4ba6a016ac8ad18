// One stored cell: its value, an optional shared formula, a style index and, for text in
// runs of several fonts, those runs.
//
//   Cell c{core::Value::number(3), nullptr, 0};
//   Cell f = Cell::from_formula(Formula::parse("=A1+1"));
//   c.is_blank();   // false; Cell{} is blank and is never stored
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tabulon/core/value.hpp"
#include "tabulon/model/rich_text.hpp"

namespace tabulon::model {

struct Formula;

/// A formula shared by every cell (and copy of a cell) that holds it.
using FormulaPtr = std::shared_ptr<const Formula>;

/// A cell: for a formula cell `value` is the formula's last result.
struct Cell {
  core::Value value;
  FormulaPtr formula;
  /// Index into the workbook's style table; 0 is the default style.
  std::uint32_t style = 0;
  /// The text in runs of their own fonts; null for plain text. Stored only with a constant
  /// text equal to the runs' joined text (anything else drops the runs), so typing over the
  /// cell leaves it plain while a copy or move of the whole cell keeps them.
  RichTextPtr rich;

  /// A cell holding the formula, value Empty and style 0.
  [[nodiscard]] static Cell from_formula(Formula formula);

  /// Blank: value Empty, no formula and style 0. Blank cells are not stored.
  [[nodiscard]] bool is_blank() const noexcept {
    return value.is_empty() && !formula && style == 0;
  }
  /// Has content: a value other than Empty, or a formula (a style alone is not content).
  [[nodiscard]] bool has_content() const noexcept { return !value.is_empty() || formula; }

  /// What the cell shows in the editor and the formula bar ("=" and the formula text,
  /// or the value as text).
  [[nodiscard]] std::string edit_text() const;

  /// Whether `rich` may be stored with this cell: a constant text that the runs spell.
  [[nodiscard]] bool runs_fit() const;

  /// Equal values, equal formulas (text, array range and cached tree), the same style and
  /// equal runs.
  friend bool operator==(const Cell& a, const Cell& b);
};

}  // namespace tabulon::model
