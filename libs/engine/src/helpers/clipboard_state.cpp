/*
 * Gates commands on there being a clipboard record and finds the copied sheet by identity, since
 * its index may have changed after the copy.
 */
#include "helpers/clipboard_state.hpp"

#include <cstdint>
#include <string>

namespace tabulon::engine {

Availability enabled_when_clipboard(const Engine& engine) {
  if (Availability open = enabled_when_workbook_open(engine); !open) return open;
  if (!engine.clipboard) return std::unexpected(std::string("the clipboard is empty"));
  return {};
}

std::optional<std::size_t> copied_sheet_now(const Clipboard& record, const model::Workbook& workbook) {
  // The recorded index counts sheets of the record's own source, not of the workbook searched
  // below.
  if (record.sheet >= record.source->sheets.size()) return std::nullopt;
  const std::uint64_t identity = record.source->sheets[record.sheet]->identity;
  for (std::size_t i = 0; i < workbook.sheets.size(); ++i) {
    if (workbook.sheets[i]->identity == identity) return i;
  }
  return std::nullopt;
}

}  // namespace tabulon::engine
