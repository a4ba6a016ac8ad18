// The one-line record notation of model records in the check's difference texts: a record
// is its name and its fields in key order, enumerations their variant names, texts quoted
// with backslash escapes, so every record prints on one line. Names, keys and field order
// all come from the JSON workbook form's descriptions of the records.
//
//   record_text(core::RangeRef{{0, 0}, {9, 2}});
//       // RangeRef { start: CellRef { row: 0, col: 0 }, end: CellRef { row: 9, col: 2 } }
//   record_text(model::Color::theme(4, -250));        // Theme(4, -250)
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/jsonbook/records.hpp"

namespace tabulon::check {

/// A text in double quotes: backslash and quote escaped, tab, CR, LF and NUL as \t \r \n \0,
/// other control, unprintable and combining characters as \u{hex}.
[[nodiscard]] std::string record_quote(std::string_view text);
/// Shortest digits that read back: positional with at least one decimal ("11.0", "0.25"),
/// or exponent form from 1e16 up and below 1e-4 ("1e16", "1.5e-5").
[[nodiscard]] std::string record_float(double value);
[[nodiscard]] std::string record_float(float value);

/// Writes what a value shows in the record notation: "Name { a: x, b: y }", "Rgb(255)",
/// "Some(\"x\")", "[a, b]", "(a, b)".
class RecordNotation final : public jsonbook::ValueVisitor {
 public:
  [[nodiscard]] std::string take() { return std::move(out_); }

  void boolean(bool value) override;
  void integer(std::int64_t value) override;
  void unsigned_integer(std::uint64_t value) override;
  void real(double value) override;
  void real(float value) override;
  void text(std::string_view value) override;
  void unit(std::string_view name) override;
  void begin_tuple(std::string_view name) override;
  void end_tuple() override;
  void begin_record(std::string_view name) override;
  void key(std::string_view key) override;
  void end_record() override;
  void begin_list() override;
  void end_list() override;

 private:
  // Before each value: the separator from the value before it in the same tuple or list.
  void next_value();

  std::string out_;
  std::vector<bool> first_;  // per open tuple, list or record: nothing written in it yet
  bool after_key_ = false;
};

/// The notation of any value the JSON workbook form describes (records, colours, rules,
/// enumerations, lists of them).
template <class T>
  requires jsonbook::Showable<T>
[[nodiscard]] std::string record_text(const T& value) {
  RecordNotation notation;
  jsonbook::show_value(notation, value);
  return notation.take();
}
/// A list: "[", the elements joined by ", ", "]".
template <class T>
  requires jsonbook::Showable<T>
[[nodiscard]] std::string record_text(std::span<const T> items) {
  RecordNotation notation;
  notation.begin_list();
  for (const T& item : items) jsonbook::show_value(notation, item);
  notation.end_list();
  return notation.take();
}

/// The variant name of a chart kind ("ColumnClustered", "Pie", …).
[[nodiscard]] std::string_view chart_kind_name(model::ChartKind kind);

}  // namespace tabulon::check
