// "pageLayout.pageSetup": any part of a sheet's page setup in one undoable step. Every value
// is checked before anything changes; a bad one is refused with a message naming it.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/engine/txn.hpp"
#include "tabulon/jsonbook/json_value.hpp"
#include "tabulon/jsonbook/records.hpp"
#include "tabulon/page/pagination.hpp"
#include "cmd/view/view_commands.hpp"

namespace tabulon::engine {
namespace view {
namespace {

// Turns a loose set of JSON parameters into a `Changes` value and writes it to one sheet's print
// settings. Data passes from read_params to read_changes, which begins with check_kinds, and then
// to apply; a failure while reading returns before an edit is opened. apply runs first on a copy
// of the current settings to see whether anything would differ, and again inside commit_edit if it
// does. A new parameter needs a field and a record entry in PageSetupParams, a field in Changes, a
// step in read_changes and a line in apply.
constexpr std::size_t kMaxBreaks = 1026;
// Applied before page counts are narrowed to 16 bits, so a large count is capped instead of
// wrapping round.
constexpr std::uint64_t kMaxPagesToFit = 32'767;
// The order is the index order of `Changes::margins`, which apply copies slot by slot to the print
// settings, so names must not be moved on their own.
constexpr std::string_view kMarginNames[] = {"left", "right", "top", "bottom", "header", "footer"};

using LinePair = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// Apart from `sheet`, the fields are AnyParam, so a value arrives as raw JSON and read_changes can
// tell a parameter left out from one given as null. That difference matters for the print area and
// the titles, where null removes the setting.
struct PageSetupParams {
  std::optional<SheetParam> sheet;
  AnyParam orientation, paper, margins, left, right, top, bottom, header, footer, scale, fit_width, fit_height,
      fit_to_page, center_h, center_v, gridlines, headings, print_area, title_rows, title_cols, row_breaks,
      col_breaks;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PageSetupParams;
    // Built on the first call and shared by later ones. The quoted names are what callers write
    // and what check_kinds and the margin loop look up in the raw parameters, so a renamed entry
    // has to be renamed there too.
    static const jsonbook::RecordTable table(
        "PageSetupParams",
        {param<&P::sheet>("sheet"), param<&P::orientation>("orientation"), param<&P::paper>("paper"),
         param<&P::margins>("margins"), param<&P::left>("left"), param<&P::right>("right"), param<&P::top>("top"),
         param<&P::bottom>("bottom"), param<&P::header>("header"), param<&P::footer>("footer"),
         param<&P::scale>("scale"), param<&P::fit_width>("fitWidth"), param<&P::fit_height>("fitHeight"),
         param<&P::fit_to_page>("fitToPage"), param<&P::center_h>("centerH"), param<&P::center_v>("centerV"),
         param<&P::gridlines>("gridlines"), param<&P::headings>("headings"), param<&P::print_area>("printArea"),
         param<&P::title_rows>("titleRows"), param<&P::title_cols>("titleCols"),
         param<&P::row_breaks>("rowBreaks"), param<&P::col_breaks>("colBreaks")});
    return table.spec();
  }
};

// What the parameters change, read and checked before the edit.
struct Changes {
  // In this struct an empty outer optional means "leave the setting as it is"; apply skips it.
  std::optional<model::Orientation> orientation;
  std::optional<std::string> paper;
  std::array<std::optional<float>, 6> margins;
  std::optional<std::uint16_t> scale;
  std::optional<std::uint16_t> fit_width, fit_height;
  std::optional<bool> fit_to_page, center_h, center_v, gridlines, headings;
  std::optional<std::string> header, footer;
  // Two levels of optional: the outer one says whether the parameter was given, the inner one
  // whether there is a range. Given but empty inside means the stored print area is removed. The
  // title fields work the same way, because LinePair is itself an optional.
  std::optional<std::optional<core::RangeRef>> print_area;
  std::optional<LinePair> title_rows, title_cols;
  std::optional<std::vector<std::uint32_t>> row_breaks, col_breaks;
};

// The result is a view into the caller's text, so that text must outlive it. Blanks inside the
// text stay: " A1 : B2 " becomes "A1 : B2".
std::string_view trim_spaces(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Blank text has to leave here, because substr throws when its start is npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

EngineError refuse(std::string message) { return EngineError::invalid_params("pageLayout.pageSetup", message); }

// Null for a parameter that was left out; an explicit JSON null still gives a pointer, to a null
// value.
const JsonValue* given(const AnyParam& p) { return p.value ? &*p.value : nullptr; }
bool is_text(const AnyParam& p) { return p.value && p.value->is_string(); }
bool is_number(const AnyParam& p) { return p.value && p.value->is_number(); }
// Anything but true or false gives nullopt, so a null flag leaves the stored one unchanged.
std::optional<bool> boolean(const AnyParam& p) {
  return p.value && p.value->is_boolean() ? std::optional<bool>(p.value->get<bool>()) : std::nullopt;
}

std::optional<std::uint64_t> non_negative_integer(const JsonValue& v) {
  // Unsigned values are taken first, so a number above the signed 64-bit range is read without
  // passing through a signed type. A signed value counts from 0 up, and a fractional number gives
  // nullopt.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
  return std::nullopt;
}

// Text after an optional sheet prefix, parsed as one A1 range.
std::optional<core::RangeRef> range_text(std::string_view text) {
  // "Sheet1!A1:F50" is parsed as A1:F50. The prefix is dropped here; the sheet to change comes
  // from the `sheet` parameter.
  return core::RangeRef::parse_a1(split_sheet_prefix(trim_spaces(text)).rest);
}

// Absent: unchanged; null or blank text: removed; other text: the lines of the range.
EngineResult<std::optional<LinePair>> read_titles(const AnyParam& p, std::string_view name, bool rows) {
  // The results differ by level: nullopt fills neither level, while LinePair{} fills the outer one
  // and leaves the inner one empty, which apply stores as "no titles".
  const JsonValue* v = given(p);
  if (!v) return std::nullopt;
  if (v->is_null()) return LinePair{};
  const std::string kind = rows ? "row" : "column";
  if (!v->is_string()) {
    return std::unexpected(refuse("`" + std::string(name) + "` must be text like \"" + (rows ? "1:2" : "A:B") + "\""));
  }
  // Kept in a named string because range_text works on views into it and the refusal below quotes
  // it.
  const std::string text = v->get<std::string>();
  if (trim_spaces(text).empty()) return LinePair{};
  const auto range = range_text(text);
  if (!range) return std::unexpected(refuse("`" + std::string(name) + "` is not a " + kind + " range: `" + text + "`"));
  // Line numbers are 0-based and both ends are included: "1:2" gives {0, 1} for rows, "A:B" gives
  // {0, 1} for columns. A cell range is accepted too, and just its rows or columns count: "B3:D5"
  // gives {2, 4} as title rows.
  return LinePair{rows ? std::pair{range->start.row, range->end.row} : std::pair{range->start.col, range->end.col}};
}

// std::unique removes only neighbouring duplicates, so the sort has to come first. {90, 45, 45}
// becomes {45, 90}.
std::vector<std::uint32_t> sorted_breaks(std::vector<std::uint32_t> lines) {
  std::ranges::sort(lines);
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// A row break is given as the 1-based number of the row that starts a page.
std::vector<std::uint32_t> collect_page_break_rows(const JsonValue& list) {
  // Entries that can't be a break are skipped, not refused. For example [91, "+46", 46, 1]
  // collects 90, 45 and 45, drops the 1, and returns {45, 90}.
  std::vector<std::uint32_t> lines;
  for (const JsonValue& v : list) {
    // The cap counts accepted entries, repeats included, because duplicates are removed after the
    // loop. Skipped entries use up none of it.
    if (lines.size() >= kMaxBreaks) break;
    std::optional<std::uint64_t> n;
    if (v.is_number_integer()) {
      n = non_negative_integer(v);
    } else if (v.is_string()) {
      // get_ref gives a reference to the string held in `list`, so the view stays valid; a copy
      // made by get would be gone at the end of this statement.
      std::string_view text = trim_spaces(v.get_ref<const std::string&>());
      // std::from_chars accepts no plus sign, so one is taken off by hand.
      if (text.starts_with('+')) text.remove_prefix(1);
      std::uint64_t value = 0;
      const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
      // The end check refuses trailing characters, so "46x" is skipped although its digits parse.
      // A number too large for 64 bits sets `ec` and is skipped as well.
      if (!text.empty() && ec == std::errc{} && end == text.data() + text.size()) n = value;
    }
    // Stored lines are 0-based, so 46 is kept as 45. Row 1 already starts the first page and makes
    // no break, hence the lower limit of 2. The upper limit also makes the narrowing cast fit.
    if (n && *n >= 2 && *n <= core::kMaxRows) lines.push_back(static_cast<std::uint32_t>(*n - 1));
  }
  return sorted_breaks(std::move(lines));
}

// A column break is given as the 1-based number or the letters of the column that starts a page.
std::vector<std::uint32_t> collect_page_break_cols(const JsonValue& list) {
  // Numbers and letters meet in the same 0-based form: 11, "K" and "$K" are each stored as 10, and
  // sorted_breaks then leaves one of them.
  std::vector<std::uint32_t> lines;
  for (const JsonValue& v : list) {
    if (lines.size() >= kMaxBreaks) break;
    if (v.is_number_integer()) {
      const auto n = non_negative_integer(v);
      if (n && *n >= 2 && *n <= core::kMaxCols) lines.push_back(static_cast<std::uint32_t>(*n - 1));
    } else if (v.is_string()) {
      std::string_view text = trim_spaces(v.get_ref<const std::string&>());
      while (text.starts_with('$')) text.remove_prefix(1);
      const auto col = core::parse_column(text);
      // parse_column already counts from 0, so nothing is subtracted here. Column A, index 0,
      // starts the first page and is dropped, as the number 1 is above.
      if (col && *col > 0) lines.push_back(*col);
    }
  }
  return sorted_breaks(std::move(lines));
}

// A value of a kind the parameter never takes is refused rather than read as left out.
EngineStatus check_kinds(const JsonValue& params) {
  // Parameters that aren't an object have no keys to look up, so there is nothing to check.
  if (!params.is_object()) return {};
  struct Kind {
    std::string_view key, expected;
    bool (*fits)(const JsonValue&);
  };
  // The print area and the two title parameters are absent from this table because read_changes
  // and read_titles refuse wrong kinds themselves. Header and footer take two kinds: at the top
  // level a number is a margin in inches and a text is the printed text.
  static constexpr Kind kKinds[] = {
      {"orientation", "text", [](const JsonValue& v) { return v.is_string(); }},
      {"paper", "text", [](const JsonValue& v) { return v.is_string(); }},
      {"margins", "an object", [](const JsonValue& v) { return v.is_object(); }},
      {"left", "a number", [](const JsonValue& v) { return v.is_number(); }},
      {"right", "a number", [](const JsonValue& v) { return v.is_number(); }},
      {"top", "a number", [](const JsonValue& v) { return v.is_number(); }},
      {"bottom", "a number", [](const JsonValue& v) { return v.is_number(); }},
      {"header", "a number or text", [](const JsonValue& v) { return v.is_number() || v.is_string(); }},
      {"footer", "a number or text", [](const JsonValue& v) { return v.is_number() || v.is_string(); }},
      {"scale", "a number", [](const JsonValue& v) { return v.is_number(); }},
      {"fitWidth", "a number", [](const JsonValue& v) { return v.is_number(); }},
      {"fitHeight", "a number", [](const JsonValue& v) { return v.is_number(); }},
      {"fitToPage", "true or false", [](const JsonValue& v) { return v.is_boolean(); }},
      {"centerH", "true or false", [](const JsonValue& v) { return v.is_boolean(); }},
      {"centerV", "true or false", [](const JsonValue& v) { return v.is_boolean(); }},
      {"gridlines", "true or false", [](const JsonValue& v) { return v.is_boolean(); }},
      {"headings", "true or false", [](const JsonValue& v) { return v.is_boolean(); }},
      {"rowBreaks", "a list", [](const JsonValue& v) { return v.is_array(); }},
      {"colBreaks", "a list", [](const JsonValue& v) { return v.is_array(); }},
  };
  // The first misfit in table order is reported and ends the check. Null passes for every key,
  // since it is handled where the value is read.
  for (const Kind& kind : kKinds) {
    const auto at = params.find(std::string(kind.key));
    if (at == params.end() || at->is_null() || kind.fits(*at)) continue;
    return std::unexpected(refuse("`" + std::string(kind.key) + "` must be " + std::string(kind.expected) + ", not " +
                                  at->dump()));
  }
  return {};
}

// Writes nothing to the document, so returning an error at any point leaves no half-made change.
EngineResult<Changes> read_changes(const PageSetupParams& p, const JsonValue& params) {
  // Has to run first: the steps below skip a value of the wrong kind as if it were absent, so
  // without this check an orientation of 5 would be ignored silently.
  TB_TRY_STATUS(check_kinds(params));
  Changes c;
  if (is_text(p.orientation)) {
    const std::string text = p.orientation.value->get<std::string>();
    // The match is exact, including letter case, so "Portrait" is refused.
    if (text == "portrait") c.orientation = model::Orientation::Portrait;
    else if (text == "landscape") c.orientation = model::Orientation::Landscape;
    else return std::unexpected(refuse("orientation must be portrait or landscape, not `" + text + "`"));
  }
  if (is_text(p.paper)) {
    const std::string text = p.paper.value->get<std::string>();
    if (!page::paper_size_points(text)) return std::unexpected(refuse("unknown paper size `" + text + "`"));
    // The size is checked as given but stored without blanks at its ends.
    c.paper = std::string(trim_spaces(text));
  }
  // The conditional makes a temporary, which this reference keeps alive to the end of the
  // function. The pointers taken into it in the loop below depend on that.
  const JsonValue& top = params.is_object() ? params : JsonValue::object();
  // With a `margins` object, each side is looked up there first and then at the top level. With
  // {"margins": {"left": 1}, "top": 2} the left margin becomes 1 and the top margin 2. Without the
  // object both lookups read the top level.
  const JsonValue& source = p.margins.value && p.margins.value->is_object() ? *p.margins.value : top;
  for (std::size_t i = 0; i < 6; ++i) {
    const std::string name(kMarginNames[i]);
    const JsonValue* v = nullptr;
    // The number test keeps a top-level `header` or `footer` text from being taken for a margin.
    if (source.contains(name) && source[name].is_number()) v = &source[name];
    else if (top.contains(name) && top[name].is_number()) v = &top[name];
    if (!v) continue;
    const double inches = v->get<double>();
    if (inches < 0) return std::unexpected(refuse("margin `" + name + "` must be a non-negative number of inches"));
    // Capped at 20 inches, so 25 is stored as 20, while a negative number is refused above.
    c.margins[i] = static_cast<float>(std::min(inches, 20.0));
  }
  // From here on TB_TRY passes a refusal straight to the caller, and the fields already filled in
  // `c` are discarded with it.
  TB_TRY(c.title_rows, read_titles(p.title_rows, "titleRows", true));
  TB_TRY(c.title_cols, read_titles(p.title_cols, "titleCols", false));
  if (const JsonValue* v = given(p.print_area)) {
    if (v->is_null() || (v->is_string() && trim_spaces(v->get_ref<const std::string&>()).empty())) {
      // The typed empty optional fills the outer level; assigning std::nullopt would instead mean
      // "not given" and leave the old print area in place.
      c.print_area = std::optional<core::RangeRef>{};
    } else if (v->is_string()) {
      const auto range = range_text(v->get_ref<const std::string&>());
      if (!range) return std::unexpected(refuse("`printArea` is not a range: `" + v->get<std::string>() + "`"));
      c.print_area = range;
    } else {
      return std::unexpected(refuse("`printArea` must be a range like \"A1:F50\""));
    }
  }
  // A given list replaces the stored one as a whole, so an empty list removes the breaks.
  if (p.row_breaks.value && p.row_breaks.value->is_array()) c.row_breaks = collect_page_break_rows(*p.row_breaks.value);
  if (p.col_breaks.value && p.col_breaks.value->is_array()) c.col_breaks = collect_page_break_cols(*p.col_breaks.value);
  if (is_number(p.scale)) {
    // Nearest integer, halves away from zero.
    c.scale = static_cast<std::uint16_t>(std::round(std::clamp(p.scale.value->get<double>(), 10.0, 400.0)));
  }
  const auto pages = [](const AnyParam& given_pages) -> std::optional<std::uint16_t> {
    if (!given_pages.value) return std::nullopt;
    const auto n = non_negative_integer(*given_pages.value);
    // A count of 40000 becomes 32767, and 0 is kept, as it stands for an automatic count.
    return static_cast<std::uint16_t>(n ? std::min(*n, kMaxPagesToFit) : 0);
  };
  c.fit_width = pages(p.fit_width);
  c.fit_height = pages(p.fit_height);
  c.fit_to_page = boolean(p.fit_to_page);
  const auto text = [](const AnyParam& t) -> std::optional<std::string> {
    if (!is_text(t)) return std::nullopt;
    return t.value->get<std::string>();
  };
  // A number in `header` or `footer` was read as a margin above, so text() yields nothing for it
  // and the stored text stays.
  c.header = text(p.header);
  c.footer = text(p.footer);
  c.center_h = boolean(p.center_h);
  c.center_v = boolean(p.center_v);
  c.gridlines = boolean(p.gridlines);
  c.headings = boolean(p.headings);
  return c;
}

// The first 255 characters of a UTF-8 text.
std::string cut_255(std::string_view text) {
  // Counts code points, not bytes, by skipping the UTF-8 continuation bytes, which have the form
  // 10xxxxxx. The cut falls on the first byte of character 256, so no character is split: 300
  // two-byte letters, 600 bytes, are cut to 510 bytes. A text of exactly 255 characters comes back
  // whole.
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count++ == 255) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

// Works from its two arguments alone and can't fail, so the trial run on a copy and the run inside
// the edit give the same settings when they start from the same ones.
void apply(const Changes& c, model::PrintSettings& print) {
  if (c.orientation) print.orientation = *c.orientation;
  if (c.paper) print.paper = *c.paper;
  for (std::size_t i = 0; i < 6; ++i) {
    if (c.margins[i]) print.margins[i] = *c.margins[i];
  }
  if (c.scale) {
    print.scale = *c.scale;
    // A scale and a fit to pages exclude each other, so a new scale drops the fit. This stands
    // before the fit block, so a call that gives both a scale and a width keeps the fit.
    print.fit_to.reset();
  }
  if (c.fit_width || c.fit_height) {
    // The side left out keeps its stored count, or 1 if there was no fit. With fitWidth 2, a
    // stored {1, 3} becomes {2, 3} and no fit becomes {2, 1}.
    auto fit = print.fit_to.value_or(std::pair<std::uint16_t, std::uint16_t>{1, 1});
    if (c.fit_width) fit.first = *c.fit_width;
    if (c.fit_height) fit.second = *c.fit_height;
    print.fit_to = fit;
  }
  // False removes the fit and leaves the scale number as it is.
  if (c.fit_to_page) {
    if (*c.fit_to_page) print.fit_to = std::pair<std::uint16_t, std::uint16_t>{1, 1};
    else print.fit_to.reset();
  }
  if (c.center_h) print.center_h = *c.center_h;
  if (c.center_v) print.center_v = *c.center_v;
  if (c.gridlines) print.gridlines = *c.gridlines;
  if (c.headings) print.headings = *c.headings;
  if (c.header) print.header = cut_255(*c.header);
  if (c.footer) print.footer = cut_255(*c.footer);
  // Copies the inner optional, so an empty one clears the stored area.
  if (c.print_area) print.print_area = *c.print_area;
  if (c.title_rows) print.title_rows = *c.title_rows;
  if (c.title_cols) print.title_cols = *c.title_cols;
  if (c.row_breaks) print.row_breaks = *c.row_breaks;
  if (c.col_breaks) print.col_breaks = *c.col_breaks;
}

// Returns the sheet's full print settings, not just what changed, so a call with no settings works
// as a query.
EngineResult<JsonValue> page_setup(Engine& engine, const JsonValue& params) {
  TB_TRY(const PageSetupParams p, read_params<PageSetupParams>(params));
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, std::nullopt));
  // All parameter checks end here, before the document is looked at.
  TB_TRY(const Changes changes, read_changes(p, params));
  TB_TRY(const Document* before, engine.active_document());
  const model::Sheet* current = before->workbook->sheet(sheet);
  // The trial copy. It is compared with the stored settings as a whole, so a parameter equal to
  // the stored value causes no edit.
  model::PrintSettings wanted = current ? current->print : model::PrintSettings{};
  apply(changes, wanted);
  // A call that changes nothing is a read: no edit, no undo step, the document stays clean.
  if (!current || wanted != current->print) {
    TB_TRY(const JsonValue done, engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
      // A missing sheet also enters the edit, through `!current` above, and gets its error here.
      if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
      apply(changes, model::sheet_make_mut(txn.workbook.sheets[sheet]).print);
      return nullptr;
    }));
    (void)done;
  }
  // Fetched again because the edit may have changed the document; `before` and `current` are not
  // used past this point.
  TB_TRY(const Document* doc, engine.active_document());
  const model::Sheet* stored = doc->workbook->sheet(sheet);
  JsonValue result = jsonbook::to_json_value(stored ? stored->print : model::PrintSettings{});
  std::vector<std::string> warnings;
  for (const auto& [given, name] : {std::pair{&changes.header, "header"}, std::pair{&changes.footer, "footer"}}) {
    // Compares byte lengths, which differ exactly when something was cut. It looks at the
    // parameters, not at the stored text, so repeating a call with the same long header warns
    // again although nothing changes.
    if (*given && cut_255(**given).size() != (*given)->size()) {
      warnings.push_back("The " + std::string(name) + " was cut to its first 255 characters.");
    }
  }
  if (!warnings.empty()) result["warnings"] = warnings;
  return result;
}

}  // namespace

// The `params` text is written by hand and not derived from the record, so both need changing when
// a parameter is added. `params_spec` holds the address of record_spec, and the table inside is
// built when that is first called.
std::vector<CommandSpec> page_setup_rows() {
  return {
      {.id = "pageLayout.pageSetup", .label = "Page Setup…", .menu = {"Page Layout", "Page Setup"},
       .params = "{sheet?, orientation?: portrait|landscape, paper?: Letter|Legal|A4|A3|A5|Tabloid|Executive|Ledger|B5, "
                 "margins?: {left,right,top,bottom,header,footer} (inches), left?, right?, top?, bottom? (also top-level), "
                 "scale?: 10..400, fitWidth?, fitHeight? (pages; 0 = automatic), fitToPage?: bool, centerH?, "
                 "centerV?, gridlines?, headings?, header?: \"&L&A&RPage &P of &N\", footer?, printArea?: "
                 "\"A1:F50\" (\"\" clears), titleRows?: \"1:2\", titleCols?: \"A:A\", rowBreaks?: [46, 91], "
                 "colBreaks?: [\"K\"]} → the sheet's print settings",
       .enabled = enabled_when_workbook_open, .run = page_setup, .params_spec = &PageSetupParams::record_spec},
  };
}

}  // namespace view
}  // namespace tabulon::engine
