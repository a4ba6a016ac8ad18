#include <gtest/gtest.h>

#include "tabulon/model/sheet.hpp"

namespace tabulon::model {
namespace {

using Kind = StackedObject::Kind;

template <class T>
T with_id(std::uint32_t id) {
  T object;
  object.id = id;
  return object;
}

Sheet sheet_with_one_of_each() {
  Sheet sheet("S");
  sheet.shapes.push_back(with_id<Shape>(1));
  sheet.images.push_back(with_id<Image>(2));
  sheet.charts.push_back(with_id<Chart>(3));
  return sheet;
}

TEST(Stacking, PlacedObjectsGoByPlaceAndNewOnesOnTop) {
  Sheet sheet = sheet_with_one_of_each();
  // Without places: shapes, pictures, charts, as they were always drawn.
  EXPECT_EQ(stacking_order(sheet), (std::vector<StackedObject>{{Kind::Shape, 0}, {Kind::Image, 0}, {Kind::Chart, 0}}));
  EXPECT_FALSE(place_unstacked_objects(sheet));

  const std::vector<StackedObject> chart_at_back = {{Kind::Chart, 0}, {Kind::Shape, 0}, {Kind::Image, 0}};
  set_stacking_order(sheet, chart_at_back);
  EXPECT_EQ(stacking_order(sheet), chart_at_back);

  // Set back to shapes, pictures, charts, no object keeps a place.
  Sheet plain = sheet;
  set_stacking_order(plain, std::vector<StackedObject>{{Kind::Shape, 0}, {Kind::Image, 0}, {Kind::Chart, 0}});
  EXPECT_EQ(plain.shapes[0].stack + plain.images[0].stack + plain.charts[0].stack, 0u);

  sheet.shapes.push_back(with_id<Shape>(4));
  EXPECT_EQ(stacking_order(sheet).back(), (StackedObject{Kind::Shape, 1}));
  EXPECT_TRUE(place_unstacked_objects(sheet));
  EXPECT_EQ(sheet.shapes[1].stack, 4u);
  EXPECT_EQ(stacking_order(sheet).back(), (StackedObject{Kind::Shape, 1}));
}

}  // namespace
}  // namespace tabulon::model
