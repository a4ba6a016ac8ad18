// The credit pages of the About dialog: the compiled tables (empty in this build), the orders
// and texts of the contributor list, and its grab-bag and table views.
#include "tabulon/ui/tr.hpp"
#include "dialogs/credits.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "dialogs/dialog_bodies.hpp"
#include "tabulon/core/ascii.hpp"
#include "tabulon/ui/app.hpp"
#include "widgets/ribbon_widgets.hpp"

namespace tabulon::ui {
namespace {

// A contributor's name links to the profile of that username.
constexpr std::string_view kProfilePrefix = "https://github.com/";

// Indexed by the numeric value of CreditsKey, so the order here must match the enumerators. The
// table's columns follow the same order.
constexpr std::array<std::string_view, kCreditsKeys> kKeyLabels = {
    "Name (A\u2013Z)", "Merged PRs", "Commits", "Lines added", "Lines deleted", "Line delta",
    "Binary assets added", "Binary assets removed", "First commit", "Last commit"};

// Reading and replacing both go through this one object, which is created on the first call.
CreditsTables& shown_tables() {
  static CreditsTables tables;  // the compiled data: none is built into this copy
  return tables;
}

// The name as shown, lowercased and without leading @ signs, so that "@Zed" sorts among the z
// names and not ahead of the letters.
std::string sort_name(const ContributorRecord& record, CreditsName mode) {
  const std::string shown = credits_shown_name(record, mode);
  // A name made only of @ signs, or an empty one, finds no position. The clamp to the size then
  // gives an empty key, where substr would throw on npos.
  const std::size_t start = std::min(shown.find_first_not_of('@'), shown.size());
  return core::ascii_lower(std::string_view(shown).substr(start));
}

std::weak_ordering dates(const std::string& a, const std::string& b) {
  // An unknown date comes after every known one.
  if (a.empty() != b.empty()) return a.empty() ? std::weak_ordering::greater : std::weak_ordering::less;
  // A plain text comparison, which follows time when dates are written year first: 2023-12-31
  // comes before 2024-01-01. Two unknown dates are equal.
  return a <=> b;
}

// Drawing into the draw list does not move the layout cursor, so the Dummy item reserves the
// line's space. The SameLine calls on both sides keep the neighbours on one row.
void vertical_separator() {
  ImGui::SameLine();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float height = ImGui::GetFrameHeight();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y), ImVec2(at.x, at.y + height),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy(ImVec2(1.0f, height));
  ImGui::SameLine();
}

// The selectable gets the size of its text because a zero width would stretch it over the rest of
// the row, leaving no room for the next choice. The description must follow it directly, as it
// reads the last item's rectangle.
bool choice(const char* label, bool selected) {
  const ImVec2 size = ImGui::CalcTextSize(label);
  const bool clicked = ImGui::Selectable(label, selected, 0, size);
  describe_control("list item", label, true, selected, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return clicked;
}

// The view's settings in the toolkit's memory of the dialog's window, so that they last while
// the program runs.
struct StoredView {
  ImGuiStorage* storage;
  ImGuiID name, key, descending, table;

  // The storage belongs to the window that is current here, and the ids depend on its id stack.
  // Build this at the same place each frame, before a child window opens, or the settings will be
  // looked up elsewhere.
  StoredView() : storage(ImGui::GetStateStorage()) {
    ImGui::PushID("credits_view");
    name = ImGui::GetID("name");
    key = ImGui::GetID("key");
    descending = ImGui::GetID("descending");
    table = ImGui::GetID("table");
    ImGui::PopID();
  }
  [[nodiscard]] CreditsView load() const {
    CreditsView view;
    // Clamping keeps a stored number within the enumerators before the cast: 7 becomes 2. The sort
    // key below gets the same treatment, which matters because it later indexes the label array.
    view.name = static_cast<CreditsName>(std::clamp(storage->GetInt(name, 0), 0, 2));
    view.key = static_cast<CreditsKey>(
        std::clamp(storage->GetInt(key, static_cast<int>(CreditsKey::FirstCommit)), 0, static_cast<int>(kCreditsKeys) - 1));
    // Stored inverted so that an unset flag, read as false, means ascending. That matches the
    // starting direction of the default key, FirstCommit.
    view.ascending = !storage->GetBool(descending, false);
    view.table = storage->GetBool(table, false);
    return view;
  }
  void save(const CreditsView& view) const {
    storage->SetInt(name, static_cast<int>(view.name));
    storage->SetInt(key, static_cast<int>(view.key));
    storage->SetBool(descending, !view.ascending);
    storage->SetBool(table, view.table);
  }
};

// Changes the view in place, before the caller sorts, so a choice made here shows in the same
// frame.
void credits_controls(CreditsView& view) {
  ImGui::AlignTextToFramePadding();
  body_text(tr("Show"));
  // The position is cast to CreditsName, so these labels must keep the enumerators' order.
  constexpr std::array<const char*, 3> kNames = {"Username", "Display name", "Real name"};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    ImGui::SameLine();
    if (choice(kNames[i], view.name == static_cast<CreditsName>(i))) view.name = static_cast<CreditsName>(i);
  }
  vertical_separator();
  body_text(tr("Sort"));
  ImGui::SameLine();
  // Copied into a string because a string_view does not promise the terminating zero that the
  // combo needs.
  const std::string current(credits_key_label(view.key));
  ImGui::SetNextItemWidth(170.0f);
  if (ImGui::BeginCombo("##credits_sort", current.c_str())) {
    for (std::size_t i = 0; i < kCreditsKeys; ++i) {
      const std::string label(kKeyLabels[i]);
      // Passing false means that picking the current key again restores its usual direction, where
      // a header click would reverse it.
      if (ImGui::Selectable(label.c_str(), view.key == static_cast<CreditsKey>(i)))
        view.choose(static_cast<CreditsKey>(i), false);
    }
    ImGui::EndCombo();
  }
  describe_control("combo box", "credits_sort", true, std::nullopt, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  ImGui::SameLine();
  if (mark_button(view.ascending ? "\u25B2" : "\u25BC", view.ascending ? ButtonMark::Up : ButtonMark::Down))
    view.ascending = !view.ascending;
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Reverse the order");
  vertical_separator();
  if (choice("Grab bag", !view.table)) view.table = false;
  ImGui::SameLine();
  if (choice("Table", view.table)) view.table = true;
}

// The link is drawn even when the host has no open_external; a click then does nothing. The
// address uses the username whichever name is shown.
void name_link(App& app, const ContributorRecord& record, CreditsName mode) {
  if (body_link(credits_shown_name(record, mode), credits_rows(record)) && app.host.open_external)
    app.host.open_external(std::string(kProfilePrefix) + record.username);
}

// Lays the names out like running text, with a dot between neighbours and a new line where the
// next name would not fit.
void grab_bag(App& app, const std::vector<const ContributorRecord*>& rows, CreditsName mode) {
  // The content region is relative to the window, while item rectangles are in screen coordinates,
  // so the window position is added before they are compared.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string name = credits_shown_name(*rows[i], mode);
    if (i > 0) {
      ImGui::SameLine(0.0f, 0.0f);
      ImGui::TextUnformatted(" \u00B7 ");
      const float width = ImGui::CalcTextSize(name.c_str()).x;
      // Leaving out SameLine lets the next name drop to a new line, with the dot staying behind.
      // With the right edge at 500 and the dot ending at 460, a name 40 wide stays and one 50 wide
      // wraps.
      if (ImGui::GetItemRectMax().x + width <= right) ImGui::SameLine(0.0f, 0.0f);
    }
    // The index keeps link ids apart when two contributors show the same name.
    ImGui::PushID(static_cast<int>(i));
    name_link(app, *rows[i], mode);
    ImGui::PopID();
  }
}

// A header: its caption, and beside the sort column's a mark for the direction. The interface
// font has no arrow glyphs, so the mark is drawn; control clients read it in the label.
void header_cell(CreditsView& view, CreditsKey key) {
  const std::string caption(credits_key_label(key));
  const bool sorted = view.key == key;
  const float mark = ImGui::GetTextLineHeight() * 0.6f;
  // The trailing spaces widen the button to make room for the drawn mark.
  const std::string padded = caption + (sorted ? "    " : "");
  ImGui::PushID(static_cast<int>(key));
  const bool clicked = ImGui::SmallButton(padded.c_str());
  ImGui::PopID();
  const ImVec2 lo = ImGui::GetItemRectMin(), hi = ImGui::GetItemRectMax();
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", caption.c_str());
  describe_control("button", sorted ? caption + (view.ascending ? " \u25B2" : " \u25BC") : caption, true, std::nullopt,
                   lo, hi);
  if (sorted) {
    // The mark ends 4 pixels from the right edge and is centred vertically. For a button from y 10
    // to 30 and a mark of 10, y is 15 and the mark spans 15 to 25.
    const float x = hi.x - mark - 4.0f, y = (lo.y + hi.y - mark) / 2.0f;
    const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
    ImDrawList& draw = *ImGui::GetWindowDrawList();
    if (view.ascending) draw.AddTriangleFilled(ImVec2(x + mark / 2, y), ImVec2(x + mark, y + mark), ImVec2(x, y + mark), ink);
    else draw.AddTriangleFilled(ImVec2(x, y), ImVec2(x + mark, y), ImVec2(x + mark / 2, y + mark), ink);
  }
  // Applied after the mark is drawn, so this frame's mark still matches the rows, which were
  // sorted before the table began. The new order shows in the next frame.
  if (clicked) view.choose(key, true);
}

void cell_text(const std::string& text) {
  ImGui::TextUnformatted(text.c_str());
}

void contributor_table(App& app, CreditsView& view, const std::vector<const ContributorRecord*>& rows) {
  // EndTable may only be called when BeginTable returned true, hence the early return.
  if (!ImGui::BeginTable("credits_table", static_cast<int>(kCreditsKeys),
                         ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit))
    return;
  ImGui::TableNextRow();
  for (std::size_t i = 0; i < kCreditsKeys; ++i) {
    ImGui::TableSetColumnIndex(static_cast<int>(i));
    header_cell(view, static_cast<CreditsKey>(i));
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const ContributorRecord& r = *rows[i];
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::PushID(static_cast<int>(i));
    name_link(app, r, view.name);
    ImGui::PopID();
    // One cell for each key after Name, in key order, so that every column sits under the header
    // that sorts it. Adding a key means extending this list at the matching place.
    const std::array<std::string, kCreditsKeys - 1> cells = {
        format_u64(r.merged_prs),     format_u64(r.commits),          format_u64(r.lines_added),
        format_u64(r.lines_deleted),  format_i64(r.line_delta()),     format_u64(r.binary_added),
        format_u64(r.binary_removed), credit_date_text(r.first_commit), credit_date_text(r.last_commit)};
    for (std::size_t c = 0; c < cells.size(); ++c) {
      // Column 0 holds the name link, so cell c goes into column c + 1.
      ImGui::TableSetColumnIndex(static_cast<int>(c + 1));
      cell_text(cells[c]);
    }
  }
  ImGui::EndTable();
}

}  // namespace

std::int64_t ContributorRecord::line_delta() const noexcept {
  // Counts past the signed range saturate rather than wrap.
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(INT64_MAX);
  // The larger count is always the one subtracted from, so the unsigned difference cannot wrap.
  // With 3 added and 10 deleted, less is 7 and the result is -7.
  if (lines_added >= lines_deleted) return static_cast<std::int64_t>(std::min(lines_added - lines_deleted, kMax));
  const std::uint64_t less = lines_deleted - lines_added;
  return less > kMax ? INT64_MIN : -static_cast<std::int64_t>(less);
}

const CreditsTables& credits_tables() { return shown_tables(); }

// Replaces the contents behind the reference that credits_tables returns. Record pointers taken
// from the former tables must not be used afterwards; credits_view builds its list anew on each
// call.
void use_credits_tables(CreditsTables tables) { shown_tables() = std::move(tables); }

// The index is not checked, so the key must be a real enumerator below kCreditsKeys.
std::string_view credits_key_label(CreditsKey key) noexcept { return kKeyLabels[static_cast<std::size_t>(key)]; }

// Names start at A and dates at the earliest, while counts start with the largest.
bool credits_key_starts_ascending(CreditsKey key) noexcept {
  return key == CreditsKey::Name || key == CreditsKey::FirstCommit || key == CreditsKey::LastCommit;
}

// A first click on the Commits header sorts descending and a second click ascending. Choosing
// Commits in the combo box gives descending again, whatever the direction was.
void CreditsView::choose(CreditsKey chosen, bool from_header) noexcept {
  if (from_header && chosen == key) {
    ascending = !ascending;
    return;
  }
  key = chosen;
  ascending = credits_key_starts_ascending(chosen);
}

// A contributor without the requested kind of name falls back to the @username form, so a list can
// mix both.
std::string credits_shown_name(const ContributorRecord& record, CreditsName mode) {
  if (mode == CreditsName::DisplayName && record.display_name) return *record.display_name;
  if (mode == CreditsName::RealName && record.real_name) return *record.real_name;
  return "@" + record.username;
}

// Compares in ascending terms only; the caller reverses by swapping the records. The ordering is
// weak because names differing only in case, such as Ann and ann, count as equal.
std::weak_ordering credits_sort(const ContributorRecord& a, const ContributorRecord& b, CreditsName mode,
                                CreditsKey key) {
  switch (key) {
    case CreditsKey::Name: return sort_name(a, mode) <=> sort_name(b, mode);
    case CreditsKey::MergedPrs: return a.merged_prs <=> b.merged_prs;
    case CreditsKey::Commits: return a.commits <=> b.commits;
    case CreditsKey::LinesAdded: return a.lines_added <=> b.lines_added;
    case CreditsKey::LinesDeleted: return a.lines_deleted <=> b.lines_deleted;
    case CreditsKey::LineDelta: return a.line_delta() <=> b.line_delta();
    case CreditsKey::BinaryAdded: return a.binary_added <=> b.binary_added;
    case CreditsKey::BinaryRemoved: return a.binary_removed <=> b.binary_removed;
    case CreditsKey::FirstCommit: return dates(a.first_commit, b.first_commit);
    case CreditsKey::LastCommit: return dates(a.last_commit, b.last_commit);
  }
  return std::weak_ordering::equivalent;
}

// The result points into the given records, which must stay alive and in place while the list is
// used.
std::vector<const ContributorRecord*> credits_sorted_list(std::span<const ContributorRecord> records,
                                                          CreditsName mode, CreditsKey key, bool ascending) {
  std::vector<const ContributorRecord*> rows;
  rows.reserve(records.size());
  for (const ContributorRecord& record : records) rows.push_back(&record);
  std::ranges::stable_sort(rows, [&](const ContributorRecord* a, const ContributorRecord* b) {
    // Swapping the arguments reverses the whole key comparison, so contributors with an unknown
    // date come first in a descending date order.
    std::weak_ordering order = ascending ? credits_sort(*a, *b, mode, key) : credits_sort(*b, *a, mode, key);
    // Ties are settled in ascending order whatever the direction: two people with 5 commits each
    // stay in name order. The username then separates equal names.
    if (order == 0) order = credits_sort(*a, *b, mode, CreditsKey::Name);
    if (order == 0) order = a->username <=> b->username;
    return order < 0;
  });
  return rows;
}

// One contributor as a single line, beginning like "@ann: 3 PRs, 12 commits, +1,200 / −300 lines
// (Δ +900)". Only the line counts get thousands separators.
std::string credits_rows(const ContributorRecord& r) {
  return "@" + r.username + ": " + std::to_string(r.merged_prs) + " PRs, " + std::to_string(r.commits) +
         " commits, +" + format_u64(r.lines_added) + " / \u2212" + format_u64(r.lines_deleted) + " lines (\u0394 " +
         format_i64(r.line_delta()) + "), +" + std::to_string(r.binary_added) + " / \u2212" +
         std::to_string(r.binary_removed) + " binary assets, " + credit_date_text(r.first_commit) + " \u2013 " +
         credit_date_text(r.last_commit);
}

std::string format_u64(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits left form whole groups of three. For 1234567 that is at
    // i = 1 and i = 4, giving 1,234,567; the i > 0 test stops 123 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string format_i64(std::int64_t value) {
  // Negating the smallest int64 would overflow, so one is added before the negation and given back
  // in unsigned arithmetic: -5 becomes 4, then 5. Zero is shown as +0.
  const std::uint64_t magnitude =
      value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
  return (value < 0 ? "\u2212" : "+") + format_u64(magnitude);
}

std::string credit_date_text(std::string_view text) {
  if (text.empty()) return "\u2014";
  // Ten bytes hold the date part of a timestamp: 2024-03-05T10:00:00Z becomes 2024-03-05. Shorter
  // text is kept whole.
  std::size_t end = std::min<std::size_t>(text.size(), 10);
  // Never into the middle of a character: back to the start of the one that would be cut.
  while (end > 0 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// Each frame loads the settings, lets the controls change them, sorts, draws and saves. Saving
// comes last because a table header can still change the view while it is drawn.
void credits_view(App& app) {
  const StoredView stored;
  CreditsView view = stored.load();
  credits_controls(view);
  const CreditsTables& tables = credits_tables();
  const std::vector<const ContributorRecord*> rows =
      credits_sorted_list(tables.contributors, view.name, view.key, view.ascending);
  body_text(std::to_string(tables.contributors.size()) + " contributors \u00B7 " + format_u64(tables.total_commits) +
            " commits");
  ImGui::Separator();
  // The extra line covers the table's header row.
  const float content = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(rows.size() + 1);
  if (begin_scroll_area("credits_body", content, 340.0f)) {
    if (rows.empty()) body_text(tr("No contributor data was built into this copy."));
    else if (view.table) contributor_table(app, view, rows);
    else grab_bag(app, rows, view.name);
  }
  // Called whether or not the area was visible, as the toolkit requires for a child window.
  ImGui::EndChild();
  stored.save(view);
}

void credits_models_section() {
  const CreditsTables& tables = credits_tables();
  // Shares are taken of the larger total: with 200 commits in all, 250 in the model section and 50
  // for a model, the share is 20.0%. If both totals are zero, the share is written as 0.0% without
  // dividing.
  const std::uint64_t divisor = std::max(tables.total_commits, tables.model_section_commits);
  const float content = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(tables.models.size() + 1);
  // The table is started only when the area is visible, and EndTable runs only if it did start,
  // while EndChild below runs in either case.
  if (begin_scroll_area("credits_models_area", content, 340.0f) &&
      ImGui::BeginTable("credits_models", 6, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableNextRow();
    for (const char* header : {"Company", "Model", "Version", "Commits", "% of all commits", "Lines +/\u2212"}) {
      ImGui::TableNextColumn();
      body_text(header, TextLook::Strong);
    }
    for (const ModelRecord& m : tables.models) {
      std::array<char, 32> share{};
      std::snprintf(share.data(), share.size(), "%.1f%%",
                    divisor == 0 ? 0.0 : static_cast<double>(m.commits) * 100.0 / static_cast<double>(divisor));
      ImGui::TableNextRow();
      // Six cells, matching the six headers and the column count given to BeginTable.
      // TableNextColumn fills by position, so a new column must be added in all three places.
      for (const std::string& cell : {m.company, m.model, m.version, format_u64(m.commits), std::string(share.data()),
                                      "+" + format_u64(m.lines_added) + " / \u2212" + format_u64(m.lines_deleted)}) {
        ImGui::TableNextColumn();
        body_text(cell);
      }
    }
    ImGui::EndTable();
  }
  ImGui::EndChild();
}

}  // namespace tabulon::ui
