// The formula error codes a cell or formula result can hold, with their texts.
//
//   CellError err = CellError::Div0;
//   std::string_view shown = err.text();                     // "#DIV/0!"
//   std::optional<CellError> parsed = CellError::from_text("#n/a");  // CellError::NA
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabulon::core {

/// A formula error: a one-byte code whose display form is always its fixed text.
class CellError {
 public:
  /// The codes in their fixed order; the order is also the order errors sort in.
  enum Code : std::uint8_t {
    Null = 0,         // "#NULL!"
    Div0 = 1,         // "#DIV/0!"
    Value = 2,        // "#VALUE!"
    Ref = 3,          // "#REF!"
    Name = 4,         // "#NAME?"
    Num = 5,          // "#NUM!"
    NA = 6,           // "#N/A"
    GettingData = 7,  // "#GETTING_DATA"
    Spill = 8,        // "#SPILL!"
    Calc = 9,         // "#CALC!"
    Circ = 10,        // "#CIRC!"
    // Errors other programs store for data they fetch (services, linked data types, other
    // workbooks); read from files and kept so that they are written back as they came.
    Connect = 11,     // "#CONNECT!"
    Blocked = 12,     // "#BLOCKED!"
    Unknown = 13,     // "#UNKNOWN!"
    Field = 14,       // "#FIELD!"
    Busy = 15,        // "#BUSY!"
    External = 16,    // "#EXTERNAL!"
  };
  static constexpr int kCount = 17;

  constexpr CellError(Code code) noexcept : code_(code) {}  // NOLINT: implicit on purpose

  /// The code of the error (switch on it).
  constexpr Code code() const noexcept { return code_; }
  /// The display text, e.g. "#N/A".
  std::string_view text() const noexcept;
  /// The alternative's name in the record form, e.g. "Div0".
  std::string_view name() const noexcept;

  /// Reads an error text, ASCII letters in any case, no trimming: "#div/0!" gives Div0.
  static std::optional<CellError> from_text(std::string_view text) noexcept;
  /// Reads a record-form name ("Div0", "NA", ...), exact case.
  static std::optional<CellError> from_name(std::string_view name) noexcept;
  /// The error with the given numeric code, or nothing for a code past the last.
  static std::optional<CellError> from_code(int code) noexcept;

  friend constexpr bool operator==(CellError a, CellError b) noexcept { return a.code_ == b.code_; }

 private:
  Code code_;
};

}  // namespace tabulon::core
