// Readable failure output for chart and pivot records: GoogleTest finds these printers by
// argument-dependent lookup, so a failed comparison names the fields instead of dumping bytes.
#pragma once

#include <ostream>
#include <string>

#include "tabulon/model/chart.hpp"
#include "tabulon/model/pivot.hpp"

namespace tabulon::model {

// Writes records as compact text, each PrintTo streaming its own fields and calling the next one
// for a record it holds: a chart prints its series, and a series its color. An absent optional
// text prints as a bare dash while a present one is quoted, so a missing title and a title of "-"
// stay apart. Trendlines and collapsed items are printed as counts, so two records that differ
// just inside those lists print alike.
inline std::string print_opt(const std::optional<std::string>& text) { return text ? "\"" + *text + "\"" : "-"; }

// The stream keeps std::hex until told otherwise, so std::dec must follow the color, or the theme
// index and later integers would print in hexadecimal. A color value of 255 shows as ff.
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << static_cast<int>(c.kind()) << ":" << std::hex << c.rgb_value() << std::dec << ":"
      << static_cast<int>(c.theme_index()) << ":" << c.tint();
}

inline void PrintTo(const Series& s, std::ostream* os) {
  *os << "{name " << print_opt(s.name) << " cat " << print_opt(s.categories) << " val \"" << s.values << "\" bub "
      << print_opt(s.bubble_sizes) << " color ";
  if (s.color) PrintTo(*s.color, os);
  *os << " sec " << s.secondary << " kind " << (s.kind ? static_cast<int>(*s.kind) : -1) << " smooth " << s.smooth
      << " trend " << s.trendlines.size() << "}";
}

inline void PrintTo(const Chart& c, std::ostream* os) {
  *os << "\n{id " << c.id << " kind " << static_cast<int>(c.kind) << " at " << c.anchor.cell.to_a1() << " "
      << c.anchor.width << "x" << c.anchor.height << " title " << print_opt(c.title) << " legend "
      << static_cast<int>(c.legend) << " labels " << c.data_labels << " grid " << c.gridlines << " style " << c.style
      << " x " << print_opt(c.x_title) << " y " << print_opt(c.y_title) << " pivot " << print_opt(c.pivot);
  for (const Series& s : c.series) {
    *os << "\n  ";
    PrintTo(s, os);
  }
  *os << "}";
}

// The five flags after "totals" run together without separators, in the order written here, and an
// absent values position shows as -1.
inline void PrintTo(const PivotTable& p, std::ostream* os) {
  *os << "\n{id " << p.id << " name \"" << p.name << "\" source \"" << p.source << "\" at " << p.anchor.to_a1()
      << " last " << (p.last_range ? p.last_range->to_a1() : "-") << " layout " << static_cast<int>(p.layout)
      << " style \"" << p.style << "\" refreshable " << p.refreshable << " values_on_rows " << p.values_on_rows
      << " pos " << (p.values_position ? static_cast<long>(*p.values_position) : -1L) << " totals "
      << p.grand_totals_rows << p.grand_totals_cols << p.subtotals << p.subtotals_top << p.show_headers;
  for (const PivotField& f : p.rows)
    *os << "\n  row " << f.source_col << " sort " << static_cast<int>(f.sort) << " group "
        << static_cast<int>(f.date_group) << " collapsed " << f.collapsed_items.size();
  for (const PivotField& f : p.columns)
    *os << "\n  col " << f.source_col << " sort " << static_cast<int>(f.sort) << " group "
        << static_cast<int>(f.date_group) << " collapsed " << f.collapsed_items.size();
  for (const PivotValue& v : p.values)
    *os << "\n  value " << v.source_col << " func " << static_cast<int>(v.func) << " name \"" << v.name << "\" as "
        << static_cast<int>(v.show_as) << " fmt " << print_opt(v.number_format);
  for (const PivotFilter& f : p.filters) {
    *os << "\n  filter " << f.source_col << " ";
    // No selection prints "all", while a selection that is present but empty prints nothing after
    // the column.
    if (!f.selected) *os << "all";
    else
      for (const std::string& s : *f.selected) *os << "\"" << s << "\" ";
  }
  for (const PivotCalcField& c : p.calculated_fields) *os << "\n  calc " << c.name << " " << c.formula;
  *os << "}";
}

}  // namespace tabulon::model
