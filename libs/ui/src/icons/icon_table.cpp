// The drawings of the icon kinds on their 16-unit grid, one run of shapes per kind in the
// order of `IconKind`. Made by a script from the drawing table; edit the table, not the rows.
#include "icons/icon_ops.hpp"

namespace tabulon::ui::icons {
namespace {

// Each row lists the primitive, inks `a` and `b`, the width factor `k`, the point count `n`, the
// numbers in `p`, the text and its style. Floats not written in `p` are zero. `n` counts x, y
// pairs for lines, shapes and curves and is 0 for the rest, so it must be changed together with
// the points. Rows of a kind are painted from top to bottom: Paste's white sheet comes after its
// board and covers part of it, and the three faint lines come after the sheet. Kinds that look
// alike have their own rows, so a change to Search leaves Zoom as it was.
constexpr IconOp kOps[] = {
    // Paste
    {Prim::Box, ink(0xC89B5C), kNone, 0.0f, 0, {3.0f, 2.5f, 9.0f, 12.0f}, nullptr, 0},
    {Prim::Box, ink(0x8A8A8A), kNone, 0.0f, 0, {5.0f, 1.5f, 5.0f, 2.5f}, nullptr, 0},
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {6.5f, 6.0f, 7.5f, 9.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {8.0f, 8.5f, 12.5f, 8.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {8.0f, 10.5f, 12.5f, 10.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {8.0f, 12.5f, 12.5f, 12.5f}, nullptr, 0},
    // Cut
    {Prim::Ring, kC, kNone, 0.0f, 0, {5.0f, 12.0f, 2.0f}, nullptr, 0},
    {Prim::Ring, kC, kNone, 0.0f, 0, {11.0f, 12.0f, 2.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {6.3f, 10.6f, 11.5f, 2.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {9.7f, 10.6f, 4.5f, 2.0f}, nullptr, 0},
    // Copy
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {2.5f, 2.5f, 7.5f, 9.0f}, nullptr, 0},
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {6.0f, 5.5f, 7.5f, 9.0f}, nullptr, 0},
    // FormatPainter
    {Prim::Box, ink(0xF2C32E), kC, 0.0f, 0, {3.0f, 2.0f, 10.0f, 4.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 4, {8.0f, 6.0f, 8.0f, 8.5f, 5.0f, 8.5f, 5.0f, 10.0f}, nullptr, 0},
    {Prim::Box, kC, kNone, 0.0f, 0, {4.0f, 10.0f, 2.0f, 4.5f}, nullptr, 0},
    // Bold
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.5f, 12.0f}, "B", 1},
    // Italic
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.5f, 12.0f}, "I", 2},
    // Underline
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 7.5f, 11.0f}, "U", 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {4.0f, 14.0f, 12.0f, 14.0f}, nullptr, 0},
    // Strikethrough
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 10.0f}, "ab", 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.5f, 8.5f, 13.5f, 8.5f}, nullptr, 0},
    // Borders
    {Prim::Box, kNone, kF, 0.0f, 0, {2.5f, 2.5f, 11.0f, 11.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {8.0f, 2.5f, 8.0f, 13.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {2.5f, 8.0f, 13.5f, 8.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.6f, 2, {2.0f, 13.5f, 14.0f, 13.5f}, nullptr, 0},
    // FillColor
    {Prim::Shape, ink(0xFFFFFF), kNone, 0.0f, 4, {3.0f, 7.0f, 8.0f, 2.0f, 13.0f, 7.0f, 8.0f, 12.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.1f, 5, {3.0f, 7.0f, 8.0f, 2.0f, 13.0f, 7.0f, 8.0f, 12.0f, 3.0f, 7.0f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {13.5f, 10.0f, 1.2f}, nullptr, 0},
    // FontColor
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 7.0f, 11.0f}, "A", 0},
    // AlignTop
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 1.5f, 14.0f, 1.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {3.0f, 3.0f, 13.0f, 3.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {4.0f, 5.5f, 12.0f, 5.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {3.0f, 8.0f, 13.0f, 8.0f}, nullptr, 0},
    // AlignMiddle
    {Prim::Line, kC, kNone, 1.15f, 2, {3.0f, 5.5f, 13.0f, 5.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {4.0f, 8.0f, 12.0f, 8.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {3.0f, 10.5f, 13.0f, 10.5f}, nullptr, 0},
    // AlignBottom
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 14.5f, 14.0f, 14.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {3.0f, 8.0f, 13.0f, 8.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {4.0f, 10.5f, 12.0f, 10.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {3.0f, 13.0f, 13.0f, 13.0f}, nullptr, 0},
    // AlignLeft
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 3.5f, 14.0f, 3.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 6.5f, 10.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 9.5f, 14.0f, 9.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 12.5f, 10.0f, 12.5f}, nullptr, 0},
    // AlignCenter
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 3.5f, 14.0f, 3.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {4.0f, 6.5f, 12.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 9.5f, 14.0f, 9.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {4.0f, 12.5f, 12.0f, 12.5f}, nullptr, 0},
    // AlignRight
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 3.5f, 14.0f, 3.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {6.0f, 6.5f, 14.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 9.5f, 14.0f, 9.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {6.0f, 12.5f, 14.0f, 12.5f}, nullptr, 0},
    // Orientation
    {Prim::Text, kC, kNone, 0.0f, 0, {6.0f, 9.0f, 8.5f}, "ab", 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {9.0f, 13.0f, 14.0f, 3.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {14.5f, 2.0f, 12.0f, 4.0f, 14.6f, 5.2f}, nullptr, 0},
    // DecreaseIndent
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 3.5f, 14.0f, 3.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {7.0f, 6.5f, 14.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {7.0f, 9.5f, 14.0f, 9.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 12.5f, 14.0f, 12.5f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {5.0f, 6.0f, 2.0f, 8.0f, 5.0f, 10.0f}, nullptr, 0},
    // IncreaseIndent
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 3.5f, 14.0f, 3.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {7.0f, 6.5f, 14.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {7.0f, 9.5f, 14.0f, 9.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 12.5f, 14.0f, 12.5f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {2.0f, 6.0f, 5.0f, 8.0f, 2.0f, 10.0f}, nullptr, 0},
    // WrapText
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 4.0f, 14.0f, 4.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 8.0f, 12.0f, 8.0f}, nullptr, 0},
    {Prim::Curve, ink(0x2B7CD3), kNone, 1.1f, 4, {12.0f, 8.0f, 15.0f, 8.0f, 15.0f, 12.0f, 11.0f, 12.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {9.0f, 12.0f, 11.5f, 10.5f, 11.5f, 13.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 12.0f, 7.0f, 12.0f}, nullptr, 0},
    // MergeCenter
    {Prim::Box, kNone, kC, 0.0f, 0, {1.5f, 3.5f, 13.0f, 9.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {4.0f, 8.0f, 12.0f, 8.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {3.0f, 8.0f, 5.5f, 6.5f, 5.5f, 9.5f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {13.0f, 8.0f, 10.5f, 6.5f, 10.5f, 9.5f}, nullptr, 0},
    // Accounting
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.5f, 12.0f}, "$", 0},
    // Percent
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.5f, 11.0f}, "%", 0},
    // Comma
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 7.0f, 14.0f}, ",", 1},
    // IncreaseDecimal
    {Prim::Text, kC, kNone, 0.0f, 0, {5.0f, 5.0f, 6.5f}, ".0", 0},
    {Prim::Text, kC, kNone, 0.0f, 0, {10.0f, 11.0f, 6.5f}, ".00", 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {2.0f, 12.0f, 5.0f, 12.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {1.0f, 12.0f, 2.8f, 10.6f, 2.8f, 13.4f}, nullptr, 0},
    // DecreaseDecimal
    {Prim::Text, kC, kNone, 0.0f, 0, {6.0f, 5.0f, 6.5f}, ".00", 0},
    {Prim::Text, kC, kNone, 0.0f, 0, {11.0f, 11.0f, 6.5f}, ".0", 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {2.0f, 12.0f, 5.5f, 12.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {7.0f, 12.0f, 5.2f, 10.6f, 5.2f, 13.4f}, nullptr, 0},
    // ConditionalFormatting
    {Prim::Box, ink(0xFFFFFF), kF, 0.0f, 0, {2.0f, 2.0f, 12.0f, 12.0f}, nullptr, 0},
    {Prim::Box, ink(0xD13B2F), kNone, 0.0f, 0, {3.0f, 3.5f, 4.0f, 2.5f}, nullptr, 0},
    {Prim::Box, ink(0xF2C32E), kNone, 0.0f, 0, {3.0f, 7.0f, 7.0f, 2.5f}, nullptr, 0},
    {Prim::Box, ink(0x2B7CD3), kNone, 0.0f, 0, {3.0f, 10.5f, 10.0f, 2.5f}, nullptr, 0},
    // FormatAsTable
    {Prim::Box, ink(0xFFFFFF), kF, 0.0f, 0, {2.0f, 2.5f, 12.0f, 11.0f}, nullptr, 0},
    {Prim::Box, ink(0x2B7CD3), kNone, 0.0f, 0, {2.0f, 2.5f, 12.0f, 3.0f}, nullptr, 0},
    {Prim::Box, ink(0xD6E6F7), kNone, 0.0f, 0, {2.0f, 8.0f, 12.0f, 2.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {6.0f, 2.5f, 6.0f, 13.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {10.0f, 2.5f, 10.0f, 13.5f}, nullptr, 0},
    // CellStyles
    {Prim::Box, ink(0xC6EFCE), kF, 0.0f, 0, {2.0f, 3.0f, 12.0f, 4.5f}, nullptr, 0},
    {Prim::Box, ink(0xFFC7CE), kF, 0.0f, 0, {2.0f, 8.5f, 12.0f, 4.5f}, nullptr, 0},
    {Prim::Line, ink(0x107C41), kNone, 1.15f, 2, {4.0f, 5.2f, 9.0f, 5.2f}, nullptr, 0},
    {Prim::Line, ink(0xD13B2F), kNone, 1.15f, 2, {4.0f, 10.7f, 9.0f, 10.7f}, nullptr, 0},
    // InsertCells
    {Prim::Box, ink(0xFFFFFF), kF, 0.0f, 0, {2.0f, 3.0f, 12.0f, 10.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 6.5f, 14.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 10.0f, 14.0f, 10.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {6.0f, 3.0f, 6.0f, 13.0f}, nullptr, 0},
    {Prim::Box, ink(0xD6E6F7), ink(0x2B7CD3), 0.0f, 0, {6.0f, 6.5f, 8.0f, 3.5f}, nullptr, 0},
    {Prim::Line, ink(0x107C41), kNone, 1.6f, 2, {1.0f, 8.2f, 4.5f, 8.2f}, nullptr, 0},
    {Prim::Line, ink(0x107C41), kNone, 1.6f, 2, {2.75f, 6.5f, 2.75f, 10.0f}, nullptr, 0},
    // DeleteCells
    {Prim::Box, ink(0xFFFFFF), kF, 0.0f, 0, {2.0f, 3.0f, 12.0f, 10.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 6.5f, 14.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 10.0f, 14.0f, 10.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {6.0f, 3.0f, 6.0f, 13.0f}, nullptr, 0},
    {Prim::Line, ink(0xD13B2F), kNone, 1.6f, 2, {8.0f, 6.0f, 13.0f, 11.0f}, nullptr, 0},
    {Prim::Line, ink(0xD13B2F), kNone, 1.6f, 2, {13.0f, 6.0f, 8.0f, 11.0f}, nullptr, 0},
    // FormatCells
    {Prim::Box, ink(0xFFFFFF), kF, 0.0f, 0, {2.0f, 3.0f, 12.0f, 10.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 6.5f, 14.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 10.0f, 14.0f, 10.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {6.0f, 3.0f, 6.0f, 13.0f}, nullptr, 0},
    {Prim::Box, ink(0xD6E6F7), kNone, 0.0f, 0, {6.0f, 6.5f, 8.0f, 3.5f}, nullptr, 0},
    // Sum
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 13.0f}, "\xce""\xa3""", 0},
    // Fill
    {Prim::Box, ink(0xFFFFFF), kF, 0.0f, 0, {4.0f, 2.0f, 8.0f, 12.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {8.0f, 4.0f, 8.0f, 11.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {5.5f, 9.5f, 10.5f, 9.5f, 8.0f, 13.0f}, nullptr, 0},
    // Clear
    {Prim::Shape, ink(0xE98AB8), kNone, 0.0f, 4, {2.0f, 10.0f, 8.0f, 4.0f, 12.0f, 8.0f, 6.0f, 14.0f}, nullptr, 0},
    {Prim::Shape, ink(0xB64E86), kNone, 0.0f, 4, {8.0f, 4.0f, 10.5f, 1.5f, 14.5f, 5.5f, 12.0f, 8.0f}, nullptr, 0},
    // SortFilter
    {Prim::Text, kC, kNone, 0.0f, 0, {4.5f, 4.5f, 6.0f}, "A", 0},
    {Prim::Text, kC, kNone, 0.0f, 0, {4.5f, 11.5f, 6.0f}, "Z", 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {8.0f, 3.0f, 8.0f, 13.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {6.5f, 11.0f, 9.5f, 11.0f, 8.0f, 13.5f}, nullptr, 0},
    {Prim::Shape, kF, kNone, 0.0f, 6, {10.0f, 3.0f, 15.0f, 3.0f, 13.0f, 7.5f, 13.0f, 12.0f, 12.0f, 11.0f, 12.0f, 7.5f}, nullptr, 0},
    // FindSelect
    {Prim::Ring, kC, kNone, 0.0f, 0, {6.5f, 6.5f, 4.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.6f, 2, {9.5f, 9.5f, 14.0f, 14.0f}, nullptr, 0},
    // Undo
    {Prim::Curve, kC, kNone, 1.2f, 4, {4.0f, 7.0f, 9.0f, 3.0f, 15.0f, 6.0f, 12.0f, 12.5f}, nullptr, 0},
    {Prim::Shape, kC, kNone, 0.0f, 3, {2.5f, 7.5f, 6.5f, 4.5f, 6.5f, 9.5f}, nullptr, 0},
    // Redo
    {Prim::Curve, kC, kNone, 1.2f, 4, {12.0f, 7.0f, 7.0f, 3.0f, 1.0f, 6.0f, 4.0f, 12.5f}, nullptr, 0},
    {Prim::Shape, kC, kNone, 0.0f, 3, {13.5f, 7.5f, 9.5f, 4.5f, 9.5f, 9.5f}, nullptr, 0},
    // Save
    {Prim::Box, kNone, kC, 0.0f, 0, {2.5f, 2.5f, 11.0f, 11.0f}, nullptr, 0},
    {Prim::Box, kNone, kC, 0.0f, 0, {5.0f, 2.5f, 6.0f, 4.0f}, nullptr, 0},
    {Prim::Box, kNone, kC, 0.0f, 0, {4.5f, 9.0f, 7.0f, 4.5f}, nullptr, 0},
    // Home
    {Prim::Line, kC, kNone, 1.2f, 3, {2.0f, 8.0f, 8.0f, 2.5f, 14.0f, 8.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.2f, 4, {4.0f, 6.5f, 4.0f, 13.5f, 12.0f, 13.5f, 12.0f, 6.5f}, nullptr, 0},
    // More
    {Prim::Dot, kC, kNone, 0.0f, 0, {4.0f, 8.0f, 1.0f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 1.0f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {12.0f, 8.0f, 1.0f}, nullptr, 0},
    // ChevronDown
    {Prim::Line, kC, kNone, 1.2f, 3, {4.5f, 6.5f, 8.0f, 10.0f, 11.5f, 6.5f}, nullptr, 0},
    // ChevronUp
    {Prim::Line, kC, kNone, 1.2f, 3, {4.5f, 10.0f, 8.0f, 6.5f, 11.5f, 10.0f}, nullptr, 0},
    // Close
    {Prim::Line, kC, kNone, 1.3f, 2, {4.0f, 4.0f, 12.0f, 12.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.3f, 2, {12.0f, 4.0f, 4.0f, 12.0f}, nullptr, 0},
    // Check
    {Prim::Line, kC, kNone, 1.3f, 3, {3.0f, 8.5f, 6.5f, 12.0f, 13.0f, 4.5f}, nullptr, 0},
    // Formula
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 10.5f}, "fx", 2},
    // Plus
    {Prim::Line, kC, kNone, 1.3f, 2, {8.0f, 3.0f, 8.0f, 13.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.3f, 2, {3.0f, 8.0f, 13.0f, 8.0f}, nullptr, 0},
    // ChevronLeft
    {Prim::Line, kC, kNone, 1.2f, 3, {10.0f, 4.0f, 6.0f, 8.0f, 10.0f, 12.0f}, nullptr, 0},
    // ChevronRight
    {Prim::Line, kC, kNone, 1.2f, 3, {6.0f, 4.0f, 10.0f, 8.0f, 6.0f, 12.0f}, nullptr, 0},
    // NormalView
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 2.5f, 12.0f, 11.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {6.0f, 2.5f, 6.0f, 13.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {10.0f, 2.5f, 10.0f, 13.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 6.2f, 14.0f, 6.2f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 9.8f, 14.0f, 9.8f}, nullptr, 0},
    // PageLayoutView
    {Prim::Box, kNone, kC, 0.0f, 0, {3.5f, 1.5f, 9.0f, 13.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 5.0f, 10.5f, 5.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 7.5f, 10.5f, 7.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 10.0f, 10.5f, 10.0f}, nullptr, 0},
    // PageBreakPreview
    {Prim::Box, kNone, kC, 0.0f, 0, {2.5f, 2.0f, 11.0f, 12.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.6f, 2, {2.5f, 8.0f, 13.5f, 8.0f}, nullptr, 0},
    // Minus
    {Prim::Line, kC, kNone, 1.3f, 2, {3.0f, 8.0f, 13.0f, 8.0f}, nullptr, 0},
    // Table
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {2.0f, 2.5f, 12.0f, 11.0f}, nullptr, 0},
    {Prim::Box, ink(0x2B7CD3), kNone, 0.0f, 0, {2.0f, 2.5f, 12.0f, 3.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {6.0f, 2.5f, 6.0f, 13.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 9.5f, 14.0f, 9.5f}, nullptr, 0},
    // PivotTable
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {2.0f, 2.5f, 12.0f, 11.0f}, nullptr, 0},
    {Prim::Box, ink(0x107C41), kNone, 0.0f, 0, {2.0f, 2.5f, 12.0f, 3.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {6.0f, 2.5f, 6.0f, 13.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 9.5f, 14.0f, 9.5f}, nullptr, 0},
    {Prim::Shape, ink(0xE87D2B), kNone, 0.0f, 3, {9.0f, 7.0f, 12.5f, 7.0f, 12.5f, 10.5f}, nullptr, 0},
    // Chart
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 14.0f, 14.0f, 14.0f}, nullptr, 0},
    {Prim::Box, ink(0x2B7CD3), kNone, 0.0f, 0, {3.0f, 8.0f, 2.5f, 6.0f}, nullptr, 0},
    {Prim::Box, ink(0x107C41), kNone, 0.0f, 0, {6.8f, 4.0f, 2.5f, 10.0f}, nullptr, 0},
    {Prim::Box, ink(0xE87D2B), kNone, 0.0f, 0, {10.6f, 6.0f, 2.5f, 8.0f}, nullptr, 0},
    // ColumnChart
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 14.0f, 14.0f, 14.0f}, nullptr, 0},
    {Prim::Box, ink(0x2B7CD3), kNone, 0.0f, 0, {3.0f, 8.0f, 2.5f, 6.0f}, nullptr, 0},
    {Prim::Box, ink(0x107C41), kNone, 0.0f, 0, {6.8f, 4.0f, 2.5f, 10.0f}, nullptr, 0},
    {Prim::Box, ink(0xE87D2B), kNone, 0.0f, 0, {10.6f, 6.0f, 2.5f, 8.0f}, nullptr, 0},
    // LineChart
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 14.0f, 14.0f, 14.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.5f, 4, {2.0f, 11.0f, 5.5f, 7.0f, 8.5f, 9.5f, 13.5f, 3.5f}, nullptr, 0},
    // PieChart
    {Prim::Dot, ink(0x2B7CD3), kNone, 0.0f, 0, {8.0f, 8.0f, 6.0f}, nullptr, 0},
    {Prim::Shape, ink(0xE87D2B), kNone, 0.0f, 4, {8.0f, 8.0f, 8.0f, 2.0f, 12.0f, 3.4f, 14.0f, 8.0f}, nullptr, 0},
    // Scatter
    {Prim::Line, kC, kNone, 1.15f, 3, {2.0f, 2.0f, 2.0f, 14.0f, 14.0f, 14.0f}, nullptr, 0},
    {Prim::Dot, ink(0x2B7CD3), kNone, 0.0f, 0, {5.0f, 11.0f, 1.1f}, nullptr, 0},
    {Prim::Dot, ink(0x2B7CD3), kNone, 0.0f, 0, {7.0f, 8.0f, 1.1f}, nullptr, 0},
    {Prim::Dot, ink(0x2B7CD3), kNone, 0.0f, 0, {9.5f, 9.5f, 1.1f}, nullptr, 0},
    {Prim::Dot, ink(0x2B7CD3), kNone, 0.0f, 0, {11.0f, 5.0f, 1.1f}, nullptr, 0},
    {Prim::Dot, ink(0x2B7CD3), kNone, 0.0f, 0, {13.0f, 4.0f, 1.1f}, nullptr, 0},
    // Picture
    {Prim::Box, ink(0xD6E6F7), kC, 0.0f, 0, {2.0f, 3.0f, 12.0f, 10.0f}, nullptr, 0},
    {Prim::Shape, ink(0x107C41), kNone, 0.0f, 5, {3.0f, 12.0f, 7.0f, 7.0f, 10.0f, 10.0f, 11.5f, 8.5f, 13.0f, 12.0f}, nullptr, 0},
    {Prim::Dot, ink(0xF2C32E), kNone, 0.0f, 0, {11.0f, 5.5f, 1.2f}, nullptr, 0},
    // Shapes
    {Prim::Dot, ink(0x2B7CD3), kNone, 0.0f, 0, {5.5f, 5.5f, 3.5f}, nullptr, 0},
    {Prim::Box, ink(0xE87D2B), kNone, 0.0f, 0, {7.0f, 7.0f, 7.0f, 7.0f}, nullptr, 0},
    // Link
    {Prim::Line, kC, kNone, 1.2f, 2, {6.0f, 10.0f, 10.0f, 6.0f}, nullptr, 0},
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 8.0f, 6.0f, 4.0f}, nullptr, 0},
    {Prim::Box, kNone, kC, 0.0f, 0, {8.0f, 4.0f, 6.0f, 4.0f}, nullptr, 0},
    // Comment
    {Prim::Shape, ink(0xFFFFFF), kNone, 0.0f, 4, {2.0f, 3.0f, 14.0f, 3.0f, 14.0f, 11.0f, 2.0f, 11.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.1f, 8, {2.0f, 3.0f, 14.0f, 3.0f, 14.0f, 11.0f, 7.0f, 11.0f, 4.0f, 14.0f, 4.0f, 11.0f, 2.0f, 11.0f, 2.0f, 3.0f}, nullptr, 0},
    // Note
    {Prim::Shape, ink(0xFFF2A8), kNone, 0.0f, 4, {2.0f, 3.0f, 14.0f, 3.0f, 14.0f, 11.0f, 2.0f, 11.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.1f, 8, {2.0f, 3.0f, 14.0f, 3.0f, 14.0f, 11.0f, 7.0f, 11.0f, 4.0f, 14.0f, 4.0f, 11.0f, 2.0f, 11.0f, 2.0f, 3.0f}, nullptr, 0},
    // TextBox
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 3.0f, 12.0f, 10.0f}, nullptr, 0},
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 8.0f}, "A", 0},
    // Symbol
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 12.0f}, "\xce""\xa9""", 0},
    // Sparklines
    {Prim::Line, kF, kNone, 1.15f, 2, {2.0f, 14.0f, 14.0f, 14.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.5f, 4, {2.0f, 11.0f, 5.5f, 7.0f, 8.5f, 9.5f, 13.5f, 3.5f}, nullptr, 0},
    // Checkbox
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 2.0f, 12.0f, 12.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.4f, 3, {4.5f, 8.0f, 7.0f, 10.5f, 11.5f, 5.0f}, nullptr, 0},
    // InsertFunction
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 11.0f}, "fx", 2},
    // DefineName
    {Prim::Box, kNone, kC, 0.0f, 0, {1.5f, 4.0f, 13.0f, 8.0f}, nullptr, 0},
    {Prim::Text, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 8.0f}, "ab", 0},
    // Trace
    {Prim::Dot, ink(0x2B7CD3), kNone, 0.0f, 0, {4.0f, 12.0f, 1.6f}, nullptr, 0},
    {Prim::Dot, ink(0x2B7CD3), kNone, 0.0f, 0, {12.0f, 4.0f, 1.6f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.2f, 2, {5.0f, 11.0f, 11.0f, 5.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {12.5f, 3.5f, 9.0f, 4.5f, 11.5f, 7.0f}, nullptr, 0},
    // Calculator
    {Prim::Box, kNone, kC, 0.0f, 0, {3.0f, 1.5f, 10.0f, 13.0f}, nullptr, 0},
    {Prim::Box, kF, kNone, 0.0f, 0, {4.5f, 3.0f, 7.0f, 3.0f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {5.5f, 8.5f, 0.8f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {8.0f, 8.5f, 0.8f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {10.5f, 8.5f, 0.8f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {5.5f, 11.5f, 0.8f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {8.0f, 11.5f, 0.8f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {10.5f, 11.5f, 0.8f}, nullptr, 0},
    // Filter
    {Prim::Shape, kC, kNone, 0.0f, 6, {2.0f, 3.0f, 14.0f, 3.0f, 9.5f, 8.5f, 9.5f, 13.5f, 6.5f, 12.0f, 6.5f, 8.5f}, nullptr, 0},
    // SortAscending
    {Prim::Text, kC, kNone, 0.0f, 0, {5.0f, 4.5f, 6.5f}, "A", 0},
    {Prim::Text, kC, kNone, 0.0f, 0, {5.0f, 11.5f, 6.5f}, "Z", 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {11.0f, 2.5f, 11.0f, 13.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {9.0f, 11.0f, 13.0f, 11.0f, 11.0f, 14.0f}, nullptr, 0},
    // SortDescending
    {Prim::Text, kC, kNone, 0.0f, 0, {5.0f, 4.5f, 6.5f}, "Z", 0},
    {Prim::Text, kC, kNone, 0.0f, 0, {5.0f, 11.5f, 6.5f}, "A", 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {11.0f, 2.5f, 11.0f, 13.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {9.0f, 11.0f, 13.0f, 11.0f, 11.0f, 14.0f}, nullptr, 0},
    // RemoveDuplicates
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {2.0f, 2.0f, 9.0f, 4.0f}, nullptr, 0},
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {5.0f, 7.0f, 9.0f, 4.0f}, nullptr, 0},
    {Prim::Line, ink(0xD13B2F), kNone, 1.4f, 2, {9.0f, 12.0f, 14.0f, 15.0f}, nullptr, 0},
    {Prim::Line, ink(0xD13B2F), kNone, 1.4f, 2, {14.0f, 12.0f, 9.0f, 15.0f}, nullptr, 0},
    // TextToColumns
    {Prim::Box, kNone, kC, 0.0f, 0, {1.5f, 3.0f, 5.5f, 10.0f}, nullptr, 0},
    {Prim::Box, kNone, kC, 0.0f, 0, {9.0f, 3.0f, 5.5f, 10.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {7.0f, 6.0f, 9.0f, 8.0f, 7.0f, 10.0f}, nullptr, 0},
    // Validation
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 3.0f, 12.0f, 10.0f}, nullptr, 0},
    {Prim::Line, ink(0x107C41), kNone, 1.4f, 3, {4.0f, 8.0f, 6.5f, 10.5f, 11.5f, 5.5f}, nullptr, 0},
    // Group
    {Prim::Line, kC, kNone, 1.15f, 3, {3.0f, 3.0f, 3.0f, 13.0f, 6.0f, 13.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {7.0f, 4.0f, 14.0f, 4.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {7.0f, 7.0f, 14.0f, 7.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {7.0f, 10.0f, 14.0f, 10.0f}, nullptr, 0},
    {Prim::Text, ink(0x2B7CD3), kNone, 0.0f, 0, {3.0f, 2.5f, 6.0f}, "+", 1},
    // Ungroup
    {Prim::Line, kC, kNone, 1.15f, 3, {3.0f, 3.0f, 3.0f, 13.0f, 6.0f, 13.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {7.0f, 4.0f, 14.0f, 4.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {7.0f, 7.0f, 14.0f, 7.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {7.0f, 10.0f, 14.0f, 10.0f}, nullptr, 0},
    {Prim::Text, ink(0x2B7CD3), kNone, 0.0f, 0, {3.0f, 2.5f, 6.0f}, "\xe2""\x88""\x92""", 1},
    // Subtotal
    {Prim::Line, kC, kNone, 1.15f, 3, {3.0f, 3.0f, 3.0f, 13.0f, 6.0f, 13.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {7.0f, 4.0f, 14.0f, 4.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {7.0f, 7.0f, 14.0f, 7.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {7.0f, 10.0f, 14.0f, 10.0f}, nullptr, 0},
    {Prim::Text, ink(0x2B7CD3), kNone, 0.0f, 0, {11.0f, 13.0f, 6.0f}, "\xce""\xa3""", 0},
    // Lock
    {Prim::Box, ink(0xF2C32E), kC, 0.0f, 0, {3.5f, 7.0f, 9.0f, 7.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.2f, 5, {5.5f, 7.0f, 5.5f, 4.5f, 8.0f, 2.5f, 10.5f, 4.5f, 10.5f, 7.0f}, nullptr, 0},
    // SpellCheck
    {Prim::Text, kC, kNone, 0.0f, 0, {7.0f, 6.0f, 7.0f}, "abc", 0},
    {Prim::Line, ink(0x107C41), kNone, 1.4f, 3, {4.0f, 11.0f, 6.5f, 13.5f, 12.0f, 8.5f}, nullptr, 0},
    // FreezePanes
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 2.5f, 12.0f, 11.0f}, nullptr, 0},
    {Prim::Box, ink(0xD6E6F7), kNone, 0.0f, 0, {2.0f, 2.5f, 12.0f, 3.0f}, nullptr, 0},
    {Prim::Box, ink(0xD6E6F7), kNone, 0.0f, 0, {2.0f, 2.5f, 3.5f, 11.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.2f, 2, {2.0f, 5.5f, 14.0f, 5.5f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.2f, 2, {5.5f, 2.5f, 5.5f, 13.5f}, nullptr, 0},
    // Zoom
    {Prim::Ring, kC, kNone, 0.0f, 0, {6.5f, 6.5f, 4.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.6f, 2, {9.5f, 9.5f, 14.0f, 14.0f}, nullptr, 0},
    // Theme
    {Prim::Box, ink(0x2B7CD3), kNone, 0.0f, 0, {2.0f, 2.0f, 5.5f, 5.5f}, nullptr, 0},
    {Prim::Box, ink(0xE87D2B), kNone, 0.0f, 0, {8.5f, 2.0f, 5.5f, 5.5f}, nullptr, 0},
    {Prim::Box, ink(0x107C41), kNone, 0.0f, 0, {2.0f, 8.5f, 5.5f, 5.5f}, nullptr, 0},
    {Prim::Box, ink(0x8855C8), kNone, 0.0f, 0, {8.5f, 8.5f, 5.5f, 5.5f}, nullptr, 0},
    // Margins
    {Prim::Box, kNone, kC, 0.0f, 0, {3.0f, 1.5f, 10.0f, 13.0f}, nullptr, 0},
    {Prim::Box, kNone, ink(0x2B7CD3), 0.0f, 0, {5.0f, 3.5f, 6.0f, 9.0f}, nullptr, 0},
    // PageOrientation
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 4.0f, 8.0f, 10.0f}, nullptr, 0},
    {Prim::Box, ink(0xFFFFFF), ink(0x2B7CD3), 0.0f, 0, {6.0f, 2.0f, 8.0f, 6.0f}, nullptr, 0},
    // RightToLeft
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 2.5f, 12.0f, 8.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {6.0f, 2.5f, 6.0f, 10.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {10.0f, 2.5f, 10.0f, 10.5f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.4f, 2, {13.5f, 13.0f, 4.5f, 13.0f}, nullptr, 0},
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 3, {2.0f, 13.0f, 5.0f, 10.5f, 5.0f, 15.5f}, nullptr, 0},
    // PaperSize
    {Prim::Box, kNone, kC, 0.0f, 0, {3.5f, 1.5f, 9.0f, 13.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 5.0f, 10.5f, 5.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 7.5f, 10.5f, 7.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 10.0f, 10.5f, 10.0f}, nullptr, 0},
    // PrintArea
    {Prim::Box, kNone, kF, 0.0f, 0, {2.5f, 2.5f, 11.0f, 11.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.4f, 5, {4.0f, 4.0f, 11.0f, 4.0f, 11.0f, 10.0f, 4.0f, 10.0f, 4.0f, 4.0f}, nullptr, 0},
    // Console
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 2.0f, 12.0f, 12.0f}, nullptr, 0},
    {Prim::Line, ink(0x107C41), kNone, 1.3f, 3, {4.5f, 6.0f, 7.0f, 8.0f, 4.5f, 10.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {8.0f, 10.5f, 11.5f, 10.5f}, nullptr, 0},
    // Pen
    {Prim::Shape, ink(0x2B7CD3), kNone, 0.0f, 5, {3.0f, 13.0f, 4.0f, 10.0f, 11.0f, 3.0f, 13.0f, 5.0f, 6.0f, 12.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {3.0f, 13.0f, 4.0f, 10.0f}, nullptr, 0},
    // Share
    {Prim::Line, kC, kNone, 1.2f, 4, {4.0f, 7.0f, 4.0f, 13.0f, 12.0f, 13.0f, 12.0f, 7.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.2f, 2, {8.0f, 10.0f, 8.0f, 2.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.2f, 3, {5.5f, 5.0f, 8.0f, 2.5f, 10.5f, 5.0f}, nullptr, 0},
    // Search
    {Prim::Ring, kC, kNone, 0.0f, 0, {6.5f, 6.5f, 4.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.6f, 2, {9.5f, 9.5f, 14.0f, 14.0f}, nullptr, 0},
    // Settings
    {Prim::Ring, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 5.0f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 2.0f}, nullptr, 0},
    // DarkMode
    {Prim::Ring, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 5.5f}, nullptr, 0},
    {Prim::HalfDisc, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 5.5f}, nullptr, 0},
    // Sheet
    {Prim::Box, kNone, kC, 0.0f, 0, {2.0f, 2.5f, 12.0f, 11.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {6.0f, 2.5f, 6.0f, 13.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {10.0f, 2.5f, 10.0f, 13.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 6.2f, 14.0f, 6.2f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {2.0f, 9.8f, 14.0f, 9.8f}, nullptr, 0},
    // SheetList
    {Prim::Box, kC, kNone, 0.0f, 0, {2.5f, 3.0f, 2.0f, 2.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {6.5f, 4.0f, 13.5f, 4.0f}, nullptr, 0},
    {Prim::Box, kC, kNone, 0.0f, 0, {2.5f, 7.0f, 2.0f, 2.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {6.5f, 8.0f, 13.5f, 8.0f}, nullptr, 0},
    {Prim::Box, kC, kNone, 0.0f, 0, {2.5f, 11.0f, 2.0f, 2.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 2, {6.5f, 12.0f, 13.5f, 12.0f}, nullptr, 0},
    // Book
    {Prim::Box, ink(0x107C41), kNone, 0.0f, 0, {2.0f, 2.0f, 12.0f, 12.0f}, nullptr, 0},
    {Prim::Box, ink(0xFFFFFF), kNone, 0.0f, 0, {4.0f, 4.0f, 8.0f, 8.0f}, nullptr, 0},
    {Prim::Line, ink(0x107C41), kNone, 1.15f, 2, {8.0f, 4.0f, 8.0f, 12.0f}, nullptr, 0},
    {Prim::Line, ink(0x107C41), kNone, 1.15f, 2, {4.0f, 8.0f, 12.0f, 8.0f}, nullptr, 0},
    // Folder
    {Prim::Shape, ink(0xF2C32E), kNone, 0.0f, 6, {1.5f, 4.0f, 6.0f, 4.0f, 7.5f, 5.5f, 14.5f, 5.5f, 14.5f, 13.0f, 1.5f, 13.0f}, nullptr, 0},
    // Header
    {Prim::Box, kNone, kC, 0.0f, 0, {3.5f, 1.5f, 9.0f, 13.0f}, nullptr, 0},
    {Prim::Box, ink(0x2B7CD3), kNone, 0.0f, 0, {4.5f, 2.5f, 7.0f, 2.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 7.0f, 10.5f, 7.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 9.5f, 10.5f, 9.5f}, nullptr, 0},
    // Footer
    {Prim::Box, kNone, kC, 0.0f, 0, {3.5f, 1.5f, 9.0f, 13.0f}, nullptr, 0},
    {Prim::Box, ink(0x2B7CD3), kNone, 0.0f, 0, {4.5f, 11.0f, 7.0f, 2.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 4.5f, 10.5f, 4.5f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.5f, 7.0f, 10.5f, 7.0f}, nullptr, 0},
    // PageNumber
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {2.5f, 3.0f, 8.5f, 12.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {5.3f, 6.5f, 4.8f, 12.5f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {8.3f, 6.5f, 7.8f, 12.5f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {4.0f, 8.4f, 9.6f, 8.4f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {3.8f, 10.8f, 9.4f, 10.8f}, nullptr, 0},
    // PageCount
    {Prim::Box, kNone, kF, 0.0f, 0, {5.5f, 1.0f, 8.5f, 11.5f}, nullptr, 0},
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {2.5f, 3.0f, 8.5f, 12.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {5.3f, 6.5f, 4.8f, 12.5f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {8.3f, 6.5f, 7.8f, 12.5f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {4.0f, 8.4f, 9.6f, 8.4f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 2, {3.8f, 10.8f, 9.4f, 10.8f}, nullptr, 0},
    // Date
    {Prim::Box, ink(0xFFFFFF), kC, 0.0f, 0, {2.0f, 3.0f, 12.0f, 11.0f}, nullptr, 0},
    {Prim::Box, ink(0x2B7CD3), kNone, 0.0f, 0, {2.0f, 3.0f, 12.0f, 3.0f}, nullptr, 0},
    {Prim::Box, kC, kNone, 0.0f, 0, {3.9f, 7.9f, 1.4f, 1.4f}, nullptr, 0},
    {Prim::Box, kC, kNone, 0.0f, 0, {6.9f, 7.9f, 1.4f, 1.4f}, nullptr, 0},
    {Prim::Box, kC, kNone, 0.0f, 0, {9.9f, 7.9f, 1.4f, 1.4f}, nullptr, 0},
    {Prim::Box, kC, kNone, 0.0f, 0, {3.9f, 10.9f, 1.4f, 1.4f}, nullptr, 0},
    {Prim::Box, kC, kNone, 0.0f, 0, {6.9f, 10.9f, 1.4f, 1.4f}, nullptr, 0},
    // Time
    {Prim::Ring, kC, kNone, 1.15f, 0, {8.0f, 8.0f, 6.0f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.15f, 3, {8.0f, 4.5f, 8.0f, 8.0f, 10.8f, 9.6f}, nullptr, 0},
    // FileName
    {Prim::Shape, ink(0xFFFFFF), kNone, 0.0f, 5, {3.0f, 1.5f, 10.0f, 1.5f, 13.0f, 4.5f, 13.0f, 14.5f, 3.0f, 14.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 6, {3.0f, 1.5f, 10.0f, 1.5f, 13.0f, 4.5f, 13.0f, 14.5f, 3.0f, 14.5f, 3.0f, 1.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.15f, 3, {10.0f, 1.5f, 10.0f, 4.5f, 13.0f, 4.5f}, nullptr, 0},
    {Prim::Line, ink(0x2B7CD3), kNone, 1.4f, 2, {5.0f, 9.0f, 11.0f, 9.0f}, nullptr, 0},
    {Prim::Line, kF, kNone, 1.15f, 2, {5.0f, 11.5f, 9.0f, 11.5f}, nullptr, 0},
    // Back
    {Prim::Ring, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.2f, 2, {11.5f, 8.0f, 4.8f, 8.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.2f, 3, {7.5f, 5.3f, 4.8f, 8.0f, 7.5f, 10.7f}, nullptr, 0},
    // New
    {Prim::Line, kC, kNone, 1.1f, 8, {9.5f, 1.5f, 3.5f, 1.5f, 3.5f, 14.5f, 12.5f, 14.5f, 12.5f, 4.5f, 9.5f, 1.5f, 9.5f, 4.5f, 12.5f, 4.5f}, nullptr, 0},
    // Open
    {Prim::Line, kC, kNone, 1.1f, 6, {13.0f, 6.5f, 13.0f, 4.5f, 7.5f, 4.5f, 6.0f, 3.0f, 1.5f, 3.0f, 1.5f, 13.0f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.1f, 5, {1.5f, 13.0f, 4.0f, 7.0f, 15.0f, 7.0f, 12.5f, 13.0f, 1.5f, 13.0f}, nullptr, 0},
    // Info
    {Prim::Ring, kC, kNone, 0.0f, 0, {8.0f, 8.0f, 6.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.3f, 2, {8.0f, 7.0f, 8.0f, 11.8f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {8.0f, 4.8f, 0.8f}, nullptr, 0},
    // Print
    {Prim::Line, kC, kNone, 1.1f, 4, {4.5f, 5.5f, 4.5f, 1.5f, 11.5f, 1.5f, 11.5f, 5.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.1f, 6, {4.0f, 11.5f, 1.5f, 11.5f, 1.5f, 5.5f, 14.5f, 5.5f, 14.5f, 11.5f, 12.0f, 11.5f}, nullptr, 0},
    {Prim::Line, kC, kNone, 1.1f, 5, {4.5f, 9.0f, 4.5f, 14.5f, 11.5f, 14.5f, 11.5f, 9.0f, 4.5f, 9.0f}, nullptr, 0},
    {Prim::Dot, kC, kNone, 0.0f, 0, {12.3f, 7.6f, 0.6f}, nullptr, 0},
};

// Entry i is the index in `kOps` of kind i's first shape, and entry i + 1 is where its run ends,
// so there is one entry more than there are kinds and the last, 363, is the total number of
// shapes. Cut, the second kind, runs from 6 up to but not including 10, its two rings and two
// lines. The values must never decrease and must follow the rows above: one more shape in Cut
// would turn 10 and every later entry up by one, otherwise each later kind would begin with its
// predecessor's last shape. A kind inserted in the middle needs its own entry at the same
// position.
constexpr std::uint16_t kStarts[] = {0, 6, 10, 12, 15, 16, 17, 19, 21, 25, 28, 29, 33, 36, 40, 44, 48, 52, 55, 60, 65, 70, 74, 75, 76, 77, 81, 85, 89, 94, 98, 105, 111, 116, 117, 120, 122, 127, 129, 131, 133, 136, 138, 141, 142, 143, 145, 146, 147, 149, 150, 151, 156, 160, 162, 163, 167, 172, 176, 180, 182, 184, 190, 193, 195, 198, 200, 202, 204, 205, 207, 209, 210, 212, 216, 224, 225, 229, 233, 237, 240, 242, 247, 252, 257, 259, 261, 266, 268, 272, 274, 276, 281, 285, 287, 290, 292, 295, 297, 299, 301, 306, 312, 316, 317, 321, 325, 330, 336, 343, 345, 350, 353, 354, 356, 359, 363};

}  // namespace

// Takes constant time and copies nothing: the span views `kOps`, which is static, so it stays
// valid for the whole run and may be kept by the caller. `paint_icon` walks it in order. Two equal
// neighbours in `kStarts` would give an empty span, and the icon would then draw nothing.
std::span<const IconOp> icon_ops(IconKind kind) noexcept {
  // The enumerator's value is the index, so the order of `IconKind` must be the order of the runs.
  // Reordering the enum without the table would compile and show the wrong drawings. The kind must
  // be one that the table covers, because the next line reads entry i + 1 as well.
  const auto i = static_cast<std::size_t>(kind);
  // `subspan` takes an offset and a count, not an end, hence the subtraction. For Print, the last
  // run, the entries are 359 and 363: offset 359 and count 4, its three outlines and one dot. The
  // closing total in `kStarts` is what lets this last kind use the same formula as the others,
  // with no special case.
  return std::span<const IconOp>(kOps).subspan(kStarts[i], kStarts[i + 1] - kStarts[i]);
}

}  // namespace tabulon::ui::icons
