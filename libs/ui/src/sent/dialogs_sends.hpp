// The commands the dialogs send (find and replace, names, rules, goal seek, the solver's reports,
// copies and new books), one builder each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sent/sent_command.hpp"

namespace tabulon::ui::sent {

/// "file.saveBytes" of the workbook as an xlsx file, for a host that stores the bytes.
[[nodiscard]] SentCommand save_xlsx_bytes();

/// "file.close" of the active workbook; `force` closes it without asking about changes.
[[nodiscard]] SentCommand close_book(bool force);

/// "review.addToDictionary" of a word.
[[nodiscard]] SentCommand add_to_dictionary(const std::string& word);

/// "review.changeSpelling" of a word at one cell, or everywhere when the cell is none.
[[nodiscard]] SentCommand change_spelling(const std::optional<std::string>& cell, const std::string& word,
                                          const std::string& to);

/// "file.new" of a blank workbook, or of a sample by name.
[[nodiscard]] SentCommand new_book(const char* sample = nullptr);

/// "cell.set" of the active cell to an entry picked from a list.
[[nodiscard]] SentCommand enter_in_active_cell(const std::string& input);

/// What a conditional-format rule's button in the rules manager does.
enum class RuleStep : std::uint8_t { MoveUp, MoveDown, Delete };

/// "home.manageRules" of one step on the rule at a position in the list.
[[nodiscard]] SentCommand manage_rule(RuleStep step, std::size_t index);

/// "formulas.deleteName" of a name in a scope ("Workbook" or a sheet's name).
[[nodiscard]] SentCommand delete_name(const std::string& name, const std::string& scope);

/// A copy of the workbook to a path, by the command of its format: a save as a copy ("file.saveAs"
/// with `copy`, so the workbook keeps its own path) or an export.
[[nodiscard]] SentCommand save_copy(std::string_view id, const std::string& path);

/// "edit.undo" of the last step.
[[nodiscard]] SentCommand undo_last();

/// "data.solverReport" of the reports named, from the solver's result as the dialog holds it.
[[nodiscard]] SentCommand solver_report(engine::JsonValue reports, engine::JsonValue model, engine::JsonValue values,
                                        engine::JsonValue original, engine::JsonValue message);

/// "data.goalSeek" of a cell to a value (a number, or the text as typed) by changing another.
[[nodiscard]] SentCommand goal_seek(const std::string& set, engine::JsonValue to, const std::string& changing);

/// "chart.selectData" of a chart (its id as the dialog holds it), with what changed: a new data
/// range, else the series to remove (null: none), and new category labels.
[[nodiscard]] SentCommand select_data(engine::JsonValue chart, const std::optional<std::string>& range,
                                      engine::JsonValue remove_series, const std::optional<std::string>& categories);

/// "insert.chart" of the type and subtype a gallery holds (null: none picked).
[[nodiscard]] SentCommand insert_picked_chart(engine::JsonValue type, engine::JsonValue subtype);

/// What the Find and Replace dialog searches for.
struct Search {
  std::string what;
  bool match_case = false;
  bool whole_cell = false;
  bool workbook = false;  ///< every sheet, not only the active one
};

/// "edit.find": the next match, or with `all` every one.
[[nodiscard]] SentCommand find_text(const Search& search, bool all);

/// "edit.replace" of the next match, or with `all` of every one.
[[nodiscard]] SentCommand replace_text(const Search& search, const std::string& with, bool all);

/// "sheet.activate" of a sheet by name.
[[nodiscard]] SentCommand activate_sheet_named(const std::string& name);

}  // namespace tabulon::ui::sent
