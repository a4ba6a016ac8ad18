// Data-validation rules: what may be entered in a range, with prompt and alert texts.
//
//   Validation v; v.ranges = {range}; v.kind = ValidationKind::List;
//   v.f1 = "Yes,No";
//   sheet.validations.push_back(v);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tabulon/core/cell_ref.hpp"

namespace tabulon::model {

/// The comparison of validation rules and of cell-value format rules.
enum class ValidationOp : std::uint8_t {
  Between, NotBetween, Equal, NotEqual, Greater, Less, GreaterOrEqual, LessOrEqual,
};

enum class ValidationKind : std::uint8_t { Any, Whole, Decimal, List, Date, Time, TextLength, Custom };
enum class ErrorStyle : std::uint8_t { Stop, Warning, Information };

/// A data-validation rule over ranges.
struct Validation {
  std::vector<core::RangeRef> ranges;
  ValidationKind kind = ValidationKind::Any;
  ValidationOp op = ValidationOp::Between;
  std::string f1;                 ///< first value or formula; a List's source
  std::optional<std::string> f2;  ///< second bound of Between / NotBetween
  bool allow_blank = true;
  bool in_cell_dropdown = true;
  std::string input_title;
  std::string input_message;
  bool show_input = true;
  std::string error_title;
  std::string error_message;
  ErrorStyle error_style = ErrorStyle::Stop;
  bool show_error = true;
  friend bool operator==(const Validation&, const Validation&) = default;
};

}  // namespace tabulon::model
