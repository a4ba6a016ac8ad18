// The Page Layout view's state between frames: the paper layout of the sheet on screen, the
// header or footer being edited in place, and the margin being dragged on a ruler.
//
//   auto paper = paper_layout_for_view(app, book, sheet_index, sheet, w, h, scroll_x, scroll_y);
//   begin_header_footer_edit(app, sheet_index, sheet, 0, 0, 1, false);   // centre of page 1's header
//   header_footer_command(app);                                           // stores it when changed
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tabulon/page/paper_layout.hpp"

namespace tabulon::model {
struct Sheet;
struct Workbook;
}  // namespace tabulon::model

namespace tabulon::ui {

class App;

/// Which of a sheet's three header and footer pairs a page uses.
enum class HeaderFooterPageKind : std::uint8_t { Odd = 0, Even = 1, First = 2 };

/// A header or footer band open for editing, its sections in field-name form.
struct HeaderFooterEdit {
  std::optional<std::size_t> pending_cursor;  ///< a caret the editor applies on its next frame
  std::array<std::string, 3> sections;
  std::array<std::string, 3> initial;
  std::string saved_tab;
  std::size_t sheet = 0;
  std::size_t page_row = 0, page_col = 0;
  std::size_t section = 1;
  std::size_t cursor = 0;  ///< in characters within the section
  bool footer = false;
  bool focus = true;
  bool active = false;  ///< the section's text box had the keyboard in the last frame
  /// Counts changes made to the text outside its text box (a field inserted, another section):
  /// the box begins afresh on the new text, sized to it, as its own buffer is not.
  std::uint32_t generation = 0;
  int waited_frames = 0;  ///< frames drawn while a new text box waits for the keyboard
  HeaderFooterPageKind kind = HeaderFooterPageKind::Odd;
};

/// The six margins in the order the rulers and the page setup keep them.
enum class MarginKind : std::uint8_t { Left, Right, Top, Bottom, Header, Footer };

/// A margin line held on a ruler, with the layout the pages show while it moves.
struct MarginDrag {
  std::size_t sheet = 0;
  std::size_t page = 0;  ///< the page column (left, right) or page row (the others) grabbed
  float start = 0;       ///< inches, as stored when the drag began
  float current = 0;     ///< inches, as the pointer gives it now
  MarginKind kind = MarginKind::Left;
  float preview_value = 0;
  std::shared_ptr<const page::PaperLayout> preview;
  double grab = 0;  ///< the line's layout position less the pointer's when grabbed
};

/// One page's cells on screen this frame: its rows and columns and its printable area, clipped.
struct PageCellRegion {
  std::uint32_t first_row = 0, last_row = 0, first_col = 0, last_col = 0;
  float left = 0, top = 0, right = 0, bottom = 0;
};

struct PaperViewState {
  // The cached layout and what it was built for: a change of any key makes a new one.
  std::uint64_t document = 0;
  std::uint64_t version = 0;
  std::size_t sheet = 0;
  std::weak_ptr<const model::Sheet> record;
  std::shared_ptr<const page::PaperLayout> layout;
  std::uint64_t builds = 0;  ///< layouts built so far, for tests and benchmarks

  std::optional<HeaderFooterEdit> edit;
  /// The last `HeaderFooterEdit::generation` given: each edit goes on from it, so a band
  /// reopened in the frame its editor closed gets a text box of its own.
  std::uint32_t editor_generation = 0;
  bool edit_requested = false;  ///< the next frame of the view opens page 1's centre header
  std::optional<MarginDrag> drag;
  /// The (document id, sheet) whose view has been opened on its first printed page, until it is left.
  std::optional<std::pair<std::uint64_t, std::size_t>> placed;
  /// Where the pointer let go of a margin: the line's tip waits there until the pointer moves.
  std::optional<std::pair<float, float>> tip_quiet_at;
  /// Where this frame drew each page's paper in the window, content pages numbered.
  struct ShownPage {
    std::size_t page_row = 0, page_col = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
    std::uint64_t number = 0;  ///< 0 outside the print range
  };
  std::vector<ShownPage> shown_pages;
};

/// Keeps the cache on a layout of the sheet reaching at least (row, col).
void paper_layout_for_active_sheet(App& app, const model::Workbook& book, std::size_t sheet, std::uint32_t row,
                                   std::uint32_t col);
/// The cached layout grown over the visible area (view size in screen points, scroll in sheet
/// pixels); none without an active document or sheet.
[[nodiscard]] std::shared_ptr<const page::PaperLayout> paper_layout_for_view(App& app, const model::Workbook& book,
                                                                             std::size_t sheet_index,
                                                                             const model::Sheet& sheet, float width,
                                                                             float height, float scroll_x,
                                                                             float scroll_y);
/// The zoom the grid draws this view at: the sheet's zoom x 0.8 x the print scale.
[[nodiscard]] float paper_zoom(std::uint16_t sheet_zoom, float print_scale) noexcept;

/// The kind of a page by its printed number.
[[nodiscard]] HeaderFooterPageKind header_footer_page_kind(const model::Sheet& sheet, std::uint64_t number) noexcept;
/// The command key of a kind's header or footer: "header", "evenFooter", "firstHeader", …
[[nodiscard]] std::string_view header_footer_key(HeaderFooterPageKind kind, bool footer) noexcept;
[[nodiscard]] std::array<std::string, 3> hf_sections_to_field_names(const std::array<std::string, 3>& sections);
[[nodiscard]] std::array<std::string, 3> hf_sections_to_codes(const std::array<std::string, 3>& sections);

void begin_header_footer_edit(App& app, std::size_t sheet_index, const model::Sheet& sheet, std::size_t page_row,
                              std::size_t page_col, std::size_t section, bool footer);
/// Ends the edit, sending "pageLayout.headerFooter" when a section changed.
void header_footer_command(App& app);
/// Ends the edit and drops what was typed.
void close_header_footer_edit(App& app);
void go_to_header_footer(App& app, bool footer);
void insert_header_footer_field(App& app, std::string_view field);
void set_header_footer_option(App& app, std::string_view key, bool value);
/// The Insert tab's way in: the sheet switches to this view and page 1's centre header opens.
void request_header_footer_edit(App& app);

/// A margin's new value in inches for a position in points along its paper edge, limited so
/// that half an inch of paper stays between it and its opposite; none for values not finite.
[[nodiscard]] std::optional<float> margin_value_at(MarginKind kind, float position, float paper_width,
                                                   float paper_height, const std::array<float, 6>& margins) noexcept;
[[nodiscard]] std::string_view margin_json_key(MarginKind kind) noexcept;
/// "Left Margin: 0.70 in", or the value in centimetres.
[[nodiscard]] std::string margin_tip_text(bool metric, std::string_view label, float inches);
/// The layout the grid shows this frame: the dragged margin's preview on its sheet, else `current`.
[[nodiscard]] std::shared_ptr<const page::PaperLayout> paper_layout_margin_preview(
    App& app, const model::Workbook& book, std::size_t sheet, std::shared_ptr<const page::PaperLayout> current);

}  // namespace tabulon::ui
