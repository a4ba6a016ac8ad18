// The About dialog's credit pages: the contributor and model tables compiled into the program,
// how the contributors are named, sorted and summarised, and the views that draw them.
//
//   std::vector<const ContributorRecord*> rows =
//       credits_sorted_list(credits_tables().contributors, CreditsName::Username, CreditsKey::Commits, false);
//   format_u64(12345678);  // "12,345,678"
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::ui {

class App;

/// One contributor: the identity on the code-hosting service and what the history counts.
struct ContributorRecord {
  std::string username;
  std::optional<std::string> display_name;
  std::optional<std::string> real_name;
  std::uint64_t merged_prs = 0;
  std::uint64_t commits = 0;
  std::uint64_t lines_added = 0;
  std::uint64_t lines_deleted = 0;
  std::uint64_t binary_added = 0;
  std::uint64_t binary_removed = 0;
  std::string first_commit;  ///< ISO date and time; empty when unknown
  std::string last_commit;

  /// Lines added less lines deleted.
  [[nodiscard]] std::int64_t line_delta() const noexcept;
};

/// One credited model and what its commits count.
struct ModelRecord {
  std::string company;
  std::string model;
  std::string version;
  std::uint64_t commits = 0;
  std::uint64_t lines_added = 0;
  std::uint64_t lines_deleted = 0;
};

/// The tables and the two counts that come with them.
struct CreditsTables {
  std::vector<ContributorRecord> contributors;
  std::uint64_t total_commits = 0;  ///< every commit of the project
  std::vector<ModelRecord> models;
  std::uint64_t model_section_commits = 0;  ///< the models section's own count
};

/// The tables the About dialog shows: the compiled ones (this build ships them empty).
[[nodiscard]] const CreditsTables& credits_tables();
/// Replaces the tables shown, for a test's fixture records.
void use_credits_tables(CreditsTables tables);

enum class CreditsName : std::uint8_t { Username, DisplayName, RealName };
/// The ten sort keys, in the order of the sort list and the table's columns.
enum class CreditsKey : std::uint8_t {
  Name, MergedPrs, Commits, LinesAdded, LinesDeleted, LineDelta, BinaryAdded, BinaryRemoved, FirstCommit, LastCommit
};
inline constexpr std::size_t kCreditsKeys = 10;
/// The key's caption: "Name (A–Z)", "Merged PRs", … "Last commit".
[[nodiscard]] std::string_view credits_key_label(CreditsKey key) noexcept;
/// Ascending for the name and the two dates, descending for the counts.
[[nodiscard]] bool credits_key_starts_ascending(CreditsKey key) noexcept;

/// The view's settings, kept in the toolkit's memory under "credits_view".
struct CreditsView {
  CreditsName name = CreditsName::Username;
  CreditsKey key = CreditsKey::FirstCommit;
  bool ascending = true;
  bool table = false;  ///< the Table layout; else the grab bag

  /// A column's header or the sort list chose `key`: the same column again reverses the order
  /// (`from_header`), another one starts in its own direction.
  void choose(CreditsKey chosen, bool from_header) noexcept;
};

/// "@" and the username, or the display or real name the mode asks for when the record has it.
[[nodiscard]] std::string credits_shown_name(const ContributorRecord& record, CreditsName mode);
/// The ascending order of two records under a key.
[[nodiscard]] std::weak_ordering credits_sort(const ContributorRecord& a, const ContributorRecord& b,
                                              CreditsName mode, CreditsKey key);
/// The records in display order: by the key (reversed when descending), then by the shown
/// name, then by username, always ascending.
[[nodiscard]] std::vector<const ContributorRecord*> credits_sorted_list(std::span<const ContributorRecord> records,
                                                                        CreditsName mode, CreditsKey key,
                                                                        bool ascending);
/// The contributor's one-line summary, the hover text of its name.
[[nodiscard]] std::string credits_rows(const ContributorRecord& record);

/// Decimal with "," between groups of three digits: 1,234,567.
[[nodiscard]] std::string format_u64(std::uint64_t value);
/// "+" (zero too) or "−" before `format_u64` of the magnitude: +0, +1,200, −35.
[[nodiscard]] std::string format_i64(std::int64_t value);
/// The date part of an ISO timestamp (its first 10 bytes, cut at a character boundary), or
/// "—" for an empty text.
[[nodiscard]] std::string credit_date_text(std::string_view text);

/// The Contributors page: controls, summary and the sorted names.
void credits_view(App& app);
/// The Models page's grid.
void credits_models_section();

}  // namespace tabulon::ui
