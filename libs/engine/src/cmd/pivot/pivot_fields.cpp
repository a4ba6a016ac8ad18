/*
 * Turns the words and field names of pivot commands into stored forms and edits the field areas of
 * the PivotTable it is given. Names are matched without regard to ASCII case, with source headers
 * ahead of calculated fields. place_field and take_field do the main edits, and change rows and
 * columns through insert_axis_field and erase_axis_field, which keep values_position, the place of
 * Σ Values among the axis fields, in step. The functions keep no state between calls, so an index
 * or pointer they return holds only until the list changes. The last functions choose captions,
 * ids and report names for new entries.
 */
#include "cmd/pivot/pivot_fields.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "tabulon/core/ascii.hpp"
#include "tabulon/core/unicode.hpp"

namespace tabulon::engine::pivot {

using model::PivotField;
using model::PivotFilter;
using model::PivotFunc;
using model::PivotTable;
using model::PivotValue;

namespace {

// default_value_caption indexes this by the numeric value of PivotFunc, so the order has to follow
// the enum. A function added or moved there needs the same change here, or captions would name the
// wrong one.
constexpr std::array<std::string_view, 11> kFuncLabels = {"Sum",     "Count",  "Average", "Max", "Min", "Product",
                                                          "Count Numbers", "StdDev", "StdDevp", "Var", "Varp"};

// Only ASCII letters are folded: "SALES" equals "sales", but "É" and "é" stay different.
bool same_fields(std::string_view a, std::string_view b) { return core::eq_ignore_ascii_case(a, b); }

EngineError invalid(std::string_view subject, std::string message) {
  return EngineError::invalid_params_msg(subject, std::move(message));
}

// Works on axis, value and filter lists alike because each entry has a source_col. On values it
// looks at the source column and not at the caption.
template <class T>
std::optional<std::size_t> first_named(const std::vector<T>& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (same_fields(list[i].source_col, name)) return i;
  }
  return std::nullopt;
}

// The Σ Values position after an entry left index `at` of the axis list.
void after_axis_removal(PivotTable& pivot, bool rows, std::size_t at) {
  // Nothing to adjust when Σ Values is on the other axis, or when it has no position, which means
  // it comes last.
  if (pivot.values_on_rows != rows || !pivot.values_position) return;
  std::size_t& p = *pivot.values_position;
  // values_position is the number of fields ahead of Σ Values. With A, B, C and position 2,
  // removing A makes it 1, so Σ Values stays between B and C.
  if (at < p) --p;
  // A set position is kept below the list size, and last is stored as no position. With A, B and
  // position 1, removing B leaves one field and clears the position.
  if (p >= (rows ? pivot.rows : pivot.columns).size()) pivot.values_position.reset();
}


// The first value field captioned so, else the first of that source field.
std::optional<std::size_t> value_field_named(const PivotTable& pivot, std::string_view name) {
  for (std::size_t i = 0; i < pivot.values.size(); ++i) {
    if (same_fields(pivot.values[i].name, name)) return i;
  }
  return first_named(pivot.values, name);
}

// Skips filters that belong to a row or column field, so taking a field from the filters area
// can't remove an axis field's item selection.
std::optional<std::size_t> report_filter_named(const PivotTable& pivot, std::string_view name) {
  for (std::size_t i = 0; i < pivot.filters.size(); ++i) {
    if (same_fields(pivot.filters[i].source_col, name) && !is_axis_field(pivot, pivot.filters[i].source_col)) return i;
  }
  return std::nullopt;
}

// A missing position, or one past the end, appends.
template <class T>
void insert_at(std::vector<T>& list, T entry, std::optional<std::size_t> position) {
  const std::size_t at = position && *position <= list.size() ? *position : list.size();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

// Expects a name already trimmed by the caller.
bool calculated_named(const PivotTable& pivot, std::string_view trimmed) {
  return std::ranges::any_of(pivot.calculated_fields,
                             [&](const model::PivotCalcField& f) { return same_fields(f.name, trimmed); });
}

}  // namespace

// Fills each {} from left to right. Inserted text is not scanned again, so a field name that
// itself contains {} comes out unchanged, and a {} with no part left stays as it is.
std::string fill_message(std::string_view pattern, std::initializer_list<std::string_view> parts) {
  std::string out;
  auto part = parts.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '}' && part != parts.end()) {
      out += *part++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Reduces the accepted spellings to four fixed words, which the other functions compare exactly.
// The result refers to a string literal, so it outlives the word passed in.
EngineResult<std::string_view> parse_area(std::string_view subject, std::optional<std::string_view> word) {
  if (!word) return std::unexpected(invalid(subject, "missing `area` (rows|columns|values|filters)"));
  const std::string lower = core::ascii_lower(*word);
  if (lower == "row" || lower == "rows") return "rows";
  if (lower == "column" || lower == "columns" || lower == "cols") return "columns";
  if (lower == "value" || lower == "values" || lower == "data") return "values";
  if (lower == "filter" || lower == "filters") return "filters";
  return std::unexpected(invalid(subject, fill_message("unknown area `{}` (rows|columns|values|filters)", {lower})));
}

// Gives nothing both for a missing word and for an unknown one, so a caller that treats these
// differently has to test the word first.
std::optional<PivotFunc> parse_func(std::optional<std::string_view> word) {
  if (!word) return std::nullopt;
  static constexpr std::pair<std::string_view, PivotFunc> kWords[] = {
      {"sum", PivotFunc::Sum},          {"count", PivotFunc::Count},
      {"counta", PivotFunc::Count},     {"average", PivotFunc::Average},
      {"avg", PivotFunc::Average},      {"mean", PivotFunc::Average},
      {"max", PivotFunc::Max},          {"min", PivotFunc::Min},
      {"product", PivotFunc::Product},  {"countnumbers", PivotFunc::CountNumbers},
      {"countnums", PivotFunc::CountNumbers}, {"count numbers", PivotFunc::CountNumbers},
      {"stddev", PivotFunc::StdDev},    {"stddevp", PivotFunc::StdDevP},
      {"var", PivotFunc::Var},          {"varp", PivotFunc::VarP},
  };
  const std::string lower = core::ascii_lower(*word);
  for (const auto& [text, func] : kWords) {
    if (lower == text) return func;
  }
  return std::nullopt;
}

std::string_view layout_word(model::PivotLayout layout) {
  switch (layout) {
    case model::PivotLayout::Outline: return "outline";
    case model::PivotLayout::Tabular: return "tabular";
    // Compact leaves the switch and gets its word from the final return, as would a value outside
    // the enumerators.
    case model::PivotLayout::Compact: break;
  }
  return "compact";
}

// "none" and "ungroup" return DateGroup::None, a real answer that asks for no grouping. An empty
// result means that the word was missing or unknown.
std::optional<model::DateGroup> parse_date_group(std::optional<std::string_view> word) {
  if (!word) return std::nullopt;
  using model::DateGroup;
  static constexpr std::pair<std::string_view, DateGroup> kWords[] = {
      {"years", DateGroup::Years},   {"year", DateGroup::Years},   {"quarters", DateGroup::Quarters},
      {"quarter", DateGroup::Quarters}, {"months", DateGroup::Months}, {"month", DateGroup::Months},
      {"days", DateGroup::Days},     {"day", DateGroup::Days},     {"none", DateGroup::None},
      {"ungroup", DateGroup::None},
  };
  const std::string lower = core::ascii_lower(*word);
  for (const auto& [text, group] : kWords) {
    if (lower == text) return group;
  }
  return std::nullopt;
}

// Lets a caller send one field as a plain string or several as an array. Any other kind of value
// gives an empty list and no error, and array entries are passed on unchecked.
std::vector<JsonValue> field_spec_list(const std::optional<JsonValue>& value) {
  std::vector<JsonValue> list;
  if (!value) return list;
  if (value->is_string()) {
    list.push_back(*value);
  } else if (value->is_array()) {
    for (const JsonValue& entry : *value) {
      // Entries past kMaxFieldSpecs are dropped without an error.
      if (list.size() == kMaxFieldSpecs) break;
      list.push_back(entry);
    }
  }
  return list;
}

// The name is compared as given, without trimming. If two headers differ only in ASCII case, the
// first is the one found.
std::optional<std::size_t> header_position(std::span<const std::string> headers, std::string_view name) {
  for (std::size_t i = 0; i < headers.size(); ++i) {
    if (same_fields(headers[i], name)) return i;
  }
  return std::nullopt;
}

// Returns the header's own spelling, so "region" is stored as "Region" when the source has it that
// way.
EngineResult<std::string> source_header_name(std::string_view subject, std::span<const std::string> headers,
                                             std::string_view name) {
  if (const auto at = header_position(headers, name)) return headers[*at];
  return std::unexpected(invalid(subject, fill_message("no field `{}` in the source data", {name})));
}

EngineResult<std::string> canonical_field_name(std::string_view subject, const PivotTable& pivot,
                                               std::span<const std::string> headers, std::string_view name) {
  const std::string_view trimmed = core::trim_white_space(name);
  // A header hides a calculated field of the same name. Calculated names are compared with the
  // trimmed name, headers with the name as it was sent.
  if (!header_position(headers, name)) {
    for (const model::PivotCalcField& field : pivot.calculated_fields) {
      if (same_fields(field.name, trimmed)) return field.name;
    }
  }
  return source_header_name(subject, headers, name);
}

// Rows are searched before columns. The pointer leads into the report's own list, so it must not
// be used after a field is inserted into or erased from that axis.
EngineResult<PivotField*> find_axis_field(std::string_view subject, PivotTable& pivot, std::string_view name) {
  if (const auto at = first_named(pivot.rows, name)) return &pivot.rows[*at];
  if (const auto at = first_named(pivot.columns, name)) return &pivot.columns[*at];
  return std::unexpected(invalid(subject, fill_message("`{}` isn't in the rows or columns area", {name})));
}

bool is_axis_field(const PivotTable& pivot, std::string_view name) {
  return first_named(pivot.rows, name) || first_named(pivot.columns, name);
}

bool is_values_field(std::span<const std::string> headers, std::string_view name) {
  const std::string_view trimmed = core::trim_white_space(name);
  if (trimmed == kValuesField) return true;
  // The plain word "values" means Σ Values only while no source column has that name. With a
  // header "Values" it means the column, and only the kValuesField text reaches Σ Values.
  return same_fields(trimmed, "values") && !header_position(headers, "values");
}

// Axis fields should be removed through here and not by erasing from the list, or values_position
// would point at the wrong place. The index must be in range.
void erase_axis_field(PivotTable& pivot, bool rows, std::size_t at) {
  std::vector<PivotField>& list = rows ? pivot.rows : pivot.columns;
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
  // Comes after the erase because it compares the position with the shortened list.
  after_axis_removal(pivot, rows, at);
}

// Clears the field from both axes and returns a copy of its entry, the one on the rows if it is on
// both. The copy is made before the loop below erases the original.
std::optional<PivotField> take_axis_field(PivotTable& pivot, std::string_view name) {
  std::optional<PivotField> first;
  if (const auto at = first_named(pivot.rows, name)) {
    first = pivot.rows[*at];
  } else if (const auto col = first_named(pivot.columns, name)) {
    first = pivot.columns[*col];
  }
  for (const bool rows : {true, false}) {
    const std::vector<PivotField>& list = rows ? pivot.rows : pivot.columns;
    // Runs from the end so that an erase doesn't shift the entries still to be checked. The
    // decrement inside the test lets an unsigned index stop at 0.
    for (std::size_t i = list.size(); i-- > 0;) {
      if (same_fields(list[i].source_col, name)) erase_axis_field(pivot, rows, i);
    }
  }
  return first;
}

void insert_axis_field(PivotTable& pivot, bool rows, PivotField field, std::optional<std::size_t> position) {
  std::vector<PivotField>& list = rows ? pivot.rows : pivot.columns;
  const std::size_t at = position && *position <= list.size() ? *position : list.size();
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(field));
  if (pivot.values_on_rows == rows && pivot.values_position) {
    std::size_t& p = *pivot.values_position;
    // A field inserted exactly at the Σ Values position goes ahead of it. With A, Σ Values, B and
    // position 1, inserting X at 1 gives A, X, Σ Values, B and position 2, while appending X
    // leaves position 1.
    if (p >= at) ++p;
    if (p >= list.size()) pivot.values_position.reset();
  }
}

// Puts a field into an area under its stored name. Every refusal comes before the first change to
// the report, so a failed call leaves it as it was. The area must be a word from parse_area, and
// whatever isn't rows, columns or values is handled as filters.
EngineStatus place_field(std::string_view subject, PivotTable& pivot, std::span<const std::string> headers,
                         const NumericTest& numeric, std::string_view name, std::string_view area,
                         std::optional<PivotFunc> func, std::optional<std::string_view> caption,
                         std::optional<std::size_t> position) {
  const std::optional<std::size_t> column = header_position(headers, name);
  // A calculated field counts only when no header matches, the same precedence as in
  // canonical_field_name.
  const bool calculated = !column && calculated_named(pivot, core::trim_white_space(name));
  if (calculated && area != "values") {
    return std::unexpected(failed_error_from_str("A calculated field can only be placed in the Values area."));
  }
  TB_TRY(const std::string stored, canonical_field_name(subject, pivot, headers, name));

  if (area == "rows" || area == "columns") {
    // A field that is already on an axis is moved and not added, so it can still change places
    // when the limit is reached.
    if (pivot.rows.size() + pivot.columns.size() >= kMaxAxisFields && !is_axis_field(pivot, stored)) {
      return std::unexpected(failed_error_from_str(
          fill_message("A PivotTable can have at most {} row and column fields.", {std::to_string(kMaxAxisFields)})));
    }
    std::optional<PivotField> entry = take_axis_field(pivot, stored);
    // A field new to the axes starts with only its source column set, while one taken from an axis
    // keeps its settings.
    if (!entry) entry = PivotField{.source_col = stored};
    // A field on an axis gives up its filter here. A caller that wants to keep the selection has
    // to save it first, as move_between_areas does.
    std::erase_if(pivot.filters, [&](const PivotFilter& f) { return same_fields(f.source_col, stored); });
    insert_axis_field(pivot, area == "rows", std::move(*entry), position);
    return {};
  }
  if (area == "values") {
    // The same field may be in values several times, so the limit counts entries and there is no
    // exception for a field already there.
    if (pivot.values.size() >= kMaxValueFields) {
      return std::unexpected(
          failed_error_from_str(fill_message("A PivotTable can have at most {} value fields.", {std::to_string(kMaxValueFields)})));
    }
    // A given function wins. Otherwise a calculated field or numeric column is summed and anything
    // else is counted, so a text column Region becomes "Count of Region". The test of column
    // guards the dereference, as a calculated field has none.
    const PivotFunc chosen = func ? *func : calculated || (column && numeric(*column)) ? PivotFunc::Sum : PivotFunc::Count;
    std::string text;
    // A caption of nothing but white space is treated as not given.
    if (caption && !core::trim_white_space(*caption).empty()) {
      if (header_position(headers, *caption)) return std::unexpected(failed_error_from_str(kNameTaken));
      text = std::string(*caption);
    } else {
      text = default_value_caption(chosen, stored);
    }
    // The new entry isn't in the list yet, so there is no index to skip. A caption already in use
    // gets a number here, whereas one equal to a header was refused above.
    text = unique_value_caption(pivot.values, std::nullopt, text);
    insert_at(pivot.values, PivotValue{.source_col = stored, .func = chosen, .name = std::move(text)}, position);
    return {};
  }
  // Filters: the field leaves the axes; a filter it has keeps its selection.
  (void)take_axis_field(pivot, stored);
  PivotFilter filter{.source_col = stored};
  if (const auto at = first_named(pivot.filters, stored)) {
    filter = std::move(pivot.filters[*at]);
    // Erased before the insertion, so the position counts the other filters only.
    pivot.filters.erase(pivot.filters.begin() + static_cast<std::ptrdiff_t>(*at));
  }
  insert_at(pivot.filters, std::move(filter), position);
  return {};
}

// Removes one entry and returns its source column, which the caller needs when the name given was
// a value caption.
EngineResult<std::string> take_field(std::string_view subject, PivotTable& pivot, std::string_view name,
                                     std::string_view area) {
  if (area == "rows" || area == "columns") {
    const bool rows = area == "rows";
    const std::optional<std::size_t> at = first_named(rows ? pivot.rows : pivot.columns, name);
    if (!at) return std::unexpected(invalid(subject, fill_message("`{}` isn't in the {} area", {name, area})));
    // Copied out first, since the entry is gone after the erase.
    std::string source = (rows ? pivot.rows : pivot.columns)[*at].source_col;
    erase_axis_field(pivot, rows, *at);
    // An item filter on an axis field goes with the field.
    if (const auto filter = first_named(pivot.filters, source)) {
      pivot.filters.erase(pivot.filters.begin() + static_cast<std::ptrdiff_t>(*filter));
    }
    return source;
  }
  if (area == "values") {
    const std::optional<std::size_t> at = value_field_named(pivot, name);
    if (!at) return std::unexpected(invalid(subject, fill_message("`{}` isn't in the values area", {name})));
    std::string source = pivot.values[*at].source_col;
    pivot.values.erase(pivot.values.begin() + static_cast<std::ptrdiff_t>(*at));
    return source;
  }
  const std::optional<std::size_t> at = report_filter_named(pivot, name);
  if (!at) return std::unexpected(invalid(subject, fill_message("`{}` isn't in the filters area", {name})));
  std::string source = pivot.filters[*at].source_col;
  pivot.filters.erase(pivot.filters.begin() + static_cast<std::ptrdiff_t>(*at));
  return source;
}

EngineResult<JsonValue> move_values_field(std::string_view subject, PivotTable& pivot, std::string_view from,
                                          std::string_view to, std::optional<std::size_t> position) {
  // Σ Values has no list entry. Its place is values_on_rows together with values_position, so the
  // from area is checked against the flag.
  if (from != (pivot.values_on_rows ? "rows" : "columns")) {
    return std::unexpected(invalid(subject, fill_message("`{}` isn't in the {} area", {kValuesField, from})));
  }
  if (to == "rows") {
    pivot.values_on_rows = true;
    // A position equal to the number of row fields means last and is stored as none. With two row
    // fields, 1 is kept and 2 is cleared.
    pivot.values_position = position && *position < pivot.rows.size() ? position : std::nullopt;
  } else if (to == "columns") {
    pivot.values_on_rows = false;
    // On the columns Σ Values always comes last, so the requested position is ignored.
    pivot.values_position.reset();
  } else {
    return std::unexpected(failed_error_from_str(kCannotPlace));
  }
  return JsonValue{{"field", kValuesField}, {"to", to}};
}

// Sum over Sales gives "Sum of Sales".
std::string default_value_caption(PivotFunc func, std::string_view field) {
  return fill_message("{} of {}", {kFuncLabels[static_cast<std::size_t>(func)], field});
}

bool value_caption_taken(std::span<const PivotValue> values, std::optional<std::size_t> skip, std::string_view caption) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    // An empty skip is unequal to every index, so all the captions are compared. A set one lets an
    // entry keep its own caption.
    if (i != skip && same_fields(values[i].name, caption)) return true;
  }
  return false;
}

std::string unique_value_caption(std::span<const PivotValue> values, std::optional<std::size_t> skip,
                                 std::string_view caption) {
  if (!value_caption_taken(values, skip, caption)) return std::string(caption);
  // Numbering starts at 2 because the plain caption counts as the first: with "Sum of Sales" in
  // use the next is "Sum of Sales2", then "Sum of Sales3".
  for (int n = 2; n <= 9999; ++n) {
    std::string numbered = fill_message("{}{}", {caption, std::to_string(n)});
    if (!value_caption_taken(values, skip, numbered)) return numbered;
  }
  return std::string(caption);
}

std::uint32_t new_pivot_id(const model::Workbook& workbook) {
  std::uint32_t largest = 0;
  for (const auto& sheet : workbook.sheets) {
    for (const PivotTable& pivot : sheet->pivots) largest = std::max(largest, pivot.id);
  }
  // Stays at the largest value instead of wrapping round to 0.
  const std::uint32_t next = largest == UINT32_MAX ? largest : largest + 1;
  // The id has to be above the existing report ids and not below the workbook's own counter. With
  // reports 3 and 7, a counter of 5 gives 8 and a counter of 12 gives 12.
  return std::max(next, workbook.next_object_id());
}

// Looks through every sheet, so names are compared across the whole workbook.
bool pivot_name_taken(const model::Workbook& workbook, std::string_view name) {
  return std::ranges::any_of(workbook.sheets, [&](const auto& sheet) {
    return std::ranges::any_of(sheet->pivots, [&](const PivotTable& p) { return same_fields(p.name, name); });
  });
}

// Takes the lowest free number, so gaps are filled: with PivotTable1 and PivotTable3 present it
// returns PivotTable2. The loop ends because the workbook holds a finite number of names.
std::string next_pivot_name(const model::Workbook& workbook) {
  for (std::uint64_t n = 1;; ++n) {
    std::string name = fill_message("PivotTable{}", {std::to_string(n)});
    if (!pivot_name_taken(workbook, name)) return name;
  }
}

}  // namespace tabulon::engine::pivot
