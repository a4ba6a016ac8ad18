// Record descriptions: one table per record, each row a key and the member it fills, with its
// rule (field_rules.hpp).
#include "tabulon/jsonbook/records.hpp"

#include "field_rules.hpp"
#include "tabulon/model/base64.hpp"

namespace tabulon::jsonbook {

// Decodes into a separate value and moves it in at the end, so out keeps its old bytes when the
// text can't be read or decoded.
ReadStatus read_base64(Reader& reader, std::vector<std::uint8_t>& out) {
  auto text = reader.read_str();
  if (!text) return std::unexpected(std::move(text).error());
  auto bytes = model::base64_decode(*text);
  if (!bytes) return std::unexpected(reader.error("invalid base64"));
  out = std::move(*bytes);
  return {};
}

void write_base64(JsonWriter& writer, const std::vector<std::uint8_t>& bytes) {
  writer.string(model::base64_encode(bytes));
}

// Absent bytes become null, while a vector that is present but empty still goes out as a string.
// read_optional_base64 makes the same distinction on the way back.
void write_optional_base64(JsonWriter& writer, const std::optional<std::vector<std::uint8_t>>& bytes) {
  if (bytes) {
    write_base64(writer, *bytes);
  } else {
    writer.null();
  }
}

// Null must be tried first, because read_base64 expects a string. The bytes go to a local vector,
// so a failed read leaves out as it was.
ReadStatus read_optional_base64(Reader& reader, std::optional<std::vector<std::uint8_t>>& out) {
  auto is_null = reader.take_null_if_present();
  if (!is_null) return std::unexpected(std::move(is_null).error());
  if (*is_null) {
    out.reset();
    return {};
  }
  std::vector<std::uint8_t> bytes;
  if (auto ok = read_base64(reader, bytes); !ok) return ok;
  out = std::move(bytes);
  return {};
}

// Reads through Usize, so the range check and its message are those of the "usize" codec. An empty
// result clears out, and a number replaces what was there; on failure out is not changed.
ReadStatus read_optional_usize(Reader& reader, std::optional<std::size_t>& out) {
  std::optional<Usize> count;
  if (auto ok = Codec<std::optional<Usize>>::read(reader, count); !ok) return ok;
  out.reset();
  if (count) out = static_cast<std::size_t>(count->value);
  return {};
}

namespace {

using namespace model;
using field_rules::D;
using field_rules::L;
using field_rules::O;
using field_rules::R;

// The position of a name here is the numeric value of its CalcMode, for reading and writing alike.
// A new mode needs its name at the matching place; a changed order would quietly give files
// another meaning.
constexpr std::string_view kCalcModeNames[] = {"Automatic", "AutomaticExceptTables", "Manual"};

// The index of the matched name is cast straight to the enum: "Manual" gives index 2 and so the
// CalcMode with value 2. The spec is static, built on the first call and kept for later ones.
ReadStatus read_calc_mode(Reader& reader, CalcMode& out) {
  static const EnumSpec kSpec{kCalcModeNames, {}};
  auto index = read_unit_variant(reader, kSpec);
  if (!index) return std::unexpected(std::move(index).error());
  out = static_cast<CalcMode>(*index);
  return {};
}

// Looks the name up by the enum's value, so the mode must be one of 0 to 2; there is no range
// check before the array is read.
void write_calc_mode(JsonWriter& writer, const CalcMode& mode) {
  writer.string(kCalcModeNames[static_cast<std::size_t>(mode)]);
}

// A shape's format is always written as an object, the defaults when the shape has none.
void write_shape_format(JsonWriter& writer, const std::optional<ShapeFormat>& format) {
  // Reading the result back gives the shape a format that is present and holds defaults, so "no
  // format" does not survive a round trip as such.
  Codec<ShapeFormat>::write(writer, format.value_or(ShapeFormat{}));
}

// A shape's format is a whole record; unlike an optional field it takes no null.
ReadStatus read_shape_format(Reader& reader, std::optional<ShapeFormat>& out) {
  // Starts from a default ShapeFormat, so keys that do not come keep its defaults. The optional is
  // filled only once the whole record has been read.
  ShapeFormat format;
  if (auto ok = Codec<ShapeFormat>::read(reader, format); !ok) return ok;
  out = std::move(format);
  return {};
}

// A number-format code shows as the model's wrapper of it: NumFmt("0.00").
void show_num_fmt(ValueVisitor& visitor, const SharedText& code) {
  visitor.begin_tuple("NumFmt");
  // A null pointer shows as NumFmt("General"), the same as a code that is spelled "General".
  visitor.text(code ? std::string_view(*code) : std::string_view("General"));
  visitor.end_tuple();
}

// Row order is part of the format: the array form is read by position, so [4, 2] gives row 4 and
// col 2, and the writer puts the keys out in the same order. This holds for the tables below too,
// so a row put in the middle shifts the array positions of those after it.
constexpr RecordTable kCellRefRecord("CellRef", {
    field<&core::CellRef::row>("row"),
    field<&core::CellRef::col>("col")});
// Both ends are CellRef values, themselves records, so a range can nest one form in the other: an
// array of two objects, or an object holding two arrays.
constexpr RecordTable kRangeRefRecord("RangeRef", {
    field<&core::RangeRef::start>("start"),
    field<&core::RangeRef::end>("end")});
constexpr RecordTable kAutoFilterRecord("AutoFilter", {
    field<&AutoFilter::range>("range"),
    field<&AutoFilter::criteria>("criteria")});

// The num_fmt row passes nullptr where other field_with rows name a writer, and write_record
// checks that a field it writes has one. The row also names show_num_fmt, so a style shows its
// code in the NumFmt wrapper rather than as bare text.
constexpr RecordTable kStyleRecord("Style", {
    field<&Style::font>("font"),
    field<&Style::fill>("fill"),
    field<&Style::borders>("borders"),
    field<&Style::align>("align"),
    field_with<&Style::num_fmt, &Codec<SharedText>::read, nullptr, show_num_fmt>("num_fmt"),
    field<&Style::protection>("protection")});
constexpr RecordTable kFontRecord("Font", {
    field<&Font::name>("name"),
    field<&Font::size>("size"),
    field<&Font::bold>("bold"),
    field<&Font::italic>("italic"),
    field<&Font::underline>("underline"),
    field<&Font::strike>("strike"),
    field<&Font::color>("color"),
    field<&Font::vert>("vert")});
// Three rows, so in array form the pattern has to come first, before the two colours.
constexpr RecordTable kFillRecord("Fill", {
    field<&Fill::pattern>("pattern"),
    field<&Fill::fg>("fg"),
    field<&Fill::bg>("bg")});
constexpr RecordTable kBorderLineRecord("BorderLine", {
    field<&BorderLine::style>("style"),
    field<&BorderLine::color>("color")});
// The sides go left, right, top, bottom and then the two diagonals. An array form must keep to
// that order: its third element is the top line, not the right one as in a clockwise listing.
constexpr RecordTable kBordersRecord("Borders", {
    field<&Borders::left>("left"),
    field<&Borders::right>("right"),
    field<&Borders::top>("top"),
    field<&Borders::bottom>("bottom"),
    field<&Borders::diag_down>("diag_down"),
    field<&Borders::diag_up>("diag_up")});
constexpr RecordTable kAlignmentRecord("Alignment", {
    field<&Alignment::h>("h"),
    field<&Alignment::v>("v"),
    field<&Alignment::wrap>("wrap"),
    field<&Alignment::shrink>("shrink"),
    field<&Alignment::indent>("indent"),
    field<&Alignment::rotation>("rotation")});
constexpr RecordTable kProtectionRecord("Protection", {
    field<&Protection::locked>("locked"),
    field<&Protection::hidden>("hidden")});

constexpr RecordTable kThemeRecord("Theme", {
    field<&Theme::name>("name"),
    field<&Theme::colors>("colors"),
    field<&Theme::major_font>("major_font"),
    field<&Theme::minor_font>("minor_font")});
// Six rows, with style near the end and custom last. A further field belongs after custom, and
// with a Defaulted rule if arrays of six elements are still to be read.
constexpr RecordTable kLineInfoRecord("LineInfo", {
    field<&LineInfo::size>("size", O),
    field<&LineInfo::hidden>("hidden"),
    field<&LineInfo::outline>("outline"),
    field<&LineInfo::collapsed>("collapsed"),
    field<&LineInfo::style>("style", O),
    field<&LineInfo::custom>("custom", D)});
// The picture's bytes travel as one base64 string. Reader and writer are named together because
// they must agree on the encoding.
constexpr RecordTable kCellPictureRecord("CellPicture", {
    field_with<&CellPicture::data, read_base64, write_base64>("data"),
    field<&CellPicture::mime>("mime"),
    field<&CellPicture::alt>("alt")});

using PS = PrintSettings;
// With 26 rows this is the longest table here, using bits 0 to 25 of the 64 that read_object_form
// has for filled keys. The running headers and footers for first and even pages stand apart from
// the plain header and footer, so array positions do not follow the pairs.
constexpr RecordTable kPrintSettingsRecord("PrintSettings", {
    field<&PS::orientation>("orientation"),
    field<&PS::paper>("paper"),
    field<&PS::margins>("margins"),
    field<&PS::print_area>("print_area", O),
    field<&PS::title_rows>("title_rows", O),
    field<&PS::title_cols>("title_cols", O),
    field<&PS::scale>("scale"),
    field<&PS::fit_to>("fit_to", O),
    field<&PS::gridlines>("gridlines"),
    field<&PS::headings>("headings"),
    field<&PS::center_h>("center_h"),
    field<&PS::center_v>("center_v"),
    field<&PS::header>("header"),
    field<&PS::footer>("footer"),
    field<&PS::row_breaks>("row_breaks"),
    field<&PS::col_breaks>("col_breaks"),
    field<&PS::different_first>("different_first", D),
    field<&PS::different_odd_even>("different_odd_even", D),
    field<&PS::first_header>("first_header", D),
    field<&PS::first_footer>("first_footer", D),
    field<&PS::even_header>("even_header", D),
    field<&PS::even_footer>("even_footer", D),
    field<&PS::hf_scale_with_doc>("hf_scale_with_doc", D),
    field<&PS::hf_align_with_margins>("hf_align_with_margins", D),
    field<&PS::fit_width>("fit_width", D),
    field<&PS::fit_height>("fit_height", D)});
using SP = SheetProtection;
// Both password rows are dropped from the written object when empty, but they still hold positions
// 0 and 1 in the array form, so select_locked is element 2 there whatever the object form leaves
// out.
constexpr RecordTable kSheetProtectionRecord("SheetProtection", {
    left_out_when_empty<&SP::password>(field<&SP::password>("password", D)),
    left_out_when_empty<&SP::password_hash>(field<&SP::password_hash>("password_hash", D)),
    field<&SP::select_locked>("select_locked"),
    field<&SP::select_unlocked>("select_unlocked"),
    field<&SP::format_cells>("format_cells"),
    field<&SP::format_columns>("format_columns"),
    field<&SP::format_rows>("format_rows"),
    field<&SP::insert_columns>("insert_columns"),
    field<&SP::insert_rows>("insert_rows"),
    field<&SP::delete_columns>("delete_columns"),
    field<&SP::delete_rows>("delete_rows"),
    field<&SP::sort>("sort"),
    field<&SP::autofilter>("autofilter")});
// Only security_descriptor is wrapped to be left out when empty. The password row has no such
// wrapper, so its key is not dropped by that test.
constexpr RecordTable kEditRangeRecord("EditRange", {
    field<&EditRange::title>("title"),
    field<&EditRange::ranges>("ranges"),
    field<&EditRange::password>("password", O),
    left_out_when_empty<&EditRange::security_descriptor>(
        field<&EditRange::security_descriptor>("security_descriptor", D))});

// Columns are TableColumn records, each read through its own table with a fresh set of filled
// keys, so a "name" in the table and a "name" in a column do not count as duplicates.
constexpr RecordTable kTableRecord("Table", {
    field<&Table::id>("id"),
    field<&Table::name>("name"),
    field<&Table::range>("range"),
    field<&Table::header_row>("header_row"),
    field<&Table::totals_row>("totals_row"),
    field<&Table::columns>("columns"),
    field<&Table::style>("style"),
    field<&Table::banded_rows>("banded_rows"),
    field<&Table::banded_cols>("banded_cols"),
    field<&Table::first_col>("first_col"),
    field<&Table::last_col>("last_col"),
    field<&Table::filter_button>("filter_button"),
    field<&Table::filter>("filter", D),
    field<&Table::table_type>("table_type", D),
    field<&Table::connection_id>("connection_id", D)});
// The xml member has a record of its own, XmlColumnPr, described by the next table. Its keys are
// nested under "xml" and don't mix with those of the column.
constexpr RecordTable kTableColumnRecord("TableColumn", {
    field<&TableColumn::name>("name"),
    field<&TableColumn::totals>("totals"),
    field<&TableColumn::totals_label>("totals_label", O),
    field<&TableColumn::formula>("formula", O),
    field<&TableColumn::unique_name>("unique_name", D),
    field<&TableColumn::xml>("xml", D)});
constexpr RecordTable kXmlColumnPrRecord("XmlColumnPr", {
    field<&XmlColumnPr::map_id>("map_id"),
    field<&XmlColumnPr::xpath>("xpath"),
    field<&XmlColumnPr::data_type>("data_type"),
    field<&XmlColumnPr::denormalized>("denormalized")});
// The pivot key is written only when there is something in it. It stands last, after columns, so
// leaving it out does not disturb the order of the other keys.
constexpr RecordTable kSlicerRecord("Slicer", {
    field<&Slicer::id>("id"),
    field<&Slicer::table>("table"),
    field<&Slicer::column>("column"),
    field<&Slicer::caption>("caption"),
    field<&Slicer::anchor>("anchor"),
    field<&Slicer::selected>("selected", O),
    field<&Slicer::columns>("columns"),
    left_out_when_empty<&Slicer::pivot>(field<&Slicer::pivot>("pivot", D))});

using PT = PivotTable;
// The true at the end makes the whole record defaulted, so the rows need no rules of their own.
// Both {} and [] are accepted: with no bit filled the missing-key loop finds nothing to refuse,
// and an array that ends at once lets the 19 fields fall off.
constexpr RecordTable kPivotTableRecord("PivotTable", {
    field<&PT::id>("id"),
    field<&PT::name>("name"),
    field<&PT::source>("source"),
    field<&PT::anchor>("anchor"),
    field<&PT::rows>("rows"),
    field<&PT::columns>("columns"),
    field<&PT::values>("values"),
    field<&PT::filters>("filters"),
    field<&PT::layout>("layout"),
    field<&PT::grand_totals_rows>("grand_totals_rows"),
    field<&PT::grand_totals_cols>("grand_totals_cols"),
    field<&PT::subtotals>("subtotals"),
    field<&PT::subtotals_top>("subtotals_top"),
    field<&PT::style>("style"),
    field<&PT::show_headers>("show_headers"),
    field<&PT::last_range>("last_range"),
    field<&PT::calculated_fields>("calculated_fields"),
    field<&PT::values_on_rows>("values_on_rows"),
    field<&PT::values_position>("values_position")}, true);
// Defaulted as a whole, like the pivot table that holds it: an entry that gives just source_col is
// complete, and the other four members stay as they were in the new field.
constexpr RecordTable kPivotFieldRecord("PivotField", {
    field<&PivotField::source_col>("source_col"),
    field<&PivotField::sort>("sort"),
    field<&PivotField::date_group>("date_group"),
    field<&PivotField::collapsed_items>("collapsed_items"),
    field<&PivotField::item_order>("item_order")}, true);
// An entry may stop early in array form too: [3] fills source_col, and func, name, show_as and
// number_format keep their defaults.
constexpr RecordTable kPivotValueRecord("PivotValue", {
    field<&PivotValue::source_col>("source_col"),
    field<&PivotValue::func>("func"),
    field<&PivotValue::name>("name"),
    field<&PivotValue::show_as>("show_as"),
    field<&PivotValue::number_format>("number_format")}, true);
// Being defaulted as a whole, it can be read without "selected"; that member then stays as a new
// filter has it.
constexpr RecordTable kPivotFilterRecord("PivotFilter", {
    field<&PivotFilter::source_col>("source_col"),
    field<&PivotFilter::selected>("selected")}, true);
constexpr RecordTable kPivotCalcFieldRecord("PivotCalcField", {
    field<&PivotCalcField::name>("name"),
    field<&PivotCalcField::formula>("formula")}, true);

// A sheet may hold charts by the thousand: each is written on one line, with only the keys
// whose values differ from a new chart's (the reader gives the others back).
constexpr RecordTable kChartRecord("Chart", {
    field<&Chart::id>("id"),
    left_out_when_default<&Chart::kind>(field<&Chart::kind>("kind", L)),
    field<&Chart::anchor>("anchor"),
    left_out_when_empty<&Chart::title>(field<&Chart::title>("title", O)),
    field<&Chart::series>("series"),
    left_out_when_default<&Chart::legend>(field<&Chart::legend>("legend", L)),
    left_out_when_default<&Chart::data_labels>(field<&Chart::data_labels>("data_labels", L)),
    left_out_when_default<&Chart::gridlines>(field<&Chart::gridlines>("gridlines", L)),
    left_out_when_default<&Chart::style>(field<&Chart::style>("style", L)),
    left_out_when_empty<&Chart::x_title>(field<&Chart::x_title>("x_title", O)),
    left_out_when_empty<&Chart::y_title>(field<&Chart::y_title>("y_title", O)),
    left_out_when_empty<&Chart::source>(field<&Chart::source>("source", O)),
    left_out_when_default<&Chart::by_rows>(field<&Chart::by_rows>("by_rows", L)),
    left_out_when_empty<&Chart::pivot>(field<&Chart::pivot>("pivot", D)),
    left_out_when_default<&Chart::text_sizes>(field<&Chart::text_sizes>("text_sizes", D)),
    left_out_when_default<&Chart::title_look>(field<&Chart::title_look>("title_look", D)),
    left_out_when_default<&Chart::x_title_look>(field<&Chart::x_title_look>("x_title_look", D)),
    left_out_when_default<&Chart::y_title_look>(field<&Chart::y_title_look>("y_title_look", D)),
    left_out_when_default<&Chart::hidden>(field<&Chart::hidden>("hidden", D)),
    left_out_when_default<&Chart::stack>(field<&Chart::stack>("stack", D))}, false, true);
// Each row here is dropped when empty, so sizes with nothing set are written as {}. Inside a chart
// even that goes, as the chart leaves out text_sizes equal to the default. The record asks for no
// single line itself, but gets one from the chart around it.
constexpr RecordTable kChartTextSizesRecord("ChartTextSizes", {
    left_out_when_empty<&ChartTextSizes::base>(field<&ChartTextSizes::base>("base", O)),
    left_out_when_empty<&ChartTextSizes::title>(field<&ChartTextSizes::title>("title", O)),
    left_out_when_empty<&ChartTextSizes::legend>(field<&ChartTextSizes::legend>("legend", O)),
    left_out_when_empty<&ChartTextSizes::axis>(field<&ChartTextSizes::axis>("axis", O)),
    left_out_when_empty<&ChartTextSizes::value_axis>(field<&ChartTextSizes::value_axis>("value_axis", D)),
    left_out_when_empty<&ChartTextSizes::data_labels>(field<&ChartTextSizes::data_labels>("data_labels", D))});
// The title and both axis titles of a chart use this one table, so a key added here appears in all
// three places. The rows are tested for being empty, and a look with nothing set becomes {}.
constexpr RecordTable kChartTextLookRecord("ChartTextLook", {
    left_out_when_empty<&ChartTextLook::bold>(field<&ChartTextLook::bold>("bold", D)),
    left_out_when_empty<&ChartTextLook::color>(field<&ChartTextLook::color>("color", D)),
    left_out_when_empty<&ChartTextLook::font>(field<&ChartTextLook::font>("font", D))});
// Two plain rows with no left-out test: [3, 25] gives index 3 and percent 25, and the writer puts
// out both keys even when a value is zero.
constexpr RecordTable kPointExplosionRecord("PointExplosion", {
    field<&PointExplosion::index>("index"),
    field<&PointExplosion::percent>("percent")});
// Just "values" is written for a plain series. Here kind is tested for being empty, where the
// chart's kind is tested against the default, so a series with a kind of its own writes it even if
// a new chart would have the same one.
constexpr RecordTable kSeriesRecord("Series", {
    left_out_when_empty<&Series::name>(field<&Series::name>("name", O)),
    left_out_when_empty<&Series::categories>(field<&Series::categories>("categories", O)),
    field<&Series::values>("values"),
    left_out_when_empty<&Series::bubble_sizes>(field<&Series::bubble_sizes>("bubble_sizes", O)),
    left_out_when_empty<&Series::color>(field<&Series::color>("color", O)),
    left_out_when_default<&Series::secondary>(field<&Series::secondary>("secondary", L)),
    left_out_when_empty<&Series::kind>(field<&Series::kind>("kind", O)),
    left_out_when_default<&Series::smooth>(field<&Series::smooth>("smooth", D)),
    left_out_when_empty<&Series::trendlines>(field<&Series::trendlines>("trendlines", D)),
    left_out_when_empty<&Series::explosion>(field<&Series::explosion>("explosion", D)),
    left_out_when_empty<&Series::point_explosions>(field<&Series::point_explosions>("point_explosions", D))});
// The kind is written each time; the other nine keys appear when they say something. A wrapped row
// must have a rule other than Required, or the reader would refuse as incomplete what the writer
// has just put out.
constexpr RecordTable kTrendlineRecord("Trendline", {
    field<&Trendline::kind>("kind"),
    left_out_when_empty<&Trendline::name>(field<&Trendline::name>("name", O)),
    left_out_when_default<&Trendline::forward>(field<&Trendline::forward>("forward", L)),
    left_out_when_default<&Trendline::backward>(field<&Trendline::backward>("backward", L)),
    left_out_when_empty<&Trendline::intercept>(field<&Trendline::intercept>("intercept", O)),
    left_out_when_default<&Trendline::display_equation>(field<&Trendline::display_equation>("display_equation", L)),
    left_out_when_default<&Trendline::display_r_squared>(
        field<&Trendline::display_r_squared>("display_r_squared", L)),
    left_out_when_empty<&Trendline::color>(field<&Trendline::color>("color", O)),
    left_out_when_empty<&Trendline::width>(field<&Trendline::width>("width", O)),
    left_out_when_empty<&Trendline::dash>(field<&Trendline::dash>("dash", O))});
// No row has a left-out test, so a sparkline is written with its five keys in full, unlike the
// charts above.
constexpr RecordTable kSparklineRecord("Sparkline", {
    field<&Sparkline::cell>("cell"),
    field<&Sparkline::source>("source"),
    field<&Sparkline::kind>("kind"),
    field<&Sparkline::color>("color"),
    field<&Sparkline::markers>("markers")});

// Charts, slicers, images and shapes have an anchor read through this table, so a change to a row
// reaches all of them. The cell, width and height are written each time; the other rows are
// dropped at their defaults.
constexpr RecordTable kAnchorRecord("Anchor", {
    field<&Anchor::cell>("cell"),
    left_out_when_default<&Anchor::dx>(field<&Anchor::dx>("dx", L)),
    left_out_when_default<&Anchor::dy>(field<&Anchor::dy>("dy", L)),
    field<&Anchor::width>("width"),
    field<&Anchor::height>("height"),
    left_out_when_default<&Anchor::mode>(field<&Anchor::mode>("mode", D))});
// The bytes go through the same base64 pair as a cell picture. The hidden and stack keys are
// written only when they differ from a new image's, which makes those defaults part of the file's
// meaning: changing one changes how files without the key are read.
constexpr RecordTable kImageRecord("Image", {
    field<&Image::id>("id"),
    field<&Image::anchor>("anchor"),
    field_with<&Image::data, read_base64, write_base64>("data"),
    field<&Image::mime>("mime"),
    field<&Image::alt>("alt"),
    left_out_when_default<&Image::hidden>(field<&Image::hidden>("hidden", D)),
    left_out_when_default<&Image::stack>(field<&Image::stack>("stack", D))});
// The format row needs its own pair of functions because the member is optional while the file
// holds a full record. It has no left-out test, so a shape without a format still writes one;
// hidden and stack are dropped at their defaults.
constexpr RecordTable kShapeRecord("Shape", {
    field<&Shape::id>("id"),
    field<&Shape::kind>("kind"),
    field<&Shape::anchor>("anchor"),
    field<&Shape::fill>("fill"),
    field<&Shape::line>("line"),
    field<&Shape::text>("text"),
    field_with<&Shape::format, read_shape_format, write_shape_format>("format", D),
    field<&Shape::name>("name", D),
    field<&Shape::link>("link", D),
    left_out_when_default<&Shape::hidden>(field<&Shape::hidden>("hidden", D)),
    left_out_when_default<&Shape::stack>(field<&Shape::stack>("stack", D))});
// Defaulted as a whole, so "format": {} is accepted and gives a format that is present with
// default values. A partial object changes just the members it names.
constexpr RecordTable kShapeFormatRecord("ShapeFormat", {
    field<&ShapeFormat::no_line>("no_line"),
    field<&ShapeFormat::font_size>("font_size"),
    field<&ShapeFormat::bold>("bold"),
    field<&ShapeFormat::italic>("italic"),
    field<&ShapeFormat::font>("font"),
    field<&ShapeFormat::text_color>("text_color"),
    field<&ShapeFormat::text_outline>("text_outline"),
    field<&ShapeFormat::align>("align"),
    field<&ShapeFormat::anchor>("anchor")}, true);

// The dates key is dropped when empty and stands last, so a comment without dates is written with
// the six keys before it.
constexpr RecordTable kCommentRecord("Comment", {
    field<&Comment::author>("author"),
    field<&Comment::text>("text"),
    field<&Comment::replies>("replies"),
    field<&Comment::threaded>("threaded"),
    field<&Comment::resolved>("resolved"),
    field<&Comment::visible>("visible"),
    left_out_when_empty<&Comment::dates>(field<&Comment::dates>("dates", D))});
// Three rows, the target first. An array form must give the tooltip its place before external,
// since a value can't be passed over by position.
constexpr RecordTable kHyperlinkRecord("Hyperlink", {
    field<&Hyperlink::target>("target"),
    field<&Hyperlink::tooltip>("tooltip", O),
    field<&Hyperlink::external>("external", D)});

// The rule member is read by the codec of its own type; this table adds where the rule applies,
// its priority and whether it stops the rules after it.
constexpr RecordTable kCondFormatRecord("CondFormat", {
    field<&CondFormat::ranges>("ranges"),
    field<&CondFormat::rule>("rule"),
    field<&CondFormat::priority>("priority"),
    field<&CondFormat::stop_if_true>("stop_if_true")});
// The texts and switches for the input message and for the error come in two groups, each ending
// with its show flag. In array form show_input is element 9 and show_error element 13, counted
// from 0.
constexpr RecordTable kValidationRecord("Validation", {
    field<&Validation::ranges>("ranges"),
    field<&Validation::kind>("kind"),
    field<&Validation::op>("op"),
    field<&Validation::f1>("f1"),
    field<&Validation::f2>("f2", O),
    field<&Validation::allow_blank>("allow_blank"),
    field<&Validation::in_cell_dropdown>("in_cell_dropdown"),
    field<&Validation::input_title>("input_title"),
    field<&Validation::input_message>("input_message"),
    field<&Validation::show_input>("show_input"),
    field<&Validation::error_title>("error_title"),
    field<&Validation::error_message>("error_message"),
    field<&Validation::error_style>("error_style"),
    field<&Validation::show_error>("show_error")});

// The mode goes through the named pair above, so the file holds a word such as "Manual" and not
// the enum's number. The other rows use the codecs of their member types.
constexpr RecordTable kCalcSettingsRecord("CalcSettings", {
    field_with<&CalcSettings::mode, read_calc_mode, write_calc_mode>("mode"),
    field<&CalcSettings::iterative>("iterative"),
    field<&CalcSettings::max_iterations>("max_iterations"),
    field<&CalcSettings::max_change>("max_change"),
    field<&CalcSettings::precision_as_displayed>("precision_as_displayed")});
// The scope row names a reader of its own, read_optional_usize, which turns the checked Usize into
// the model's optional std::size_t. A null there clears the scope.
constexpr RecordTable kDefinedNameRecord("DefinedName", {
    field<&DefinedName::name>("name"),
    field_with<&DefinedName::scope, read_optional_usize>("scope", O),
    field<&DefinedName::formula>("formula"),
    field<&DefinedName::comment>("comment"),
    field<&DefinedName::hidden>("hidden")});
constexpr RecordTable kDocPropsRecord("DocProps", {
    field<&DocProps::title>("title"),
    field<&DocProps::subject>("subject"),
    field<&DocProps::author>("author"),
    field<&DocProps::company>("company"),
    field<&DocProps::keywords>("keywords"),
    field<&DocProps::description>("description")});

}  // namespace

// Each record has two definitions here, a spec and a reference to its keys, both taken from one
// table so that the names can't drift apart. The spec works through a void pointer, so a type
// paired with another type's table would still compile and then write to the wrong members. A new
// record needs its table above and both lines here.
const RecordSpec RecordOf<Theme>::spec = kThemeRecord.spec();
const KeyTable& kThemeKeys = kThemeRecord.keys();
const RecordSpec RecordOf<LineInfo>::spec = kLineInfoRecord.spec();
const KeyTable& kLineInfoKeys = kLineInfoRecord.keys();
const RecordSpec RecordOf<CellPicture>::spec = kCellPictureRecord.spec();
const KeyTable& kCellPictureKeys = kCellPictureRecord.keys();
const RecordSpec RecordOf<PrintSettings>::spec = kPrintSettingsRecord.spec();
const KeyTable& kPrintSettingsKeys = kPrintSettingsRecord.keys();
const RecordSpec RecordOf<SheetProtection>::spec = kSheetProtectionRecord.spec();
const KeyTable& kSheetProtectionKeys = kSheetProtectionRecord.keys();
const RecordSpec RecordOf<EditRange>::spec = kEditRangeRecord.spec();
const KeyTable& kEditRangeKeys = kEditRangeRecord.keys();
const RecordSpec RecordOf<Table>::spec = kTableRecord.spec();
const KeyTable& kTableKeys = kTableRecord.keys();
const RecordSpec RecordOf<TableColumn>::spec = kTableColumnRecord.spec();
const KeyTable& kTableColumnKeys = kTableColumnRecord.keys();
const RecordSpec RecordOf<XmlColumnPr>::spec = kXmlColumnPrRecord.spec();
const KeyTable& kXmlColumnPrKeys = kXmlColumnPrRecord.keys();
const RecordSpec RecordOf<Slicer>::spec = kSlicerRecord.spec();
const KeyTable& kSlicerKeys = kSlicerRecord.keys();
// The specs of the pivot records carry the whole-record default given as true in their tables, so
// the choice is made there and not in these lines.
const RecordSpec RecordOf<PivotTable>::spec = kPivotTableRecord.spec();
const KeyTable& kPivotTableKeys = kPivotTableRecord.keys();
const RecordSpec RecordOf<PivotField>::spec = kPivotFieldRecord.spec();
const KeyTable& kPivotFieldKeys = kPivotFieldRecord.keys();
const RecordSpec RecordOf<PivotValue>::spec = kPivotValueRecord.spec();
const KeyTable& kPivotValueKeys = kPivotValueRecord.keys();
const RecordSpec RecordOf<PivotFilter>::spec = kPivotFilterRecord.spec();
const KeyTable& kPivotFilterKeys = kPivotFilterRecord.keys();
const RecordSpec RecordOf<PivotCalcField>::spec = kPivotCalcFieldRecord.spec();
const KeyTable& kPivotCalcFieldKeys = kPivotCalcFieldRecord.keys();
// Takes the one-line setting along from the chart table, which write_record then reads from the
// spec. The spec of Series has no such setting and follows the chart around it.
const RecordSpec RecordOf<Chart>::spec = kChartRecord.spec();
const KeyTable& kChartKeys = kChartRecord.keys();
const RecordSpec RecordOf<Series>::spec = kSeriesRecord.spec();
const KeyTable& kSeriesKeys = kSeriesRecord.keys();
const RecordSpec RecordOf<Trendline>::spec = kTrendlineRecord.spec();
const KeyTable& kTrendlineKeys = kTrendlineRecord.keys();
const RecordSpec RecordOf<ChartTextSizes>::spec = kChartTextSizesRecord.spec();
const KeyTable& kChartTextSizesKeys = kChartTextSizesRecord.keys();
const RecordSpec RecordOf<ChartTextLook>::spec = kChartTextLookRecord.spec();
const KeyTable& kChartTextLookKeys = kChartTextLookRecord.keys();
const RecordSpec RecordOf<PointExplosion>::spec = kPointExplosionRecord.spec();
const KeyTable& kPointExplosionKeys = kPointExplosionRecord.keys();
const RecordSpec RecordOf<Sparkline>::spec = kSparklineRecord.spec();
const KeyTable& kSparklineKeys = kSparklineRecord.keys();
const RecordSpec RecordOf<Anchor>::spec = kAnchorRecord.spec();
const KeyTable& kAnchorKeys = kAnchorRecord.keys();
const RecordSpec RecordOf<Image>::spec = kImageRecord.spec();
const KeyTable& kImageKeys = kImageRecord.keys();
const RecordSpec RecordOf<Shape>::spec = kShapeRecord.spec();
const KeyTable& kShapeKeys = kShapeRecord.keys();
// Used by read_shape_format and write_shape_format through the codec of ShapeFormat, apart from
// the spec of Shape.
const RecordSpec RecordOf<ShapeFormat>::spec = kShapeFormatRecord.spec();
const KeyTable& kShapeFormatKeys = kShapeFormatRecord.keys();
const RecordSpec RecordOf<Comment>::spec = kCommentRecord.spec();
const KeyTable& kCommentKeys = kCommentRecord.keys();
const RecordSpec RecordOf<Hyperlink>::spec = kHyperlinkRecord.spec();
const KeyTable& kHyperlinkKeys = kHyperlinkRecord.keys();
const RecordSpec RecordOf<CondFormat>::spec = kCondFormatRecord.spec();
const KeyTable& kCondFormatKeys = kCondFormatRecord.keys();
const RecordSpec RecordOf<Validation>::spec = kValidationRecord.spec();
const KeyTable& kValidationKeys = kValidationRecord.keys();
const RecordSpec RecordOf<CalcSettings>::spec = kCalcSettingsRecord.spec();
const KeyTable& kCalcSettingsKeys = kCalcSettingsRecord.keys();
const RecordSpec RecordOf<DefinedName>::spec = kDefinedNameRecord.spec();
const KeyTable& kDefinedNameKeys = kDefinedNameRecord.keys();
const RecordSpec RecordOf<DocProps>::spec = kDocPropsRecord.spec();
const KeyTable& kDocPropsKeys = kDocPropsRecord.keys();

// These small records are parts of others: a range is made of two cells, and a filter holds a
// range. Their specs are reached through the member's type, so the tables that contain them do not
// name them.
const RecordSpec RecordOf<core::CellRef>::spec = kCellRefRecord.spec();
const KeyTable& kCellRefKeys = kCellRefRecord.keys();
const RecordSpec RecordOf<core::RangeRef>::spec = kRangeRefRecord.spec();
const KeyTable& kRangeRefKeys = kRangeRefRecord.keys();
const RecordSpec RecordOf<AutoFilter>::spec = kAutoFilterRecord.spec();
const KeyTable& kAutoFilterKeys = kAutoFilterRecord.keys();
// The style's parts, from Font to Protection, have specs of their own below, and each is read as a
// nested record with its own check for missing and duplicate keys.
const RecordSpec RecordOf<Style>::spec = kStyleRecord.spec();
const KeyTable& kStyleKeys = kStyleRecord.keys();
const RecordSpec RecordOf<Font>::spec = kFontRecord.spec();
const KeyTable& kFontKeys = kFontRecord.keys();
const RecordSpec RecordOf<Fill>::spec = kFillRecord.spec();
const KeyTable& kFillKeys = kFillRecord.keys();
const RecordSpec RecordOf<BorderLine>::spec = kBorderLineRecord.spec();
const KeyTable& kBorderLineKeys = kBorderLineRecord.keys();
const RecordSpec RecordOf<Borders>::spec = kBordersRecord.spec();
const KeyTable& kBordersKeys = kBordersRecord.keys();
const RecordSpec RecordOf<Alignment>::spec = kAlignmentRecord.spec();
const KeyTable& kAlignmentKeys = kAlignmentRecord.keys();
const RecordSpec RecordOf<Protection>::spec = kProtectionRecord.spec();
const KeyTable& kProtectionKeys = kProtectionRecord.keys();

}  // namespace tabulon::jsonbook
