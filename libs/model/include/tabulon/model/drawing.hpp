// Floating objects placed by an anchor: pictures, shapes, sparklines and slicers.
//
//   Anchor at{{2, 1}, 4.0f, 4.0f, 320.0f, 200.0f};    // near B3, 320 x 200 pixels
//   sheet.images.push_back(Image{workbook.next_object_id(), at, png, "image/png", ""});
//   sheet.shapes.push_back(Shape{id, ShapeKind::Ellipse, at});
//   auto points = ink.ink_points();                    // "0.0,0.0;40.0,60.0" -> (0, 0), (40, 60)
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/model/annotations.hpp"
#include "tabulon/model/color.hpp"

namespace tabulon::model {

enum class AnchorMode : std::uint8_t { MoveAndSize, MoveOnly, Absolute };

/// Placement of a floating object, in sheet pixels at 100 % zoom.
struct Anchor {
  core::CellRef cell;   ///< the cell under the top-left corner
  float dx = 0, dy = 0;  ///< corner offset from that cell's top-left corner
  float width = 0, height = 0;
  AnchorMode mode = AnchorMode::MoveAndSize;
  friend bool operator==(const Anchor&, const Anchor&) = default;
};

/// A floating picture.
struct Image {
  std::uint32_t id = 0;
  Anchor anchor;
  std::vector<std::uint8_t> data;  ///< the encoded picture file
  std::string mime;
  std::string alt;
  bool hidden = false;  ///< kept, listed and saved, but neither drawn nor printed
  std::uint32_t stack = 0;  ///< place in the sheet's stacking order (see `stacking_order`)
  /// The name a file gave it, written back as read; empty: "Picture n" by its place.
  /// Like `drawing_id`, a fact of the package, left out of the JSON form.
  std::string name;
  /// The id its drawing part gave it, written back as read while no other object of the
  /// drawing has it; 0: numbered on save.
  std::uint32_t drawing_id = 0;
  friend bool operator==(const Image&, const Image&) = default;
};

enum class ShapeKind : std::uint8_t {
  Rectangle, RoundedRectangle, Ellipse, Triangle, Line, Arrow, TextBox, Icon, Ink,
};
enum class TextAlign : std::uint8_t { Left, Center, Right };
/// Vertical placement of a shape's text.
enum class TextAnchor : std::uint8_t { Top, Middle, Bottom };

/// Optional extra formatting of a shape; absent options mean the drawing defaults.
struct ShapeFormat {
  bool no_line = false;
  std::optional<float> font_size;
  bool bold = false;
  bool italic = false;
  std::optional<std::string> font;
  std::optional<Color> text_color;
  std::optional<std::pair<Color, float>> text_outline;  ///< colour and width
  std::optional<TextAlign> align;
  std::optional<TextAnchor> anchor;
  friend bool operator==(const ShapeFormat&, const ShapeFormat&) = default;
};

struct Shape {
  std::uint32_t id = 0;
  ShapeKind kind = ShapeKind::Rectangle;
  Anchor anchor;
  Color fill;
  Color line;  ///< outline colour
  std::string text;
  std::optional<ShapeFormat> format;
  /// The name a file gave it, written back as read; empty: named by its kind and id.
  std::string name;
  std::optional<Hyperlink> link;  ///< followed when the shape is clicked
  bool hidden = false;            ///< kept, listed and saved, but neither drawn nor printed
  std::uint32_t stack = 0;        ///< place in the sheet's stacking order (see `stacking_order`)
  std::uint32_t drawing_id = 0;   ///< the id its drawing part gave it, as for `Image`

  /// An ink stroke's points, relative to the anchor's corner: its text read by `parse_ink_path`.
  [[nodiscard]] std::vector<std::pair<float, float>> ink_points() const { return parse_ink_path(text); }
  /// An ink stroke's pen width, kept in the red of an RGB fill (0 reads as 1); 2 otherwise.
  [[nodiscard]] float stroke_width() const noexcept;
  friend bool operator==(const Shape&, const Shape&) = default;

  /// The points of an ink path "x,y;x,y…"; a piece without a comma or with a half that is no
  /// plain decimal number is skipped.
  [[nodiscard]] static std::vector<std::pair<float, float>> parse_ink_path(std::string_view text);
};

enum class SparklineKind : std::uint8_t { Line, Column, WinLoss };

struct Sparkline {
  core::CellRef cell;  ///< the cell it is drawn in
  std::string source;  ///< reference to its data
  SparklineKind kind = SparklineKind::Line;
  Color color;
  bool markers = false;
  friend bool operator==(const Sparkline&, const Sparkline&) = default;
};

/// Buttons filtering one column of a table, or one field of a PivotTable on the same sheet.
struct Slicer {
  std::uint32_t id = 0;
  std::string table;
  std::string column;
  std::string caption;
  Anchor anchor;
  std::optional<std::vector<std::string>> selected;  ///< absent: all items
  std::uint32_t columns = 1;                         ///< button columns
  /// The PivotTable it filters, by name, `column` then naming one of its source fields;
  /// empty for a slicer of a table.
  std::string pivot;
  friend bool operator==(const Slicer&, const Slicer&) = default;
};

}  // namespace tabulon::model
