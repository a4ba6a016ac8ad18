// What programs without a window share: command lines of scripts, the plain text of a
// result, and reading and writing workbook files by their extension.
//
//   auto step = parse_json_command("sheet.activate {\"sheet\": 1}");   // id and params
//   std::string text = cli_value_text(JsonValue{12.0});               // "12"
//   auto bytes = export_workbook_bytes(*doc->workbook, "out.csv");
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::engine {

/// Receives each text warning of an opening, in order.
using WarningSink = std::function<void(std::string_view)>;

/// Runs a command without an interface (`Engine::execute_programmatic`); a failure is its
/// display text. The texts of a result's "warnings" (opening and saving) go to `warn`.
[[nodiscard]] std::expected<JsonValue, std::string> cli_execute(Engine& engine, std::string_view id,
                                                                JsonValue params,
                                                                const WarningSink& warn);
/// A new engine holding the workbook at the path as its active document; without
/// `recalculate` its formulas are not computed and the values stay as read. `password`
/// opens an encrypted package (and is ignored for any other file). `threads`: the threads
/// that compute formulas, then and after each edit (the engine's `recalc_budget.threads`;
/// 0: one per hardware thread).
[[nodiscard]] std::expected<Engine, std::string> open_input_workbook(
    const std::string& path, const WarningSink& warn, bool recalculate = true,
    const std::optional<std::string>& password = std::nullopt, unsigned threads = 0);
/// Whether an opening's warning is the note that the workbook opened with a password is saved
/// without one, and whether its failure is a wrong password: a tool that saves nothing, or
/// reads the password from a file, tells them in its own words.
[[nodiscard]] bool is_password_note(std::string_view warning);
[[nodiscard]] bool is_wrong_password(std::string_view failure);
/// Saves the active workbook to the path in the format of its extension, as "file.save" does;
/// what the format could not carry goes to `warn`. The number of bytes written.
[[nodiscard]] std::expected<std::uint64_t, std::string> save_output_file(Engine& engine, const std::string& path,
                                                                        const WarningSink& warn);
/// Activates the sheet a `--sheet` value names: digits (after an optional "+") are a position
/// unless a sheet has that name; anything else is a name. No value does nothing.
[[nodiscard]] std::expected<void, std::string> activate_sheet_option(
    Engine& engine, const std::optional<std::string>& value, const WarningSink& warn);

/// One command line: nothing for an empty or comment line ("#", "//"), else (id, params);
/// a failure text for bad JSON.
[[nodiscard]] std::expected<std::optional<std::pair<std::string, JsonValue>>, std::string>
parse_json_command(std::string_view line);

/// The plain text of a result: numbers without exponents, errors as their code, arrays as
/// lines of tab-separated cells.
[[nodiscard]] std::string cli_value_text(const JsonValue& value);
/// The number format a formula implies by its leading call, as typing it into a cell of
/// General format gives it (=DATE(…)+7 shows a date); empty when it implies none.
[[nodiscard]] std::string_view formula_implied_format(std::string_view formula);

/// Whether the path's extension names a format the file commands know.
[[nodiscard]] bool known_file_format(std::string_view path);
/// The name of the format ("CSV", "TSV", "HTML") when the path's extension names one that
/// holds only the active sheet; none for any other.
[[nodiscard]] std::optional<std::string_view> one_sheet_format(std::string_view path);
/// The bytes of the workbook in the format of the path's extension.
[[nodiscard]] EngineResult<std::string> export_workbook_bytes(const model::Workbook& workbook,
                                                              std::string_view path);
/// A workbook read from file bytes in the format the bytes show, without a password, and the
/// notices of its reader.
struct OpenedBytes {
  model::Workbook workbook;
  std::vector<std::string> warnings;
};
/// Opens file bytes under a name (a file name or path text), as "file.open" does.
[[nodiscard]] EngineResult<OpenedBytes> open_bytes(std::string_view name, std::string_view bytes);
/// The package inside encrypted file bytes, decrypted with the password; any other bytes as
/// they are. A wrong password or a damaged file is the open command's error text.
[[nodiscard]] EngineResult<std::string> decrypted_input_bytes(std::string_view name, std::string bytes,
                                                              std::string_view password);
/// The whole file; a file over 2 GiB is refused unread.
[[nodiscard]] EngineResult<std::string> read_input_file(std::string_view path);

}  // namespace tabulon::engine
