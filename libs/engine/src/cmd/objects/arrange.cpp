// Page Layout > Arrange: the sheet's one stacking order over shapes, pictures and charts, the
// selection pane, aligning and grouping by edges, and quarter turns of shapes.
#include <algorithm>
#include <string>
#include <set>

#include "cmd/objects/object_support.hpp"
#include "cmd/objects/objects_commands.hpp"
#include "helpers/anchor_mode.hpp"

namespace tabulon::engine::objects {
namespace {

// Bring Forward and Send Backward share these parameters. Each field is optional to the reader, so
// change_z_order itself has to reject a missing id and choose the defaults for the rest.
struct ZOrderParams {
  std::optional<std::string> kind;
  std::optional<std::uint64_t> id;
  std::optional<bool> to_front;
  std::optional<bool> to_back;
  // Pairs each JSON key with its member. The command rows at the end of the file pass the address
  // of this function as `params_spec`, so a field added to the struct also needs an entry here to
  // have a key.
  static const jsonbook::RecordSpec& record_spec() {
    using P = ZOrderParams;
    return describe_params<P>("ZOrderParams", std::array{param<&P::kind>("kind"), param<&P::id>("id"),
                                                         param<&P::to_front>("toFront"),
                                                         param<&P::to_back>("toBack")});
  }
};

// Read by both align and group. `ids` stays raw JSON until align_objects checks that it is a list
// and picks out the usable numbers.
struct AlignParams {
  std::optional<std::string> kind;
  AnyParam ids;
  std::optional<std::string> align;
  static const jsonbook::RecordSpec& record_spec() {
    using P = AlignParams;
    return describe_params<P>(
        "AlignParams", std::array{param<&P::kind>("kind"), param<&P::ids>("ids"), param<&P::align>("align")});
  }
};

// `id` may be absent, in which case run_arrange_rotate takes the last shape of the sheet.
struct RotateParams {
  std::optional<std::string> kind;
  std::optional<std::uint64_t> id;
  std::optional<std::string> flip;
  static const jsonbook::RecordSpec& record_spec() {
    using P = RotateParams;
    return describe_params<P>("RotateParams",
                              std::array{param<&P::kind>("kind"), param<&P::id>("id"), param<&P::flip>("flip")});
  }
};

enum class Direction : std::uint8_t { Forward, Backward };

// The arrange commands' lists: charts, pictures, and shapes for any other kind.
template <class Fn>
decltype(auto) with_kind_list(model::Sheet& sheet, std::string_view kind, Fn&& fn) {
  // `fn` is compiled once for each of the three list types, so it has to be generic and return the
  // same type for each of them. A kind that is neither "chart" nor "image" falls through to the
  // shapes, the same fallback change_z_order uses.
  if (kind == "chart") return fn(sheet.charts);
  if (kind == "image") return fn(sheet.images);
  return fn(sheet.shapes);
}

// `object.index` counts within the list of the object's own kind, not within the stacking order,
// so the kind has to choose the list before the index means anything. Shapes leave the switch and
// are answered by the last return.
std::uint32_t object_id(const model::Sheet& sheet, model::StackedObject object) {
  switch (object.kind) {
    case model::StackedObject::Kind::Image: return sheet.images[object.index].id;
    case model::StackedObject::Kind::Chart: return sheet.charts[object.index].id;
    case model::StackedObject::Kind::Shape: break;
  }
  return sheet.shapes[object.index].id;
}

// Read before the edit starts, so the commands capture a plain index and not a pointer into the
// document. They check the index against the transaction's own sheets again before using it.
EngineResult<std::size_t> active_sheet_index(Engine& engine) {
  TB_TRY(const Document* doc, engine.active_document());
  return doc->workbook->active_sheet;
}

// Moves one object within the sheet's single order over the three kinds. It builds the whole
// order, takes the object out, puts it back at its new place and writes the order back, so a shape
// can step over a picture or a chart.
EngineResult<JsonValue> change_z_order(Engine& engine, const JsonValue& params, Direction direction) {
  TB_TRY(const ZOrderParams p, read_params<ZOrderParams>(params));
  if (!p.id) return std::unexpected(EngineError::invalid_params("arrange", "missing `id`"));
  const std::uint32_t id = capped_id(*p.id);
  const std::string kind = p.kind.value_or("shape");
  // `toFront` wins whenever it is given, even as false; `toBack` counts only when `toFront` is
  // absent. Either one merely means "go to the end", and which end follows from `direction`.
  const bool to_end = p.to_front ? *p.to_front : p.to_back.value_or(false);
  TB_TRY(const std::size_t sheet, active_sheet_index(engine));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    const model::Sheet& shown = *txn.workbook.sheets[sheet];
    const model::StackedObject::Kind wanted = kind == "chart"   ? model::StackedObject::Kind::Chart
                                              : kind == "image" ? model::StackedObject::Kind::Image
                                                                : model::StackedObject::Kind::Shape;
    std::vector<model::StackedObject> order = model::stacking_order(shown);
    // Kind and id are compared together, because an id is looked up within one kind's list and a
    // match on the id alone could pick an object of another kind.
    const auto it = std::ranges::find_if(order, [&](const model::StackedObject& o) {
      return o.kind == wanted && object_id(shown, o) == id;
    });
    // An object that isn't on the sheet is no error: the edit ends with a null result and the
    // order untouched.
    if (it == order.end()) return JsonValue();
    const std::size_t from = static_cast<std::size_t>(it - order.begin());
    // Can't wrap below zero, since the object was found and the order therefore holds at least one
    // entry.
    const std::size_t last = order.size() - 1;
    std::size_t to = 0;
    if (direction == Direction::Forward) {
      // One step forward is one place in the combined order, capped at the top. With A B C D,
      // moving B from place 1 gives 2, or 3 when it goes to the front.
      to = to_end ? last : std::min(from + 1, last);
    } else {
      // The test for 0 comes before the subtraction because `from` is unsigned and would wrap.
      to = to_end || from == 0 ? 0 : from - 1;
    }
    // An object already at its end leaves here, before sheet_make_mut is called, so the sheet
    // isn't touched for a move that changes nothing.
    if (to == from) return JsonValue();
    // Copied out first, because the erase below invalidates `it`.
    const model::StackedObject moved = *it;
    order.erase(it);
    // `to` is the final place, and it needs no correction after the erase. Moving B to 2 in A B C
    // D leaves A C D and then gives A C B D. For the front, `to` is 3, which is the end of the
    // shortened list and still a valid place to insert.
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), moved);
    model::set_stacking_order(model::sheet_make_mut(txn.workbook.sheets[sheet]), order);
    return JsonValue();
  });
}

EngineResult<JsonValue> run_arrange_bring_forward(Engine& engine, const JsonValue& params) {
  return change_z_order(engine, params, Direction::Forward);
}

EngineResult<JsonValue> run_arrange_send_backward(Engine& engine, const JsonValue& params) {
  return change_z_order(engine, params, Direction::Backward);
}

// The names the selection pane shows. The switch has no default, so the return after it answers
// only for a value outside the listed kinds.
std::string_view shape_kind_name(model::ShapeKind kind) {
  switch (kind) {
    case model::ShapeKind::Rectangle: return "Rectangle";
    case model::ShapeKind::RoundedRectangle: return "RoundedRectangle";
    case model::ShapeKind::Ellipse: return "Ellipse";
    case model::ShapeKind::Triangle: return "Triangle";
    case model::ShapeKind::Line: return "Line";
    case model::ShapeKind::Arrow: return "Arrow";
    case model::ShapeKind::TextBox: return "TextBox";
    case model::ShapeKind::Icon: return "Icon";
    case model::ShapeKind::Ink: return "Ink";
  }
  return "Rectangle";
}

// Builds the fields that the three kinds have in common. The place is given as the A1 name of the
// anchor's cell, without the offset inside that cell.
JsonValue pane_entry(std::string_view kind, std::uint32_t id, std::string name, const model::Anchor& anchor,
                     bool hidden) {
  return JsonValue{{"anchorMode", std::string(anchor_mode_name(anchor.mode))},
                   {"at", anchor.cell.to_a1()},
                   {"hidden", hidden},
                   {"id", id},
                   {"kind", std::string(kind)},
                   {"name", std::move(name)}};
}

// Reads the document directly and opens no edit. Hidden objects are listed too, with their flag,
// so a caller can still find them.
EngineResult<JsonValue> run_arrange_selection_pane(Engine& engine, const JsonValue& params) {
  TB_TRY_STATUS(read_params<NoParams>(params));
  TB_TRY(const Document* doc, engine.active_document());
  const model::Sheet* sheet = doc->workbook->sheet(doc->workbook->active_sheet);
  if (sheet == nullptr) return std::unexpected(EngineError::no_workbook());
  // Backmost first, as they are drawn.
  JsonValue out = JsonValue::array();
  for (const model::StackedObject object : model::stacking_order(*sheet)) {
    switch (object.kind) {
      case model::StackedObject::Kind::Shape: {
        const model::Shape& s = sheet->shapes[object.index];
        // Shapes have their name made from kind and id, such as "Ellipse 7", while pictures and
        // charts use a fixed word before the id.
        out.push_back(pane_entry("shape", s.id, std::string(shape_kind_name(s.kind)) + " " + std::to_string(s.id),
                                 s.anchor, s.hidden));
        break;
      }
      case model::StackedObject::Kind::Image: {
        const model::Image& i = sheet->images[object.index];
        out.push_back(pane_entry("image", i.id, "Picture " + std::to_string(i.id), i.anchor, i.hidden));
        break;
      }
      case model::StackedObject::Kind::Chart: {
        const model::Chart& c = sheet->charts[object.index];
        JsonValue entry = pane_entry("chart", c.id, "Chart " + std::to_string(c.id), c.anchor, c.hidden);
        // Charts carry one more key than the others. It is present even without a title, as null,
        // so a reader can tell an untitled chart from an entry of another kind.
        entry["title"] = c.title ? JsonValue(*c.title) : JsonValue();
        out.push_back(std::move(entry));
        break;
      }
    }
  }
  return out;
}

// Where an object's box sits: its corner from the sheet's edge, and its size.
struct Box {
  // Measured from the sheet's corner rather than from a cell, which makes objects anchored to
  // different cells comparable.
  double x = 0, y = 0;
  std::uint32_t id = 0;
  float width = 0, height = 0;
};

template <class List>
std::vector<Box> collect_anchor_offsets(const List& list, const std::set<std::uint32_t>& ids, const model::Sheet& sheet) {
  // The boxes are copies in list order. Ids that match nothing in this list are simply absent from
  // the result, so the caller has to look at how many came back.
  std::vector<Box> boxes;
  for (const auto& object : list) {
    if (!ids.contains(object.id)) continue;
    const model::Anchor& a = object.anchor;
    // The corner is the start of the anchor's cell plus the offset inside it: a column starting at
    // 120 with a `dx` of 5 gives an x of 125.
    boxes.push_back({sheet.col_offset(a.cell.col) + a.dx, sheet.row_offset(a.cell.row) + a.dy, object.id, a.width,
                     a.height});
  }
  return boxes;
}

// The reverse of the sum in collect_anchor_offsets: finds the cell that holds the point and keeps
// the remainder as the offset. With a column starting at 120, an x of 125 gives that column and a
// `dx` of 5. Size and anchor mode stay as they were.
void place_corner(model::Anchor& anchor, const model::Sheet& sheet, double x, double y) {
  const std::uint32_t row = sheet.row_index_at_offset(y);
  const std::uint32_t col = sheet.col_index_at_offset(x);
  anchor.cell = {row, col};
  anchor.dx = static_cast<float>(x - sheet.col_offset(col));
  anchor.dy = static_cast<float>(y - sheet.row_offset(row));
}

// Works in two passes. The first finds the edges around the chosen boxes, the second moves each
// object against those edges. Objects change place but never size.
EngineResult<JsonValue> align_objects(Engine& engine, const AlignParams& p, std::string_view align) {
  const std::string kind = p.kind.value_or("shape");
  std::set<std::uint32_t> ids;
  TB_TRY_STATUS(expect_list(p.ids));
  if (p.ids.value) {
    for (const JsonValue& id : *p.ids.value) {
      // Negative numbers, fractions and values that aren't numbers are passed over without an
      // error. The set also folds repeated ids, so naming one object twice doesn't make it count
      // as two.
      if (id.is_number_unsigned() || (id.is_number_integer() && id.get<std::int64_t>() >= 0)) {
        ids.insert(static_cast<std::uint32_t>(id.get<std::uint64_t>()));
      }
    }
  }
  TB_TRY(const std::size_t sheet_index, active_sheet_index(engine));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    with_kind_list(sheet, kind, [&](auto& list) {
      const std::vector<Box> boxes = collect_anchor_offsets(list, ids, sheet);
      // A single object has nothing to line up with, so fewer than two matches leave the list as
      // it is and the command still succeeds.
      if (boxes.size() < 2) return;
      // The edges start from the first box, not from zero, since zero would pull the left and top
      // edges to the sheet's corner.
      double left = boxes[0].x, right = boxes[0].x + boxes[0].width;
      double top = boxes[0].y, bottom = boxes[0].y + boxes[0].height;
      for (const Box& b : boxes) {
        left = std::min(left, b.x);
        right = std::max(right, b.x + b.width);
        top = std::min(top, b.y);
        bottom = std::max(bottom, b.y + b.height);
      }
      for (auto& object : list) {
        // Positions come from the saved boxes and not from the anchors, which this loop is
        // rewriting. Objects that weren't chosen have no box and are skipped.
        const auto box = std::ranges::find_if(boxes, [&](const Box& b) { return b.id == object.id; });
        if (box == boxes.end()) continue;
        double x = box->x, y = box->y;
        if (align == "left") {
          x = left;
        } else if (align == "right") {
          // Take one box at 10 that is 30 wide and one at 50 that is 20 wide: the edges are 10 and
          // 70. Right alignment puts the corners at 40 and 50.
          x = right - box->width;
        } else if (align == "center") {
          // With the same two boxes the middle lies at 40, so the corners go to 25 and 30.
          x = (left + right) * 0.5 - 0.5 * box->width;
        } else if (align == "top") {
          y = top;
        } else if (align == "bottom") {
          y = bottom - box->height;
        } else {
          // Reached for "middle" and equally for any word not tested above.
          y = (top + bottom) * 0.5 - 0.5 * box->height;
        }
        // Goes through place_corner because the new corner may lie in another cell, which changes
        // the anchor's row and column as well as its offsets.
        place_corner(object.anchor, sheet, x, y);
      }
    });
    return JsonValue();
  });
}

EngineResult<JsonValue> run_arrange_align(Engine& engine, const JsonValue& params) {
  TB_TRY(const AlignParams p, read_params<AlignParams>(params));
  return align_objects(engine, p, p.align.value_or("left"));
}

EngineResult<JsonValue> run_arrange_group(Engine& engine, const JsonValue& params) {
  TB_TRY(const AlignParams p, read_params<AlignParams>(params));
  return align_objects(engine, p, "left");
}

EngineResult<JsonValue> run_arrange_rotate(Engine& engine, const JsonValue& params) {
  TB_TRY(const RotateParams p, read_params<RotateParams>(params));
  // Keeps "no id given" apart from "an id that matches nothing": the first picks a default shape
  // below, the second ends in an error.
  const std::optional<std::uint32_t> id = p.id ? std::optional(capped_id(*p.id)) : std::nullopt;
  TB_TRY(const std::size_t sheet_index, active_sheet_index(engine));
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    model::Sheet& sheet = model::sheet_make_mut(txn.workbook.sheets[sheet_index]);
    model::Shape* shape = nullptr;
    if (id) {
      const auto it = std::ranges::find_if(sheet.shapes, [&](const model::Shape& s) { return s.id == *id; });
      if (it != sheet.shapes.end()) shape = &*it;
    } else if (!sheet.shapes.empty()) {
      // The last in the list of shapes, which need not be the frontmost in the stacking order.
      shape = &sheet.shapes.back();
    }
    if (shape == nullptr) return std::unexpected(EngineError::invalid_params("shape", "no such shape"));
    // The anchor's cell and offsets stay, so the top left corner is fixed: a shape 120 wide and 40
    // high becomes 40 wide and 120 high from the same corner. Two calls restore the first size.
    std::swap(shape->anchor.width, shape->anchor.height);
    return JsonValue();
  });
}

}  // namespace

// Brings objects that have no place yet (`stack` of 0) into the order of sheets that already have
// placed ones. It compares the workbook in the transaction with the one from before the edit.
void stack_new_objects_after_edit(Txn& txn, const model::Workbook& old_workbook) {
  for (std::size_t i = 0; i < txn.workbook.sheets.size(); ++i) {
    model::CowPtr<model::Sheet>& sheet = txn.workbook.sheets[i];
    // Sheets are shared copy on write, so the same pointer at the same index means the edit didn't
    // touch the sheet and its lists needn't be searched. A sheet past the end of the old workbook
    // has no partner and is examined.
    if (i < old_workbook.sheets.size() && sheet.get() == old_workbook.sheets[i].get()) continue;
    const auto any = [&](bool placed) {
      const auto is = [placed](const auto& object) { return (object.stack > 0) == placed; };
      return std::ranges::any_of(sheet->shapes, is) || std::ranges::any_of(sheet->images, is) ||
             std::ranges::any_of(sheet->charts, is);
    };
    // Acts only on a mixture. If no object has a place, or if all have one, the sheet is left
    // alone and isn't made mutable.
    if (any(false) && any(true)) model::place_unstacked_objects(model::sheet_make_mut(sheet));
  }
}

// The selection pane is the one row marked neither recorded nor undoable, in keeping with a
// command that only reads.
std::vector<CommandSpec> arrange_rows() {
  const std::vector<std::string_view> arrange = {"Page Layout", "Arrange"};
  return {
      {.id = "arrange.bringForward", .label = "Bring Forward", .menu = arrange,
       .params = "{kind: chart|image|shape, id, toFront?: bool}", .enabled = enabled_when_workbook_open,
       .run = run_arrange_bring_forward, .params_spec = &ZOrderParams::record_spec},
      {.id = "arrange.sendBackward", .label = "Send Backward", .menu = arrange,
       .params = "{kind: chart|image|shape, id, toBack?: bool}", .enabled = enabled_when_workbook_open,
       .run = run_arrange_send_backward, .params_spec = &ZOrderParams::record_spec},
      {.id = "arrange.selectionPane", .label = "Selection Pane", .menu = arrange,
       .params = "{} → objects on the sheet in stacking order", .enabled = enabled_when_workbook_open,
       .run = run_arrange_selection_pane, .record = false, .undoable = false, .params_spec = &NoParams::record_spec},
      {.id = "arrange.align", .label = "Align", .menu = arrange,
       .params = "{kind: chart|image|shape, ids: [..], align: left|center|right|top|middle|bottom}",
       .enabled = enabled_when_workbook_open, .run = run_arrange_align, .params_spec = &AlignParams::record_spec},
      {.id = "arrange.group", .label = "Group", .menu = arrange,
       .params = "{kind, ids} (moves objects together: aligns their anchors to the first)",
       .enabled = enabled_when_workbook_open, .run = run_arrange_group, .params_spec = &AlignParams::record_spec},
      {.id = "arrange.rotate", .label = "Rotate", .menu = arrange,
       .params = "{kind: shape, id, flip?: horizontal|vertical} (swaps width/height for 90° turns)",
       .enabled = enabled_when_workbook_open, .run = run_arrange_rotate, .params_spec = &RotateParams::record_spec},
  };
}

}  // namespace tabulon::engine::objects
