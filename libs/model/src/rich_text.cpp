#include "tabulon/model/rich_text.hpp"

#include <algorithm>

namespace tabulon::model {

std::string RichText::text() const {
  std::string joined;
  for (const TextRun& run : runs) joined += run.text;
  return joined;
}

bool RichText::has_fonts() const noexcept {
  return std::ranges::any_of(runs, [](const TextRun& run) { return run.font.has_value(); });
}

RichTextPtr share_rich_text(std::vector<TextRun> runs) {
  RichText rich{std::move(runs)};
  if (!rich.has_fonts()) return nullptr;
  return std::make_shared<const RichText>(std::move(rich));
}

}  // namespace tabulon::model
