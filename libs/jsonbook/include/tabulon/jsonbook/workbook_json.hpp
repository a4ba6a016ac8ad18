// The JSON workbook form, read whole: the document entry, the check that what was read can
// be held by the model, and the JSON texts a workbook keeps in hidden names (the scenario
// store and the stores of scripts, custom views and the watch list).
//
//   auto book = parse_workbook_json(bytes);            // ReadResult<model::Workbook>
//   if (!book) show("not a Merrow Tessel JSON workbook: " + book.error().text());
//   if (auto refused = check_workbook(*book)) show(*refused);   // a member the model can't hold
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/core/value.hpp"
#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/json_writer.hpp"
#include "tabulon/jsonbook/read_error.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::jsonbook {

/// Reads one `Workbook` record from the whole text; only whitespace may follow it. The
/// workbook is as the text has it: run `check_workbook` before handing it to the model's users.
[[nodiscard]] ReadResult<model::Workbook> parse_workbook_json(std::string_view bytes);

/// The whole workbook as its JSON document: pretty (two blanks per level), members in
/// declared order, starting with "{" and ending with "}" and no line break. Never fails.
[[nodiscard]] std::string serialize_workbook_json(const model::Workbook& workbook);
/// The same document handed to `sink` in pieces of about `chunk` bytes as it is written, so
/// a workbook of any size is saved holding one piece; false when the sink refused a piece.
[[nodiscard]] bool write_workbook_json(const model::Workbook& workbook, const TextSink& sink,
                                       std::size_t chunk = kStreamChunkBytes);

/// What the rest of the system relies on and the reader leaves to the text: positions within
/// the sheet, ranges with ordered corners, the active sheet and every name's scope among the
/// sheets, filter criteria on columns of their range, unique and valid sheet names. Nothing
/// when the workbook holds; otherwise a message naming the first member that breaks a rule.
/// Sizes that would be unusable (not finite, negative) are put back to their defaults.
[[nodiscard]] std::optional<std::string> check_workbook(model::Workbook& workbook);

/// Brings what a checked workbook holds within what a workbook file can hold, as a file is
/// read: texts longer than a cell's 32,767 characters cut, cell, row and column styles past
/// the style table made the default style, merged ranges that overlap one before them
/// dropped. One warning per kind of change made, none when nothing changed.
[[nodiscard]] std::vector<std::string> fit_workbook_limits(model::Workbook& workbook);

/// One what-if scenario as the scenario store keeps it.
struct Scenario {
  std::string name;
  std::string sheet;
  std::string changing;  ///< the changing cells as reference text
  std::vector<JsonValue> values;
  std::string comment;
  friend bool operator==(const Scenario&, const Scenario&) = default;
};

/// A scenario as command results carry it: {"changing", "comment", "name", "sheet", "values"}.
[[nodiscard]] JsonValue scenario_json_value(const Scenario& scenario);

/// A JSON array of `Scenario` records.
[[nodiscard]] ReadResult<std::vector<Scenario>> parse_scenario_list_json(std::string_view text);
/// One free JSON value.
[[nodiscard]] ReadResult<JsonValue> parse_json_value_text(std::string_view text);
/// A JSON array of free JSON values.
[[nodiscard]] ReadResult<std::vector<JsonValue>> parse_json_value_list(std::string_view text);

/// Hidden names of the workbook-level JSON stores.
inline constexpr std::string_view kScenarioStoreName = "_qx_scenarios";
inline constexpr std::string_view kScriptStoreName = "_qx_scripts";
inline constexpr std::string_view kCustomViewStoreName = "_qx_custom_views";
inline constexpr std::string_view kWatchStoreName = "_qx_watch";

/// Whether a name is one the program keeps its own data in, not one a user defined: a hidden
/// workbook-level store above (or one kept apart as unreadable, its name ending
/// "_unreadable"), or a hidden name of a sheet's Solver model ("solver_…"); letter case aside.
[[nodiscard]] bool is_hidden_store(const model::DefinedName& name) noexcept;

/// A store read from its hidden name. A store that is there but cannot be read is
/// `damaged`: its value is the empty one, `warning` says why, and the name's text stays as
/// it was; a command must not write over a damaged store (`store_writable` says so).
template <class T>
struct StoreRead {
  T value{};
  bool damaged = false;
  std::string warning;
};

/// The scenario list as compact JSON text: members in declared order, no blank anywhere.
[[nodiscard]] std::string scenario_list_json(const std::vector<Scenario>& scenarios);
/// The store's formula: the list's JSON text cut into pieces of at most 250 characters (never
/// inside a character), each a quoted text literal with its quotes doubled, joined by "&".
[[nodiscard]] std::string scenario_store_text(const std::vector<Scenario>& scenarios);
/// Replaces the workbook's scenario store (every workbook-level `_qx_scenarios`, in any
/// letter case) by one hidden name at the end of the name list; no name when the list is empty.
void save_scenario_store(model::Workbook& workbook, const std::vector<Scenario>& scenarios);

/// The scenarios kept in `_qx_scenarios` (an empty list when the name is absent).
[[nodiscard]] StoreRead<std::vector<Scenario>> read_scenario_store(const model::Workbook& workbook);
/// The JSON object kept, quoted, in one of the other stores (an empty object when absent).
[[nodiscard]] StoreRead<JsonValue> read_json_store(const model::Workbook& workbook, std::string_view store_name);
/// The warnings of every damaged store of the workbook, for the open command to show.
[[nodiscard]] std::vector<std::string> damaged_store_warnings(const model::Workbook& workbook);

/// Merges a partial style (a patch) into the JSON form of a whole one: objects are merged
/// key by key; anything else, and an enumeration value (an object keyed by a variant name,
/// such as a colour {"Rgb": 255}), replaces what the base holds, so a theme colour patched
/// over an RGB one is the theme colour alone.
void merge_style_patch(JsonValue& base, const JsonValue& patch);

/// Stored values compared as the same or not: kinds equal, numbers by `==` (0 equals -0, a
/// NaN equals nothing), texts by bytes, arrays by shape and cell by cell.
[[nodiscard]] bool values_equal(const core::Value& a, const core::Value& b) noexcept;
/// `values_equal` at every position of two lists of one length.
[[nodiscard]] bool value_slices_equal(std::span<const core::Value> a, std::span<const core::Value> b) noexcept;

}  // namespace tabulon::jsonbook
