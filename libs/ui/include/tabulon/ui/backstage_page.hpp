// The File view's pages, the names commands give them, and its state while it is shown.
//
//   BackstagePage::parse(" PRINT ");        // BackstagePage::Print
//   backstage_page_name(BackstagePage::SaveAs);   // "saveAs"
//   app.backstage = Backstage::create(BackstagePage::Info);   // a fresh opening
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tabulon/engine/json.hpp"

namespace tabulon::ui {

/// The File view's pages, numbered as the interface counts them. `Close` has no page of its
/// own and is never parsed: commands close the File view by name before parsing.
enum class BackstagePage : std::uint8_t {
  Home,
  New,
  Open,
  Info,
  SaveAs,
  Print,
  Export,
  Options,
  Close
};

/// What the file-times worker found of one recent workbook: its last-write time in seconds
/// since 1970 with the fraction, or that it could not be read (0 then).
struct FileTime {
  bool unavailable = false;
  double modified = 0.0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

/// The recent workbooks' file times by path, shared between one opening of the File view and
/// the worker that reads them; entries are only added or replaced. Lock `mutex` for any use.
struct FileTimes {
  std::mutex mutex;
  std::map<std::string, FileTime, std::less<>> entries;
};

/// The Print page's last preview: what it was asked for, and the answer (null when the
/// command failed).
struct PrintPreviewCache {
  std::uint64_t document = 0;
  std::uint64_t version = 0;
  bool all_sheets = false;
  bool fit_to_page = false;
  engine::JsonValue result;
};

/// The six document properties the Info page edits, in the order it shows them.
inline constexpr std::array<std::string_view, 6> kDocumentPropertyKeys = {"title",   "subject",  "author",
                                                                          "company", "keywords", "description"};

/// The File view's state for one opening: created when it opens, dropped when it closes;
/// switching pages keeps it.
struct Backstage {
  /// The Info page's property fields while typed in, by `kDocumentPropertyKeys`.
  std::array<std::string, 6> property_texts;
  /// The recent list the file-times worker was last started over in this opening.
  std::vector<std::string> recent_paths_seen;
  /// A new map for every opening: no file time is known when the view opens.
  std::shared_ptr<FileTimes> recent_times = std::make_shared<FileTimes>();
  std::optional<PrintPreviewCache> preview_cache;
  /// "xlsx", "csv", "html" or "pdf": the Save As page's type.
  std::string_view save_type = "xlsx";
  std::uint64_t preview_page = 0;
  bool print_all_sheets = false;  ///< false: the active sheets
  bool fit_to_page = false;
  BackstagePage page = BackstagePage::Home;
  /// The interface frame that last drew the Print page: a gap starts a new visit.
  int print_page_frame = -2;
  /// How far the Print page's caption and page steps reached below the paper in the last frame:
  /// the paper shrinks so that they stay inside a low window.
  float preview_below = 64.0f;

  /// The state of a new opening on `page`.
  [[nodiscard]] static Backstage create(BackstagePage page);
};

/// "home", "new", "open", "info", "saveAs", "print", "export", "options", "close".
[[nodiscard]] std::string_view backstage_page_name(BackstagePage page) noexcept;

/// The page a text names: Unicode white space trimmed at both ends, ASCII case ignored; the
/// whole text must be one of the first eight names.
[[nodiscard]] std::optional<BackstagePage> parse_backstage_page(std::string_view text) noexcept;

}  // namespace tabulon::ui
