// A cell's text in runs, each drawn in a font of its own (bold words inside plain text).
//
//   model::Font bold;
//   bold.bold = true;
//   auto rich = model::share_rich_text({{"Total ", std::nullopt}, {"due", bold}});
//   Cell cell{core::Value::text_from_string(rich->text()), nullptr, 0, rich};
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tabulon/model/style.hpp"

namespace tabulon::model {

/// One stretch of a cell's text and the font it is drawn in.
struct TextRun {
  std::string text;
  /// None: the cell's own font. Given: the whole font of the run, the cell's not consulted.
  std::optional<Font> font;
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

/// The runs of one cell text, in reading order; their texts joined are the cell's text.
struct RichText {
  std::vector<TextRun> runs;

  /// The runs' texts joined.
  [[nodiscard]] std::string text() const;
  /// Whether any run has a font of its own (runs that all take the cell's font are plain text).
  [[nodiscard]] bool has_fonts() const noexcept;
  friend bool operator==(const RichText&, const RichText&) = default;
};

/// Runs shared by every copy of a cell that holds them; never changed once made.
using RichTextPtr = std::shared_ptr<const RichText>;

/// Shares the runs; none when no run has a font of its own.
[[nodiscard]] RichTextPtr share_rich_text(std::vector<TextRun> runs);

}  // namespace tabulon::model
