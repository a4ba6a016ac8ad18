// The engine commands the interface runs by itself.
// Each sender builds its parameter object with one function here, so a test can build every
// object with sample values and read it through its command's parameter struct.
//
//   app.dispatch(sent::zoom(120));       // {"view.zoom", {"percent": 120}}
//   SentCommand zoom = sent::zoom(120);
//   (void)app.engine.run(zoom.id, std::move(zoom.params));
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/chords.hpp"
#include "tabulon/engine/json.hpp"

namespace tabulon::ui {

class App;

/// A command id and the parameter object the interface runs it with. Only the builders below
/// make one, and `App::dispatch` takes nothing else besides a row and a bare id: an object
/// written on the spot at a call site does not compile, so every object the window sends is
/// one the check of this file's test reads through its command's struct.
class SentCommand {
 public:
  std::string_view id;
  engine::JsonValue params;

 private:
  SentCommand(std::string_view command, engine::JsonValue object) : id(command), params(std::move(object)) {}
  friend SentCommand built(std::string_view id, engine::JsonValue params);
};

/// What a table row runs: a command (or a dialog) id and the function that builds its fixed
/// parameters, written as C++ so that a malformed object does not compile and a wrong key fails
/// the rows' walk test, never at a click.
///
///   {"home.borders", [] { return engine::JsonValue{{"preset", "outside"}}; }}
using RowCommand = engine::FixedCommand;

namespace sent {

/// "file.open" of a file, with the password when one was given.
[[nodiscard]] SentCommand open_book(const std::string& path,
                                    const std::optional<std::string>& password = {});
/// "file.open" of a file's bytes handed over by the system (a drop, an open request).
[[nodiscard]] SentCommand open_bytes(const std::string& name, const std::string& base64);
/// "file.save", to `path` when given, else where the workbook was saved.
[[nodiscard]] SentCommand save_book(const std::optional<std::string>& path = {});
/// "file.saveBytes" of the workbook as an xlsx file, for a host that stores the bytes.
[[nodiscard]] SentCommand save_xlsx_bytes();
/// "file.close" of the active workbook; `force` closes it without asking about changes.
[[nodiscard]] SentCommand close_book(bool force);
/// "window.activate" of the workbook at `index`.
[[nodiscard]] SentCommand activate_window(std::size_t index);
/// "sheet.activate" of the sheet at a workbook position.
[[nodiscard]] SentCommand activate_sheet(std::size_t index);
/// "data.validate": what the cell's validation rule says of the entry.
[[nodiscard]] SentCommand validate_entry(const core::CellRef& cell, const std::string& input);
/// "cell.set" of the editor's entry; `array` stores a formula over the selection as one.
[[nodiscard]] SentCommand store_entry(const core::CellRef& cell, const std::string& input,
                                      bool array);
/// "range.fill" of the entry over the selection.
[[nodiscard]] SentCommand fill_entry(const std::string& input);
/// "selection.move" of the active cell by rows and columns.
[[nodiscard]] SentCommand move_active_cell(std::int64_t rows, std::int64_t cols);
/// "selection.next": the next cell within the selection.
[[nodiscard]] SentCommand next_in_selection(bool forward, bool by_row);
/// "shape.setText" of an edited text box.
[[nodiscard]] SentCommand store_text_box(std::uint32_t shape, const std::string& text);
/// "view.zoom" of the active sheet.
[[nodiscard]] SentCommand zoom(std::uint16_t percent);
/// "view.formulaBar", shown or hidden.
[[nodiscard]] SentCommand show_formula_bar(bool on);
/// "file.exportPdf" with the caller's parameters and the path the user picked.
[[nodiscard]] SentCommand export_pdf_to(engine::JsonValue params, const std::string& path);
/// "home.insertSheet": a new sheet at the end, or before the sheet at a workbook position.
[[nodiscard]] SentCommand insert_sheet(std::optional<std::size_t> before = {});
/// "home.deleteSheet" of the sheet at a workbook position.
[[nodiscard]] SentCommand delete_sheet(std::size_t sheet);
/// "sheet.rename" of the sheet at a workbook position.
[[nodiscard]] SentCommand rename_sheet(std::size_t sheet, const std::string& name);
/// "sheet.move" of a sheet to a workbook position; `copy` leaves the original where it is.
[[nodiscard]] SentCommand move_sheet(std::size_t sheet, std::size_t to, bool copy);
/// "sheet.hide" of the sheet at a workbook position.
[[nodiscard]] SentCommand hide_sheet(std::size_t sheet);
/// "sheet.unhide" without a sheet: the engine asks which one.
[[nodiscard]] SentCommand unhide_sheet();
/// "sheet.previous" or "sheet.next".
[[nodiscard]] SentCommand step_sheet(bool forward);
/// "view.zoom" with a percentage that is not finite: the engine refuses it.
[[nodiscard]] SentCommand zoom_not_finite();
/// "view.normal", "view.pageLayout" or "view.pageBreakPreview" by the view's name.
[[nodiscard]] SentCommand view_mode(std::string_view mode);
/// "view.darkMode" without a setting: toggles it.
[[nodiscard]] SentCommand toggle_dark_mode();
/// "insert.icons" of a named icon.
[[nodiscard]] SentCommand insert_icon(std::string_view name);
/// "file.properties" of one document property ("title", "author", ...).
[[nodiscard]] SentCommand set_property(std::string_view key, const std::string& text);
/// "review.protectWorkbook" lifting a structure lock that has no password.
[[nodiscard]] SentCommand unlock_structure();
/// "formulas.calculationOptions" of the calculation mode alone.
[[nodiscard]] SentCommand calculation_mode(std::string_view mode);
/// "formulas.calculationOptions" of iterative calculation alone.
[[nodiscard]] SentCommand iterative_calculation(bool on);
/// An export command ("file.exportPdf", "file.exportCsv", "file.exportHtml") to a path.
[[nodiscard]] SentCommand export_to(std::string_view id, const std::string& path);
/// "file.exportPdf" without a path: the bytes come back for the host.
[[nodiscard]] SentCommand export_pdf_bytes();
/// "file.saveBytes" of the workbook in a format ("csv", "html").
[[nodiscard]] SentCommand encode_book(std::string_view format);
/// A slicer item clicked: selected alone, or added to (taken from) the selection with `multi`.
[[nodiscard]] SentCommand toggle_slicer(std::uint32_t slicer, const std::string& item, bool multi);
/// A slicer's clear button: every item shown again.
[[nodiscard]] SentCommand clear_slicer(std::uint32_t slicer);
/// "pageLayout.theme" of a named theme.
[[nodiscard]] SentCommand apply_theme(std::string_view name);
/// "edit.undo" of the last `steps` steps at once.
[[nodiscard]] SentCommand undo_steps(std::size_t steps);
/// "home.fontSize" of a typed size; a size that is not finite is sent as null, which the
/// command refuses.
[[nodiscard]] SentCommand font_size(double size);
/// "insert.chart" of a chart type and subtype.
[[nodiscard]] SentCommand insert_chart(std::string_view type, std::string_view subtype);
/// "insert.symbol" of one character.
[[nodiscard]] SentCommand insert_symbol(const std::string& text);
/// "table.rename" of a table.
[[nodiscard]] SentCommand rename_table(const std::string& table, const std::string& name);
/// "table.convertToRange" of a table.
[[nodiscard]] SentCommand convert_table_to_range(const std::string& table);
/// "table.insertSlicer" for a table.
[[nodiscard]] SentCommand insert_table_slicer(const std::string& table);
/// "chart.set" of a chart's legend position.
[[nodiscard]] SentCommand chart_legend(std::uint32_t chart, std::string_view position);
/// "chart.set" of a chart's type and subtype.
[[nodiscard]] SentCommand chart_type(std::uint32_t chart, std::string_view type, std::string_view subtype);

/// "formulas.insertFunction" of a function by name: the formula builder inserts it.
[[nodiscard]] SentCommand insert_function(const std::string& name);
/// "review.replyComment" to the thread at a cell.
[[nodiscard]] SentCommand reply_comment(std::string_view cell, const std::string& text);
/// "review.resolveComment" of the thread at a cell, resolved or open again.
[[nodiscard]] SentCommand resolve_comment(std::string_view cell, bool resolved);
/// "review.deleteComment" of the comment at a cell.
[[nodiscard]] SentCommand delete_comment(std::string_view cell);
/// "pivot.refresh" of a report by name.
[[nodiscard]] SentCommand refresh_pivot(const std::string& pivot);
/// "pivot.calculatedField" of a report by name: the form that asks for the field.
[[nodiscard]] SentCommand calculated_field(const std::string& pivot);
/// "review.showComments", the comments pane shown or hidden.
[[nodiscard]] SentCommand show_comments(bool on);

/// "home.fillColor" of a colour ("#FFFF00", or "none").
[[nodiscard]] SentCommand fill_color(const std::string& color);
/// "home.fontColor" of a colour ("#C00000", or "auto").
[[nodiscard]] SentCommand font_color(const std::string& color);
/// "sheet.tabColor" of the sheet at a workbook position ("none": no colour).
[[nodiscard]] SentCommand tab_color(std::size_t sheet, const std::string& color);
/// "chart.formatSelection" of a series' colour; none: the series' automatic colour.
[[nodiscard]] SentCommand series_color(std::uint32_t chart, std::size_t series, const std::optional<std::string>& color);
/// "chart.set" of a chart's data labels shown or hidden.
[[nodiscard]] SentCommand chart_data_labels(std::uint32_t chart, bool on);
/// "chart.set" of a chart's gridlines shown or hidden.
[[nodiscard]] SentCommand chart_gridlines(std::uint32_t chart, bool on);
/// "chart.set" of a chart's size in points; a size that is not finite is sent as null.
[[nodiscard]] SentCommand chart_size(std::uint32_t chart, float width, float height);
/// "chart.changeColors" of a named palette.
[[nodiscard]] SentCommand chart_palette(std::uint32_t chart, std::string_view palette);
/// "chart.quickLayout" of one of the six layouts.
[[nodiscard]] SentCommand chart_layout(std::uint32_t chart, int layout);
/// "object.setHidden" of a chart, picture or shape of the active sheet, by its kind and id.
[[nodiscard]] SentCommand object_hidden(std::string_view kind, std::uint32_t id, bool hidden);
/// "home.cellStyle" of a named cell style.
[[nodiscard]] SentCommand cell_style(const std::string& name);

/// "selection.set" of one cell, given as a cell or as its A1 text.
[[nodiscard]] SentCommand select_cell(const core::CellRef& cell);
[[nodiscard]] SentCommand select_cell(const std::string& a1);
/// "selection.set" of ranges (an A1 list), with the active cell when it is to stay.
[[nodiscard]] SentCommand select_ranges(const std::string& ranges, const std::optional<core::CellRef>& active = {});
/// "selection.move" by rows and columns, extending the selection or jumping to the data's edge.
[[nodiscard]] SentCommand step_selection(std::int64_t rows, std::int64_t cols, bool extend, bool jump);
/// "edit.goTo" of a reference or name.
[[nodiscard]] SentCommand go_to(const std::string& reference);
/// "object.delete" of a chart, image or shape by id.
[[nodiscard]] SentCommand delete_object(std::string_view kind, std::uint32_t id);
/// "edit.autoFill" from the source into the target, by series or alternately when a mode is named.
[[nodiscard]] SentCommand auto_fill(const core::RangeRef& source, const core::RangeRef& target,
                                    std::optional<std::string_view> mode = {});
/// "cell.toggleCheckbox" of a cell.
[[nodiscard]] SentCommand toggle_checkbox(const core::CellRef& cell);
/// "view.freezePanes" at a cell.
[[nodiscard]] SentCommand freeze_panes_at(const core::CellRef& cell);
/// "edit.cut" of a range, and "edit.paste" at a cell.
[[nodiscard]] SentCommand cut_range(const core::RangeRef& range);
[[nodiscard]] SentCommand paste_at(const core::CellRef& cell);
/// "draw.stroke" of an ink stroke's points (x, y).
[[nodiscard]] SentCommand ink_stroke(std::span<const std::pair<double, double>> points);
/// "sheet.moveColumns" of whole columns before another.
[[nodiscard]] SentCommand move_columns(std::uint32_t first, std::uint32_t last, std::uint32_t before);
/// "home.columnWidth" or "home.rowHeight" of lines (an A1 range text) to a size.
[[nodiscard]] SentCommand line_size(bool columns, const std::string& lines, double size);
/// "home.autofitColumnWidth" or "home.autofitRowHeight" of one whole line; none: the selection.
[[nodiscard]] SentCommand autofit_line(bool columns, std::optional<std::uint32_t> line);
/// "data.showLevels" of an outline level, on rows or columns.
[[nodiscard]] SentCommand show_outline_level(bool rows, int level);
/// "data.showDetail" or "data.hideDetail" of a group of whole lines at a level.
[[nodiscard]] SentCommand outline_detail(bool show, bool rows, std::uint32_t first, std::uint32_t last, int level);
/// "data.filter" on a range: the filter is put on, or taken off.
[[nodiscard]] SentCommand toggle_filter(const core::RangeRef& range);
/// "data.filterBy" of a column (letters): the values shown, with the blanks or not.
[[nodiscard]] SentCommand filter_values(const std::string& column, std::span<const std::string> values,
                                        std::optional<bool> blanks = {});
/// "data.filterBy" of a column (letters): its filter cleared.
[[nodiscard]] SentCommand clear_filter(const std::string& column);
/// "data.sortAscending" or "data.sortDescending" by a column (letters).
[[nodiscard]] SentCommand sort_by(const std::string& column, bool ascending,
                                  const std::optional<core::RangeRef>& range = std::nullopt);
/// "edit.formatPainter" painting the picked formats onto a range of the active sheet.
[[nodiscard]] SentCommand format_paint(const core::RangeRef& target);
/// A key-tip row's command with the fixed parameters its row builds ("HBA": All Borders).
[[nodiscard]] SentCommand keytip_entry(std::string_view id, const engine::JsonValue& fixed);
/// "cell.set" of a cell to an entry picked from a list.
[[nodiscard]] SentCommand pick_entry(const core::CellRef& cell, const std::string& input);
/// "review.addToDictionary" of a word.
[[nodiscard]] SentCommand add_to_dictionary(const std::string& word);
/// "review.changeSpelling" of a word at one cell, or everywhere when the cell is none.
[[nodiscard]] SentCommand change_spelling(const std::optional<std::string>& cell, const std::string& word,
                                          const std::string& to);

/// "view.theme" of a display theme mode ("system", "light", "dark").
[[nodiscard]] SentCommand theme_mode(std::string_view mode);
/// "app.language.set" of a language code.
[[nodiscard]] SentCommand set_language(std::string_view code);
/// "view.interfaceScale" of a percentage.
[[nodiscard]] SentCommand interface_scale(std::uint16_t percent);
/// "options.autoComplete" on or off.
[[nodiscard]] SentCommand auto_complete(bool on);
/// "ui.ribbonTab" of a tab by name.
[[nodiscard]] SentCommand ribbon_tab(const std::string& tab);
/// "formulas.defineName" of a name for the selection.
[[nodiscard]] SentCommand define_name(const std::string& name);
/// "pageLayout.pageSetup" of one margin of a sheet, in inches; not finite: sent as null.
[[nodiscard]] SentCommand page_margin(std::size_t sheet, std::string_view key, double inches);
/// "formulas.watchWindow" adding or removing a watched cell.
[[nodiscard]] SentCommand watch_cell(const std::string& reference, bool add);
/// "pivot.addField" of a field to an area, "pivot.removeField" from every area, "pivot.fields".
[[nodiscard]] SentCommand add_pivot_field(const std::string& pivot, const std::string& field, std::string_view area);
[[nodiscard]] SentCommand remove_pivot_field(const std::string& pivot, const std::string& field);
[[nodiscard]] SentCommand pivot_fields(const std::string& pivot);

/// "edit.copy" or "edit.cut" (by id), asking for the block as HTML too when the host can take it.
[[nodiscard]] SentCommand copy_block(std::string_view id, bool html);
/// "chart.set" of a chart's title as typed (empty: shown blank).
[[nodiscard]] SentCommand chart_title(std::uint32_t chart, const std::string& title);

/// A row's command switched on or off, as its check box or toggle button sends it.
[[nodiscard]] SentCommand switched(const RowCommand& row, bool on);
/// A pen's row with its pen put to use or away.
[[nodiscard]] SentCommand pen_switched(const RowCommand& row, bool on);
/// A split button's row with the remembered choice its main half sends under `key`.
[[nodiscard]] SentCommand with_last_choice(const RowCommand& row, std::string_view key, const std::string& choice);
/// "edit.formatPainter", kept on until disarmed with `sticky`.
[[nodiscard]] SentCommand format_painter(bool sticky);
/// "home.fontName" of a font picked from the list.
[[nodiscard]] SentCommand font_name(const std::string& name);
/// "home.numberFormat" of a format picked from the list.
[[nodiscard]] SentCommand number_format(const std::string& format);
/// "view.zoomToSelection" for a grid of this size in points; not finite: sent as null.
[[nodiscard]] SentCommand zoom_to_selection(double width, double height);
/// A table style option ("table.headerRow", "table.bandedRows", ...) of a table, on or off.
[[nodiscard]] SentCommand table_option(std::string_view id, const std::string& table, bool on);
/// A table style picked from a gallery: "table.style" of the table, "home.formatAsTable" of the
/// selection.
[[nodiscard]] SentCommand table_style(std::string_view id, const std::string& style);
/// "file.new" of a blank workbook, or of a sample by name.
[[nodiscard]] SentCommand new_book(const char* sample = nullptr);
/// "cell.set" of the active cell to an entry picked from a list.
[[nodiscard]] SentCommand enter_in_active_cell(const std::string& input);
/// What a conditional-format rule's button in the rules manager does.
enum class RuleStep : std::uint8_t { MoveUp, MoveDown, Delete };
/// "home.manageRules" of one step on the rule at a position in the list.
[[nodiscard]] SentCommand manage_rule(RuleStep step, std::size_t index);
/// "formulas.deleteName" of a name in a scope ("Workbook" or a sheet's name).
[[nodiscard]] SentCommand delete_name(const std::string& name, const std::string& scope);
/// A chart's command without more parameters ("chart.switchRowColumn", ...).
[[nodiscard]] SentCommand on_chart(std::string_view id, std::uint32_t chart);
/// A row's command with its fixed parameters, for a chart.
[[nodiscard]] SentCommand on_chart(const RowCommand& row, std::uint32_t chart);
/// A row's command on an object of the sheet: its kind ("chart", "image", "shape") and id
/// beside the row's fixed parameters.
[[nodiscard]] SentCommand on_object(const RowCommand& row, std::string_view kind, std::uint32_t id);
/// A row's command on a slicer.
[[nodiscard]] SentCommand on_slicer(const RowCommand& row, std::uint32_t slicer);
/// "chart.set" of a chart's type, with a subtype when one is named.
[[nodiscard]] SentCommand chart_kind(std::uint32_t chart, std::string_view type, std::string_view subtype);
/// "chart.set" of one of a chart's titles (`key`: "title", ...); an empty text removes it.
[[nodiscard]] SentCommand chart_title_text(std::uint32_t chart, std::string_view key, const std::string& text);
/// A row's command with its fixed parameters, for a PivotTable by name.
[[nodiscard]] SentCommand on_pivot(const RowCommand& row, const std::string& pivot);
/// A field menu's row for a PivotTable field in an area ("rows", "values", ...).
[[nodiscard]] SentCommand on_pivot_field(const RowCommand& row, std::string_view pivot, std::string_view field,
                                         std::string_view area);
/// "arrange.bringForward" or "arrange.sendBackward" of a chart, image or shape by id.
[[nodiscard]] SentCommand step_object(bool forward, std::string_view kind, std::uint32_t id);
/// A copy of the workbook to a path, by the command of its format: a save as a copy ("file.saveAs"
/// with `copy`, so the workbook keeps its own path) or an export.
[[nodiscard]] SentCommand save_copy(std::string_view id, const std::string& path);
/// "edit.undo" of the last step.
[[nodiscard]] SentCommand undo_last();
/// "data.solverReport" of the reports named, from the solver's result as the dialog holds it.
[[nodiscard]] SentCommand solver_report(engine::JsonValue reports, engine::JsonValue model, engine::JsonValue values,
                                        engine::JsonValue original, engine::JsonValue message);
/// "edit.paste" of a clipboard's text, with its HTML when the host gave it.
[[nodiscard]] SentCommand paste_clipboard(std::string text, std::optional<std::string> html);
/// "pageLayout.headerFooter" of one header or footer text of a sheet (`key`: "header",
/// "firstFooter", ...).
[[nodiscard]] SentCommand header_footer_text(std::size_t sheet, std::string_view key, std::string text);
/// "pageLayout.headerFooter" of one option of a sheet ("differentFirst", "differentOddEven").
[[nodiscard]] SentCommand header_footer_option(std::size_t sheet, std::string_view key, bool on);

/// "data.goalSeek" of a cell to a value (a number, or the text as typed) by changing another.
[[nodiscard]] SentCommand goal_seek(const std::string& set, engine::JsonValue to, const std::string& changing);
/// "chart.selectData" of a chart (its id as the dialog holds it), with what changed: a new data
/// range, else the series to remove (null: none), and new category labels.
[[nodiscard]] SentCommand select_data(engine::JsonValue chart, const std::optional<std::string>& range,
                                      engine::JsonValue remove_series, const std::optional<std::string>& categories);
/// "insert.chart" of the type and subtype a gallery holds (null: none picked).
[[nodiscard]] SentCommand insert_picked_chart(engine::JsonValue type, engine::JsonValue subtype);
/// What the Find and Replace dialog searches for.
struct Search {
  std::string what;
  bool match_case = false;
  bool whole_cell = false;
  bool workbook = false;  ///< every sheet, not only the active one
};
/// "edit.find": the next match, or with `all` every one.
[[nodiscard]] SentCommand find_text(const Search& search, bool all);
/// "edit.replace" of the next match, or with `all` of every one.
[[nodiscard]] SentCommand replace_text(const Search& search, const std::string& with, bool all);
/// "sheet.activate" of a sheet by name.
[[nodiscard]] SentCommand activate_sheet_named(const std::string& name);
/// "object.move" of a chart, image or shape to a new size in points; not finite: sent as null.
[[nodiscard]] SentCommand resize_object(std::string_view kind, std::uint32_t id, double width, double height);
/// "object.move" of a chart, image or shape to a cell and an offset in points within it.
[[nodiscard]] SentCommand move_object(std::string_view kind, std::uint32_t id, const core::CellRef& at, double dx,
                                      double dy);

/// "file.printPreview" or "file.print" (`print`) of the active sheet or every sheet, fitted to
/// one page or not.
[[nodiscard]] SentCommand print_pages(bool print, bool all_sheets, bool fit_to_page);

/// Runs the command as a gesture does, through `App::dispatch`.
void send(App& app, SentCommand command);

}  // namespace sent

}  // namespace tabulon::ui
