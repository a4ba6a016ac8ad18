// object.move, object.setAnchorMode, object.setHidden and object.delete: one chart, picture,
// shape or slicer of the active sheet, named by its kind and id.
#include <algorithm>

#include "cmd/objects/object_support.hpp"
#include "cmd/objects/objects_commands.hpp"
#include "helpers/anchor_mode.hpp"
#include "helpers/anchor_place.hpp"

namespace tabulon::engine::objects {
namespace {

// Used by object.move alone; the other commands here don't change an object's extent.
constexpr double kMaxExtent = 10'000;

// Where to move comes from the Placement base, `at` among it; its parameters are joined to `kind`
// and `id` through placement_params, so a field added to the base has to be listed there.
struct MoveParams : Placement {
  std::optional<std::string> kind;
  std::optional<std::uint64_t> id;
  static const jsonbook::RecordSpec& record_spec() {
    using P = MoveParams;
    return describe_params<P>("MoveObjectParams", {param<&P::kind>("kind"), param<&P::id>("id")},
                              placement_params<P>());
  }
};

// `mode` and `anchorMode` are two names for the same setting. Both are handed to
// anchor_mode_param, which settles on one mode or none.
struct AnchorModeParams {
  std::optional<std::string> kind;
  std::optional<std::uint64_t> id;
  std::optional<std::string> mode;
  std::optional<std::string> anchor_mode;
  static const jsonbook::RecordSpec& record_spec() {
    using P = AnchorModeParams;
    return describe_params<P>("AnchorModeParams",
                              std::array{param<&P::kind>("kind"), param<&P::id>("id"), param<&P::mode>("mode"),
                                         param<&P::anchor_mode>("anchorMode")});
  }
};

struct HiddenParams {
  std::optional<std::string> kind;
  std::optional<std::uint64_t> id;
  // Optional so that a missing flag can be refused; a plain bool would read as false and silently
  // show the object.
  std::optional<bool> hidden;
  static const jsonbook::RecordSpec& record_spec() {
    using P = HiddenParams;
    return describe_params<P>("HiddenObjectParams",
                              std::array{param<&P::kind>("kind"), param<&P::id>("id"), param<&P::hidden>("hidden")});
  }
};

struct DeleteParams {
  std::optional<std::string> kind;
  std::optional<std::uint64_t> id;
  static const jsonbook::RecordSpec& record_spec() {
    using P = DeleteParams;
    return describe_params<P>("DeleteObjectParams", std::array{param<&P::kind>("kind"), param<&P::id>("id")});
  }
};

// A missing id is an error and doesn't default to 0, which could be mistaken for an object. A huge
// one is capped: 5,000,000,000 becomes 4,294,967,295, where plain truncation would give
// 705,032,704 and might hit an unrelated object.
EngineResult<std::uint32_t> required_id(const std::optional<std::uint64_t>& id) {
  if (!id) return std::unexpected(EngineError::invalid_params_here("missing `id`"));
  return capped_id(*id);
}

// A chart, picture or shape: the kinds placed by their own anchor mode and shown or hidden.
EngineResult<ObjectKind> placed_kind(const std::optional<std::string>& text) {
  // An absent kind becomes the empty text, which names no list, so it ends in the same message as
  // a wrong one. The match is exact: "Chart" is refused.
  const std::optional<ObjectKind> kind = object_kind(text.value_or(""));
  if (!kind || *kind == ObjectKind::Slicer) {
    return std::unexpected(EngineError::invalid_params_here("kind must be chart, image or shape"));
  }
  return *kind;
}

// The id, the document and `at` are settled before the edit; the object itself is looked up inside
// it, because the anchor to change has to belong to the transaction's working copy.
EngineResult<JsonValue> run_object_move(Engine& engine, const JsonValue& params) {
  TB_TRY(const MoveParams p, read_params<MoveParams>(params));
  TB_TRY(const std::uint32_t id, required_id(p.id));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet = doc->workbook->active_sheet;
  TB_TRY(const std::optional<core::CellRef> at, resolve_cell(engine, p.at, "at", sheet));
  // An unknown kind isn't refused here. It stays empty and ends as "no such object" in the edit.
  // Slicers are accepted, unlike in the anchor mode and hidden commands.
  const std::optional<ObjectKind> kind = object_kind(p.kind.value_or(""));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    // sheet_make_mut supplies the sheet that may be written to. The anchor points into that
    // sheet's list and is used up before the edit ends.
    model::Anchor* anchor = kind ? find_anchor(model::sheet_make_mut(txn.workbook.sheets[sheet]), *kind, id) : nullptr;
    if (anchor == nullptr) return std::unexpected(EngineError::invalid_params_here("no such object"));
    place_anchor(*anchor, p, at, {1, 0, kMaxExtent});
    return JsonValue();
  });
}

// Every parameter is checked before the document is asked for, so with bad parameters the caller
// hears about those first, even when no document is active.
EngineResult<JsonValue> run_object_set_anchor_mode(Engine& engine, const JsonValue& params) {
  TB_TRY(const AnchorModeParams p, read_params<AnchorModeParams>(params));
  TB_TRY(const std::uint32_t id, required_id(p.id));
  TB_TRY(const ObjectKind kind, placed_kind(p.kind));
  // No default here, unlike when inserting: a mode that is absent or not understood is an error,
  // since setting it is the whole command.
  const std::optional<model::AnchorMode> mode = anchor_mode_param(p.mode, p.anchor_mode);
  if (!mode) return std::unexpected(EngineError::invalid_params_here("mode must be moveAndSize, moveOnly or absolute"));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet = doc->workbook->active_sheet;
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    model::Anchor* anchor = find_anchor(model::sheet_make_mut(txn.workbook.sheets[sheet]), kind, id);
    if (anchor == nullptr) return std::unexpected(EngineError::invalid_params_here("no such object"));
    anchor->mode = *mode;
    // Replies with the name of the mode that was stored, not with the caller's own text.
    return JsonValue{{"mode", std::string(anchor_mode_name(*mode))}};
  });
}

// The hidden flag of the first object of the list with the id; null when there is none.
template <class List>
bool* hidden_flag_in(List& list, std::uint32_t id) {
  // Takes the first match, as find_anchor does, so both commands address the same object should an
  // id occur twice in a list.
  const auto found = std::ranges::find_if(list, [&](const auto& object) { return object.id == id; });
  return found == list.end() ? nullptr : &found->hidden;
}

// A hidden object stays in its list, in its place in the stack, and is saved; it is only
// neither drawn nor printed, so showing it again brings it back as it was.
EngineResult<JsonValue> run_object_set_hidden(Engine& engine, const JsonValue& params) {
  TB_TRY(const HiddenParams p, read_params<HiddenParams>(params));
  TB_TRY(const std::uint32_t id, required_id(p.id));
  TB_TRY(const ObjectKind kind, placed_kind(p.kind));
  if (!p.hidden) return std::unexpected(EngineError::invalid_params_here("missing `hidden`"));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet = doc->workbook->active_sheet;
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    model::Sheet& target = model::sheet_make_mut(txn.workbook.sheets[sheet]);
    // placed_kind has already turned slicers away, so the last branch can only mean shapes. A new
    // kind let through there would land in the shapes list unless it gets a branch here.
    bool* flag = kind == ObjectKind::Chart   ? hidden_flag_in(target.charts, id)
                 : kind == ObjectKind::Image ? hidden_flag_in(target.images, id)
                                             : hidden_flag_in(target.shapes, id);
    if (flag == nullptr) return std::unexpected(EngineError::invalid_params_here("no such object"));
    *flag = *p.hidden;
    // Reads the flag back after the assignment, so the reply is the state now stored.
    return JsonValue{{"hidden", *flag}};
  });
}

template <class List>
void remove_with_id(List& list, std::uint32_t id) {
  // Removes all objects of the list with the id, not only the first, and does nothing when there
  // are none.
  std::erase_if(list, [&](const auto& object) { return object.id == id; });
}

// Deleting is forgiving: an id that isn't there gives the same null success as a real removal, so
// repeating the command is harmless. A missing `id` is still an error.
EngineResult<JsonValue> run_object_delete(Engine& engine, const JsonValue& params) {
  TB_TRY(const DeleteParams p, read_params<DeleteParams>(params));
  TB_TRY(const std::uint32_t id, required_id(p.id));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet = doc->workbook->active_sheet;
  // A kind no list answers to removes nothing: an object nobody named is never deleted.
  const std::optional<ObjectKind> kind = object_kind(p.kind.value_or(""));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    // Stands before sheet_make_mut, so an unknown kind doesn't even ask for a writable sheet.
    if (!kind) return JsonValue();
    model::Sheet& target = model::sheet_make_mut(txn.workbook.sheets[sheet]);
    // The id is looked for only in the list of the given kind: deleting chart 3 leaves a shape
    // with id 3 alone.
    switch (*kind) {
      case ObjectKind::Chart: remove_with_id(target.charts, id); break;
      case ObjectKind::Image: remove_with_id(target.images, id); break;
      case ObjectKind::Shape: remove_with_id(target.shapes, id); break;
      case ObjectKind::Slicer: remove_with_id(target.slicers, id); break;
    }
    return JsonValue();
  });
}

}  // namespace

// Each row ties a command id to its handler and to the record spec of the same parameter struct
// that the handler reads; the two have to be changed together.
std::vector<CommandSpec> placement_rows() {
  return {
      {.id = "object.delete", .label = "Delete Object", .params = "{kind: chart|image|shape, id}",
       .enabled = enabled_when_workbook_open, .run = run_object_delete, .params_spec = &DeleteParams::record_spec},
      {.id = "object.move", .label = "Move Object", .params = R"({kind: chart|image|shape, id, at?: "C3", dx?, dy?, width?, height?})",
       .enabled = enabled_when_workbook_open, .run = run_object_move, .params_spec = &MoveParams::record_spec},
      {.id = "object.setAnchorMode", .label = "Object Properties",
       .params = "{kind: chart|image|shape, id, mode: moveAndSize|moveOnly|absolute}",
       .enabled = enabled_when_workbook_open, .run = run_object_set_anchor_mode,
       .params_spec = &AnchorModeParams::record_spec},
      {.id = "object.setHidden", .label = "Show or Hide Object", .params = "{kind: chart|image|shape, id, hidden: bool}",
       .enabled = enabled_when_workbook_open, .run = run_object_set_hidden, .params_spec = &HiddenParams::record_spec},
  };
}

}  // namespace tabulon::engine::objects
