// What commands of several modules ask of the clipboard record: whether there is one, and
// where its copied sheet stands now.
#pragma once

#include <cstddef>
#include <optional>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine {

/// "the clipboard is empty" without a clipboard record.
Availability enabled_when_clipboard(const Engine& engine);

/// Where the record's copied sheet stands now in the workbook, found by the sheet's
/// identity: a sheet inserted, deleted or moved since never makes the record act on another.
/// Nothing when the sheet is no longer there.
[[nodiscard]] std::optional<std::size_t> copied_sheet_now(const Clipboard& record, const model::Workbook& workbook);

}  // namespace tabulon::engine
