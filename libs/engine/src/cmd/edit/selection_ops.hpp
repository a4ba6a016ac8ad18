// What the selection and go-to commands share: the active document with its active sheet,
// and `selection.set` / `selection.currentRegion` as steps the go-to commands hand over to.
#pragma once

#include <optional>
#include <string>

#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"

namespace tabulon::engine::edit {

/// The active document and its active sheet; "no workbook open" when there is none.
struct ActiveSheet {
  Document* doc = nullptr;
  std::size_t index = 0;
  const model::Sheet* sheet = nullptr;
};
[[nodiscard]] EngineResult<ActiveSheet> active_sheet(Engine& engine);

/// What `selection.set` is asked: the ranges text (else the current ranges), the active
/// cell and the sheet.
struct SelectionRequest {
  std::optional<std::string> reference;
  AnyParam active;
  std::optional<SheetParam> sheet;
};

/// Checks everything first, then switches the sheet and sets the selection, so a failure
/// changes nothing. The result holds `selection` and `active`.
[[nodiscard]] EngineResult<JsonValue> set_selection(Engine& engine, const SelectionRequest& request);

/// Selects the current region of the active cell; the result holds `selection`.
[[nodiscard]] EngineResult<JsonValue> select_current_region(Engine& engine);

}  // namespace tabulon::engine::edit
