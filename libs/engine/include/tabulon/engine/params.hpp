// Reading members of a JSON value one by one, for code outside command handlers: typed
// members, the sheet, a cell, ranges and anchor modes. Command handlers declare their
// parameters as a struct instead (command_params.hpp).
//
//   TB_TRY(std::size_t sheet, params_sheet_index(engine, params));
//   TB_TRY(std::vector<core::RangeRef> ranges, params_range(engine, params));
//   TB_TRY(std::optional<bool> on, param_bool(params, "on"));   // absent or null: none
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/engine_error.hpp"
#include "tabulon/engine/json.hpp"
#include "tabulon/model/drawing.hpp"

namespace tabulon::engine {

class Engine;

// Typed members: an absent or null member reads as none; one of another JSON type fails with
// the running command's invalid-parameters error "invalid type: {found}, expected {what}".
[[nodiscard]] EngineResult<std::optional<bool>> param_bool(const JsonValue& params, std::string_view key);
/// Borrowed from the params.
[[nodiscard]] EngineResult<std::optional<std::string_view>> param_str(const JsonValue& params,
                                                                      std::string_view key);
/// Any JSON number.
[[nodiscard]] EngineResult<std::optional<double>> param_f64(const JsonValue& params, std::string_view key);
/// An integer, saturated at 4,294,967,295; a negative one reads as none.
[[nodiscard]] EngineResult<std::optional<std::uint32_t>> param_u32(const JsonValue& params, std::string_view key);
/// How a JSON value is named in a type error, in the words of the JSON readers: integer `5`,
/// string "x", boolean `true`, null, floating point `1.5`, sequence, map.
[[nodiscard]] std::string json_found_text(const JsonValue& value);

/// A sheet prefix cut at the last "!": the unquoted name (if any) and the rest.
struct SheetPrefix {
  std::optional<std::string> sheet;
  std::string_view rest;
};
[[nodiscard]] SheetPrefix split_sheet_prefix(std::string_view text);

/// The sheet a command works on: "sheet" (name or index), else the prefix of "range" or
/// "cell", else the active sheet.
[[nodiscard]] EngineResult<std::size_t> params_sheet_index(const Engine& engine, const JsonValue& params);
/// The cell in member `key`, which may name only the given sheet; none when absent or null.
[[nodiscard]] EngineResult<std::optional<core::CellRef>> params_cell(const Engine& engine, const JsonValue& params,
                                                                     std::string_view key, std::size_t sheet);
/// The ranges of "range" (else "cell"), comma-separated; else the active selection.
[[nodiscard]] EngineResult<std::vector<core::RangeRef>> params_range(const Engine& engine, const JsonValue& params);
/// The anchor mode of "mode", else "anchorMode", in any of its spellings; none when neither
/// is given or the text names no mode.
[[nodiscard]] EngineResult<std::optional<model::AnchorMode>> param_anchor_mode(const JsonValue& params);

}  // namespace tabulon::engine
