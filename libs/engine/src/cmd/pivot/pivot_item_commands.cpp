// pivot.filter, pivot.sort, pivot.group and pivot.collapse: which items of one field take
// part, their order, the date grouping and the items whose detail is hidden. Filters and
// collapsed items hold item labels, which the computation matches ignoring ASCII case.
#include <string>

#include "cmd/pivot/pivot_commands.hpp"
#include "cmd/pivot/pivot_fields.hpp"
#include "cmd/pivot/pivot_target.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/engine/params.hpp"

namespace tabulon::engine::pivot {
namespace {

constexpr std::string_view kFilter = "pivot.filter";
constexpr std::string_view kSort = "pivot.sort";
constexpr std::string_view kGroup = "pivot.group";
constexpr std::string_view kCollapse = "pivot.collapse";
constexpr std::size_t kMaxItems = 100'000;

// `field` is optional so that leaving it out gets the command's own "missing `field`" error.
// `selected` stays raw JSON because null, a single text and an array are all accepted;
// read_selection tells them apart.
struct FilterParams {
  std::optional<std::string> field;
  AnyParam selected;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = FilterParams;
    return describe_params<P>("FilterItemsParams",
                              std::array{param<&P::field>("field"), param<&P::selected>("selected"),
                                         param<&P::pivot>("pivot"), param<&P::replace>("replace")});
  }
};

// `order` is kept as text until parse_order turns it into a PivotSort; run_sort takes a missing
// one as "asc".
struct SortParams {
  std::optional<std::string> field;
  std::optional<std::string> order;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = SortParams;
    return describe_params<P>("SortFieldParams", std::array{param<&P::field>("field"), param<&P::order>("order"),
                                                            param<&P::pivot>("pivot"), param<&P::replace>("replace")});
  }
};

// A missing `by` means "months", not "none": removing a grouping has to be asked for by word.
struct GroupParams {
  std::optional<std::string> field;
  std::optional<std::string> by;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = GroupParams;
    return describe_params<P>("GroupFieldParams", std::array{param<&P::field>("field"), param<&P::by>("by"),
                                                             param<&P::pivot>("pivot"), param<&P::replace>("replace")});
  }
};

// A missing `collapse` means true. For `items`, missing or null stands for every item of the
// field, while an empty array names no item and so changes nothing.
struct CollapseParams {
  std::optional<std::string> field;
  std::optional<bool> collapse;
  AnyParam items;
  AnyParam pivot;
  std::optional<bool> replace;
  static const jsonbook::RecordSpec& record_spec() {
    using P = CollapseParams;
    return describe_params<P>("CollapseFieldParams",
                              std::array{param<&P::field>("field"), param<&P::collapse>("collapse"),
                                         param<&P::items>("items"), param<&P::pivot>("pivot"),
                                         param<&P::replace>("replace")});
  }
};

// A linear scan that folds ASCII letters only: "east" finds "East", but "é" does not find "É".
bool listed(const std::vector<std::string>& labels, std::string_view label) {
  return std::ranges::any_of(labels, [&](const std::string& each) { return core::eq_ignore_ascii_case(each, label); });
}

// `selected`: none (every item), one label, or a list of labels; null entries are the blank
// item and other values their JSON text, so a number matches its item's label.
EngineResult<std::optional<std::vector<std::string>>> read_selection(const AnyParam& given) {
  // The outer result carries an error, the inner optional the meaning: an empty optional is "every
  // item", and an absent `selected` counts the same as an explicit null.
  if (!given.value || given.value->is_null()) return std::optional<std::vector<std::string>>{};
  const JsonValue& value = *given.value;
  if (value.is_string()) return std::optional(std::vector{value.get<std::string>()});
  if (!value.is_array()) {
    return std::unexpected(EngineError::invalid_params_here("`selected` is a list of item labels or null"));
  }
  // Checked before the reserve below, so an oversized array is refused without allocating room for
  // its labels.
  if (value.size() > kMaxItems) return std::unexpected(EngineError::invalid_params_here("too many items"));
  std::vector<std::string> labels;
  labels.reserve(value.size());
  for (const JsonValue& entry : value) {
    if (entry.is_null()) {
      labels.emplace_back("(blank)");
    } else if (entry.is_string()) {
      labels.push_back(entry.get<std::string>());
    } else {
      // For example 2024 becomes "2024" and true becomes "true".
      labels.push_back(entry.dump());
    }
  }
  // An empty array is refused rather than read as "no filter", which only null or absence can
  // express. A selection that reaches the record therefore has at least one label.
  if (labels.empty()) return std::unexpected(failed_error_from_str("You must select at least one item."));
  return std::optional(std::move(labels));
}

// Parameters are checked before the target is resolved, so a bad `selected` is reported even when
// the PivotTable cannot be found either. The change itself happens in the callback, on the record
// that run_pivot_edit hands over.
EngineResult<JsonValue> run_filter(Engine& engine, const JsonValue& params) {
  TB_TRY(const FilterParams p, read_params<FilterParams>(params));
  if (!p.field) return std::unexpected(EngineError::invalid_params_here("missing `field`"));
  TB_TRY(std::optional<std::vector<std::string>> selection, read_selection(p.selected));
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    // Filters are keyed by source column, so the name is resolved against the headers and not the
    // axis fields. A column that is on no axis can be filtered as well, and the spelling kept is
    // the one source_header_name gives.
    TB_TRY(const std::string stored, source_header_name(kFilter, edit.fields.names, *p.field));
    auto& filters = edit.pivot.filters;
    const auto entry =
        std::ranges::find_if(filters, [&](const model::PivotFilter& f) { return core::eq_ignore_ascii_case(f.source_col, stored); });
    // With no entry and no selection there is nothing to clear, and the record stays as it is.
    if (entry == filters.end()) {
      if (selection) filters.push_back({stored, std::move(selection)});
    } else if (selection) {
      // The new list replaces the old one entirely; labels chosen earlier are not merged in.
      entry->selected = std::move(selection);
    } else if (is_axis_field(edit.pivot, stored)) {
      filters.erase(entry);  // an item filter cleared leaves nothing to keep
    } else {
      entry->selected.reset();  // a report filter stays, showing every item
    }
    return JsonValue{{"field", stored}};
  });
}

// Accepts several spellings in any ASCII case: "Z-A" and "descending" both give Desc, and "manual"
// and "source" both give None. The error quotes the word in lower case, not as it was typed.
EngineResult<model::PivotSort> parse_order(std::string_view word) {
  const std::string lower = core::ascii_lower(word);
  if (lower == "asc" || lower == "a-z" || lower == "ascending") return model::PivotSort::Asc;
  if (lower == "desc" || lower == "z-a" || lower == "descending") return model::PivotSort::Desc;
  if (lower == "none" || lower == "manual" || lower == "source") return model::PivotSort::None;
  return std::unexpected(EngineError::invalid_params_here(fill_message("unknown order `{}` (asc|desc|none)", {lower})));
}

EngineResult<JsonValue> run_sort(Engine& engine, const JsonValue& params) {
  TB_TRY(const SortParams p, read_params<SortParams>(params));
  if (!p.field) return std::unexpected(EngineError::invalid_params_here("missing `field`"));
  TB_TRY(const model::PivotSort order, parse_order(p.order.value_or("asc")));
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    // Only row and column fields carry a sort here, and a row field wins over a column field of
    // the same name. A field placed only in values or filters is not found by this lookup.
    TB_TRY(model::PivotField * field, find_axis_field(kSort, edit.pivot, *p.field));
    field->sort = order;
    return JsonValue::object();
  });
}

// Sets or removes the date grouping of a row or column field. The word is parsed before the target
// is resolved, so an unknown grouping is reported first.
EngineResult<JsonValue> run_group(Engine& engine, const JsonValue& params) {
  TB_TRY(const GroupParams p, read_params<GroupParams>(params));
  if (!p.field) return std::unexpected(EngineError::invalid_params_here("missing `field`"));
  const std::string word = p.by.value_or("months");
  const std::optional<model::DateGroup> group = parse_date_group(word);
  if (!group) {
    return std::unexpected(EngineError::invalid_params_here(
        fill_message("unknown grouping `{}` (years|quarters|months|days|none)", {word})));
  }
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    // Removing a grouping skips the numeric test, so it still works after the source column has
    // gained text.
    if (*group != model::DateGroup::None) {
      TB_TRY(const std::string stored, source_header_name(kGroup, edit.fields.names, *p.field));
      // Dates are day numbers: a column with anything but numbers has no dates to group.
      if (!edit.numeric(*header_position(edit.fields.names, stored))) {
        return std::unexpected(failed_error_from_str("Cannot group that selection."));
      }
    }
    TB_TRY(model::PivotField * field, find_axis_field(kGroup, edit.pivot, *p.field));
    field->date_group = *group;
    field->collapsed_items.clear();  // the labels change with the grouping
    field->item_order.clear();
    field->groups.reset();
    return JsonValue::object();
  });
}

// Adds labels to the field's collapsed list or takes them off, for the items given or for the
// whole field. Either way the result holds the complete list after the edit, not just the labels
// that changed.
EngineResult<JsonValue> run_collapse(Engine& engine, const JsonValue& params) {
  TB_TRY(const CollapseParams p, read_params<CollapseParams>(params));
  if (!p.field) return std::unexpected(EngineError::invalid_params_here("missing `field`"));
  const bool collapse = p.collapse.value_or(true);
  std::optional<std::vector<std::string>> given;
  if (p.items.value && !p.items.value->is_null()) {
    const JsonValue& items = *p.items.value;
    if (!items.is_array()) {
      return std::unexpected(EngineError::invalid_params_here(
          "invalid type: " + json_found_text(items) + ", expected a list of item labels"));
    }
    // The texts among the first entries; anything else names no item.
    given.emplace();
    // `given` is already set at this point, so items such as [5] leave an empty list that names
    // nothing, instead of falling back to every item of the field.
    for (std::size_t i = 0; i < items.size() && i < kMaxItems; ++i) {
      if (items[i].is_string()) given->push_back(items[i].get<std::string>());
    }
  }
  TB_TRY(const PivotAt at, resolve_target(engine, p.pivot));
  return run_pivot_edit(engine, at, p.replace.value_or(false), [&](PivotEdit& edit) -> EngineResult<JsonValue> {
    TB_TRY(model::PivotField * field, find_axis_field(kCollapse, edit.pivot, *p.field));
    std::vector<std::string>& collapsed = field->collapsed_items;
    if (!collapse) {
      // Expanding without `items` needs no look at the source data: emptying the list shows the
      // detail of every item.
      if (!given) {
        collapsed.clear();
      } else {
        // Labels that were not collapsed are passed over without an error.
        std::erase_if(collapsed, [&](const std::string& label) { return listed(*given, label); });
      }
      return JsonValue{{"collapsed", collapsed}};
    }
    std::vector<std::string> labels;
    if (given) {
      // Given labels are taken as they are, without checking that the field has such items.
      labels = std::move(*given);
    } else if (const auto column = header_position(edit.fields.names, *p.field)) {
      // Every item of the field, under its grouping.
      auto source = read_source(*edit.workbook, edit.pivot.source, edit.sheet);
      // The source error keeps its message but is reported as a failure of this command.
      if (!source) return std::unexpected(failed_error_from_str(source.error().message));
      // The labels depend on the field's current date grouping, which is why run_group empties the
      // collapsed list whenever it sets one.
      labels = distinct_field_items(*edit.workbook, *source, *column, field->date_group, kMaxItems);
    }
    // Comparing against the growing list also drops repeats within the request: with "East"
    // collapsed, the items "east", "West" and "west" leave "East" and "West". The spelling stored
    // first is kept.
    for (std::string& label : labels) {
      if (!listed(collapsed, label)) collapsed.push_back(std::move(label));
    }
    return JsonValue{{"collapsed", collapsed}};
  });
}

}  // namespace

// Describes the four commands for registration. Each id repeats the constant that the handler
// passes to the shared field helpers as `subject`, so a renamed command needs both changed or its
// refusals will carry the old name. The `params` text is written by hand beside the record spec,
// and a new parameter has to be added to both.
std::vector<CommandSpec> item_rows() {
  return {
      {.id = "pivot.filter",
       .label = "Filter Items",
       .params = R"({pivot?, field, selected: ["East", ..] | null (all), replace?})",
       .enabled = enabled_when_workbook_open,
       .run = run_filter,
       .params_spec = &FilterParams::record_spec},
      {.id = "pivot.sort",
       .label = "Sort Field",
       .params = "{pivot?, field, order: asc|desc|none, replace?}",
       .enabled = enabled_when_workbook_open,
       .run = run_sort,
       .params_spec = &SortParams::record_spec},
      {.id = "pivot.group",
       .label = "Group Field",
       .menu = {"PivotTable Analyze", "Group"},
       .params = "{pivot?, field, by: years|quarters|months|days|none, replace?}",
       .enabled = enabled_when_workbook_open,
       .run = run_group,
       .params_spec = &GroupParams::record_spec},
      {.id = "pivot.collapse",
       .label = "Expand/Collapse Field",
       .menu = {"PivotTable Analyze", "Active Field"},
       .params = "{pivot?, field, items?: [labels] (default: all), collapse?: true, replace?}",
       .enabled = enabled_when_workbook_open,
       .run = run_collapse,
       .params_spec = &CollapseParams::record_spec},
  };
}

}  // namespace tabulon::engine::pivot
