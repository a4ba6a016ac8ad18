// One stacking order over a sheet's shapes, pictures and charts, kept as each object's place.
#include <algorithm>

#include "tabulon/model/sheet.hpp"

namespace tabulon::model {
namespace {

using Kind = StackedObject::Kind;

template <class Fn>
void each_object(const Sheet& sheet, Fn&& fn) {
  for (std::size_t i = 0; i < sheet.shapes.size(); ++i) fn(StackedObject{Kind::Shape, i}, sheet.shapes[i].stack);
  for (std::size_t i = 0; i < sheet.images.size(); ++i) fn(StackedObject{Kind::Image, i}, sheet.images[i].stack);
  for (std::size_t i = 0; i < sheet.charts.size(); ++i) fn(StackedObject{Kind::Chart, i}, sheet.charts[i].stack);
}

std::uint32_t& place_of(Sheet& sheet, StackedObject object) {
  switch (object.kind) {
    case Kind::Image: return sheet.images[object.index].stack;
    case Kind::Chart: return sheet.charts[object.index].stack;
    case Kind::Shape: break;
  }
  return sheet.shapes[object.index].stack;
}

}  // namespace

std::vector<StackedObject> stacking_order(const Sheet& sheet) {
  std::vector<std::pair<std::uint32_t, StackedObject>> placed;
  std::vector<StackedObject> order;
  each_object(sheet, [&](StackedObject object, std::uint32_t stack) {
    if (stack > 0) {
      placed.emplace_back(stack, object);
    } else {
      order.push_back(object);
    }
  });
  std::ranges::stable_sort(placed, {}, &std::pair<std::uint32_t, StackedObject>::first);
  std::vector<StackedObject> out;
  out.reserve(placed.size() + order.size());
  for (const auto& entry : placed) out.push_back(entry.second);
  out.insert(out.end(), order.begin(), order.end());
  return out;
}

void set_stacking_order(Sheet& sheet, std::span<const StackedObject> order) {
  // The order objects without places stand in needs no places: a sheet stacked so reads,
  // compares and saves as one that never kept any.
  std::vector<StackedObject> plain;
  each_object(sheet, [&](StackedObject object, std::uint32_t) { plain.push_back(object); });
  const bool is_plain = std::ranges::equal(order, plain);
  std::uint32_t place = 0;
  for (const StackedObject object : order) place_of(sheet, object) = is_plain ? 0 : ++place;
}

bool place_unstacked_objects(Sheet& sheet) {
  bool any_placed = false, any_unplaced = false;
  each_object(sheet, [&](StackedObject, std::uint32_t stack) { (stack > 0 ? any_placed : any_unplaced) = true; });
  if (!any_placed || !any_unplaced) return false;
  const std::vector<StackedObject> order = stacking_order(sheet);
  set_stacking_order(sheet, order);
  return true;
}

}  // namespace tabulon::model
