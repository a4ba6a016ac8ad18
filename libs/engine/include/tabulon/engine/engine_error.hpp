// The error every command returns, with its user-facing display text.
//
//   return std::unexpected(EngineError::invalid_params("range", "not a range: `x`"));
//   EngineError::no_workbook().text();   // "no workbook open"
//   EngineResult<JsonValue> r = engine.execute("file.saveX", {});
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tabulon::engine {

enum class EngineErrorKind : std::uint8_t {
  UnknownCommand,  ///< first: the id
  Unavailable,     ///< first: the id, second: the reason
  InvalidParams,   ///< first: the subject (command id or parameter name), second: the message
  UnknownParam,    ///< first: the id, second: the whole message, which names the id itself
  NoWorkbook,
  Failed,          ///< first: a message written for users
  Internal,        ///< first: the id, second: the failure's message
};

/// A command's failure. The texts are those of the display form, in field order.
struct EngineError {
  EngineErrorKind kind = EngineErrorKind::Failed;
  std::string first;
  std::string second;

  [[nodiscard]] static EngineError unknown_command(std::string_view id);
  [[nodiscard]] static EngineError unavailable(std::string_view id, std::string_view reason);
  [[nodiscard]] static EngineError invalid_params(std::string_view subject, std::string_view message);
  /// As `invalid_params`, taking an already built message.
  [[nodiscard]] static EngineError invalid_params_msg(std::string_view subject, std::string message);
  /// Invalid parameters of the command being run: `Engine::execute` names it, so a handler
  /// never writes its own id.
  [[nodiscard]] static EngineError invalid_params_here(std::string message);
  /// A parameter key the command's struct does not have; the message is the display text.
  [[nodiscard]] static EngineError unknown_param(std::string_view id, std::string message);
  [[nodiscard]] static EngineError no_workbook();
  [[nodiscard]] static EngineError internal(std::string_view id, std::string_view message);

  /// The display text: "unknown command `…`", "no workbook open", …, each quoted value cut
  /// by `cut_long_quotes`.
  [[nodiscard]] std::string text() const;

  friend bool operator==(const EngineError&, const EngineError&) = default;
};

/// `Failed` carrying the message as written.
[[nodiscard]] EngineError failed_error_from_str(std::string_view message);
/// `Failed` with the protected-sheet text.
[[nodiscard]] EngineError protected_sheet_error();

inline constexpr std::string_view kProtectedSheetMessage =
    "The cell or chart you're trying to change is on a protected sheet.";
inline constexpr std::string_view kArrayPartMessage = "You can't change part of an array.";

/// A quoted part of an error text keeps at most this many characters.
inline constexpr std::size_t kMaxQuotedChars = 200;
/// A whole error text keeps at most this many bytes.
inline constexpr std::size_t kMaxErrorTextBytes = 16'384;

/// The error text with every quoted part (between backticks, or a JSON string between double
/// quotes) longer than `kMaxQuotedChars` cut to that many characters and marked
/// "…` (cut from N bytes)", and the whole held to `kMaxErrorTextBytes`: a refused value is
/// echoed by its first characters only, whatever its size.
[[nodiscard]] std::string cut_long_quotes(std::string_view text);

template <class T>
using EngineResult = std::expected<T, EngineError>;
using EngineStatus = std::expected<void, EngineError>;

}  // namespace tabulon::engine
