// Writing JSON text: the one number formatter, the one string escaper and the writer that
// lays out objects and arrays, pretty (one member per line, two blanks per level) or compact.
// Records are written straight from the model with no tree in between; a parsed
// `JsonValue` prints through the same formatter and escaper (`json_text`).
//
//   JsonWriter w;                       // pretty
//   w.begin_object(); w.key("zoom"); w.u64(100); w.end_object();
//   w.output();                         // "{\n  \"zoom\": 100\n}"
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tabulon::jsonbook {

/// Appends the number text of a 64-bit float: the shortest digits that read back as the
/// same value, fixed form for exponents -5 to 15 ("1.0", "0.00001"), else scientific
/// ("1e+16", "1e-6"); `null` when not finite.
void append_f64(std::string& out, double value);
/// As `append_f64`, with the shortest digits of the 32-bit value and the fixed form for
/// exponents -6 to 12 (0.7f is "0.7", 1e-6f "0.000001", 1e13f "1e+13").
void append_f32(std::string& out, float value);
void append_u64(std::string& out, std::uint64_t value);
void append_i64(std::string& out, std::int64_t value);
/// Appends a text as a quoted JSON string: `"` and `\` escaped, the control bytes as \b \t
/// \n \f \r or \u00xx, everything else (the solidus, 0x7F, UTF-8) as it is. A byte that
/// does not belong to a well-formed UTF-8 character becomes U+FFFD, so the text reads back.
void append_escaped(std::string& out, std::string_view text);

/// Receives a text in pieces, in order; false refuses the piece and stops the writing.
using TextSink = std::function<bool(std::string_view)>;

/// The size of the pieces a streaming writer hands on: a piece is this long, or longer by
/// the last value written (a long text is never split).
inline constexpr std::size_t kStreamChunkBytes = 1 << 20;

/// The layout state of one JSON text being written.
class JsonWriter {
 public:
  /// Pretty: a member or element per line, `indent` blanks per level, ": " after keys.
  /// Compact (indent < 0): no blank or line break anywhere.
  explicit JsonWriter(int indent = 2, std::size_t reserve = 128);

  /// A compact writer for the values of command results: a 32-bit float is written as the
  /// exact 64-bit value it widens to (0.7f gives "0.699999988079071", not the file's "0.7").
  [[nodiscard]] static JsonWriter for_result() {
    JsonWriter writer(-1);
    writer.widen_f32_ = true;
    return writer;
  }

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  /// Starts a member: separator, indentation, the escaped key and the colon.
  void key(std::string_view key);
  /// Starts an array element: separator and indentation.
  void element();

  // Values, each after `key` or `element` (or alone, as the whole text).
  void null() { out_ += "null"; }
  void boolean(bool value) { out_ += value ? "true" : "false"; }
  void u64(std::uint64_t value) { append_u64(out_, value); }
  void i64(std::int64_t value) { append_i64(out_, value); }
  void f64(double value) { append_f64(out_, value); }
  void f32(float value) {
    if (widen_f32_) {
      append_f64(out_, static_cast<double>(value));
    } else {
      append_f32(out_, value);
    }
  }
  void string(std::string_view text) { append_escaped(out_, text); }
  /// Appends text that is already JSON.
  void raw(std::string_view json) { out_ += json; }

  /// The blanks per level, negative when compact; a record may be written on one line by
  /// setting it to -1 for the record and back afterwards.
  [[nodiscard]] int indent() const noexcept { return indent_; }
  void set_indent(int indent) noexcept { indent_ = indent; }

  [[nodiscard]] const std::string& output() const noexcept { return out_; }
  [[nodiscard]] std::string take() noexcept { return std::move(out_); }

  /// Streams: from now on the text goes to `sink` whenever `chunk` bytes of it have gathered,
  /// so no more than about a piece is held. `finish` hands on the rest.
  void stream_to(TextSink sink, std::size_t chunk = kStreamChunkBytes);
  /// Hands the text not yet handed on to the sink; false when the sink refused a piece (then
  /// nothing after it was handed on).
  [[nodiscard]] bool finish();

 private:
  void open(char bracket);
  void close(char bracket);
  void separate();
  void hand_on();

  std::string out_;
  TextSink sink_;
  std::size_t chunk_ = 0;
  bool refused_ = false;
  int indent_;
  std::size_t level_ = 0;
  bool has_value_ = false;
  bool widen_f32_ = false;
};

/// Writes a parsed value at the writer's place, laid out as the writer lays out records.
void write_json_value(JsonWriter& writer, const nlohmann::json& value);

/// A parsed value's text, objects in ascending byte order of their keys, numbers keeping
/// their kind (3 and 3.0 differ), floats by `append_f64`; pretty with `indent` >= 0.
[[nodiscard]] std::string json_text(const nlohmann::json& value, int indent = -1);

}  // namespace tabulon::jsonbook
