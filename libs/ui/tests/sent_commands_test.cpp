// What the interface sends the engine by itself: every parameter object it builds reads
// through its command's struct, and every id it names has a row or is listed here.
#include "sent/dialogs_sends.hpp"
#include "sent/editor_sends.hpp"
#include "sent/fileview_sends.hpp"
#include "sent/frame_sends.hpp"
#include "sent/grid_sends.hpp"
#include "sent/panes_sends.hpp"
#include "sent/paper_sends.hpp"
#include "sent/ribbon_sends.hpp"
#include "sent/widgets_sends.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "app/interface_commands.hpp"
#include "app/routed_ids.hpp"
#include "sent_params.hpp"
#include "tabulon/ui/app.hpp"

namespace tabulon::ui {
namespace {

using engine::JsonValue;
using tabulon::testing::SentObject;
using tabulon::testing::UnregisteredId;

// Ids the interface names that have no row yet, and where (none now).
constexpr std::span<const UnregisteredId> kNamedNotRegistered{};


// Takes the command by value so that its parameters can be moved into the result, while the id is
// copied into a string of its own. `sender` names the source file that uses the builder and stays
// with the object, so an entry in the list can be traced back to its place in the interface.
SentObject from(SentCommand command, std::string sender) {
  return {std::string(command.id), std::move(command.params), std::move(sender)};
}

// Each builder with sample values. Objects passed on unchanged from a control client
// (`engine.execute`, a method that is a command) are not the interface's own; the rows of the
// ribbon, menus, chords and dialogs are read the same way by the rows' walk (room_tables_test).
std::vector<SentObject> sent_objects() {
  // Row and column count from zero, so `{1, 1}` is B2. The ranges further down build on it: `{b2,
  // {5, 1}}` is B2:B6, `{b2, {1, 4}}` is B2:E2 and `{b2, {9, 3}}` is B2:D10.
  const core::CellRef b2{1, 1};
  // Rows as the tables hold them, for the builders that add to a row's fixed parameters.
  const RowCommand gridlines{"view.gridlines", [] { return JsonValue{{"on", true}}; }};
  // The pen's row fixes three parameters and is then sent through `pen_switched` with false, so
  // the builder meets an `on` that the row already holds with the opposite value. `gridlines` puts
  // `switched` in the same position.
  const RowCommand pen{"draw.pen", [] { return JsonValue{{"on", true}, {"color", "#1F5FC9"}, {"width", 2}}; }};
  // Sent twice through `with_last_choice`: once with `#FF0000` for the `color` that the row fixes
  // as `#FFFF00`, and once with an empty key and value, so the builder is tried with a choice to
  // put in and with none.
  const RowCommand fill{"home.fillColor", [] { return JsonValue{{"color", "#FFFF00"}}; }};
  // `on_chart` is tried both with a bare id and with a row such as this one, whose `legend` has to
  // share one object with the chart number given at the call.
  const RowCommand legend{"chart.set", [] { return JsonValue{{"legend", "bottom"}}; }};
  const RowCommand layout{"pivot.layout", [] { return JsonValue{{"layout", "tabular"}}; }};
  const RowCommand to_front{"arrange.bringForward", [] { return JsonValue{{"toFront", true}}; }};
  // A row may come without a parameter function; what `on_slicer` needs to know then comes from
  // the call.
  const RowCommand clear_slicer{"slicer.clear"};
  // The row fixes just the target `to`; the pivot, the field and an area come from the call.
  // `pivot.removeField` goes through the same builder with a row that fixes nothing, so both
  // shapes are covered.
  const RowCommand move_field{"pivot.moveField", [] { return JsonValue{{"to", "values"}}; }};
  // Flags left out keep the defaults of `sent::Search`. This search sets `whole_cell` and the
  // other one in the list sets `match_case` and `workbook`, so between them each of the three is
  // sent switched on at least once.
  const sent::Search search{.what = "Total", .whole_cell = true};
  // Where an argument is optional or two-way, a builder is often listed in more than one form, as
  // the keys it writes may differ: `save_book` with and without a path, `series_color` with a
  // colour and with none. `page_margin`, `zoom_to_selection` and `move_object` are also given NaN:
  // JSON has no such number, and the object must still be one the command reads. The same call can
  // stand twice under different senders, as `apply_theme` does. A new builder, or a new branch in
  // an old one, needs an entry here to be checked.
  std::vector<SentObject> objects{
      from(sent::open_book("a.xlsx"), "app.cpp"),
      from(sent::open_book("a.xlsx", "secret"), "control_methods.cpp"),
      from(sent::open_bytes("a.xlsx", "UEsDBA=="), "app.cpp"),
      from(sent::save_book(), "save_changes.cpp"),
      from(sent::save_book("a.xlsx"), "requests.cpp"),
      from(sent::save_xlsx_bytes(), "requests.cpp"),
      from(sent::close_book(false), "window_close.cpp"),
      from(sent::close_book(true), "save_changes.cpp"),
      from(sent::activate_window(1), "window_close.cpp"),
      from(sent::activate_sheet(2), "sheet_tabs.cpp"),
      from(sent::validate_entry(b2, "12"), "editing.cpp"),
      from(sent::store_entry(b2, "=A1", true), "editing.cpp"),
      from(sent::fill_entry("x"), "editing.cpp"),
      from(sent::move_active_cell(-1, 0), "editing.cpp"),
      from(sent::next_in_selection(false, true), "editing.cpp"),
      from(sent::store_text_box(7, "text"), "text_box.cpp"),
      from(sent::zoom(120), "grid_scroll.cpp"),
      from(sent::show_formula_bar(false), "control_methods.cpp"),
      from(sent::export_pdf_to({{"sheets", "active"}}, "a.pdf"), "router.cpp"),
      from(sent::insert_sheet(), "sheet_tabs.cpp"),
      from(sent::insert_sheet(2), "sheet_tabs.cpp"),
      from(sent::delete_sheet(2), "sheet_tabs.cpp"),
      from(sent::rename_sheet(2, "Q3"), "sheet_tabs.cpp"),
      from(sent::move_sheet(2, 3, true), "sheet_tabs.cpp"),
      from(sent::hide_sheet(2), "sheet_tabs.cpp"),
      from(sent::unhide_sheet(), "sheet_tabs.cpp"),
      from(sent::step_sheet(true), "sheet_tabs.cpp"),
      from(sent::step_sheet(false), "sheet_tabs.cpp"),
      from(sent::zoom_not_finite(), "status_bar.cpp"),
      from(sent::view_mode("normal"), "status_bar.cpp"),
      from(sent::toggle_slicer(4, "East", true), "pointer_input.cpp"),
      from(sent::clear_slicer(4), "pointer_input.cpp"),
      from(sent::view_mode("pageLayout"), "status_bar.cpp"),
      from(sent::view_mode("pageBreakPreview"), "status_bar.cpp"),
      from(sent::insert_icon("pie chart"), "popup_bodies.cpp"),
      from(sent::set_property("title", "Budget"), "info_page.cpp"),
      from(sent::set_property("description", ""), "info_page.cpp"),
      from(sent::unlock_structure(), "info_page.cpp"),
      from(sent::calculation_mode("automaticExceptTables"), "options_page.cpp"),
      from(sent::iterative_calculation(true), "options_page.cpp"),
      from(sent::export_to("file.exportPdf", "a.pdf"), "export_pages.cpp"),
      from(sent::export_to("file.exportCsv", "a.csv"), "export_pages.cpp"),
      from(sent::export_to("file.exportHtml", "a.html"), "export_pages.cpp"),
      from(sent::export_pdf_bytes(), "export_pages.cpp"),
      from(sent::encode_book("csv"), "export_pages.cpp"),
      from(sent::apply_theme("Slate"), "tab_menus.cpp"),
      from(sent::undo_steps(3), "quick_access.cpp"),
      from(sent::font_size(10.5), "font_size_entry.cpp"),
      from(sent::insert_chart("column", "clustered"), "home_menus.cpp"),
      from(sent::insert_symbol("\u00a9"), "home_menus.cpp"),
      from(sent::rename_table("Table1", "Sales"), "table_design_tab.cpp"),
      from(sent::convert_table_to_range("Table1"), "table_design_tab.cpp"),
      from(sent::insert_table_slicer("Table1"), "table_design_tab.cpp"),
      from(sent::chart_legend(2, "bottom"), "chart_menus.cpp"),
      from(sent::chart_type(2, "line", "markers"), "chart_menus.cpp"),
      from(sent::insert_function("SUM"), "popup_lists.cpp"),
      from(sent::apply_theme("Slate"), "popup_lists.cpp"),
      from(sent::reply_comment("B2", "Agreed"), "comment_cards.cpp"),
      from(sent::resolve_comment("B2", true), "comment_cards.cpp"),
      from(sent::delete_comment("B2"), "comment_cards.cpp"),
      from(sent::refresh_pivot("PivotTable1"), "pivot_pane.cpp"),
      from(sent::calculated_field("PivotTable1"), "pivot_pane.cpp"),
      from(sent::show_comments(true), "task_pane.cpp"),
      from(sent::show_comments(false), "task_pane.cpp"),
      from(sent::fill_color("#FFFF00"), "color_palette.cpp"),
      from(sent::fill_color("none"), "color_palette.cpp"),
      from(sent::font_color("auto"), "color_palette.cpp"),
      from(sent::tab_color(1, "#00B050"), "color_palette.cpp"),
      from(sent::series_color(2, 0, "#4472C4"), "color_palette.cpp"),
      from(sent::series_color(2, 1, std::nullopt), "color_palette.cpp"),
      from(sent::chart_data_labels(2, true), "format_chart_pane.cpp"),
      from(sent::chart_gridlines(2, false), "format_chart_pane.cpp"),
      from(sent::chart_size(2, 360.0f, 216.0f), "format_chart_pane.cpp"),
      from(sent::chart_palette(2, "colorful"), "format_chart_pane.cpp"),
      from(sent::chart_layout(2, 3), "format_chart_pane.cpp"),
      from(sent::object_hidden("chart", 2, true), "selection_pane.cpp"),
      from(sent::cell_style("Good"), "style_galleries.cpp"),
      from(sent::select_cell(b2), "pointer_input.cpp"),
      from(sent::select_cell("B2"), "spelling.cpp"),
      from(sent::select_ranges("A:A", b2), "pointer_input.cpp"),
      from(sent::select_ranges("A1:B2,D4"), "grid_actions.cpp"),
      from(sent::step_selection(-1, 0, true, false), "key_input.cpp"),
      from(sent::go_to("Sheet2!A1"), "grid_actions.cpp"),
      from(sent::delete_object("chart", 3), "key_input.cpp"),
      from(sent::auto_fill(core::RangeRef{b2, b2}, core::RangeRef{b2, {5, 1}}), "pointer_input.cpp"),
      from(sent::auto_fill(core::RangeRef{b2, b2}, core::RangeRef{b2, {1, 4}}, "alternate"), "pointer_input.cpp"),
      from(sent::toggle_checkbox(b2), "pointer_input.cpp"),
      from(sent::freeze_panes_at(b2), "pointer_input.cpp"),
      from(sent::cut_range(core::RangeRef{b2, {3, 3}}), "pointer_input.cpp"),
      from(sent::paste_at(b2), "pointer_input.cpp"),
      from(sent::ink_stroke(std::vector<std::pair<double, double>>{{1.0, 2.0}, {3.5, 4.0}}), "pointer_input.cpp"),
      from(sent::move_columns(1, 2, 5), "pointer_input.cpp"),
      from(sent::line_size(true, "B:C", 12.0), "pointer_input.cpp"),
      from(sent::line_size(false, "3:3", 20.0), "pointer_input.cpp"),
      from(sent::autofit_line(true, 1), "pointer_input.cpp"),
      from(sent::autofit_line(false, 2), "pointer_input.cpp"),
      from(sent::autofit_line(true, std::nullopt), "pointer_input.cpp"),
      from(sent::show_outline_level(true, 2), "outline_gutter.cpp"),
      from(sent::outline_detail(true, false, 1, 3, 1), "outline_gutter.cpp"),
      from(sent::outline_detail(false, true, 4, 9, 2), "outline_gutter.cpp"),
      from(sent::toggle_filter(core::RangeRef{b2, {9, 3}}), "filter_dropdown.cpp"),
      from(sent::filter_values("B", std::vector<std::string>{"East", "West"}), "grid_menus.cpp"),
      from(sent::filter_values("B", std::vector<std::string>{"East"}, true), "filter_dropdown.cpp"),
      from(sent::clear_filter("B"), "filter_dropdown.cpp"),
      from(sent::sort_by("B", true), "filter_dropdown.cpp"),
      from(sent::sort_by("B", false), "filter_dropdown.cpp"),
      from(sent::sort_by("B", true, core::RangeRef{b2, {9, 3}}), "filter_dropdown.cpp"),
      from(sent::format_paint(core::RangeRef{b2, {9, 3}}), "pointer_input.cpp"),
      from(sent::keytip_entry("home.borders", JsonValue{{"preset", "all"}}), "keytip_pass.cpp"),
      from(sent::pick_entry(b2, "Yes"), "grid_menus.cpp"),
      from(sent::add_to_dictionary("teh"), "spelling.cpp"),
      from(sent::change_spelling("B2", "teh", "the"), "spelling.cpp"),
      from(sent::change_spelling(std::nullopt, "teh", "the"), "spelling.cpp"),
      from(sent::theme_mode("dark"), "options_page.cpp"),
      from(sent::set_language("ja"), "options_page.cpp"),
      from(sent::interface_scale(125), "options_page.cpp"),
      from(sent::auto_complete(false), "options_page.cpp"),
      from(sent::ribbon_tab("Home"), "keytip_pass.cpp"),
      from(sent::go_to("Totals"), "formula_bar.cpp"),
      from(sent::define_name("Totals"), "formula_bar.cpp"),
      from(sent::page_margin(0, "left", 0.75), "rulers.cpp"),
      from(sent::page_margin(0, "top", std::nan("")), "rulers.cpp"),
      from(sent::select_cell("B2"), "comment_cards.cpp"),
      from(sent::watch_cell("Sheet1!B2", true), "watch_window.cpp"),
      from(sent::watch_cell("Sheet1!B2", false), "watch_window.cpp"),
      from(sent::add_pivot_field("PivotTable1", "Region", "rows"), "pivot_pane.cpp"),
      from(sent::remove_pivot_field("PivotTable1", "Region"), "pivot_pane.cpp"),
      from(sent::pivot_fields("PivotTable1"), "pivot_pane.cpp"),
      from(sent::copy_block("edit.copy", true), "clipboard.cpp"),
      from(sent::copy_block("edit.cut", false), "clipboard.cpp"),
      from(sent::chart_title(2, ""), "format_chart_pane.cpp"),
      from(sent::switched(gridlines, false), "tab_layout.cpp"),
      from(sent::switched(RowCommand{"review.showComments"}, true), "review_tab.cpp"),
      from(sent::switched(RowCommand{"view.rightToLeft"}, true), "page_layout_tab.cpp"),
      from(sent::pen_switched(pen, false), "draw_tab.cpp"),
      from(sent::with_last_choice(fill, "color", "#FF0000"), "tab_layout.cpp"),
      from(sent::with_last_choice(fill, {}, {}), "tab_layout.cpp"),
      from(sent::format_painter(true), "home_tab.cpp"),
      from(sent::format_painter(false), "home_tab.cpp"),
      from(sent::font_name("Arial"), "tab_layout.cpp"),
      from(sent::number_format("Percentage"), "tab_layout.cpp"),
      from(sent::zoom_to_selection(1200.0, 700.0), "view_tab.cpp"),
      from(sent::zoom_to_selection(std::nan(""), 700.0), "view_tab.cpp"),
      from(sent::table_style("table.style", "TableStyleLight9"), "style_galleries.cpp"),
      from(sent::table_style("home.formatAsTable", "TableStyleLight9"), "style_galleries.cpp"),
      from(sent::new_book(), "start.cpp"),
      from(sent::new_book("budget"), "start.cpp"),
      from(sent::enter_in_active_cell("Yes"), "pick_list.cpp"),
      from(sent::manage_rule(sent::RuleStep::MoveUp, 1), "manage_rules.cpp"),
      from(sent::manage_rule(sent::RuleStep::MoveDown, 0), "manage_rules.cpp"),
      from(sent::manage_rule(sent::RuleStep::Delete, 2), "manage_rules.cpp"),
      from(sent::delete_name("Totals", "Workbook"), "name_manager.cpp"),
      from(sent::on_chart("chart.switchRowColumn", 2), "chart_design_tab.cpp"),
      from(sent::on_chart("chart.delete", 2), "chart_design_tab.cpp"),
      from(sent::on_chart(legend, 2), "chart_menus.cpp"),
      from(sent::on_object(to_front, "chart", 2), "grid_menus.cpp"),
      from(sent::on_object(RowCommand{"object.delete"}, "image", 1), "grid_menus.cpp"),
      from(sent::on_slicer(clear_slicer, 1), "grid_menus.cpp"),
      from(sent::chart_kind(2, "column", "stacked"), "chart_menus.cpp"),
      from(sent::chart_kind(2, "pie", ""), "chart_menus.cpp"),
      from(sent::chart_title_text(2, "title", "Sales"), "format_chart_pane.cpp"),
      from(sent::chart_title_text(2, "title", ""), "format_chart_pane.cpp"),
      from(sent::on_pivot(layout, "PivotTable1"), "pivot_pane.cpp"),
      from(sent::on_pivot_field(move_field, "PivotTable1", "Region", "rows"), "pivot_field_menu.cpp"),
      from(sent::on_pivot_field(RowCommand{"pivot.removeField"}, "PivotTable1", "Region", "rows"), "pivot_field_menu.cpp"),
      from(sent::step_object(true, "chart", 3), "selection_pane.cpp"),
      from(sent::step_object(false, "shape", 4), "selection_pane.cpp"),
      from(sent::save_copy("file.saveAs", "copy.xlsx"), "save_copy.cpp"),
      from(sent::save_copy("file.exportHtml", "copy.html"), "save_copy.cpp"),
      from(sent::undo_last(), "solver_results.cpp"),
      from(sent::solver_report(JsonValue::array({"answer"}), JsonValue::object(), JsonValue::array(), JsonValue::array(), "Solved"),
           "solver_results.cpp"),
      from(sent::paste_clipboard("a\tb", std::nullopt), "clipboard.cpp"),
      from(sent::paste_clipboard("a", "<table></table>"), "clipboard.cpp"),
      from(sent::header_footer_text(0, "header", "&CPage &P"), "header_footer_edit.cpp"),
      from(sent::header_footer_text(0, "firstFooter", ""), "header_footer_tab.cpp"),
      from(sent::header_footer_option(0, "differentFirst", true), "header_footer_edit.cpp"),
      from(sent::goal_seek("B1", 1000.0, "A1"), "goal_seek.cpp"),
      from(sent::goal_seek("B1", "abc", "A1"), "goal_seek.cpp"),
      from(sent::select_data(4, "=Sheet1!$A$1:$B$7", nullptr, std::nullopt), "select_data.cpp"),
      from(sent::select_data(4, std::nullopt, JsonValue::array({1}), "=Sheet1!$B$1:$B$7"), "select_data.cpp"),
      from(sent::insert_picked_chart("column", "clustered"), "recommended_charts.cpp"),
      from(sent::find_text(search, false), "find.cpp"),
      from(sent::find_text(sent::Search{.what = "x", .match_case = true, .workbook = true}, true), "find.cpp"),
      from(sent::replace_text(search, "y", true), "find.cpp"),
      from(sent::replace_text(search, "", false), "find.cpp"),
      from(sent::activate_sheet_named("Sheet2"), "find.cpp"),
      from(sent::resize_object("chart", 3, 240.0, 160.0), "pointer_input.cpp"),
      from(sent::move_object("image", 3, b2, 4.5, std::nan("")), "pointer_input.cpp"),
      from(sent::print_pages(false, true, true), "print_page.cpp"),
      from(sent::print_pages(true, false, false), "print_page.cpp"),
  };
  // These table switches share one builder that takes the id as plain text, which the compiler
  // cannot check, so the loop tries it with each id. A further switch has to be added to this
  // list.
  for (const std::string_view option :
       {"table.headerRow", "table.totalRow", "table.bandedRows", "table.firstColumn", "table.lastColumn",
        "table.bandedColumns"})
    objects.push_back(from(sent::table_option(option, "Table1", true), "table_design_tab.cpp"));
  return objects;
}

// Hands the whole list to the shared check together with places where an id can be accounted for:
// the routed ids, the ids listed above as having no row yet, and the rows of the interface's own
// commands.
TEST(SentCommands, EveryObjectReadsThroughItsCommandsStruct) {
  // Holds views of the ids and not copies, which is enough because the `kRoutedIds` table outlives
  // the call. A new routed id is picked up from the table without a change here.
  std::vector<std::string_view> routed;
  for (const RoutedId& row : kRoutedIds) routed.push_back(row.id);
  // The router's own ids read through their rows' structs as the engine's do.
  const tabulon::testing::OwnCommands interface_row = [](std::string_view id) {
    const auto rows = interface_commands();
    const auto row = std::ranges::find(rows, id, &InterfaceCommand::id);
    // An id without a row is not a failure at this point: the default `OwnCommand` says that the
    // interface has no such row, and judging the id is left to the check.
    if (row == rows.end()) return tabulon::testing::OwnCommand{};
    // `true` marks the id as one of the interface's own, apart from whether its row has a
    // parameter struct. `params_spec` is handed over as it stands in the row and is not called
    // here.
    return tabulon::testing::OwnCommand{true, row->params_spec};
  };
  // With `kNamedNotRegistered` empty, no id is excused for want of a row.
  tabulon::testing::expect_sent_objects_read(sent_objects(), routed, kNamedNotRegistered, interface_row);
}

// The window has no way to send an object written at the call site: a command object comes only
// from a builder, and the entry points take nothing else besides a row and a bare id. A raw
// form brought back would let such objects past the check above.
template <typename Window>
concept sends_raw_objects = requires(Window& app, std::string_view id, JsonValue params) { app.dispatch(id, params); } ||
                            requires(Window& app, std::string_view id, JsonValue params) { app.run_quietly(id, params); };
// The positive half of the pair. A `requires` expression whose calls do not compile is simply
// false, so the ban on raw objects would also hold if `dispatch` were renamed or removed; asking
// that a built command is accepted shows that `dispatch` is really there. The window is a template
// parameter because that false result depends on substitution: with `App` written directly, a call
// that does not compile would be an error.
template <typename Window>
concept sends_built_objects = requires(Window& app) { app.dispatch(sent::undo_last()); };
// Were `SentCommand` constructible from an id and an object, a call site could write its own
// parameters and pass them to `dispatch` as if a builder had made them. Under C++20 the trait also
// counts parenthesised initialisation of an aggregate, so the type cannot become a plain struct of
// these two members either.
static_assert(!std::is_constructible_v<SentCommand, std::string_view, JsonValue>);
// Checked while compiling, so bringing back a raw form stops the build before a test runs.
// `sends_raw_objects` is true when either `dispatch` or `run_quietly` accepts an id with an
// object, so its negation requires that both refuse.
static_assert(!sends_raw_objects<App> && sends_built_objects<App>);

// A misspelt or wrongly typed key in a sent object is caught, with the command's own message.
TEST(SentCommands, TheCheckCatchesAWrongKeyAndAWrongType) {
  // The test over the whole list passes when no fault is found, so a check that reported nothing
  // would look the same as correct builders. Here `sent_params_fault` is given two objects known
  // to be wrong, written by hand. `view.zoom` is an engine command, so its row is looked up in the
  // engine and not among `interface_commands`.
  const engine::CommandSpec* spec = engine::command_spec_by_id("view.zoom");
  // Stops the test if either pointer is null, as `spec` is read and `params_spec` is called in the
  // checks below. The order of the conditions matters: the second reads through `spec`.
  ASSERT_TRUE(spec != nullptr && spec->params_spec != nullptr);
  // The fault names the wrong key, the command and the key it does take, in the same form as the
  // refusal that `run_command` gives for an unknown key.
  EXPECT_EQ(
      tabulon::testing::sent_params_fault("view.zoom", {{"percnt", 120}}, spec->params_spec()),
      "unknown parameter `percnt` for `view.zoom`; it takes `percent`");
  // Here the key is right and the value is the text `"120"`, where the list above calls
  // `sent::zoom` with the number 120. The fault shows the value in its quotes, which tells the
  // text apart from the number.
  EXPECT_EQ(
      tabulon::testing::sent_params_fault("view.zoom", {{"percent", "120"}}, spec->params_spec()),
      "`percent` is \"120\", which its parameter does not take");
}

}  // namespace
}  // namespace tabulon::ui
