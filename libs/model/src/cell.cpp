/*
 * Makes formula cells, gives a cell's text for editing and compares cells, trying pointers before
 * the objects behind them.
 */
#include "tabulon/model/cell.hpp"

#include "tabulon/model/formula.hpp"

namespace tabulon::model {

Cell Cell::from_formula(Formula formula) {
  return Cell{core::Value{}, share(std::move(formula)), 0};
}

std::string Cell::edit_text() const {
  if (formula) return "=" + formula->text;
  if (value.is_text()) return std::string(value.as_text());
  if (value.is_error()) return std::string(value.as_error().text());
  auto text = value.to_text();
  return text ? std::move(*text) : std::string();
}

// The runs apply only while their text still equals the plain value.
bool Cell::runs_fit() const {
  return rich && !formula && value.is_text() && rich->text() == value.as_text();
}

bool operator==(const Cell& a, const Cell& b) {
  if (a.style != b.style || !(a.value == b.value)) return false;
  if (a.rich != b.rich && (!a.rich || !b.rich || !(*a.rich == *b.rich))) return false;
  if (a.formula == b.formula) return true;
  // The pointers differ here, so at most one of them is null.
  if (!a.formula || !b.formula) return false;
  return *a.formula == *b.formula;
}

}  // namespace tabulon::model
