/*
 * Gives the object commands their common steps: checking a list parameter, picking the sheet, id
 * and cell of a new object, appending a shape, and turning a kind and an id into an anchor. A new
 * object's place is read from the active document before the edit, so the sheet index is checked
 * again inside commit_edit. find_anchor hands out a pointer into the sheet's own list, which holds
 * only until that list changes.
 */
#include "cmd/objects/object_support.hpp"

#include <algorithm>

#include "tabulon/engine/params.hpp"

namespace tabulon::engine::objects {
namespace {

template <class List>
model::Anchor* anchor_in(List& list, std::uint32_t id) {
  const auto it = std::ranges::find_if(list, [&](const auto& object) { return object.id == id; });
  return it == list.end() ? nullptr : &it->anchor;
}

}  // namespace

EngineStatus expect_list(const AnyParam& given) {
  // Success doesn't promise a list: the value may still be absent or null.
  if (!given.value || given.value->is_null() || given.value->is_array()) return {};
  return std::unexpected(
      EngineError::invalid_params_here("invalid type: " + json_found_text(*given.value) + ", expected a sequence"));
}

EngineError no_such_sheet() { return failed_error_from_str("no such sheet"); }

EngineResult<NewObject> new_object_place(Engine& engine, const AnyParam& at) {
  TB_TRY(const Document* doc, engine.active_document());
  NewObject place;
  place.sheet = doc->workbook->active_sheet;
  place.id = doc->workbook->next_object_id();
  TB_TRY(const std::optional<core::CellRef> given, resolve_cell(engine, at, "at", place.sheet));
  place.cell = given.value_or(doc->selection.active);
  return place;
}

EngineResult<JsonValue> append_shape(Engine& engine, std::size_t sheet, model::Shape shape) {
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    // Copied out first, because the shape is moved from on the next line and the reply still needs
    // its id.
    const std::uint32_t id = shape.id;
    model::sheet_make_mut(txn.workbook.sheets[sheet]).shapes.push_back(std::move(shape));
    return JsonValue{{"shape", id}};
  });
}

std::optional<ObjectKind> object_kind(std::string_view text) noexcept {
  if (text == "chart") return ObjectKind::Chart;
  if (text == "image") return ObjectKind::Image;
  if (text == "shape") return ObjectKind::Shape;
  if (text == "slicer") return ObjectKind::Slicer;
  return std::nullopt;
}

model::Anchor* find_anchor(model::Sheet& sheet, ObjectKind kind, std::uint32_t id) {
  switch (kind) {
    case ObjectKind::Chart: return anchor_in(sheet.charts, id);
    case ObjectKind::Image: return anchor_in(sheet.images, id);
    case ObjectKind::Shape: return anchor_in(sheet.shapes, id);
    case ObjectKind::Slicer: return anchor_in(sheet.slicers, id);
  }
  // The cases cover all four kinds; only a value cast from outside the enum gets here.
  return nullptr;
}

}  // namespace tabulon::engine::objects
