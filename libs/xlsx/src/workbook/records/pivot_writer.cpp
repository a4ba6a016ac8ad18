// The pivot parts of a save: one cache per table (definition and records), the workbook's
// cache list, and the table definitions laid out over their caches. Every cache asks to be
// refreshed on load, so the table is computed again by whoever opens the file.

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "workbook/lookup_tables.hpp"
#include "workbook/records/pivot_parts.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/typed_input.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx::detail {

namespace {

// Gives the groupBy word for rangePr in cache_definition_xml. Days has no case of its own: it and
// any other value come out as "days".
std::string_view group_by_name(model::DateGroup group) {
  switch (group) {
    case model::DateGroup::Years: return "years";
    case model::DateGroup::Quarters: return "quarters";
    case model::DateGroup::Months: return "months";
    default: return "days";
  }
}

// Writes one of three shapes: an ungrouped date field, a date group, or everything else. The flags
// come from the field's value statistics, and the items follow only when list_items is set. A
// grouped field lists no items here, because its labels go into the groupItems of its fieldGroup.
std::string shared_items_xml(const CacheField& f, bool uses_1904) {
  const ValueStats& s = f.stats;
  std::string out = "<sharedItems";
  if (f.dates && !f.group) {
    out += " containsSemiMixedTypes=\"0\" containsNonDate=\"0\" containsDate=\"1\" containsString=\"0\"";
    if (s.has_blank) out += " containsBlank=\"1\"";
    // Either bound may come back as an empty text, and then both attributes are left out, so a
    // minDate never stands without its maxDate.
    const std::string min = iso_date_text(uses_1904, s.min), max = iso_date_text(uses_1904, s.max);
    if (!min.empty() && !max.empty()) out += " minDate=\"" + min + "\" maxDate=\"" + max + "\"";
    if (!f.list_items) return out + "/>";
    out += " count=\"" + std::to_string(f.items.size()) + "\">";
    for (const core::Value& item : f.items) out += cache_item_xml(item, uses_1904, true);
    return out + "</sharedItems>";
  }
  if (f.group) {
    out += " containsSemiMixedTypes=\"0\" containsNonDate=\"0\" containsDate=\"1\" containsString=\"0\"";
    if (s.has_blank) out += " containsBlank=\"1\"";
    const std::string min = iso_date_text(uses_1904, s.min), max = iso_date_text(uses_1904, s.max);
    if (!min.empty() && !max.empty()) out += " minDate=\"" + min + "\" maxDate=\"" + max + "\"";
    return out + "/>";
  }
  // The format takes containsSemiMixedTypes and containsString as true when they are absent, so
  // they are written only to deny them. A single blank, text, logical or error among the numbers
  // is enough to leave the first one at its default.
  if (!s.has_text && !s.has_blank && !s.has_logical && !s.has_error) out += " containsSemiMixedTypes=\"0\"";
  if (!s.has_text) out += " containsString=\"0\"";
  if (s.has_blank) out += " containsBlank=\"1\"";
  // The first flag is made an int and the others are added to it, so this counts the kinds of
  // value present. Numbers with text give 2 and are mixed; numbers with blanks give 1 and are not,
  // since a blank has its own flag and is not counted here.
  if (int{s.has_number} + s.has_text + s.has_logical + s.has_error >= 2) out += " containsMixedTypes=\"1\"";
  if (s.has_number) {
    out += " containsNumber=\"1\"";
    if (!s.has_fraction) out += " containsInteger=\"1\"";
    out += " minValue=\"" + xml_number(s.min) + "\" maxValue=\"" + xml_number(s.max) + "\"";
  }
  if (s.has_long_text) out += " longText=\"1\"";
  // Without listed items the element closes here and carries only the flags and bounds; no count
  // is written.
  if (!f.list_items) return out + "/>";
  out += " count=\"" + std::to_string(f.items.size()) + "\">";
  for (const core::Value& item : f.items) out += cache_item_xml(item, uses_1904, false);
  return out + "</sharedItems>";
}

// `slicer_id`: the id a slicer's cache names this cache by, when a slicer filters the table.
std::string cache_definition_xml(const PivotCacheData& cache, const std::string& records_rel, bool uses_1904,
                                 std::optional<std::uint32_t> slicer_id) {
  std::string out(kXmlDeclaration);
  out += "<pivotCacheDefinition xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
  // An empty records_rel means the cache has no records part, and the definition says so with
  // saveData="0" instead of pointing at one. write_sheet_pivot_caches also passes an empty one to
  // get a text it can compare between tables.
  if (!records_rel.empty())
    out += " r:id=\"" + records_rel + "\" recordCount=\"" + std::to_string(cache.record_count) + "\"";
  else
    out += " saveData=\"0\"";
  out += " refreshOnLoad=\"1\" refreshedBy=\"Merrow Tessel\" createdVersion=\"6\" refreshedVersion=\"6\" "
         "minRefreshableVersion=\"3\"><cacheSource type=\"worksheet\">" + cache.source_xml +
         "</cacheSource><cacheFields count=\"" + std::to_string(cache.fields.size()) + "\">";
  for (const CacheField& f : cache.fields) {
    const bool dated = f.group.has_value();
    // A date group always takes 14, the built-in short date format. Other fields take the format
    // kept from the file if there is one, then 14 for dates, and 0 (General) for the rest.
    const std::uint32_t format = dated ? 14 : f.cache_num_fmt_id.value_or(f.dates ? 14 : 0);
    out += "<cacheField name=\"" + xml_escape_attr(f.name) + "\" numFmtId=\"" + std::to_string(format) + "\"";
    if (f.formula) out += " formula=\"" + xml_escape_attr(*f.formula) + "\"";
    if (!f.is_database) out += " databaseField=\"0\"";
    out += ">";
    // A field that is not a column of the source, such as a calculated one, has no shared items;
    // it is described by its formula or its group alone.
    if (f.is_database) out += shared_items_xml(f, uses_1904);
    if (const auto& g = f.group) {
      out += "<fieldGroup";
      // Both par and base are indexes into this same cacheFields list, so the fields must be
      // written in the order the cache holds them.
      if (g->parent) out += " par=\"" + std::to_string(*g->parent) + "\"";
      out += " base=\"" + std::to_string(g->base) + "\"><rangePr groupBy=\"" + std::string(group_by_name(g->group_by)) + "\"";
      const std::string start = iso_date_text(uses_1904, g->start), end = iso_date_text(uses_1904, g->end);
      if (!start.empty() && !end.empty()) out += " startDate=\"" + start + "\" endDate=\"" + end + "\"";
      out += "/><groupItems count=\"" + std::to_string(g->items.size()) + "\">";
      for (const std::string& item : g->items) out += "<s v=\"" + xml_escape_attr(item) + "\"/>";
      out += "</groupItems></fieldGroup>";
    }
    out += "</cacheField>";
  }
  out += "</cacheFields>";
  if (slicer_id)
    out += "<extLst><ext uri=\"{725AE2AE-9491-48be-B2B4-4EB974FC3084}\" "
           "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:pivotCacheDefinition "
           "pivotCacheId=\"" + std::to_string(*slicer_id) + "\"/></ext></extLst>";
  return out + "</pivotCacheDefinition>";
}

constexpr std::string_view kNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Writes the rowFields or colFields list. The field numbered -2 stands for the values themselves
// when several of them share an axis. With fields {0, 3}, with_values set and position 1, the
// count is 3 and the entries are 0, -2, 3.
std::string field_list_xml(std::string_view tag, const std::vector<std::size_t>& fields, bool with_values,
                           std::size_t position) {
  // An axis with no fields and no values gives an empty text, so the caller can append the result
  // without a check and no empty element is written.
  if (fields.empty() && !with_values) return {};
  const std::string t(tag);
  std::string out = "<" + t + " count=\"" + std::to_string(fields.size() + (with_values ? 1 : 0)) + "\">";
  // The loop runs one step past the last field so that the values entry can still be placed after
  // it. A position beyond the end is brought back to the end, which keeps the count written above
  // true.
  for (std::size_t i = 0; i <= fields.size(); ++i) {
    if (with_values && i == std::min(position, fields.size())) out += "<field x=\"-2\"/>";
    if (i < fields.size()) out += "<field x=\"" + std::to_string(fields[i]) + "\"/>";
  }
  return out + "</" + t + ">";
}

// This table and kSubtotals are indexed by the numeric value of PivotFunc, so both must follow the
// order of that enum and change together with it. Entries 1 and 6 share the caption "Count" but
// differ in kSubtotals as "count" and "countNums".
constexpr std::string_view kFuncCaptions[] = {"Sum",     "Count",  "Average", "Max", "Min", "Product",
                                              "Count",   "StdDev", "StdDevp", "Var", "Varp"};
// The first entry is empty because Sum is what the format assumes; table_definition_xml writes no
// subtotal attribute for it and so never reads that entry.
constexpr std::string_view kSubtotals[] = {"",        "count",  "average", "max", "min", "product",
                                           "countNums", "stdDev", "stdDevp", "var", "varp"};

// The label at index k belongs to the item that the table definition names as x="k". A grouped
// field is numbered over its group's items and any other field over its cached items, so the order
// must not be changed here.
std::vector<std::string> field_labels(const CacheField& f) {
  if (f.group) return f.group->items;
  std::vector<std::string> out;
  out.reserve(f.items.size());
  for (const core::Value& v : f.items) out.push_back(cache_value_text(v));
  return out;
}

// Only the label is folded to lower case here; the caller must hand over a list that is folded
// already, or nothing with a capital in it will match.
bool selects(const std::vector<std::string>& selected_folded, const std::string& label) {
  const std::string l = core::to_lower(label);
  return std::find(selected_folded.begin(), selected_folded.end(), l) != selected_folded.end();
}

// A filter's selection as the items of one field: labels by their cached text, and a label
// that reads as a number (a date as the report shows it, "1/2/2024") by that number, which is
// how the cache holds an ungrouped number or date.
class Selection {
 public:
  // A label that reads as a number is kept in both lists, so "2024" can match a text item "2024"
  // as well as the number 2024. The date system matters because the serial number of a written
  // date depends on it.
  Selection(const std::vector<std::string>& labels, bool uses_1904) {
    for (const std::string& label : labels) {
      folded_.push_back(core::to_lower(label));
      if (const auto number = core::parse_number_trimmed_in(label, uses_1904)) numbers_.push_back(*number);
    }
  }
  /// Whether it names item `k` of the field.
  [[nodiscard]] bool names(const CacheField& f, const std::vector<std::string>& labels, std::size_t k) const {
    // labels must be what field_labels gives for f, and k must lie within it. The text is tried
    // first; the number is tried only for an ungrouped field whose item k is a number, and then by
    // exact equality. Grouped items have no number of their own, so they match by label alone.
    if (selects(folded_, labels[k])) return true;
    if (f.group || k >= f.items.size() || !f.items[k].is_number()) return false;
    return std::find(numbers_.begin(), numbers_.end(), f.items[k].as_number()) != numbers_.end();
  }

 private:
  std::vector<std::string> folded_;
  std::vector<double> numbers_;
};

// The order a field's items are listed in, which is the order they are shown in when the
// field is not sorted: the field's own order of items first, then the others as cached.
// A row or column field lists its items in its own order, as the report shows them; a page
// field, which the record gives no order, in the order its file listed them.
std::vector<std::size_t> laid_out(const std::vector<std::string>& labels, const model::PivotField* entry,
                                  const std::vector<std::string>& file_order) {
  // Returns every index of labels exactly once, whatever the wanted order holds. With labels East,
  // North, West and the order "west", "east" the result is 2, 0, 1. A wanted name with no label is
  // passed over. The caller relies on this when it writes the item count from labels.size().
  std::vector<std::size_t> out;
  std::vector<bool> placed(labels.size(), false);
  // A null entry means a page field: it counts as unsorted and takes file_order. A field with a
  // sort skips the wanted order altogether and lists its items as cached, leaving the order shown
  // to its sortType.
  const bool unsorted = entry == nullptr || entry->sort == model::PivotSort::None;
  const std::vector<std::string>* order = entry != nullptr ? &entry->item_order : &file_order;
  if (unsorted) {
    for (const std::string& wanted : *order) {
      const std::string w = core::to_lower(wanted);
      for (std::size_t k = 0; k < labels.size(); ++k) {
        // An index already placed is skipped, so a name wanted twice takes the next label that
        // folds to the same text, or nothing if there is none.
        if (placed[k] || core::to_lower(labels[k]) != w) continue;
        placed[k] = true;
        out.push_back(k);
        break;
      }
    }
  }
  for (std::size_t k = 0; k < labels.size(); ++k)
    if (!placed[k]) out.push_back(k);
  return out;
}

// Works in two steps. First the table's rows, columns, filters and values are resolved to indexes
// of cache fields; then the parts are written from those indexes. An entry that finds no cache
// field is dropped from its list, so the counts written are taken from the resolved lists and not
// from the table.
std::string table_definition_xml(const PivotTableJob& job, const model::PivotTable& pivot, std::size_t position,
                                 const NumFmtLookup& num_fmt_id, bool uses_1904) {
  const PivotCacheData& cache = job.cache;
  const std::size_t row_count = pivot.rows.size();
  std::vector<std::size_t> row_fields, col_fields;
  // area_fields holds one entry for each row field and then one for each column field, empty where
  // there is no cache field. Index i below row_count is therefore rows[i], and from there on
  // columns[i - row_count].
  for (std::size_t i = 0; i < cache.area_fields.size(); ++i)
    if (cache.area_fields[i]) (i < row_count ? row_fields : col_fields).push_back(*cache.area_fields[i]);
  // Goes back from a cache field to the table's own entry. An empty area field equals no index,
  // and a field placed twice gives its first entry.
  auto entry_for = [&](std::size_t field) -> const model::PivotField* {
    for (std::size_t i = 0; i < cache.area_fields.size(); ++i)
      if (cache.area_fields[i] == field) return i < row_count ? &pivot.rows[i] : &pivot.columns[i - row_count];
    return nullptr;
  };
  // With calculated false only a source column without a formula matches; with true only a field
  // outside the source that has one. The two searches cannot return the same field. Names are
  // compared without regard to case and the first match is taken.
  auto database_field = [&](std::string_view name, bool calculated) -> std::optional<std::size_t> {
    const std::string n = core::to_lower(name);
    for (std::size_t f = 0; f < cache.fields.size(); ++f)
      if (cache.fields[f].is_database != calculated && cache.fields[f].formula.has_value() == calculated &&
          core::to_lower(cache.fields[f].name) == n)
        return f;
    return std::nullopt;
  };

  std::map<std::size_t, const model::PivotFilter*> filter_map;
  std::vector<std::pair<std::size_t, const model::PivotFilter*>> page_fields;
  for (const model::PivotFilter& filter : pivot.filters) {
    const std::string name = core::to_lower(filter.source_col);
    // Two answers in one: the outer optional tells whether the filter's column lies on an axis,
    // the inner one which cache field it has there. A column on an axis but without a cache field
    // sets only the outer one, and its filter is then dropped instead of turning into a page
    // field.
    std::optional<std::optional<std::size_t>> on_axis;
    for (std::size_t i = 0; i < cache.area_fields.size() && !on_axis; ++i) {
      const model::PivotField& e = i < row_count ? pivot.rows[i] : pivot.columns[i - row_count];
      if (core::to_lower(e.source_col) == name) on_axis = cache.area_fields[i];
    }
    if (on_axis) {
      if (*on_axis) filter_map[**on_axis] = &filter;
      continue;
    }
    if (const auto f = database_field(filter.source_col, false)) {
      auto page = std::find_if(page_fields.begin(), page_fields.end(), [&](const auto& p) { return p.first == *f; });
      // A second filter on the same column replaces the first but keeps its place, so a field
      // appears once among the page fields. filter_map follows the same rule, and the last filter
      // counts there too.
      if (page == page_fields.end()) page_fields.emplace_back(*f, &filter);
      else page->second = &filter;
      filter_map[*f] = &filter;
    }
  }
  std::vector<std::pair<std::size_t, const model::PivotValue*>> data_fields;
  for (const model::PivotValue& v : pivot.values) {
    // A source column is preferred to a calculated field of the same name. A value that matches
    // neither is left out, and one field may appear several times, once for each value taken from
    // it.
    auto f = database_field(v.source_col, false);
    if (!f) f = database_field(v.source_col, true);
    if (f) data_fields.emplace_back(*f, &v);
  }
  const std::size_t R = row_fields.size(), C = col_fields.size(), P = page_fields.size(), D = data_fields.size();
  // The values take a place of their own on an axis only when there are two or more of them, and
  // then on exactly one axis. With a single value both are 0 and no -2 entry is written.
  const std::size_t drow = D >= 2 && pivot.values_on_rows ? 1 : 0, dcol = D >= 2 && !pivot.values_on_rows ? 1 : 0;

  std::string out(kXmlDeclaration);
  // A name that is blank or only white space is replaced by one made from the table's place on its
  // sheet: the first table becomes "PivotTable1".
  const std::string name = core::trim_white_space(pivot.name).empty() ? "PivotTable" + std::to_string(position + 1)
                                                                       : pivot.name;
  out += "<pivotTableDefinition xmlns=\"" + std::string(kNs) + "\" name=\"" + xml_escape_attr(name) +
         "\" cacheId=\"" + std::to_string(job.cache_id) +
         "\" applyNumberFormats=\"0\" applyBorderFormats=\"0\" applyFontFormats=\"0\" applyPatternFormats=\"0\" "
         "applyAlignmentFormats=\"0\" applyWidthHeightFormats=\"1\" dataCaption=\"Values\" updatedVersion=\"6\" "
         "minRefreshableVersion=\"3\" useAutoFormatting=\"1\" itemPrintTitles=\"1\" createdVersion=\"6\" indent=\"0\"";
  switch (pivot.layout) {
    case model::PivotLayout::Compact: out += " outline=\"1\" outlineData=\"1\""; break;
    case model::PivotLayout::Outline: out += " compact=\"0\" compactData=\"0\" outline=\"1\" outlineData=\"1\""; break;
    case model::PivotLayout::Tabular: out += " compact=\"0\" compactData=\"0\""; break;
  }
  if (pivot.values_on_rows) out += " dataOnRows=\"1\"";
  if (!pivot.show_headers) out += " showHeaders=\"0\"";
  // The file's flags name the axis the total follows (see the reader): swapped from ours.
  if (!pivot.grand_totals_cols) out += " rowGrandTotals=\"0\"";
  if (!pivot.grand_totals_rows) out += " colGrandTotals=\"0\"";
  out += " multipleFieldFilters=\"0\">";

  // Without a last range the table covers just its anchor cell. With one, the end is never above
  // or left of the anchor, even if the table has been moved since, so the reference cannot come
  // out reversed.
  core::CellRef end = pivot.anchor;
  if (pivot.last_range) {
    const core::RangeRef last = pivot.last_range->normalized();
    end = {std::max(end.row, last.end.row), std::max(end.col, last.end.col)};
  }
  // Counts the label columns left of the data. Two row fields in tabular layout give 2, while in
  // compact layout they share a single column and give 1. With column fields only it is still 1,
  // and with nothing on either axis it is 0.
  const std::size_t first_data_col = R + drow + C == 0                            ? 0
                                     : pivot.layout == model::PivotLayout::Compact ? 1
                                                                                   : std::max<std::size_t>(1, R + drow);
  // The first data row is offset by one header row per column field, plus one for the values when
  // they lie on the columns. One column field gives 2; with two values beside each other it gives
  // 3. Without column fields it stays 1.
  out += "<location ref=\"" + core::RangeRef{pivot.anchor, end}.to_a1() + "\" firstHeaderRow=\"1\" firstDataRow=\"" +
         std::to_string(C == 0 ? 1 : C + dcol + 1) + "\" firstDataCol=\"" + std::to_string(first_data_col) + "\"";
  if (P > 0) out += " rowPageCount=\"" + std::to_string(P) + "\" colPageCount=\"1\"";
  out += "/>";

  // One pivotField is written for every cache field, in the cache's order and also for unused
  // ones, because the x and fld numbers below are positions in this list.
  out += "<pivotFields count=\"" + std::to_string(cache.fields.size()) + "\">";
  for (std::size_t i = 0; i < cache.fields.size(); ++i) {
    const CacheField& f = cache.fields[i];
    const bool is_row = std::find(row_fields.begin(), row_fields.end(), i) != row_fields.end();
    // A field takes one axis only: row before column, and column before page. Being a data field
    // is separate, so a field may lie on an axis and be summed as well.
    const bool is_col = !is_row && std::find(col_fields.begin(), col_fields.end(), i) != col_fields.end();
    const bool is_page = std::any_of(page_fields.begin(), page_fields.end(), [&](const auto& p) { return p.first == i; });
    const bool is_data = std::any_of(data_fields.begin(), data_fields.end(), [&](const auto& d) { return d.first == i; });
    const std::vector<std::string> labels = field_labels(f);
    std::vector<bool> hidden(labels.size(), false);
    if (auto it = filter_map.find(i); it != filter_map.end() && it->second->selected) {
      const auto& selected = *it->second->selected;
      // A page field with a single selected item hides nothing here; the choice is written as the
      // item of its pageField further down.
      if (!(is_page && selected.size() == 1)) {
        const Selection selection(selected, uses_1904);
        std::size_t count = 0;
        // The assignment sets the flag and its value is added to the count. Selecting North among
        // East, North and West hides two of the three.
        for (std::size_t k = 0; k < labels.size(); ++k) count += hidden[k] = !selection.names(f, labels, k);
        // A selection that matches none of the present items would hide them all, so it is dropped
        // and everything is shown.
        if (count == labels.size()) std::fill(hidden.begin(), hidden.end(), false);
      }
    }
    const bool any_hidden = std::find(hidden.begin(), hidden.end(), true) != hidden.end();
    out += "<pivotField";
    const bool axis = is_row || is_col || is_page;
    if (is_row) out += " axis=\"axisRow\"";
    else if (is_col) out += " axis=\"axisCol\"";
    else if (is_page) out += " axis=\"axisPage\"";
    if (is_data) out += " dataField=\"1\"";
    if (f.formula) out += " dragToRow=\"0\" dragToCol=\"0\" dragToPage=\"0\"";
    if (pivot.layout == model::PivotLayout::Outline) out += " compact=\"0\"";
    if (pivot.layout == model::PivotLayout::Tabular) out += " compact=\"0\" outline=\"0\"";
    if (f.group) out += " numFmtId=\"14\"";
    else if (f.num_fmt_id) out += " numFmtId=\"" + std::to_string(*f.num_fmt_id) + "\"";
    if (is_page && any_hidden) out += " multipleItemSelectionAllowed=\"1\"";
    out += " showAll=\"0\"";
    // A page field has no entry, so it gets neither a sort nor collapsed items, and laid_out uses
    // the file's order for it.
    const model::PivotField* entry = is_row || is_col ? entry_for(i) : nullptr;
    if (entry != nullptr && entry->sort == model::PivotSort::Asc) out += " sortType=\"ascending\"";
    if (entry != nullptr && entry->sort == model::PivotSort::Desc) out += " sortType=\"descending\"";
    if (!pivot.subtotals) out += " defaultSubtotal=\"0\"";
    if (!pivot.subtotals_top) out += " subtotalTop=\"0\"";
    // Only fields on an axis list their items; a data field or an unused one closes here.
    if (!axis) {
      out += "/>";
      continue;
    }
    std::vector<std::string> collapsed;
    if (entry != nullptr)
      for (const std::string& c : entry->collapsed_items) collapsed.push_back(core::to_lower(c));
    // The count must agree with the elements that follow: one for each label, as laid_out leaves
    // none out, and one more for the default subtotal when subtotals are on.
    out += "><items count=\"" + std::to_string(labels.size() + (pivot.subtotals ? 1 : 0)) + "\">";
    for (const std::size_t k : laid_out(labels, entry, f.item_order)) {
      // x is the position in the cache and not the position shown, which is why hidden and labels
      // are read with the same k.
      out += "<item x=\"" + std::to_string(k) + "\"";
      if (hidden[k]) out += " h=\"1\"";
      if (selects(collapsed, labels[k])) out += " sd=\"0\"";
      out += "/>";
    }
    if (pivot.subtotals) out += "<item t=\"default\"/>";
    out += "</items></pivotField>";
  }
  out += "</pivotFields>";

  // values_position counts the table's own row entries, while row_fields holds only those with a
  // cache field, so the position is converted. With three rows of which the first has no cache
  // field, position 2 becomes 1. Without a position the values come after all row fields.
  std::size_t values_at = R;
  if (pivot.values_position) {
    values_at = 0;
    for (std::size_t i = 0; i < std::min(*pivot.values_position, row_count); ++i) values_at += cache.area_fields[i] ? 1 : 0;
  }
  out += field_list_xml("rowFields", row_fields, drow == 1, values_at);
  // On the columns the values entry always comes last, since values_position is applied to rows
  // only.
  out += field_list_xml("colFields", col_fields, dcol == 1, C);
  if (P > 0) {
    out += "<pageFields count=\"" + std::to_string(P) + "\">";
    for (const auto& [f, filter] : page_fields) {
      out += "<pageField fld=\"" + std::to_string(f) + "\"";
      // Names the one selected item by its index, taking the first match. If the item is no longer
      // in the cache no attribute is written, and the filter shows everything.
      if (filter->selected && filter->selected->size() == 1) {
        const std::vector<std::string> labels = field_labels(cache.fields[f]);
        const Selection selection(*filter->selected, uses_1904);
        for (std::size_t k = 0; k < labels.size(); ++k)
          if (selection.names(cache.fields[f], labels, k)) {
            out += " item=\"" + std::to_string(k) + "\"";
            break;
          }
      }
      out += " hier=\"-1\"/>";
    }
    out += "</pageFields>";
  }
  if (D > 0) {
    // The field that running totals and ranks go along: the first row field, else the first column
    // field, else field 0.
    const std::size_t base = !row_fields.empty() ? row_fields.front() : !col_fields.empty() ? col_fields.front() : 0;
    std::vector<std::string> taken;
    out += "<dataFields count=\"" + std::to_string(D) + "\">";
    for (const auto& [f, v] : data_fields) {
      const std::string base_name = core::trim_white_space(v->name).empty()
                                        ? std::string(kFuncCaptions[static_cast<std::size_t>(v->func)]) + " of " +
                                              cache.fields[f].name
                                        : v->name;
      // Data field names must differ, without regard to case. Three values all called "Sum of
      // Amount" become "Sum of Amount", "Sum of Amount2" and "Sum of Amount3".
      std::string unique = base_name;
      for (std::size_t n = 2; std::find(taken.begin(), taken.end(), core::to_lower(unique)) != taken.end(); ++n)
        unique = base_name + std::to_string(n);
      taken.push_back(core::to_lower(unique));
      out += "<dataField name=\"" + xml_escape_attr(unique) + "\" fld=\"" + std::to_string(f) + "\"";
      if (v->func != model::PivotFunc::Sum)
        out += " subtotal=\"" + std::string(kSubtotals[static_cast<std::size_t>(v->func)]) + "\"";
      switch (v->show_as) {
        case model::ShowAs::Normal: out += " baseField=\"0\" baseItem=\"0\""; break;
        case model::ShowAs::PercentOfGrandTotal: out += " showDataAs=\"percentOfTotal\" baseField=\"0\" baseItem=\"0\""; break;
        case model::ShowAs::PercentOfColumnTotal: out += " showDataAs=\"percentOfCol\" baseField=\"0\" baseItem=\"0\""; break;
        case model::ShowAs::PercentOfRowTotal: out += " showDataAs=\"percentOfRow\" baseField=\"0\" baseItem=\"0\""; break;
        case model::ShowAs::RunningTotal:
          out += " showDataAs=\"runTotal\" baseField=\"" + std::to_string(base) + "\" baseItem=\"0\"";
          break;
        // Rank has no showDataAs word in the base format; only the base field is written here, and
        // the rank itself goes into the x14 extension below, which is why this dataField is not
        // closed at once.
        case model::ShowAs::Rank: out += " baseField=\"" + std::to_string(base) + "\" baseItem=\"0\""; break;
      }
      // A format that the lookup gives no id for is left out, and the value is then written
      // without one.
      if (v->number_format)
        if (const auto id = num_fmt_id(*v->number_format)) out += " numFmtId=\"" + std::to_string(*id) + "\"";
      if (v->show_as == model::ShowAs::Rank)
        out += "><extLst><ext uri=\"{E15A36E0-9728-4e99-A89B-3F7291B0FE68}\" "
               "xmlns:x14=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/main\"><x14:dataField "
               "pivotShowAs=\"rankDescending\"/></ext></extLst></dataField>";
      else
        out += "/>";
    }
    out += "</dataFields>";
  }
  out += "<pivotTableStyleInfo";
  if (!pivot.style.empty()) out += " name=\"" + xml_escape_attr(pivot.style) + "\"";
  out += " showRowHeaders=\"1\" showColHeaders=\"1\" showRowStripes=\"0\" showColStripes=\"0\" showLastColumn=\"1\"/>";
  return out + "</pivotTableDefinition>";
}

// A table written anew keeps what its file said of the fields its change left alone: values
// held as dates, and the built-in number formats of the cache's and the table's fields.
void keep_what_the_file_said(const model::PivotFileParts& kept, PivotCacheData& cache) {
  // Only built-in ids keep their meaning from one file to another. A custom id belongs to the
  // numbering of the file that was read and could name a different format in this save.
  const auto builtin = [](std::optional<std::uint32_t> id) {
    return id && builtin_num_fmt(*id) ? id : std::nullopt;
  };
  for (CacheField& f : cache.fields) {
    if (!f.is_database || f.formula || f.group) continue;
    const std::string folded = core::to_lower(f.name);
    const auto said = std::find_if(kept.fields.begin(), kept.fields.end(),
                                   [&](const model::PivotFileParts::Field& k) { return core::to_lower(k.name) == folded; });
    if (said == kept.fields.end()) continue;
    const ValueStats& s = f.stats;
    // The file's word that a field holds dates is kept only while its values are all numbers, with
    // blanks allowed. One text among them and the field is described as a mixed one.
    f.dates = said->dates && s.has_number && !s.has_text && !s.has_logical && !s.has_error;
    f.cache_num_fmt_id = builtin(said->cache_num_fmt_id);
    f.num_fmt_id = builtin(said->num_fmt_id);
    f.item_order = said->item_order;
  }
}

// Whether the source still gives the items a kept cache lists, for every field this save
// lists too: a cache as read describes the source only while it does.
bool lists_the_kept_items(const model::PivotFileParts& kept, const PivotCacheData& cache) {
  for (const auto& [name, items] : kept.field_items) {
    const std::string folded = core::to_lower(name);
    const auto f = std::find_if(cache.fields.begin(), cache.fields.end(), [&](const CacheField& c) {
      return c.is_database && !c.formula && core::to_lower(c.name) == folded;
    });
    // A kept field that the source no longer has settles the matter, and the cache cannot be
    // written as read.
    if (f == cache.fields.end()) return false;
    // A field that this save does not list has nothing to compare, so it passes.
    if (!f->list_items) continue;
    std::vector<std::string> now;
    for (const core::Value& v : f->items) now.push_back(core::to_lower(cache_value_text(v)));
    // The comparison is by position, so the kept items must be folded, sorted and free of
    // duplicates in the same way. "East" and "east" count as one item here.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    if (now != items) return false;
  }
  return true;
}

// A part written as read names the custom number formats by the ids this save gave them.
std::string renumbered_formats(std::string_view xml, const std::vector<std::pair<std::uint32_t, std::string>>& formats,
                               const NumFmtLookup& num_fmt_id) {
  if (formats.empty()) return std::string(xml);
  constexpr std::string_view kKey = "numFmtId=\"";
  std::string out;
  out.reserve(xml.size());
  std::size_t done = 0;
  // The search runs over the original text and never over the output, so an id just written is not
  // replaced again. Swapping two ids, say 164 for 165 and 165 for 164, comes out right for that
  // reason.
  for (std::size_t at = xml.find(kKey); at != std::string_view::npos; at = xml.find(kKey, at + 1)) {
    const std::size_t first = at + kKey.size();
    std::uint32_t id = 0;
    const auto [end, ec] = std::from_chars(xml.data() + first, xml.data() + xml.size(), id);
    // Every continue leaves done where it was, so the text passed over is copied unchanged with
    // the next replacement or by the last append.
    if (ec != std::errc()) continue;
    const auto named = std::find_if(formats.begin(), formats.end(), [&](const auto& f) { return f.first == id; });
    if (named == formats.end()) continue;
    const auto now = num_fmt_id(named->second);
    if (!now || *now == id) continue;
    out.append(xml.substr(done, first - done));
    out += std::to_string(*now);
    done = static_cast<std::size_t>(end - xml.data());
  }
  out.append(xml.substr(done));
  return out;
}

// The part with one attribute of its root element given a new value: the first whose name ends
// with `name_end` (" cacheId", or ":id" for the relationship id under any prefix).
std::string with_root_attribute(std::string xml, std::string_view name_end, std::string_view value) {
  // Skips the XML declaration and any "<!" markup before the root, so that an attribute of the
  // declaration is not mistaken for one of the root.
  std::size_t open = xml.find('<');
  while (open != std::string::npos && open + 1 < xml.size() && (xml[open + 1] == '?' || xml[open + 1] == '!'))
    open = xml.find('<', open + 1);
  if (open == std::string::npos) return xml;
  const std::size_t close = xml.find('>', open);
  const std::string key = std::string(name_end) + "=\"";
  const std::size_t at = xml.find(key, open);
  // The search may run on into child elements; a match beyond the end of the root's tag counts as
  // none, and the part is returned unchanged.
  if (at == std::string::npos || at > close) return xml;
  const std::size_t first = at + key.size();
  const std::size_t last = xml.find('"', first);
  if (last == std::string::npos || last > close) return xml;
  return xml.replace(first, last - first, value);
}

// The error text is written to be read in brackets in the warning of write_sheet_pivot_caches. A
// table whose source lies in another workbook is refused before any build is tried.
std::expected<PivotCacheData, std::string> built_cache(const model::Workbook& workbook, const model::PivotTable& pivot,
                                                       std::size_t sheet_index) {
  if (!pivot.refreshable) return std::unexpected(std::string("its source is in another workbook"));
  return build_pivot_cache(workbook, pivot, sheet_index);
}

// The records part: its pieces deflated and let go as they are handed on, so that the part's
// text (megabytes) is never held whole.
XlsxResult<DeflatedEntry> deflated_records(PivotCacheData& cache) {
  // cache.records must be set on entry and is empty afterwards, so this works once for each cache.
  // The record count stays, as the definition still needs it.
  EntryDeflater deflater(kPartDeflateLevel);
  deflater.append(std::string(kXmlDeclaration) + "<pivotCacheRecords xmlns=\"" + std::string(kNs) +
                  "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" count=\"" +
                  std::to_string(cache.record_count) + "\">");
  for (std::string& piece : *cache.records) {
    deflater.append(piece);
    // Swapping with a temporary gives the piece's memory back at once, where clear() could keep
    // its capacity until the whole list is gone.
    std::string().swap(piece);
  }
  cache.records.reset();
  deflater.append("</pivotCacheRecords>");
  return std::move(deflater).finish();
}

}  // namespace

// Records whether any table has a source that a cache can be built from, so that it is known
// before build() is called.
PivotCachesAhead::PivotCachesAhead(const model::Workbook& workbook) : workbook_(workbook) {
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    for (const model::PivotTable& pivot : workbook.sheet(i)->pivots) any_ |= pivot.refreshable;
  }
}

// Only the first caller does the work; a later one returns at once, perhaps before the work is
// done. Nothing is thrown from here: an exception is stored under the lock and the waiting threads
// are woken, so that take() can throw it to its own caller.
void PivotCachesAhead::build() noexcept {
  if (begun_.exchange(true)) return;
  try {
    for (std::size_t i = 0; i < workbook_.sheet_count(); ++i) {
      const std::vector<model::PivotTable>& pivots = workbook_.sheet(i)->pivots;
      std::vector<BuiltPivotCache> sheet;
      sheet.reserve(pivots.size());
      for (const model::PivotTable& pivot : pivots) {
        // A table whose cache cannot be built still gets an entry holding the error, so entry j
        // always belongs to table j of the sheet.
        BuiltPivotCache& built = sheet.emplace_back(BuiltPivotCache{built_cache(workbook_, pivot, i), std::nullopt});
        // Only a table read from a file may have its cache written as read or shared.
        if (built.cache && built.cache->records && pivot.file_parts.get() == nullptr) {
          built.records = deflated_records(*built.cache);
        }
      }
      // The lock is held only to hand over a finished sheet, not while it is built. Sheets are
      // added in workbook order, so the index in built_ is the sheet's index.
      const std::lock_guard lock(mutex_);
      built_.push_back(std::move(sheet));
      ++sheets_done_;
      ready_.notify_all();
    }
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
    ready_.notify_all();
  }
}

// Starts the work itself if no other thread has, and otherwise waits only until this sheet is
// done. The result is moved out, so each sheet can be taken once, and the index must be that of a
// sheet in the workbook, or the wait would have nothing to end it.
std::vector<BuiltPivotCache> PivotCachesAhead::take(std::size_t sheet) {
  build();
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return sheets_done_ > sheet || failure_; });
  // A sheet finished before the failure is still given out; only one that was never reached
  // throws.
  if (sheets_done_ <= sheet) std::rethrow_exception(failure_);
  return std::move(built_[sheet]);
}

// Each table goes one of three ways: as read from its file, over a cache already rebuilt for
// another table, or over a new cache. The table definitions are only queued in state.table_jobs,
// as their number formats have no ids yet, so this must run for all sheets before
// pivot_value_number_formats and write_pivot_table_definitions.
XlsxStatus write_sheet_pivot_caches(PivotWriteState& state, const model::Workbook& workbook, std::size_t sheet_index,
                                    PackageWriter& package, Relationships& sheet_rels,
                                    std::vector<BuiltPivotCache>* built) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr) return {};
  const bool uses_1904 = workbook.date_system == core::DateSystem::D1904;
  for (std::size_t j = 0; j < sheet->pivots.size(); ++j) {
    const model::PivotTable& pivot = sheet->pivots[j];
    const bool ahead = built != nullptr && j < built->size();
    auto cache = ahead ? std::move((*built)[j].cache) : built_cache(workbook, pivot, sheet_index);
    std::optional<XlsxResult<DeflatedEntry>> records_part;
    if (ahead) records_part = std::move((*built)[j].records);
    if (!cache) {
      package.warnings.push_back("PivotTable \"" + pivot.name + "\" on sheet \"" + sheet->name + "\" was left out (" +
                                 cache.error() + "); its cells were saved as plain cells");
      continue;
    }
    // The number serves both as the cache's id and in its part names. It is used up only when an
    // entry is added to state.caches, so tables that share a cache leave no gap.
    const std::uint32_t n = static_cast<std::uint32_t>(state.caches.size() + 1);
    const bool sliced = std::any_of(sheet->slicers.begin(), sheet->slicers.end(), [&](const model::Slicer& s) {
      return !s.pivot.empty() && core::to_lower(s.pivot) == core::to_lower(pivot.name);
    });
    // A table as read over a source that still gives its cache's records is written as read.
    // A slicer's items count over the cache built here, so a sliced table is written anew.
    if (const model::PivotFileParts* kept = pivot.file_parts.get();
        kept != nullptr && !sliced && kept->describes(pivot) &&
        (!kept->record_count || *kept->record_count == cache->record_count) && lists_the_kept_items(*kept, *cache)) {
      // The first table with this cache key writes the records and queues the definition; later
      // ones find the number here and only point at it, on whatever sheet they are.
      auto known = state.kept_caches.find(kept->cache_key);
      if (known == state.kept_caches.end()) {
        // The job keeps a bare pointer to the table's file parts, so the workbook must keep them
        // unchanged until write_pivot_table_definitions has run.
        KeptCacheJob job{n, kept, {}};
        const std::string num = std::to_string(n);
        if (kept->records_xml) {
          Relationships rels;
          job.records_rel = rels.add_kind("pivotCacheRecords", "pivotCacheRecords" + num + ".xml");
          package.add_part("xl/pivotCache/_rels/pivotCacheDefinition" + num + ".xml.rels", std::nullopt, rels.to_xml());
          package.add_part("xl/pivotCache/pivotCacheRecords" + num + ".xml",
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml",
                           std::string(*kept->records_xml));
        }
        state.caches.emplace_back(n, "pivotCache/pivotCacheDefinition" + num + ".xml");
        state.kept_cache_jobs.push_back(std::move(job));
        known = state.kept_caches.emplace(kept->cache_key, n).first;
      }
      const std::string t = std::to_string(++state.table_count);
      sheet_rels.add_kind("pivotTable", "../pivotTables/pivotTable" + t + ".xml");
      Relationships table_rels;
      table_rels.add_kind("pivotCacheDefinition", "../pivotCache/pivotCacheDefinition" + std::to_string(known->second) + ".xml");
      package.add_part("xl/pivotTables/_rels/pivotTable" + t + ".xml.rels", std::nullopt, table_rels.to_xml());
      // The job lives until the definitions are written, so the records, which are not needed any
      // more, are dropped first to free their memory.
      cache->records.reset();
      state.table_jobs.push_back({"xl/pivotTables/pivotTable" + t + ".xml", std::move(*cache), sheet_index, j,
                                  known->second, kept});
      continue;
    }
    // Tables that shared a cache in their file and are written anew share the cache built for
    // them while it comes out the same.
    std::string rebuilt;
    if (const model::PivotFileParts* kept = pivot.file_parts.get()) {
      // This must come before the definition is made, since it changes the field's date flag and
      // number formats, and both go into that text.
      keep_what_the_file_said(*kept, *cache);
      // Made without a records relationship and without a slicer id, so the text holds nothing
      // that depends on the cache's number and two equal caches give equal texts. A sliced table
      // leaves it empty and so neither shares a cache nor offers its own.
      if (!sliced) rebuilt = cache_definition_xml(*cache, {}, uses_1904, std::nullopt);
      if (const auto same = state.rebuilt_caches.find(kept->cache_key);
          !rebuilt.empty() && same != state.rebuilt_caches.end() && same->second.second == rebuilt) {
        const std::string t = std::to_string(++state.table_count);
        sheet_rels.add_kind("pivotTable", "../pivotTables/pivotTable" + t + ".xml");
        Relationships table_rels;
        table_rels.add_kind("pivotCacheDefinition",
                            "../pivotCache/pivotCacheDefinition" + std::to_string(same->second.first) + ".xml");
        package.add_part("xl/pivotTables/_rels/pivotTable" + t + ".xml.rels", std::nullopt, table_rels.to_xml());
        cache->records.reset();
        state.table_jobs.push_back(
            {"xl/pivotTables/pivotTable" + t + ".xml", std::move(*cache), sheet_index, j, same->second.first});
        continue;
      }
    }
    const std::string num = std::to_string(n);
    std::string records_rel;
    if (cache->records || records_part) {
      Relationships rels;
      records_rel = rels.add_kind("pivotCacheRecords", "pivotCacheRecords" + num + ".xml");
      package.add_part("xl/pivotCache/_rels/pivotCacheDefinition" + num + ".xml.rels", std::nullopt, rels.to_xml());
      // Uses the part deflated ahead if there is one and deflates the records now if not. Either
      // way this comes before the cache is moved into its job.
      auto part = records_part ? std::move(*records_part) : deflated_records(*cache);
      // A failure here ends the save with an error, unlike a cache that cannot be built, which
      // costs only a warning and its own table.
      if (!part) return std::unexpected(std::move(part).error());
      package.add_part("xl/pivotCache/pivotCacheRecords" + num + ".xml",
                       "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheRecords+xml",
                       std::move(*part));
    }
    package.add_part("xl/pivotCache/pivotCacheDefinition" + num + ".xml",
                     "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml",
                     cache_definition_xml(*cache, records_rel, uses_1904, sliced ? std::optional(n) : std::nullopt));
    state.caches.emplace_back(n, "pivotCache/pivotCacheDefinition" + num + ".xml");
    // The first cache rebuilt under a key stays the one to compare with; a later one that came out
    // different is written but not remembered. A text that is not empty also means that file_parts
    // is set.
    if (!rebuilt.empty()) state.rebuilt_caches.try_emplace(pivot.file_parts.get()->cache_key, n, std::move(rebuilt));
    const std::string t = std::to_string(++state.table_count);
    sheet_rels.add_kind("pivotTable", "../pivotTables/pivotTable" + t + ".xml");
    Relationships table_rels;
    table_rels.add_kind("pivotCacheDefinition", "../pivotCache/pivotCacheDefinition" + num + ".xml");
    package.add_part("xl/pivotTables/_rels/pivotTable" + t + ".xml.rels", std::nullopt, table_rels.to_xml());
    state.table_jobs.push_back({"xl/pivotTables/pivotTable" + t + ".xml", std::move(*cache), sheet_index, j, n});
  }
  return {};
}

// Adds a relationship for each cache as it goes, so it should be called once, after every sheet's
// caches are written and before workbook_rels is turned into XML. With no caches the element is
// left out.
std::string pivot_caches_xml(const PivotWriteState& state, Relationships& workbook_rels) {
  if (state.caches.empty()) return {};
  std::string out = "<pivotCaches>";
  for (const auto& [id, target] : state.caches)
    out += "<pivotCache cacheId=\"" + std::to_string(id) + "\" r:id=\"" +
           workbook_rels.add_kind("pivotCacheDefinition", target) + "\"/>";
  return out + "</pivotCaches>";
}

// Collects each format code once, in the order first met, so that ids can be given before
// write_pivot_table_definitions asks for them. A table kept as read brings every custom code of
// its file and not just those of its values.
std::vector<std::string> pivot_value_number_formats(const PivotWriteState& state, const model::Workbook& workbook) {
  std::vector<std::string> out;
  for (const PivotTableJob& job : state.table_jobs) {
    if (job.kept != nullptr) {
      for (const auto& [id, code] : job.kept->num_fmts)
        if (std::find(out.begin(), out.end(), code) == out.end()) out.push_back(code);
      continue;
    }
    const model::Sheet* sheet = workbook.sheet(job.sheet);
    if (sheet == nullptr || job.pivot >= sheet->pivots.size()) continue;
    for (const model::PivotValue& v : sheet->pivots[job.pivot].values)
      if (v.number_format && std::find(out.begin(), out.end(), *v.number_format) == out.end())
        out.push_back(*v.number_format);
  }
  return out;
}

void write_pivot_table_definitions(const PivotWriteState& state, const model::Workbook& workbook,
                                   PackageWriter& package, const NumFmtLookup& num_fmt_id) {
  // The kept cache definitions wait until now because their text names number formats, and the ids
  // of this save are known only through num_fmt_id.
  for (const KeptCacheJob& job : state.kept_cache_jobs) {
    std::string xml = renumbered_formats(*job.parts->cache_xml, job.parts->num_fmts, num_fmt_id);
    // Without a records part no relationship was made, and the root element is left as it was
    // read.
    if (!job.records_rel.empty()) xml = with_root_attribute(std::move(xml), ":id", job.records_rel);
    package.add_part("xl/pivotCache/pivotCacheDefinition" + std::to_string(job.cache_id) + ".xml",
                     "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml",
                     std::move(xml));
  }
  for (const PivotTableJob& job : state.table_jobs) {
    const model::Sheet* sheet = workbook.sheet(job.sheet);
    if (sheet == nullptr || job.pivot >= sheet->pivots.size()) continue;
    // A kept table still carries the cache id of the file it came from, so it is given the number
    // its cache has in this save, the same one that pivot_caches_xml lists.
    if (job.kept != nullptr) {
      package.add_part(job.part_name, "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml",
                       with_root_attribute(renumbered_formats(job.kept->table_xml, job.kept->num_fmts, num_fmt_id),
                                           " cacheId", std::to_string(job.cache_id)));
      continue;
    }
    package.add_part(job.part_name, "application/vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml",
                     table_definition_xml(job, sheet->pivots[job.pivot], job.pivot, num_fmt_id,
                                          workbook.date_system == core::DateSystem::D1904));
  }
}

}  // namespace tabulon::xlsx::detail
