// The pivot cache of a table, built at save time from its source cells (the model keeps
// none): field names from the header row, typed values, shared items, date groupings, the
// records, and the calculated fields.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "workbook/records/pivot_parts.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/core/coercion.hpp"
#include "tabulon/core/date_serial.hpp"
#include "tabulon/core/text_build.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

namespace {

// An array stands for its first element; anything else is itself (moved, not shared again).
core::Value scalar(core::Value v) {
  if (!v.is_array()) return v;
  core::Value first = v.to_scalar();
  return first.is_array() ? core::Value() : first;
}

std::string worksheet_source_xml(std::string_view sheet_name, const core::RangeRef& range) {
  const std::string sheet = core::take_chars(sheet_name, 31);
  return "<worksheetSource ref=\"" + range.to_a1() + "\" sheet=\"" + xml_escape_attr(sheet) + "\"/>";
}

bool is_name_form(std::string_view name) {
  if (name.empty() || core::CellRef::parse_a1(name)) return false;
  const unsigned char first = static_cast<unsigned char>(name.front());
  if (!(std::isalpha(first) || first == '_' || first >= 0x80)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return std::isalnum(u) || u == '.' || u == '_' || u >= 0x80;
  });
}

// Whole rows or columns are cut to the cells the sheet holds.
std::optional<core::RangeRef> cut_to_used(const model::Sheet& sheet, core::RangeRef range) {
  if (!range.spans_all_rows() && !range.spans_all_columns()) return range;
  const auto used = sheet.used_range();
  if (!used) return std::nullopt;
  return core::RangeRef::intersect(range, used->normalized());
}

// 1 March 2024 as "3/1/2024"; General number text when not a date.
std::string short_date_text(bool uses_1904, double serial) {
  const auto parts = core::serial_to_date(uses_1904, serial);
  if (!parts) return core::format_general_number(serial);
  return std::to_string(parts->month) + "/" + std::to_string(parts->day) + "/" + std::to_string(parts->year);
}

void note_scalar_type(ValueStats& stats, const core::Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Empty: stats.has_blank = true; break;
    case core::ValueKind::Number: {
      const double x = v.as_number();
      if (!stats.has_number) {
        stats.min = stats.max = x;
      } else if (!std::isnan(x)) {
        stats.min = std::min(stats.min, x);
        stats.max = std::max(stats.max, x);
      }
      stats.has_number = true;
      if (std::isnan(x) || x - std::trunc(x) != 0) stats.has_fraction = true;
      break;
    }
    case core::ValueKind::Text:
      stats.has_text = true;
      if (v.as_text().size() > 255 && core::utf8_length(v.as_text()) > 255) stats.has_long_text = true;
      break;
    case core::ValueKind::Bool: stats.has_logical = true; break;
    case core::ValueKind::Error: stats.has_error = true; break;
    default: break;
  }
}

void note_value_type(ValueStats& stats, const core::Value& value) {
  const core::Value v = value.is_array() ? scalar(value) : core::Value();
  const core::Value& one = value.is_array() ? v : value;
  note_scalar_type(stats, one);
}

std::string_view group_caption(model::DateGroup group) {
  switch (group) {
    case model::DateGroup::Years: return "Years";
    case model::DateGroup::Quarters: return "Quarters";
    case model::DateGroup::Months: return "Months";
    case model::DateGroup::Days: return "Days";
    default: return "";
  }
}

// Finest first: days, months, quarters, years.
int fineness(model::DateGroup group) {
  switch (group) {
    case model::DateGroup::Days: return 0;
    case model::DateGroup::Months: return 1;
    case model::DateGroup::Quarters: return 2;
    default: return 3;
  }
}

// Names unique without regard to case: "Amount", "amount2"; a blank header is "Column{k}".
class NameMaker {
 public:
  std::string make(std::string base) {
    std::string candidate = base;
    const std::string lower_base = core::to_lower(base);
    std::uint32_t& next = suffix_.try_emplace(lower_base, 2).first->second;
    while (used_.contains(core::to_lower(candidate))) candidate = base + std::to_string(next++);
    used_.insert(core::to_lower(candidate));
    return candidate;
  }
  bool used(std::string_view name) const { return used_.contains(core::to_lower(name)); }
  void mark(std::string_view name) { used_.insert(core::to_lower(name)); }

 private:
  std::unordered_map<std::string, std::uint32_t> suffix_;
  std::unordered_set<std::string> used_;
};

void apply_date_groups(const model::PivotTable& pivot, bool uses_1904, std::vector<CacheField>& fields,
                       NameMaker& names, const std::unordered_map<std::string, std::size_t>& by_name) {
  std::vector<std::pair<std::size_t, std::vector<model::DateGroup>>> asked;
  auto ask = [&](const model::PivotField& entry) {
    if (entry.date_group == model::DateGroup::None) return;
    const auto it = by_name.find(core::to_lower(entry.source_col));
    if (it == by_name.end()) return;
    const CacheField& f = fields[it->second];
    const ValueStats& s = f.stats;
    if (!s.has_number || s.has_text || s.has_logical || s.has_error) return;
    if (!core::serial_to_date(uses_1904, s.min) || !core::serial_to_date(uses_1904, s.max)) return;
    auto slot = std::find_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == it->second; });
    if (slot == asked.end()) slot = asked.insert(asked.end(), {it->second, {}});
    if (std::find(slot->second.begin(), slot->second.end(), entry.date_group) == slot->second.end())
      slot->second.push_back(entry.date_group);
  };
  for (const auto& e : pivot.rows) ask(e);
  for (const auto& e : pivot.columns) ask(e);
  for (auto& [field, groups] : asked) {
    std::sort(groups.begin(), groups.end(), [](auto a, auto b) { return fineness(a) < fineness(b); });
    const double start = std::floor(fields[field].stats.min), end = std::floor(fields[field].stats.max) + 1;
    fields[field].group = FieldGroup{std::nullopt, field, start, end, groups[0],
                                     date_group_items(uses_1904, groups[0], start, end)};
    std::size_t previous = field;
    for (std::size_t g = 1; g < groups.size(); ++g) {
      CacheField extra;
      extra.name = names.make(std::string(group_caption(groups[g])));
      extra.is_database = false;
      extra.group = FieldGroup{std::nullopt, field, start, end, groups[g],
                               date_group_items(uses_1904, groups[g], start, end)};
      fields.push_back(std::move(extra));
      fields[previous].group->parent = fields.size() - 1;
      previous = fields.size() - 1;
    }
  }
}

}  // namespace

std::string iso_date_text(bool uses_1904, double serial) {
  const auto parts = core::serial_to_date(uses_1904, serial);
  if (!parts) return {};
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", parts->year, parts->month, parts->day,
                parts->hour, parts->minute, parts->second);
  return buffer;
}

std::string cache_value_text(const core::Value& value) {
  const core::Value v = scalar(value);
  switch (v.kind()) {
    case core::ValueKind::Empty: return "(blank)";
    case core::ValueKind::Number: return core::format_general_number(v.as_number());
    case core::ValueKind::Text: return std::string(v.as_text());
    case core::ValueKind::Bool: return v.as_bool() ? "TRUE" : "FALSE";
    case core::ValueKind::Error: return std::string(v.as_error().text());
    default: return "(blank)";
  }
}

namespace {

// The item key written into a buffer the caller reuses, so keying a million cells allocates
// only for texts past the buffer's size.
void write_item_key(std::string& key, const core::Value& v) {
  key.clear();
  switch (v.kind()) {
    case core::ValueKind::Number: {
      double x = v.as_number();
      if (x == 0) x = 0;  // -0 folds into 0
      key.resize(1 + sizeof x, 'n');
      std::memcpy(key.data() + 1, &x, sizeof x);
      return;
    }
    case core::ValueKind::Text: {
      key.push_back('t');
      const std::string_view text = v.as_text();
      if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
        key += core::to_lower(text);
      } else {
        for (char c : text) key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
      }
      return;
    }
    case core::ValueKind::Bool: key = v.as_bool() ? "l1" : "l0"; return;
    case core::ValueKind::Error: key = "e" + std::string(v.as_error().text()); return;
    default: key = "b"; return;
  }
}

}  // namespace

std::string cache_item_xml(const core::Value& value, bool uses_1904, bool as_date) {
  const core::Value v = scalar(value);
  switch (v.kind()) {
    case core::ValueKind::Number:
      if (as_date)
        if (std::string d = iso_date_text(uses_1904, v.as_number()); !d.empty()) return "<d v=\"" + d + "\"/>";
      return "<n v=\"" + xml_number(v.as_number()) + "\"/>";
    case core::ValueKind::Text: return "<s v=\"" + xml_escape_attr(v.as_text()) + "\"/>";
    case core::ValueKind::Bool: return v.as_bool() ? "<b v=\"1\"/>" : "<b v=\"0\"/>";
    case core::ValueKind::Error: return "<e v=\"" + xml_escape_attr(v.as_error().text()) + "\"/>";
    default: return "<m/>";
  }
}

std::vector<std::string> date_group_items(bool uses_1904, model::DateGroup group_by, double start, double end) {
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::vector<std::string> items{"<" + short_date_text(uses_1904, start)};
  switch (group_by) {
    case model::DateGroup::Years: {
      const auto s = core::serial_to_date(uses_1904, start);
      const std::int32_t first = s ? s->year : 1900;
      const auto e = core::serial_to_date(uses_1904, end - 1);
      const std::int32_t last = std::clamp(e ? e->year : first, first, first + 10'000);
      for (std::int32_t y = first; y <= last; ++y) items.push_back(std::to_string(y));
      break;
    }
    case model::DateGroup::Quarters:
      for (int q = 1; q <= 4; ++q) items.push_back("Qtr" + std::to_string(q));
      break;
    case model::DateGroup::Months:
      for (std::string_view m : kMonths) items.emplace_back(m);
      break;
    case model::DateGroup::Days: {
      static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      for (int m = 0; m < 12; ++m)
        for (int d = 1; d <= kDays[m]; ++d) items.push_back(std::to_string(d) + "-" + std::string(kMonths[m]));
      break;
    }
    default: break;
  }
  items.push_back(">" + short_date_text(uses_1904, end));
  return items;
}

std::optional<PivotSource> resolve_pivot_source(const model::Workbook& workbook, std::string_view text_in,
                                                std::size_t sheet_index, int depth) {
  std::string_view text = core::trim_white_space(text_in);
  while (text.starts_with('=')) text.remove_prefix(1);
  text = core::trim_white_space(text);
  if (depth > 4 || text.empty()) return std::nullopt;

  if (const auto table = workbook.find_table(text)) {
    const model::Table& t = workbook.sheet(table->first)->tables[table->second];
    if (!t.header_row) return std::nullopt;
    core::RangeRef range = t.range.normalized();
    if (t.totals_row && range.end.row > range.start.row) --range.end.row;
    const std::string xml = is_name_form(t.name) ? "<worksheetSource name=\"" + xml_escape_attr(t.name) + "\"/>"
                                                 : worksheet_source_xml(workbook.sheet(table->first)->name, range);
    return PivotSource{range, table->first, xml};
  }

  std::optional<std::size_t> sheet;
  std::optional<core::RangeRef> range;
  if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) {
    // One pair of quotes around the name, doubled quotes inside it.
    std::string_view sheet_part = text.substr(0, bang);
    if (sheet_part.size() >= 2 && sheet_part.starts_with('\'') && sheet_part.ends_with('\''))
      sheet_part = sheet_part.substr(1, sheet_part.size() - 2);
    std::string name;
    for (std::size_t i = 0; i < sheet_part.size(); ++i) {
      name += sheet_part[i];
      if (sheet_part[i] == '\'' && i + 1 < sheet_part.size() && sheet_part[i + 1] == '\'') ++i;
    }
    range = core::RangeRef::parse_a1(text.substr(bang + 1));
    if (!range) return std::nullopt;
    sheet = workbook.sheet_index(name);
    if (!sheet) return std::nullopt;
  } else if ((range = core::RangeRef::parse_a1(text))) {
    if (sheet_index >= workbook.sheet_count()) return std::nullopt;
    sheet = sheet_index;
  }
  if (range) {
    const model::Sheet& s = *workbook.sheet(*sheet);
    const auto cut = cut_to_used(s, range->normalized());
    if (!cut) return std::nullopt;
    return PivotSource{*cut, *sheet, worksheet_source_xml(s.name, *cut)};
  }

  const model::DefinedName* name = workbook.defined_name(text, sheet_index);
  if (name == nullptr) return std::nullopt;
  auto inner = resolve_pivot_source(workbook, name->formula, name->scope.value_or(sheet_index), depth + 1);
  if (!inner) return std::nullopt;
  if (!name->scope) inner->source_xml = "<worksheetSource name=\"" + xml_escape_attr(name->name) + "\"/>";
  else inner->source_xml = worksheet_source_xml(workbook.sheet(inner->sheet)->name, inner->range);
  return inner;
}

std::expected<PivotCacheData, std::string> build_pivot_cache(const model::Workbook& workbook,
                                                             const model::PivotTable& pivot, std::size_t sheet_index) {
  const auto source = resolve_pivot_source(workbook, pivot.source, sheet_index);
  if (!source || source->sheet >= workbook.sheet_count())
    return std::unexpected("its source \"" + pivot.source + "\" does not name cells of this workbook");
  if (source->range.cell_count() > kMaxPivotSourceCells)
    return std::unexpected(std::string("its source holds more than 10,000,000 cells"));
  const model::Sheet& sheet = *workbook.sheet(source->sheet);
  const bool uses_1904 = workbook.date_system == core::DateSystem::D1904;
  const core::RangeRef range = source->range;
  const std::uint32_t width = static_cast<std::uint32_t>(range.col_count());

  PivotCacheData cache;
  cache.source_xml = source->source_xml;
  NameMaker names;
  std::unordered_map<std::string, std::size_t> by_name;  // first database field of a folded name
  for (std::uint32_t k = 0; k < width; ++k) {
    const core::Value header = scalar(sheet.value_at(range.start.row, range.start.col + k));
    std::string base = header.is_empty() ? std::string() : std::string(core::trim_white_space(cache_value_text(header)));
    if (base.empty()) base = "Column" + std::to_string(k + 1);
    CacheField field;
    field.name = names.make(base);
    field.source_offset = k;
    by_name.try_emplace(core::to_lower(field.name), cache.fields.size());
    cache.fields.push_back(std::move(field));
  }

  // Data rows: those with a value in the range's columns; typed in the same pass. While the
  // records stay within what is written, their values are kept for the records pass, which
  // then looks no cell up again.
  std::vector<std::uint32_t> rows;
  std::vector<core::Value> row_values(width);
  std::vector<core::Value> kept;
  bool keeping = true;
  for (std::uint32_t row = range.start.row + 1; row <= range.end.row && range.end.row > range.start.row; ++row) {
    bool any = false;
    for (std::uint32_t k = 0; k < width; ++k) {
      row_values[k] = sheet.value_at(row, range.start.col + k);
      any = any || !row_values[k].is_empty();
    }
    if (!any) continue;
    rows.push_back(row);
    for (std::uint32_t k = 0; k < width; ++k) note_value_type(cache.fields[k].stats, row_values[k]);
    if (keeping && static_cast<std::uint64_t>(rows.size()) * width > kMaxPivotRecordCells) {
      keeping = false;
      std::vector<core::Value>().swap(kept);
    }
    if (keeping)
      for (core::Value& v : row_values) kept.push_back(scalar(std::move(v)));
  }
  cache.record_count = rows.size();

  apply_date_groups(pivot, uses_1904, cache.fields, names, by_name);

  auto area_field = [&](const model::PivotField& entry) -> std::optional<std::size_t> {
    const auto it = by_name.find(core::to_lower(entry.source_col));
    if (it == by_name.end()) return std::nullopt;
    if (entry.date_group != model::DateGroup::None)
      for (std::size_t f = 0; f < cache.fields.size(); ++f)
        if (const auto& g = cache.fields[f].group; g && g->base == it->second && g->group_by == entry.date_group)
          return f;
    if (!cache.fields[it->second].group) cache.fields[it->second].list_items = true;
    return it->second;
  };
  for (const auto& e : pivot.rows) cache.area_fields.push_back(area_field(e));
  for (const auto& e : pivot.columns) cache.area_fields.push_back(area_field(e));
  for (const model::PivotFilter& filter : pivot.filters) {
    auto same = [&](const model::PivotField& e) { return core::to_lower(e.source_col) == core::to_lower(filter.source_col); };
    if (std::any_of(pivot.rows.begin(), pivot.rows.end(), same) ||
        std::any_of(pivot.columns.begin(), pivot.columns.end(), same))
      continue;
    if (const auto it = by_name.find(core::to_lower(filter.source_col)); it != by_name.end())
      cache.fields[it->second].list_items = true;
  }
  for (CacheField& f : cache.fields) {
    if (f.group) f.list_items = false;
    else if (f.is_database && (f.stats.has_text || f.stats.has_logical || f.stats.has_error)) f.list_items = true;
  }

  const bool keep_records = static_cast<std::uint64_t>(rows.size()) * width <= kMaxPivotRecordCells;
  std::string records, key;
  core::Value looked_up;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (keep_records) records += std::string_view("<r>");
    for (std::uint32_t k = 0; k < width; ++k) {
      CacheField& f = cache.fields[k];
      if (!keeping) looked_up = scalar(sheet.value_at(rows[r], range.start.col + k));
      const core::Value& v = keeping ? kept[r * width + k] : looked_up;
      std::optional<std::uint32_t> index;
      if (f.list_items) {
        write_item_key(key, v);
        if (auto it = f.item_index.find(key); it != f.item_index.end()) {
          index = it->second;
        } else if (f.items.size() < kMaxPivotItems) {
          index = static_cast<std::uint32_t>(f.items.size());
          f.item_index.emplace(key, *index);
          f.items.push_back(v);
        }
      }
      if (!keep_records) continue;
      if (index) {
        char digits[16];
        const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *index);
        records += std::string_view("<x v=\"");
        records.append(digits, end);
        records += std::string_view("\"/>");
      } else if (v.is_number() && !f.group) {
        records += std::string_view("<n v=\"");
        append_xml_number(records, v.as_number());
        records += std::string_view("\"/>");
      } else {
        records += cache_item_xml(v, uses_1904, f.group.has_value());
      }
    }
    if (keep_records) records += std::string_view("</r>");
  }
  if (keep_records) cache.records = std::move(records);

  for (const model::PivotCalcField& calc : pivot.calculated_fields) {
    std::string_view formula = core::trim_white_space(calc.formula);
    if (formula.starts_with('=')) formula.remove_prefix(1);
    formula = core::trim_white_space(formula);
    if (core::trim_white_space(calc.name).empty() || formula.empty() || names.used(calc.name)) continue;
    CacheField field;
    field.name = calc.name;
    field.is_database = false;
    field.formula = std::string(formula);
    names.mark(calc.name);
    cache.fields.push_back(std::move(field));
  }
  return cache;
}

}  // namespace tabulon::xlsx
