// The File view's page bodies, named in its page table, and what they share: the recent
// list, the templates, the export action and the pick-lists other panels use too.
//
//   constexpr FileViewPage row{BackstagePage::Info, "Info", info_page};
//   if (backstage_export_as(app, "pdf")) frame.close = true;
#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "widgets/fileview_widgets.hpp"
#include "paint/painter.hpp"
#include "paint/ui_palette.hpp"
#include "sent/sent_command.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/ui/language.hpp"

namespace tabulon::ui {

/// One page of the File view: its title's `tr` key and its body (none while the page shows
/// only its entry and title).
struct FileViewPage {
  BackstagePage page;
  std::string_view title;
  void (*body)(App& app, FileViewFrame& frame) = nullptr;
};
/// The pages in navigation order.
[[nodiscard]] std::span<const FileViewPage> file_view_pages() noexcept;

void home_page(App& app, FileViewFrame& frame);
void new_page(App& app, FileViewFrame& frame);
void open_page(App& app, FileViewFrame& frame);
void info_page(App& app, FileViewFrame& frame);
void save_as_page(App& app, FileViewFrame& frame);
void export_page(App& app, FileViewFrame& frame);
void options_page(App& app, FileViewFrame& frame);
void print_page(App& app, FileViewFrame& frame);

/// The preview's paper is at most this wide and high, in pixels.
inline constexpr double kPreviewWidth = 440.0, kPreviewHeight = 520.0, kPreviewMinHeight = 240.0;
/// A page drawing covers at most this many rows and columns after the range's first.
inline constexpr std::uint32_t kMaxPreviewRows = 200, kMaxPreviewCols = 60;
/// A page entry's paper in points: its "width" and "height" when finite and above 1, else
/// Letter portrait (612 × 792).
[[nodiscard]] std::pair<double, double> preview_paper_points(const engine::JsonValue& entry);
/// Draws the cells of a page entry of "file.printPreview" on the paper: within the sheet's
/// margins, at the page's scale, texts running on over empty cells and numbers kept to theirs.
void page_thumbnail(paint::Painter& painter, paint::RectF paper, double page_width, const engine::JsonValue& entry,
                    const model::Workbook& book, const paint::UiPalette& palette);

/// The commands of the templates' cards, in their order.
[[nodiscard]] std::span<const RowCommand> template_commands() noexcept;
/// The templates' cards, wrapping onto further lines when the column is narrow.
void backstage_templates_row(App& app, FileViewFrame& frame);
/// The recent workbooks, at most `limit`, with their times as the worker reads them.
void recent_files_list(App& app, FileViewFrame& frame,
                       std::size_t limit = std::numeric_limits<std::size_t>::max());

/// The Protect Workbook tile: a lock without a password is lifted at once, one with a
/// password asks for it, an unlocked structure asks for a new lock.
void toggle_workbook_protection(App& app);

/// Asks the host where to write a PDF, CSV or web-page copy and writes it; true when it was
/// written (or handed to the host), so the page may close.
[[nodiscard]] bool backstage_export_as(App& app, std::string_view format);
/// The stem of the suggested export name: the display name's last component without its
/// last extension, "Book1" without one.
[[nodiscard]] std::string export_stem(std::string_view display_name);

/// A choice of a pick-list: the value it sends and its label (a `tr` key unless said).
struct PickChoice {
  std::string_view value;
  std::string_view label;
};
/// Display theme: system, light, dark.
[[nodiscard]] std::span<const PickChoice> theme_choices() noexcept;
/// Calculation modes, in the order the workbook numbers them.
[[nodiscard]] std::span<const PickChoice> calculation_mode_choices() noexcept;
/// Interface sizes in percent, in the list's order.
[[nodiscard]] std::span<const std::uint16_t> interface_size_choices() noexcept;
/// "Auto" for 100, else the number and "%".
[[nodiscard]] std::string interface_size_label(std::uint16_t percent);
/// "Print Active Sheets" or "Print Entire Workbook" (`tr` keys).
[[nodiscard]] std::string_view print_scope_label(bool all_sheets) noexcept;

struct DialogState;

/// The open lists of the combos: each draws its entries and acts on a click.
void theme_pick_list(std::string_view current, App& app);
void language_pick_list(Language current, App& app);
void interface_size_pick_list(std::uint16_t current, App& app);
void print_scope_pick_list(bool& all_sheets, std::uint64_t& preview_page);
/// A dialog field's list: one entry per (value, label), the value equal to `current` selected;
/// a click stores the value as text in the dialog's field.
void dialog_choice_list(std::span<const std::pair<std::string, std::string>> choices, std::string_view current,
                        DialogState& dialog, const std::string& field);
/// A caption and a number field over the number stored under `name` (0 when absent or not a
/// number), dragged at 0.5 a pixel; a change replaces it (a non-finite number is stored as null).
void dialog_number_field(std::string_view caption, engine::JsonValue& fields, const std::string& name);

}  // namespace tabulon::ui
