// The JSON text reader beneath every record reader: whitespace, literals, numbers, strings,
// positions, the nesting budget and the syntax messages, read in one forward pass.
//
//   Reader reader(R"({"size": 11})");
//   TB_TRY(bool more, reader.has_next_key(first));   // at the key's opening quote
//   TB_TRY(float size, reader.read_f32());            // "number out of range" beyond f32
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/jsonbook/read_error.hpp"

namespace tabulon::jsonbook {

/// Where the text comes from. `Parsed`: the text of a value already parsed (command
/// parameters, dialog state): messages carry no position, there is no nesting budget, and
/// enumerations and array forms use the parsed-value messages.
enum class Source : std::uint8_t { Text, Parsed };

/// A JSON number as classified by the reader.
struct Number {
  /// Unsigned: 0 to 2^64-1. Negative: -2^63 to -1. Float: everything else, -0 and 1.0 included.
  enum class Kind : std::uint8_t { Unsigned, Negative, Float };
  Kind kind = Kind::Unsigned;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

/// "integer `300`", "floating point `1.0`".
[[nodiscard]] std::string describe_number(const Number& number);
/// The float rule of value descriptions: 1.0, -0.0, 0.001234, 1e20, 1.5e-7.
[[nodiscard]] std::string describe_float(double value);
/// A described string shows at most this many characters.
inline constexpr std::size_t kMaxDescribedChars = 200;
/// "string \"a\\tb\"": the decoded text quoted with debug escapes; past `kMaxDescribedChars`
/// characters it ends "…\" (cut from N bytes)".
[[nodiscard]] std::string describe_string(std::string_view utf8);

class Reader {
 public:
  static constexpr int kNestingBudget = 128;

  explicit Reader(std::string_view input, Source source = Source::Text) noexcept
      : input_(input), source_(source), budget_(source == Source::Text ? kNestingBudget : 1 << 30) {}

  [[nodiscard]] Source source() const noexcept { return source_; }
  [[nodiscard]] bool is_parsed() const noexcept { return source_ == Source::Parsed; }
  /// Workbook files written `null` for numbers that were not finite, so by default a text
  /// reads them back as NaN; documents that never held such numbers refuse them instead.
  [[nodiscard]] bool null_numbers_read_as_nan() const noexcept { return null_as_nan_ && !is_parsed(); }
  void refuse_null_numbers() noexcept { null_as_nan_ = false; }
  [[nodiscard]] std::size_t offset() const noexcept { return pos_; }
  /// The whole text read.
  [[nodiscard]] std::string_view input() const noexcept { return input_; }
  /// Units of the nesting budget left.
  [[nodiscard]] int budget() const noexcept { return budget_; }

  // ---- Bytes -------------------------------------------------------------------------
  void skip_ws() noexcept {
    while (pos_ < input_.size()) {
      const char c = input_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return;
      ++pos_;
    }
  }
  /// The byte at the position, or -1 at the end.
  [[nodiscard]] int peek() const noexcept {
    return pos_ < input_.size() ? static_cast<unsigned char>(input_[pos_]) : -1;
  }
  /// Whitespace skipped, the next byte or -1.
  [[nodiscard]] int peek_ws() noexcept {
    skip_ws();
    return peek();
  }
  void take() noexcept { ++pos_; }
  /// Back to an offset seen before (a parsed value looked over twice).
  void rewind(std::size_t offset) noexcept { pos_ = offset; }

  // ---- Errors ------------------------------------------------------------------------
  /// An error at the bytes taken so far (a value read to its end, a closing bracket taken,
  /// the end of the text).
  [[nodiscard]] ReadError error(std::string message) const;
  /// An error at the byte looked at but not taken.
  [[nodiscard]] ReadError error_at_peek(std::string message) const;
  /// Gives a message error the position where the reader stands; keeps one it already has.
  void place(ReadError& error) const;

  // ---- Nesting -----------------------------------------------------------------------
  /// Takes one unit for the bracket or brace looked at; "recursion limit exceeded" at it.
  [[nodiscard]] ReadStatus enter();
  void leave() noexcept { ++budget_; }

  // ---- Tokens (each at the token's first byte, whitespace already skipped) ------------
  /// Takes a string; the decoded text stays valid until the next string is read.
  /// `check_utf8`: bytes must form UTF-8 ("invalid unicode code point" at the closing quote).
  [[nodiscard]] ReadResult<std::string_view> take_string(bool check_utf8 = true);
  /// Takes a number; `single` converts decimal text straight to the nearest f32.
  [[nodiscard]] ReadResult<Number> take_number(bool single = false);
  /// Takes `null`, `true` or `false` whose first letter is looked at; "expected ident".
  [[nodiscard]] ReadStatus take_literal(std::string_view word);

  // ---- Values (each skips whitespace first; "EOF while parsing a value" at the end) ----
  [[nodiscard]] ReadResult<bool> read_bool();
  /// A string; borrowed until the next string is read.
  [[nodiscard]] ReadResult<std::string_view> read_str();
  /// An integer within [0, max] ("u8", "u16", "u32", "u64", "usize").
  [[nodiscard]] ReadResult<std::uint64_t> read_unsigned(std::uint64_t max, std::string_view expect);
  /// An integer within [min, max] ("i16").
  [[nodiscard]] ReadResult<std::int64_t> read_signed(std::int64_t min, std::int64_t max, std::string_view expect);
  [[nodiscard]] ReadResult<double> read_f64();
  [[nodiscard]] ReadResult<float> read_f32();
  /// At `null` (whitespace skipped): takes it and says true; otherwise leaves the value.
  [[nodiscard]] ReadResult<bool> take_null_if_present();

  /// "invalid type: {found}, expected {expect}" for the value at hand, read to its end first
  /// (an array or object is not entered); the value's own syntax error wins.
  [[nodiscard]] ReadError invalid_type(std::string_view expect);
  /// Describes the value at hand, reading a scalar to its end: "integer `5`", "sequence".
  [[nodiscard]] ReadResult<std::string> describe_value();

  /// Skips one value of any kind and depth without building anything; takes no budget.
  [[nodiscard]] ReadStatus skip_value();

  // ---- Containers ----------------------------------------------------------------------
  /// Inside an array: true before a further element (its comma taken), false at the
  /// closing bracket (not taken).
  [[nodiscard]] ReadResult<bool> has_next_element(bool& first);
  /// Inside an object: true at a member's opening quote, false at the closing brace (not taken).
  [[nodiscard]] ReadResult<bool> has_next_key(bool& first);
  /// Inside an object whose keys are unsigned 32-bit numbers written as strings: the next
  /// key (the reader then stands before its colon), or none at the closing brace (not taken).
  [[nodiscard]] ReadResult<std::optional<std::uint32_t>> read_numeric_key(bool& first);
  /// Whitespace and the colon after a key.
  [[nodiscard]] ReadStatus take_colon();
  /// After the last element a fixed-length array wants: its closing bracket. `read`: the
  /// elements read, for the parsed-value message about surplus elements.
  [[nodiscard]] ReadStatus close_array(std::size_t read);
  /// Only whitespace may follow the document's value.
  [[nodiscard]] ReadStatus finish();

 private:
  [[nodiscard]] ReadStatus take_escape(std::string& out);
  [[nodiscard]] ReadResult<unsigned> take_hex4();
  [[nodiscard]] ReadStatus skip_string();
  [[nodiscard]] ReadStatus skip_number();
  [[nodiscard]] ReadStatus skip_scalar(int c);

  std::string_view input_;
  std::size_t pos_ = 0;
  Source source_;
  int budget_;
  bool null_as_nan_ = true;
  std::string scratch_;
  std::vector<char> stack_;  ///< open brackets of `skip_value`
};

/// The failure of a member key that is not a cell's A1 text: "invalid cell reference `{key}`"
/// at the reader's place.
[[nodiscard]] ReadError invalid_cell_reference_error(const Reader& reader, std::string_view key);

}  // namespace tabulon::jsonbook
