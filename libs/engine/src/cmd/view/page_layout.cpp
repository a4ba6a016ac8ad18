// The page-layout commands: each sets part of one sheet's page setup inside the edit
// transaction. The single-purpose ones clamp or ignore odd values; the page setup command
// checks every value first and refuses a bad one with a message.
#include <algorithm>
#include <cmath>

#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/engine/params.hpp"
#include "tabulon/engine/txn.hpp"
#include "tabulon/page/header_footer.hpp"
#include "cmd/view/view_commands.hpp"

namespace tabulon::engine {
namespace view {
namespace {

// Counted in characters, not bytes, as cut_text does.
constexpr std::size_t kMaxHeaderFooter = 255;
// Fits a 16-bit unsigned integer, so the casts in fit_pages lose nothing after the cap.
constexpr std::uint64_t kMaxFitPages = 32'767;

// The result is a view into `text`, so it must not outlive it. Blank text gives an empty view;
// past that check a last non-blank character must exist, so the second search cannot fail.
std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Words of these commands are compared ignoring ASCII case and surrounding spaces, so
// "Landscape" or "wide " do what they say instead of quietly doing something else.
bool same_word(std::string_view given, std::string_view word) {
  // Only `given` is trimmed and lower-cased. `word` has to be lower case without outer spaces
  // already, or nothing can match it.
  given = trim(given);
  return std::ranges::equal(given, word, [](char a, char b) {
    return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
  });
}

// The first `limit` characters of a UTF-8 text, never cutting one in two.
std::string cut_text(std::string_view text, std::size_t limit) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A byte of the form 10xxxxxx continues a character and is not counted. The cut can therefore
    // fall only on the first byte of a character: with limit 2, "aéb" is cut at byte 3 and gives
    // "aé", three bytes long.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count++ == limit) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

// Runs the edit on the sheet's page setup; the sheet may have gone by then.
template <class Body>
EngineResult<JsonValue> edit_print(Engine& engine, std::size_t sheet, Body&& body) {
  // The handlers read and check their parameters before calling this, so a bad parameter is turned
  // down before an edit begins. The body gets a reference into the transaction's own writable
  // sheet and must not keep it after it returns.
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(failed_error_from_str("no such sheet"));
    return body(model::sheet_make_mut(txn.workbook.sheets[sheet]).print);
  });
}

// Gives the index as stored, without a range check; edit_print makes that check inside the
// transaction.
EngineResult<std::size_t> active_sheet(const Engine& engine) {
  TB_TRY(const Document* doc, engine.active_document());
  return doc->workbook->active_sheet;
}

struct OrientationParams {
  std::optional<std::string> orientation;
  // The table is built on the first call and lives until the program ends, so the returned
  // reference stays valid. The other parameter records here follow the same pattern.
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("OrientationParams",
                                             {param<&OrientationParams::orientation>("orientation")});
    return table.spec();
  }
};

EngineResult<JsonValue> orientation(Engine& engine, const JsonValue& params) {
  TB_TRY(const OrientationParams p, read_params<OrientationParams>(params));
  TB_TRY(const std::size_t sheet, active_sheet(engine));
  // Anything but "landscape" means portrait, a missing parameter included.
  const bool landscape = p.orientation && same_word(*p.orientation, "landscape");
  return edit_print(engine, sheet, [&](model::PrintSettings& print) -> EngineResult<JsonValue> {
    print.orientation = landscape ? model::Orientation::Landscape : model::Orientation::Portrait;
    return nullptr;
  });
}

struct SizeParams {
  std::optional<std::string> paper;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("SizeParams", {param<&SizeParams::paper>("paper")});
    return table.spec();
  }
};

EngineResult<JsonValue> size(Engine& engine, const JsonValue& params) {
  TB_TRY(const SizeParams p, read_params<SizeParams>(params));
  TB_TRY(const std::size_t sheet, active_sheet(engine));
  // Only a missing parameter means Letter. A given name is stored trimmed, with its case kept and
  // without a check against the sizes listed in the command's row.
  const std::string paper = p.paper ? std::string(trim(*p.paper)) : std::string("Letter");
  return edit_print(engine, sheet, [&](model::PrintSettings& print) -> EngineResult<JsonValue> {
    print.paper = paper;
    return nullptr;
  });
}

struct MarginPreset {
  std::string_view name;
  model::Margins margins;
};

// Values run left, right, top, bottom, header, footer, in inches. So "narrow" has 0.25 at the left
// and right, 0.75 at the top and bottom, and 0.3 for header and footer. The names must stay lower
// case for same_word.
constexpr MarginPreset kMarginPresets[] = {
    {"normal", model::kNormalMargins},
    {"wide", {1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f}},
    {"narrow", {0.25f, 0.25f, 0.75f, 0.75f, 0.3f, 0.3f}},
};

struct MarginsParams {
  std::optional<std::string> preset;
  // Each is optional on its own; one left out keeps what the preset or the sheet already has.
  std::optional<double> left, right, top, bottom, header, footer;
  static const jsonbook::RecordSpec& record_spec() {
    using P = MarginsParams;
    static const jsonbook::RecordTable table(
        "MarginsParams", {param<&P::preset>("preset"), param<&P::left>("left"), param<&P::right>("right"),
                          param<&P::top>("top"), param<&P::bottom>("bottom"), param<&P::header>("header"),
                          param<&P::footer>("footer")});
    return table.spec();
  }
};

EngineResult<JsonValue> margins(Engine& engine, const JsonValue& params) {
  TB_TRY(const MarginsParams p, read_params<MarginsParams>(params));
  TB_TRY(const std::size_t sheet, active_sheet(engine));
  // The order must match that of model::Margins, because the loop below uses one index for both.
  const std::optional<double> sides[6] = {p.left, p.right, p.top, p.bottom, p.header, p.footer};
  return edit_print(engine, sheet, [&](model::PrintSettings& print) -> EngineResult<JsonValue> {
    // The preset goes first so that single sides can override it: preset "wide" with left 2 gives
    // 2, 1, 1, 1, 0.5, 0.5. An unknown preset name matches no entry and leaves the margins as they
    // were.
    if (p.preset) {
      for (const MarginPreset& preset : kMarginPresets) {
        if (same_word(*p.preset, preset.name)) print.margins = preset.margins;
      }
    }
    for (std::size_t i = 0; i < 6; ++i) {
      // Out-of-range sides are pulled to the nearest limit rather than refused: 25 becomes 20 and
      // -1 becomes 0.
      if (sides[i]) print.margins[i] = static_cast<float>(std::clamp(*sides[i], 0.0, 20.0));
    }
    return nullptr;
  });
}

struct PrintAreaParams {
  std::optional<std::string> range;
  std::optional<bool> clear;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PrintAreaParams;
    static const jsonbook::RecordTable table(
        "PrintAreaParams", {param<&P::range>("range"), param<&P::clear>("clear")});
    return table.spec();
  }
};

EngineResult<JsonValue> print_area(Engine& engine, const JsonValue& params) {
  TB_TRY(const PrintAreaParams p, read_params<PrintAreaParams>(params));
  TB_TRY(const std::size_t sheet, active_sheet(engine));
  // Resolved before `clear` is looked at, so a range that cannot be resolved stops a clearing call
  // too.
  TB_TRY(const std::vector<core::RangeRef> ranges, resolve_ranges(engine, p.range));
  const bool clear = p.clear.value_or(false);
  return edit_print(engine, sheet, [&](model::PrintSettings& print) -> EngineResult<JsonValue> {
    if (clear) {
      print.print_area.reset();
    } else {
      // One area is kept per sheet: of several ranges the first wins, and an empty list gives a
      // default RangeRef.
      print.print_area = ranges.empty() ? core::RangeRef{} : ranges.front();
    }
    return nullptr;
  });
}

struct PrintTitlesParams {
  std::optional<std::string> rows;
  std::optional<std::string> cols;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PrintTitlesParams;
    static const jsonbook::RecordTable table("PrintTitlesParams", {param<&P::rows>("rows"), param<&P::cols>("cols")});
    return table.spec();
  }
};

using LinePair = std::optional<std::pair<std::uint32_t, std::uint32_t>>;

// Takes the first and last line of an A1 range along one axis, rows or columns, and drops the
// other axis. Missing text and text that does not parse both give no pair, which the caller stores
// as "no titles".
LinePair title_lines(const std::optional<std::string>& text, bool rows) {
  if (!text) return std::nullopt;
  const auto range = core::RangeRef::parse_a1(trim(*text));
  if (!range) return std::nullopt;
  return rows ? std::pair{range->start.row, range->end.row} : std::pair{range->start.col, range->end.col};
}

EngineResult<JsonValue> print_titles(Engine& engine, const JsonValue& params) {
  TB_TRY(const PrintTitlesParams p, read_params<PrintTitlesParams>(params));
  TB_TRY(const std::size_t sheet, active_sheet(engine));
  return edit_print(engine, sheet, [&](model::PrintSettings& print) -> EngineResult<JsonValue> {
    // Both fields are written on each call, so leaving out `cols` clears the column titles even
    // when only the rows were meant to change.
    print.title_rows = title_lines(p.rows, true);
    print.title_cols = title_lines(p.cols, false);
    return nullptr;
  });
}

struct ScaleToFitParams {
  std::optional<double> scale;
  // Kept as raw JSON values so that fit_pages can turn a wrong type into 0 instead of the whole
  // call failing on it.
  AnyParam width;
  AnyParam height;
  static const jsonbook::RecordSpec& record_spec() {
    using P = ScaleToFitParams;
    static const jsonbook::RecordTable table(
        "ScaleToFitParams", {param<&P::scale>("scale"), param<&P::width>("width"), param<&P::height>("height")});
    return table.spec();
  }
};

// Pages wide or tall: a non-negative integer capped at 32,767, anything else 0 (automatic).
std::uint16_t fit_pages(const AnyParam& given) {
  if (!given.value || !given.value->is_number_integer()) return 0;
  // Unsigned values are read as such because one above the signed 64-bit maximum would turn
  // negative in the signed path and end as 0 instead of the cap.
  if (given.value->is_number_unsigned()) {
    return static_cast<std::uint16_t>(std::min(given.value->get<std::uint64_t>(), kMaxFitPages));
  }
  const std::int64_t n = given.value->get<std::int64_t>();
  // The sign is tested before the cast to unsigned, where -3 would become a huge number and be
  // capped to 32,767 instead of giving 0. A value of 40,000 gives 32,767.
  return n < 0 ? 0 : static_cast<std::uint16_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(n), kMaxFitPages));
}

EngineResult<JsonValue> scale_to_fit(Engine& engine, const JsonValue& params) {
  TB_TRY(const ScaleToFitParams p, read_params<ScaleToFitParams>(params));
  TB_TRY(const std::size_t sheet, active_sheet(engine));
  return edit_print(engine, sheet, [&](model::PrintSettings& print) -> EngineResult<JsonValue> {
    if (p.scale) {
      // Clamped first, then cut to a whole percentage: 5 gives 10, 87.9 gives 87 and 1000 gives
      // 400.
      print.scale = static_cast<std::uint16_t>(std::trunc(std::clamp(*p.scale, 10.0, 400.0)));
      // A fixed scale replaces fitting to pages. This must come before the width and height step:
      // when a call gives both kinds, the page fit is set again there and stays in force beside
      // the stored scale.
      print.fit_to.reset();
    }
    // The two counts are stored together, so giving one resets the other to automatic: width 1
    // alone gives (1, 0). With neither given, the pair is left alone.
    if (p.width.value || p.height.value) print.fit_to = std::pair{fit_pages(p.width), fit_pages(p.height)};
    return nullptr;
  });
}

struct PrintToggleParams {
  std::optional<bool> on;
  static const jsonbook::RecordSpec& record_spec() {
    static const jsonbook::RecordTable table("PrintToggleParams", {param<&PrintToggleParams::on>("on")});
    return table.spec();
  }
};

// `flag` points to the bool member to change, which lets one handler serve both the gridlines and
// the headings command.
EngineResult<JsonValue> print_toggle(Engine& engine, const JsonValue& params, bool model::PrintSettings::*flag) {
  TB_TRY(const PrintToggleParams p, read_params<PrintToggleParams>(params));
  TB_TRY(const std::size_t sheet, active_sheet(engine));
  return edit_print(engine, sheet, [&](model::PrintSettings& print) -> EngineResult<JsonValue> {
    // Without `on` the flag flips. The old value is read inside the transaction, right before the
    // write, and the reply carries the new state so the caller learns the result of a flip.
    print.*flag = p.on.value_or(!(print.*flag));
    return JsonValue{{"on", print.*flag}};
  });
}

struct BreaksParams {
  // Accepts any JSON value; resolve_cell_or_active interprets it.
  AnyParam cell;
  std::optional<bool> insert;
  std::optional<bool> remove;
  std::optional<bool> reset;
  static const jsonbook::RecordSpec& record_spec() {
    using P = BreaksParams;
    static const jsonbook::RecordTable table("BreaksParams", {param<&P::cell>("cell"), param<&P::insert>("insert"),
                                                              param<&P::remove>("remove"), param<&P::reset>("reset")});
    return table.spec();
  }
};

void add_break(std::vector<std::uint32_t>& breaks, std::uint32_t line) {
  if (line == 0) return;
  const auto at = std::ranges::lower_bound(breaks, line);
  if (at == breaks.end() || *at != line) breaks.insert(at, line);
}

EngineResult<JsonValue> breaks(Engine& engine, const JsonValue& params) {
  TB_TRY(const BreaksParams p, read_params<BreaksParams>(params));
  TB_TRY(const std::size_t sheet, active_sheet(engine));
  // Resolved for a reset as well, although a reset does not use the cell, so a cell that fails to
  // resolve stops that call too.
  TB_TRY(const core::CellRef cell, resolve_cell_or_active(engine, p.cell, sheet));
  const bool insert = p.insert.value_or(false);
  const bool remove = p.remove.value_or(false);
  const bool reset = p.reset.value_or(false);
  return edit_print(engine, sheet, [&](model::PrintSettings& print) -> EngineResult<JsonValue> {
    // The flags have a fixed precedence: reset, then insert, then remove. With no flag set a break
    // is inserted, and so it is when insert and remove are both true; removal needs remove without
    // insert.
    if (reset) {
      print.row_breaks.clear();
      print.col_breaks.clear();
    } else if (insert || !remove) {
      add_break(print.row_breaks, cell.row);
      add_break(print.col_breaks, cell.col);
    } else {
      // Only breaks exactly on the cell's row or column go. The two lists are handled apart, so a
      // column break shared with other rows goes too, and a line without a break is no error.
      std::erase(print.row_breaks, cell.row);
      std::erase(print.col_breaks, cell.col);
    }
    return nullptr;
  });
}

// Carries two forms of the command: whole texts for any of the six fields, and one section picked
// by `page`, `part` and `section` with its `text`. A call may use both.
struct HeaderFooterParams {
  std::optional<SheetParam> sheet;
  std::optional<std::string> header, footer, first_header, first_footer, even_header, even_footer;
  std::optional<bool> different_first, different_odd_even;
  std::optional<std::string> page, part, section, text;
  static const jsonbook::RecordSpec& record_spec() {
    using P = HeaderFooterParams;
    static const jsonbook::RecordTable table(
        "HeaderFooterParams",
        {param<&P::sheet>("sheet"), param<&P::header>("header"),
         param<&P::footer>("footer"), param<&P::first_header>("firstHeader"),
         param<&P::first_footer>("firstFooter"), param<&P::even_header>("evenHeader"),
         param<&P::even_footer>("evenFooter"), param<&P::different_first>("differentFirst"),
         param<&P::different_odd_even>("differentOddEven"), param<&P::page>("page"), param<&P::part>("part"),
         param<&P::section>("section"), param<&P::text>("text")});
    return table.spec();
  }
};

// Reads the stored settings, not the parameters, so the reply shows texts after any cut.
JsonValue header_footer_json(const model::PrintSettings& print) {
  return JsonValue{{"header", print.header},           {"footer", print.footer},
                   {"differentFirst", print.different_first}, {"differentOddEven", print.different_odd_even},
                   {"firstHeader", print.first_header}, {"firstFooter", print.first_footer},
                   {"evenHeader", print.even_header},   {"evenFooter", print.even_footer}};
}

// Checks the words for page, part and section before the edit starts, so a bad one changes
// nothing. Inside the edit it stores whole texts, then flags, then the single section, and replies
// with the resulting settings.
EngineResult<JsonValue> header_footer(Engine& engine, const JsonValue& params) {
  TB_TRY(const HeaderFooterParams p, read_params<HeaderFooterParams>(params));
  TB_TRY(const std::size_t sheet, resolve_sheet(engine, p.sheet, std::nullopt));
  const auto fail = [](std::string message) {
    return std::unexpected(EngineError::invalid_params("pageLayout.headerFooter", message));
  };
  // `part` or `section` switches the single-section form on; `page` and `text` alone do not, and
  // are then not used.
  const bool sections = p.part || p.section;
  bool footer = false;
  // Index into the split text: 0 left, 1 center, 2 right. Center is the default when only `part`
  // is given.
  int section = 1;
  int page = 0;  // 0 odd, 1 even, 2 first
  if (sections) {
    // These words must match exactly, case and spaces included; they do not go through same_word.
    if (p.part && *p.part != "header" && *p.part != "footer") {
      return fail("`part` must be header or footer, not `" + *p.part + "`");
    }
    // An absent `part` compares unequal to "footer", so a call with only `section` edits the
    // header.
    footer = p.part == "footer";
    if (p.section) {
      if (*p.section == "left") section = 0;
      else if (*p.section == "center" || *p.section == "centre") section = 1;
      else if (*p.section == "right") section = 2;
      else return fail("`section` must be left, center or right, not `" + *p.section + "`");
    }
    if (p.page) {
      // "odd" and "all" keep page 0, the main header and footer, which is also the default.
      if (*p.page == "even") page = 1;
      else if (*p.page == "first") page = 2;
      else if (*p.page != "odd" && *p.page != "all") return fail("`page` must be odd, even or first, not `" + *p.page + "`");
    }
  }
  // Only the section text has its field names turned into codes; the whole texts below are stored
  // as given. A missing `text` becomes empty, which blanks the chosen section.
  const std::string text = page::hf_field_names_to_codes(p.text.value_or(""));
  return edit_print(engine, sheet, [&](model::PrintSettings& print) -> EngineResult<JsonValue> {
    struct Text {
      const std::optional<std::string>* given;
      std::string* field;
      std::string_view name;
    };
    // Pairs each parameter with the field it fills and the name used in a warning. The pointers
    // reach into `p` and `print`, so the array is usable only within this edit.
    const Text texts[] = {{&p.header, &print.header, "header"},
                          {&p.footer, &print.footer, "footer"},
                          {&p.first_header, &print.first_header, "first page's header"},
                          {&p.first_footer, &print.first_footer, "first page's footer"},
                          {&p.even_header, &print.even_header, "even pages' header"},
                          {&p.even_footer, &print.even_footer, "even pages' footer"}};
    std::vector<std::string> warnings;
    const auto store = [&](std::string& field, std::string_view given, std::string_view name) {
      // Text that is too long is shortened with a warning and does not fail the call. cut_text
      // returns either the whole text or a prefix of it, so comparing byte sizes is enough to tell
      // whether something was lost.
      field = cut_text(given, kMaxHeaderFooter);
      if (field.size() != given.size()) {
        warnings.push_back("The " + std::string(name) + " was cut to its first 255 characters.");
      }
    };
    // Whole texts go in before the section step, so a call with both edits the section of the text
    // just stored rather than having it overwritten.
    for (const Text& each : texts) {
      if (*each.given) store(*each.field, **each.given, each.name);
    }
    // The flags change only when given. Storing a first-page or even-page text does not switch its
    // flag on.
    if (p.different_first) print.different_first = *p.different_first;
    if (p.different_odd_even) print.different_odd_even = *p.different_odd_even;
    if (sections) {
      // The rows follow the numbering of `page` (odd, even, first) and the columns are header,
      // footer. kNames below has to keep the same layout or a warning would name the wrong text.
      std::string* const fields[3][2] = {{&print.header, &print.footer},
                                         {&print.even_header, &print.even_footer},
                                         {&print.first_header, &print.first_footer}};
      std::string& field = *fields[page][footer ? 1 : 0];
      // Splitting, replacing one part and joining again leaves the other two sections in place.
      auto parts = page::hf_split_sections(field);
      parts[section] = text;
      constexpr std::string_view kNames[3][2] = {{"header", "footer"},
                                                 {"even pages' header", "even pages' footer"},
                                                 {"first page's header", "first page's footer"}};
      // The 255-character limit applies to the joined text with its codes, not to the new section
      // alone, so a short section can still cause a cut when the others are long. The joined
      // string is a temporary that lives until store returns, long enough for the view passed in.
      store(field, page::hf_join_sections(parts[0], parts[1], parts[2]), kNames[page][footer ? 1 : 0]);
    }
    JsonValue result = header_footer_json(print);
    // The key is present only when something was cut.
    if (!warnings.empty()) result["warnings"] = warnings;
    return result;
  });
}

}  // namespace

// Ties each command id to its handler and its parameter record. The `params` strings describe the
// input in words while `params_spec` lists the names that are read, so a change to a record needs
// both kept in step.
std::vector<CommandSpec> page_layout_rows() {
  // The vectors are copied into the rows, and their views point at string literals, so the rows
  // stay valid after this function returns.
  const std::vector<std::string_view> setup = {"Page Layout", "Page Setup"};
  const std::vector<std::string_view> options = {"Page Layout", "Sheet Options"};
  return {
      {.id = "pageLayout.orientation", .label = "Orientation", .menu = setup,
       .params = "{orientation: portrait|landscape}", .enabled = enabled_when_workbook_open, .run = orientation,
       .params_spec = &OrientationParams::record_spec},
      {.id = "pageLayout.size", .label = "Size", .menu = setup,
       .params = "{paper: Letter|Legal|A4|A3|A5|Tabloid|Executive}", .enabled = enabled_when_workbook_open,
       .run = size, .params_spec = &SizeParams::record_spec},
      {.id = "pageLayout.margins", .label = "Margins", .menu = setup,
       .params = "{preset?: normal|wide|narrow, left?, right?, top?, bottom?, header?, footer? (inches)}",
       .enabled = enabled_when_workbook_open, .run = margins, .params_spec = &MarginsParams::record_spec},
      {.id = "pageLayout.printArea", .label = "Set Print Area", .menu = {"Page Layout", "Page Setup", "Print Area"},
       .params = "{range?, clear?: bool}", .enabled = enabled_when_workbook_open, .run = print_area,
       .params_spec = &PrintAreaParams::record_spec},
      {.id = "pageLayout.printTitles", .label = "Print Titles", .menu = setup,
       .params = "{rows?: \"1:1\", cols?: \"A:A\"}", .enabled = enabled_when_workbook_open, .run = print_titles,
       .params_spec = &PrintTitlesParams::record_spec},
      {.id = "pageLayout.scaleToFit", .label = "Scale to Fit", .menu = {"Page Layout", "Scale to Fit"},
       .params = "{scale?: 100, width?: pages, height?: pages}", .enabled = enabled_when_workbook_open,
       .run = scale_to_fit, .params_spec = &ScaleToFitParams::record_spec},
      {.id = "pageLayout.printGridlines", .label = "Print Gridlines", .menu = options, .params = "{on?}",
       .enabled = enabled_when_workbook_open, .run = with<print_toggle, &model::PrintSettings::gridlines>,
       .params_spec = &PrintToggleParams::record_spec},
      {.id = "pageLayout.printHeadings", .label = "Print Headings", .menu = options, .params = "{on?}",
       .enabled = enabled_when_workbook_open, .run = with<print_toggle, &model::PrintSettings::headings>,
       .params_spec = &PrintToggleParams::record_spec},
      {.id = "pageLayout.breaks", .label = "Breaks", .menu = setup,
       .params = "{insert?: bool, remove?: bool, reset?: bool, cell?}", .enabled = enabled_when_workbook_open,
       .run = breaks, .params_spec = &BreaksParams::record_spec},
      {.id = "pageLayout.headerFooter", .label = "Header & Footer", .menu = {"Insert", "Text"},
       .params = "{sheet?, header?: \"&C&P\", footer?: \"&CPage &P of &N\", differentFirst?: bool, "
                 "differentOddEven?: bool, firstHeader?, firstFooter?, evenHeader?, evenFooter?} or one section: "
                 "{sheet?, page?: odd|even|first, part: header|footer, section: left|center|right, text: \"Page "
                 "&[Page] of &[Pages]\"} (field names or codes) → {header, footer, differentFirst, "
                 "differentOddEven, firstHeader, firstFooter, evenHeader, evenFooter}",
       .enabled = enabled_when_workbook_open, .run = header_footer, .params_spec = &HeaderFooterParams::record_spec},
  };
}

}  // namespace view
}  // namespace tabulon::engine
