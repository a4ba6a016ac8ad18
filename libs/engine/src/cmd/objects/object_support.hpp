// What the object commands share: where a new object goes, the shared append of a shape,
// and finding an object of a kind by its id.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/engine/command_params.hpp"
#include "tabulon/engine/engine.hpp"
#include "tabulon/model/sheet.hpp"

namespace tabulon::engine::objects {

/// Object ids given as parameters: larger values are taken as the largest id.
[[nodiscard]] constexpr std::uint32_t capped_id(std::uint64_t id) noexcept {
  return id > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(id);
}

/// A list parameter whose entries are read one by one: absent, null or an array, else the
/// type error of the parameter readers.
[[nodiscard]] EngineStatus expect_list(const AnyParam& given);

/// "no such sheet", when the active sheet went from the working copy.
[[nodiscard]] EngineError no_such_sheet();

/// Where a new object of the active sheet goes: its id and the cell of its corner (`at` on
/// the active sheet, else the active cell).
struct NewObject {
  std::size_t sheet = 0;
  std::uint32_t id = 0;
  core::CellRef cell;
};
[[nodiscard]] EngineResult<NewObject> new_object_place(Engine& engine, const AnyParam& at);

/// Appends the shape to the sheet's shapes, frontmost: {"shape": id}.
[[nodiscard]] EngineResult<JsonValue> append_shape(Engine& engine, std::size_t sheet, model::Shape shape);

/// The object lists a kind text names (exactly, letter case counted).
enum class ObjectKind : std::uint8_t { Chart, Image, Shape, Slicer };
[[nodiscard]] std::optional<ObjectKind> object_kind(std::string_view text) noexcept;

/// The anchor of the first object of the kind with the id; null when there is none.
[[nodiscard]] model::Anchor* find_anchor(model::Sheet& sheet, ObjectKind kind, std::uint32_t id);

}  // namespace tabulon::engine::objects
