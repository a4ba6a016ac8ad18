// The parameter objects of the commands the dialogs send (find and replace, names, rules, goal
// seek, the solver's reports, copies and new books).
#include "sent/dialogs_sends.hpp"

#include "sent/built.hpp"

namespace tabulon::ui::sent {

using engine::JsonValue;

// Turns each dialog's request into a command id and a JSON parameter object and hands both to
// built, whose SentCommand goes back to the caller. The id is fixed in each builder except
// save_copy, where the caller supplies it. Optional inputs mostly become absent keys rather than
// null ones, so whether a key is present carries meaning. Find and replace take their common keys
// from one helper. No state is kept here, so the builders can be called in any order.
SentCommand save_xlsx_bytes() { return built("file.saveBytes", JsonValue{{"format", "xlsx"}}); }

SentCommand close_book(bool force) {
  return built("file.close", force ? JsonValue{{"force", true}} : JsonValue::object());
}

SentCommand add_to_dictionary(const std::string& word) {
  return built("review.addToDictionary", JsonValue{{"word", word}});
}

SentCommand change_spelling(const std::optional<std::string>& cell, const std::string& word, const std::string& to) {
  // A given cell limits the change to that place; without one the all flag is sent instead, so the
  // two keys never go out together.
  if (cell) return built("review.changeSpelling", JsonValue{{"cell", *cell}, {"word", word}, {"to", to}});
  return built("review.changeSpelling", JsonValue{{"word", word}, {"to", to}, {"all", true}});
}

SentCommand new_book(const char* sample) {
  // Only a null pointer gives the empty object; an empty string is not null and would still go out
  // as the sample key.
  return built("file.new", sample ? JsonValue{{"sample", sample}} : JsonValue::object());
}

SentCommand enter_in_active_cell(const std::string& input) { return built("cell.set", JsonValue{{"input", input}}); }

SentCommand manage_rule(RuleStep step, std::size_t index) {
  // The step becomes the key and the position its value, so MoveDown at 2 sends {"moveDown": 2}.
  // Whatever is not one of the two moves ends up as delete, so a new RuleStep value needs its own
  // case here.
  const char* key = step == RuleStep::MoveUp ? "moveUp" : step == RuleStep::MoveDown ? "moveDown" : "delete";
  return built("home.manageRules", JsonValue{{key, index}});
}

SentCommand delete_name(const std::string& name, const std::string& scope) {
  return built("formulas.deleteName", JsonValue{{"name", name}, {"scope", scope}});
}

SentCommand save_copy(std::string_view id, const std::string& path) {
  JsonValue params{{"path", path}};
  // Other ids carry the path alone.
  if (id == "file.saveAs") params["copy"] = true;
  return built(id, std::move(params));
}

SentCommand undo_last() { return built("edit.undo", JsonValue::object()); }

SentCommand solver_report(JsonValue reports, JsonValue model, JsonValue values, JsonValue original,
                          JsonValue message) {
  return built("data.solverReport", JsonValue{{"reports", std::move(reports)},
                                              {"model", std::move(model)},
                                              {"values", std::move(values)},
                                              {"original", std::move(original)},
                                              {"message", std::move(message)}});
}

SentCommand goal_seek(const std::string& set, JsonValue to, const std::string& changing) {
  return built("data.goalSeek", JsonValue{{"set", set}, {"to", std::move(to)}, {"changing", changing}});
}

SentCommand select_data(JsonValue chart, const std::optional<std::string>& range, JsonValue remove_series,
                        const std::optional<std::string>& categories) {
  JsonValue params{{"chart", std::move(chart)}};
  // A new range wins: if a series to remove is passed as well, it is left out. Categories are
  // independent of this choice and can go with either.
  if (range) params["range"] = *range;
  else if (!remove_series.is_null()) params["removeSeries"] = std::move(remove_series);
  if (categories) params["categories"] = *categories;
  return built("chart.selectData", std::move(params));
}

SentCommand insert_picked_chart(JsonValue type, JsonValue subtype) {
  return built("insert.chart", JsonValue{{"type", std::move(type)}, {"subtype", std::move(subtype)}});
}

namespace {

JsonValue search_params(const Search& search) {
  return JsonValue{{"what", search.what},
                   {"matchCase", search.match_case},
                   {"wholeCell", search.whole_cell},
                   {"within", search.workbook ? "workbook" : "sheet"}};
}

}  // namespace

SentCommand find_text(const Search& search, bool all) {
  JsonValue params = search_params(search);
  // Left out for a single search, whereas replace_text sends the flag whether true or false.
  if (all) params["all"] = true;
  return built("edit.find", std::move(params));
}

SentCommand replace_text(const Search& search, const std::string& with, bool all) {
  JsonValue params = search_params(search);
  params["with"] = with;
  params["all"] = all;
  return built("edit.replace", std::move(params));
}

SentCommand activate_sheet_named(const std::string& name) { return built("sheet.activate", JsonValue{{"sheet", name}}); }

}  // namespace tabulon::ui::sent
