// The engine the interface tests start from: one new, empty workbook.
//
//   App app(engine_with_blank_book(), HostCallbacks{});
#pragma once

#include "tabulon/engine/engine.hpp"

namespace tabulon::ui {

inline engine::Engine engine_with_blank_book() {
  engine::Engine engine;
  engine.new_workbook();
  return engine;
}

}  // namespace tabulon::ui
