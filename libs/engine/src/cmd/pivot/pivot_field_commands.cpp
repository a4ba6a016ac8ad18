// pivot.addField, pivot.removeField and pivot.moveField: which fields a PivotTable shows and
// where. Each reads its parameters, finds its PivotTable and edits a copy of the record in
// the pivot edit frame, which places the report again.
#include <string>

#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_target.hpp"
#include "tabulon/core/ascii.hpp"

namespace tabulon::engine::pivot {
namespace {

// Passed as the subject to parse_area, place_field, take_field and the error helpers. The ids in
// field_rows are written out again, so a renamed command has to be changed in both places.
constexpr std::string_view kAdd = "pivot.addField";
constexpr std::string_view kRemove = "pivot.removeField";
constexpr std::string_view kMove = "pivot.moveField";

// Every member is optional so that run_add_field can refuse a missing field with its own message.
// func and name take effect only in the values area, yet an unknown func is refused for any area.
struct AddFieldParams {
  std::optional<std::string> field;
  std::optional<std::string> area;
  std::optional<std::string> func;
  std::optional<std::string> name;
  AnyParam position;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = AddFieldParams;
    return describe_params<P>("AddFieldParams",
                              std::array{param<&P::field>("field"), param<&P::area>("area"), param<&P::func>("func"),
                                         param<&P::name>("name"), param<&P::position>("position"),
                                         param<&P::pivot>("pivot"), param<&P::replace>("replace")});
  }
};

// Here a missing area has a meaning: the field is taken out of every area, where the other two
// commands refuse a missing one.
struct RemoveFieldParams {
  std::optional<std::string> field;
  std::optional<std::string> area;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RemoveFieldParams;
    return describe_params<P>("RemoveFieldParams",
                              std::array{param<&P::field>("field"), param<&P::area>("area"), param<&P::pivot>("pivot"),
                                         param<&P::replace>("replace")});
  }
};

// Both from and to are needed, since parse_area refuses a missing word. They may name the same
// area, which reorders the field within it.
struct MoveFieldParams {
  std::optional<std::string> field;
  std::optional<std::string> from;
  std::optional<std::string> to;
  AnyParam position;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = MoveFieldParams;
    return describe_params<P>("MoveFieldParams",
                              std::array{param<&P::field>("field"), param<&P::from>("from"), param<&P::to>("to"),
                                         param<&P::position>("position"), param<&P::pivot>("pivot"),
                                         param<&P::replace>("replace")});
  }
};

EngineError missing_field() { return EngineError::invalid_params_here("missing `field`"); }

bool same_field_commands(std::string_view a, std::string_view b) { return core::eq_ignore_ascii_case(a, b); }

// Gives the lowest matching index, or nothing for an empty list or no match. The index holds only
// until the list is next changed.
template <class T>
std::optional<std::size_t> first_of(const std::vector<T>& list, auto&& matches) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (matches(list[i])) return i;
  }
  return std::nullopt;
}

// The position counts in the list without the moved entry. In A, B, C, moving index 0 to position
// 1 first leaves B, C and then gives B, A, C. The from index must be in range.
template <class T>
void move_within(std::vector<T>& list, std::size_t from, std::optional<std::size_t> position) {
  T entry = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  // A missing position, or one past the shortened list, puts the entry last.
  const std::size_t at = position && *position <= list.size() ? *position : list.size();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

// The field, area and function are checked before the target is resolved, so a bad word among them
// is refused before any edit begins.
EngineResult<JsonValue> run_add_field(Engine& engine, const JsonValue& params) {
  TB_TRY(const AddFieldParams p, read_params<AddFieldParams>(params));
  if (!p.field) return std::unexpected(missing_field());
  TB_TRY(const std::string_view area, parse_area(kAdd, p.area));
  std::optional<model::PivotFunc> func;
  if (p.func) {
    // parse_func gives nothing for an unknown word as well as for a missing one. It is called only
    // when a word was sent, so nothing here means unknown.
    func = parse_func(*p.func);
    if (!func) return std::unexpected(EngineError::invalid_params_here(fill_message("unknown function `{}`", {*p.func})));
  }
  const std::optional<std::size_t> position = index_param(p.position);
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    TB_TRY_STATUS(place_field(kAdd, edit.pivot, edit.fields.names, edit.numeric, *p.field, area, func, p.name, position));
    // Resolved again so that the reply carries the stored spelling: a request for "region" answers
    // "Region" if that is the header. place_field changes neither the headers nor the calculated
    // fields, so the name resolves as it did there.
    TB_TRY(const std::string stored, canonical_field_name(kAdd, edit.pivot, edit.fields.names, *p.field));
    return JsonValue{{"field", stored}, {"area", area}};
  });
}

EngineResult<JsonValue> run_remove_field(Engine& engine, const JsonValue& params) {
  TB_TRY(const RemoveFieldParams p, read_params<RemoveFieldParams>(params));
  if (!p.field) return std::unexpected(missing_field());
  std::optional<std::string_view> area;
  if (p.area) {
    // Assigns to the optional declared above. The view stays valid inside the callback because
    // parse_area returns string literals, not parts of the parameter.
    TB_TRY(area, parse_area(kRemove, p.area));
  }
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    if (area) {
      // With an area given, a field that isn't there is an error, unlike in the loop below, where
      // a miss in one area is expected.
      TB_TRY_STATUS(take_field(kRemove, edit.pivot, *p.field, *area));
      return JsonValue::object();
    }
    // Without an area the field leaves every area that holds it, one entry from each.
    bool removed = false;
    // The axes come before filters because taking an axis field also drops its item filter. Region
    // on the rows with a filter loses both in the first pass, and the last pass then finds
    // nothing.
    for (const std::string_view each : {"rows", "columns", "values", "filters"}) {
      // take_field stands on the left of the or so that it runs for each area. With removed first,
      // the short circuit would stop the removal after the first area that held the field.
      removed = take_field(kRemove, edit.pivot, *p.field, each).has_value() || removed;
    }
    if (!removed) {
      return std::unexpected(
          EngineError::invalid_params_msg(kRemove, fill_message("`{}` isn't in the PivotTable", {*p.field})));
    }
    return JsonValue::object();
  });
}

// Reorders a field inside one area without changing its settings. The area must be one of the four
// words parse_area returns, and anything but rows, columns and values is handled as filters.
EngineResult<JsonValue> move_within_area(model::PivotTable& pivot, std::string_view name, std::string_view area,
                                         std::optional<std::size_t> position) {
  const auto not_there = [&] {
    return std::unexpected(EngineError::invalid_params_msg(kMove, fill_message("`{}` isn't in the {} area", {name, area})));
  };
  if (area == "rows" || area == "columns") {
    const bool rows = area == "rows";
    auto& list = rows ? pivot.rows : pivot.columns;
    const auto at = first_of(list, [&](const model::PivotField& f) { return same_field_commands(f.source_col, name); });
    if (!at) return not_there();
    // A copy, since the erase below destroys the entry in the list.
    model::PivotField entry = list[*at];
    // Taken out and put back, so that Σ Values keeps its neighbours both times.
    erase_axis_field(pivot, rows, *at);
    // The position counts without the field. With rows A, B and Σ Values between them, moving A to
    // the end takes values_position from 1 to 0, and the order becomes Σ Values, B, A.
    insert_axis_field(pivot, rows, std::move(entry), position);
    return JsonValue::object();
  }
  if (area == "values") {
    // The caption is tried first because it can single out one of several values over the same
    // column. The source column is the fallback and finds the first of them.
    auto at = first_of(pivot.values, [&](const model::PivotValue& v) { return same_field_commands(v.name, name); });
    if (!at) at = first_of(pivot.values, [&](const model::PivotValue& v) { return same_field_commands(v.source_col, name); });
    if (!at) return not_there();
    move_within(pivot.values, *at, position);
    return JsonValue::object();
  }
  const auto at = first_of(pivot.filters, [&](const model::PivotFilter& f) { return same_field_commands(f.source_col, name); });
  if (!at) return not_there();
  move_within(pivot.filters, *at, position);
  return JsonValue::object();
}

// Takes the field out of one area, places it in another and then puts back the settings that this
// loses. The copies have to be made before take_field, which erases the axis entry and its item
// filter.
EngineResult<JsonValue> move_between_areas(PivotEdit& edit, std::string_view name, std::string_view from,
                                           std::string_view to, std::optional<std::size_t> position) {
  model::PivotTable& pivot = edit.pivot;
  std::optional<model::PivotField> axis_entry;
  if (const auto at = first_of(pivot.rows, [&](const model::PivotField& f) { return same_field_commands(f.source_col, name); })) {
    axis_entry = pivot.rows[*at];
  } else if (const auto col = first_of(pivot.columns, [&](const model::PivotField& f) { return same_field_commands(f.source_col, name); })) {
    axis_entry = pivot.columns[*col];
  }
  std::optional<model::PivotFilter> filter_entry;
  if (const auto at = first_of(pivot.filters, [&](const model::PivotFilter& f) { return same_field_commands(f.source_col, name); })) {
    filter_entry = pivot.filters[*at];
  }
  // The name may be a value caption, so the steps below go by the returned source column. "Sum of
  // Sales" moved from values to rows continues as Sales.
  TB_TRY(const std::string source, take_field(kMove, pivot, name, from));
  // No function or caption is passed, so a field arriving in values gets the default ones: a
  // numeric column Sales becomes "Sum of Sales".
  TB_TRY_STATUS(place_field(kMove, pivot, edit.fields.names, edit.numeric, source, to, {}, {}, position));
  if (to == "rows" || to == "columns") {
    // The field keeps its sort, grouping and collapsed items, and an item selection.
    if (axis_entry) {
      // After a move between the axes, place_field has made a bare entry holding just the source
      // column, so the saved copy replaces it where it now stands.
      auto& list = to == "rows" ? pivot.rows : pivot.columns;
      const auto at = first_of(list, [&](const model::PivotField& f) { return same_field_commands(f.source_col, source); });
      if (at) list[*at] = std::move(*axis_entry);
    }
    const bool filtered = std::ranges::any_of(pivot.filters, [&](const model::PivotFilter& f) { return same_field_commands(f.source_col, source); });
    // place_field drops the field's filters when it goes onto an axis, so a filter with a
    // selection is added again here. The filtered test keeps the field from getting a second one.
    if (filter_entry && filter_entry->selected && !filtered) pivot.filters.push_back(std::move(*filter_entry));
  }
  return JsonValue{{"field", source}, {"to", to}};
}

EngineResult<JsonValue> run_move_field(Engine& engine, const JsonValue& params) {
  TB_TRY(const MoveFieldParams p, read_params<MoveFieldParams>(params));
  if (!p.field) return std::unexpected(missing_field());
  TB_TRY(const std::string_view from, parse_area(kMove, p.from));
  TB_TRY(const std::string_view to, parse_area(kMove, p.to));
  const std::optional<std::size_t> position = index_param(p.position);
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    // Tested first because Σ Values is not an entry in any area list, so the two functions below
    // would not find it.
    if (is_values_field(edit.fields.names, *p.field)) return move_values_field(kMove, edit.pivot, from, to, position);
    // Comparing the words is enough, because parse_area has already reduced spellings such as
    // "cols" and "Column" to one form.
    if (from == to) return move_within_area(edit.pivot, *p.field, from, position);
    return move_between_areas(edit, *p.field, from, to, position);
  });
}

}  // namespace

// The params text is written by hand beside each record_spec, so a new parameter has to be added
// to the struct, to its spec and to this text.
std::vector<CommandSpec> field_rows() {
  return {
      {.id = "pivot.addField",
       .label = "Add Field",
       .params = "{pivot?, field, area: rows|columns|values|filters, func?: "
                 "sum|count|average|max|min|product|countNumbers|stdDev|stdDevP|var|varP, name?, position?: index, "
                 "replace?}",
       .enabled = enabled_when_workbook_open,
       .run = run_add_field,
       .params_spec = &AddFieldParams::record_spec},
      {.id = "pivot.removeField",
       .label = "Remove Field",
       .params = "{pivot?, field (or value caption), area?: rows|columns|values|filters, replace?}",
       .enabled = enabled_when_workbook_open,
       .run = run_remove_field,
       .params_spec = &RemoveFieldParams::record_spec},
      {.id = "pivot.moveField",
       .label = "Move Field",
       .params = R"({pivot?, field ("Σ Values" moves the value fields between rows and columns; in columns it stays after the last field), from: rows|columns|values|filters, to: rows|columns|values|filters, position?: index, replace?})",
       .enabled = enabled_when_workbook_open,
       .run = run_move_field,
       .params_spec = &MoveFieldParams::record_spec},
  };
}

}  // namespace tabulon::engine::pivot
