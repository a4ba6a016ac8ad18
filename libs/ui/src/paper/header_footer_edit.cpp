// Headers and footers edited in place on the pages: the texts are stored in code form and
// edited section by section in field-name form; leaving the band stores what changed with one
// "pageLayout.headerFooter", Escape drops it.
#include <algorithm>

#include "sent/paper_sends.hpp"
#include "tabulon/model/workbook.hpp"
#include "tabulon/page/header_footer.hpp"
#include "tabulon/ui/app.hpp"
#include "tabulon/ui/paper_view.hpp"

namespace tabulon::ui {
namespace {

// Keeps at most one header or footer edit open, in app.paper_view.edit, and carries it from
// opening to storing. Opening a band splits the stored text into three sections in field-name form
// and switches the ribbon to this tab; ending the edit puts the earlier tab back and, unless it is
// dropped, joins the sections into code form and dispatches them. Changing band or option ends the
// edit first and then opens a new one, because the page kind and texts must be read again from the
// sheet. Carets are counted in characters, while the strings hold UTF-8 bytes.
constexpr std::string_view kHeaderFooterTab = "Header & Footer";

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é", two bytes long,
// counts as one.
std::size_t char_count(std::string_view s) {
  return static_cast<std::size_t>(std::ranges::count_if(s, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The byte offset of a caret counted in characters; past the end means the end.
std::size_t byte_offset(std::string_view s, std::size_t chars) {
  // For "é1" and a caret of 1, the lead byte of "é" is character 0, its second byte is skipped,
  // and the "1" at byte 2 is returned. An insertion there cannot split a character.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (seen++ == chars) return i;
  }
  return s.size();
}

const std::string& text_of(const model::PrintSettings& print, HeaderFooterPageKind kind, bool footer) {
  switch (kind) {
    case HeaderFooterPageKind::Even: return footer ? print.even_footer : print.even_header;
    case HeaderFooterPageKind::First: return footer ? print.first_footer : print.first_header;
    case HeaderFooterPageKind::Odd: break;
  }
  // Odd leaves the switch and ends here, since the plain header and footer also serve every page
  // when no page kind differs.
  return footer ? print.footer : print.header;
}

void restore_tab(App& app, const HeaderFooterEdit& edit) {
  // If the user has moved to another ribbon tab during the edit, that choice stays.
  if (app.ui.ribbon_tab == kHeaderFooterTab) app.ui.ribbon_tab = edit.saved_tab;
}

const model::Workbook* active_book(const App& app) {
  auto doc = app.engine.active_document();
  return doc ? (*doc)->workbook.get() : nullptr;
}

// Begins again where an edit was, on the sheet as it is now.
void reopen(App& app, const HeaderFooterEdit& was, bool footer) {
  const model::Workbook* book = active_book(app);
  if (!book || was.sheet >= book->sheets.size()) return;
  // The shared pointer keeps the record alive for the whole call, even if committing a cell edit
  // inside it replaces the sheet in the workbook.
  const std::shared_ptr<const model::Sheet> sheet = book->sheets[was.sheet].share();
  begin_header_footer_edit(app, was.sheet, *sheet, was.page_row, was.page_col, was.section, footer);
}

}  // namespace

HeaderFooterPageKind header_footer_page_kind(const model::Sheet& sheet, std::uint64_t number) noexcept {
  // The first-page test comes before the parity test. With both options on, pages 1, 2, 3 are
  // First, Even, Odd; with only different_first on, page 2 is Odd.
  if (sheet.print.different_first && number == 1) return HeaderFooterPageKind::First;
  if (sheet.print.different_odd_even && number % 2 == 0) return HeaderFooterPageKind::Even;
  return HeaderFooterPageKind::Odd;
}

std::string_view header_footer_key(HeaderFooterPageKind kind, bool footer) noexcept {
  switch (kind) {
    case HeaderFooterPageKind::Odd: return footer ? "footer" : "header";
    case HeaderFooterPageKind::Even: return footer ? "evenFooter" : "evenHeader";
    case HeaderFooterPageKind::First: break;
  }
  return footer ? "firstFooter" : "firstHeader";
}

std::array<std::string, 3> hf_sections_to_field_names(const std::array<std::string, 3>& s) {
  return {page::hf_codes_to_field_names(s[0]), page::hf_codes_to_field_names(s[1]), page::hf_codes_to_field_names(s[2])};
}

std::array<std::string, 3> hf_sections_to_codes(const std::array<std::string, 3>& s) {
  return {page::hf_field_names_to_codes(s[0]), page::hf_field_names_to_codes(s[1]), page::hf_field_names_to_codes(s[2])};
}

void begin_header_footer_edit(App& app, std::size_t sheet_index, const model::Sheet& sheet, std::size_t page_row,
                              std::size_t page_col, std::size_t section, bool footer) {
  // A section past the last becomes the right one: 5 becomes 2. The indexing into sections below
  // relies on this.
  section = std::min<std::size_t>(section, 2);
  if (std::optional<HeaderFooterEdit>& open = app.paper_view.edit;
      open && open->sheet == sheet_index && open->page_row == page_row && open->page_col == page_col &&
      open->footer == footer) {
    // In a band that is already open only the section changes, with the caret at the end of its
    // text. Texts typed so far stay in the edit and nothing is dispatched.
    if (open->section != section) {
      open->section = section;
      open->cursor = char_count(open->sections[section]);
      open->pending_cursor = open->cursor;
      open->generation = ++app.paper_view.editor_generation;
    }
    open->focus = true;
    return;
  }
  // Ends any other open band first. This also restores the ribbon tab, so saved_tab below picks up
  // the user's own tab and not this one.
  header_footer_command(app);
  // When the cell editor refuses to commit, no band opens and the cell edit goes on.
  if (app.editing.cell_edit && !app.commit_editor()) return;

  HeaderFooterPageKind kind = HeaderFooterPageKind::Odd;
  const PaperViewState& view = app.paper_view;
  // The page number comes from the layout only if that layout is of this sheet; a page without a
  // number counts as page 1. With no such layout, only the top left page can be recognised as
  // First.
  if (view.layout && view.sheet == sheet_index) {
    const std::optional<page::PageNumber> number = view.layout->page_number(page_row, page_col);
    kind = header_footer_page_kind(sheet, number ? number->number : 1);
  } else if (sheet.print.different_first && page_row == 0 && page_col == 0) {
    kind = HeaderFooterPageKind::First;
  }
  const std::array<std::string, 3> codes = page::hf_split_sections(text_of(sheet.print, kind, footer));
  HeaderFooterEdit edit;
  edit.sections = hf_sections_to_field_names(codes);
  // Kept in the same field-name form as sections, so the comparison at the end sees what the user
  // typed and not differences from the conversion.
  edit.initial = edit.sections;
  edit.saved_tab = app.ui.ribbon_tab == kHeaderFooterTab ? std::string("Home") : app.ui.ribbon_tab;
  edit.sheet = sheet_index;
  edit.page_row = page_row;
  edit.page_col = page_col;
  edit.section = section;
  edit.footer = footer;
  edit.kind = kind;
  edit.focus = true;
  edit.cursor = char_count(edit.sections[section]);
  edit.pending_cursor = edit.cursor;
  edit.generation = ++app.paper_view.editor_generation;
  app.paper_view.edit = std::move(edit);
  app.ui.ribbon_tab = std::string(kHeaderFooterTab);
}

void header_footer_command(App& app) {
  // The edit is taken out before anything is dispatched, so code that runs during the dispatch
  // finds no band open, and a second call does nothing.
  std::optional<HeaderFooterEdit> taken = std::exchange(app.paper_view.edit, std::nullopt);
  if (!taken) return;
  restore_tab(app, *taken);
  // An unchanged text sends no command; the tab has already been restored by then.
  if (taken->sections == taken->initial) return;
  const std::array<std::string, 3> codes = hf_sections_to_codes(taken->sections);
  app.dispatch(sent::header_footer_text(taken->sheet, header_footer_key(taken->kind, taken->footer),
                                        page::hf_join_sections(codes[0], codes[1], codes[2])));
}

void close_header_footer_edit(App& app) {
  std::optional<HeaderFooterEdit> taken = std::exchange(app.paper_view.edit, std::nullopt);
  if (taken) restore_tab(app, *taken);
}

void go_to_header_footer(App& app, bool footer) {
  if (!app.paper_view.edit || app.paper_view.edit->footer == footer) return;
  // A copy, because header_footer_command empties the optional it comes from.
  const HeaderFooterEdit was = *app.paper_view.edit;
  header_footer_command(app);
  reopen(app, was, footer);
}

void insert_header_footer_field(App& app, std::string_view field) {
  std::optional<HeaderFooterEdit>& edit = app.paper_view.edit;
  if (!edit || edit->section > 2) return;
  std::string& text = edit->sections[edit->section];
  text.insert(byte_offset(text, edit->cursor), field);
  // The caret may lie past the end of the text, so it is first limited to the length before the
  // insertion. With 2 characters, a caret of 9 and a field of 7, the field goes to the end and the
  // caret becomes 2 + 7 = 9.
  edit->cursor = std::min(edit->cursor, char_count(text) - char_count(field)) + char_count(field);
  edit->pending_cursor = edit->cursor;
  edit->focus = true;
  edit->generation = ++app.paper_view.editor_generation;
}

void set_header_footer_option(App& app, std::string_view key, bool value) {
  if (!app.paper_view.edit) return;
  const HeaderFooterEdit was = *app.paper_view.edit;
  // The typed text is stored under the page kind it was opened with before the option is
  // dispatched. The option can change which kind this page has, so reopen then works the kind out
  // anew.
  header_footer_command(app);
  app.dispatch(sent::header_footer_option(was.sheet, key, value));
  reopen(app, was, was.footer);
}

void request_header_footer_edit(App& app) {
  auto doc = app.engine.active_document();
  if (!doc) return;
  const model::Workbook& book = *(*doc)->workbook;
  if (book.active_sheet < book.sheets.size() && book.sheets[book.active_sheet]->view != model::ViewMode::PageLayout)
    app.dispatch("view.pageLayout");
  // Only a flag is left here; this function opens no band itself.
  app.paper_view.edit_requested = true;
}

}  // namespace tabulon::ui
