// Forward declarations of the workbook model's main types, for headers that only
// pass them by reference or pointer.
//
//   #include "tabulon/model/fwd.hpp"
//   void draw(const tabulon::model::Sheet& sheet, const tabulon::model::StyleTable& styles);
//   double total(const tabulon::model::CellStore& cells);
#pragma once

namespace tabulon::model {

template <class T>
class CowPtr;
class Band;
class CellStore;
class Color;
class StyleTable;
struct Cell;
struct Formula;
struct PasswordHash;
struct Passthrough;
struct Sheet;
struct Style;
struct Theme;
struct Workbook;

}  // namespace tabulon::model
