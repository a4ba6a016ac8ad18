// The objects module: pictures in and over cells and the sheet background, shapes, icons and
// text boxes, moving, anchoring and deleting objects, arranging them, ink, and links. Rows
// sit beside their handlers: pictures.cpp, shapes.cpp, placement.cpp, links.cpp (the insert
// rows), ink.cpp (the draw rows), arrange.cpp (the arrange rows and the sheet background).
#pragma once

#include <vector>

#include "tabulon/engine/command.hpp"
#include "tabulon/engine/txn.hpp"

namespace tabulon::engine::objects {

[[nodiscard]] std::vector<CommandSpec> objects_command_table();

// Rows of pictures.cpp, shapes.cpp, placement.cpp, links.cpp, ink.cpp and arrange.cpp;
// background_rows is pictures.cpp's sheet background.
/// Objects an edit added to a sheet whose objects keep a stacking order go on top of it
/// (arrange.cpp).
void stack_new_objects_after_edit(Txn& txn, const model::Workbook& old_workbook);

CommandRows picture_rows, shape_rows, placement_rows, link_rows, ink_rows, arrange_rows, background_rows;

}  // namespace tabulon::engine::objects
