// Prints the grid layout the headless App gives for a window size, a workbook and a zoom, so
// that the window test can compare the real program's layout with it.
//   grid_layout_probe WIDTH HEIGHT FILE PERCENT CELL...
//   → {"grid":[x,y,w,h],"cells":{"B2":[x,y],...}}
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tabulon/ui/app.hpp"
#include "tabulon/ui/headless_platform.hpp"

int main(int argc, char** argv) {
  using namespace tabulon;
  if (argc < 5) {
    std::fprintf(stderr, "usage: grid_layout_probe WIDTH HEIGHT FILE PERCENT CELL...\n");
    return 2;
  }
  ui::HeadlessPlatform platform;
  platform.size = ui::Size{std::strtof(argv[1], nullptr), std::strtof(argv[2], nullptr)};
  ui::App app(engine::Engine{}, ui::HostCallbacks{});
  for (int i = 0; i < 2; ++i) platform.run_frame(app);
  app.open_workbook_path(argv[3]);
  if (!app.engine.run("view.zoom", engine::JsonValue{{"percent", std::atoi(argv[4])}})) return 1;
  for (int i = 0; i < 3; ++i) platform.run_frame(app);
  if (!app.grid_panel.cells_rect) return 1;
  engine::JsonValue cells = engine::JsonValue::object();
  for (int i = 5; i < argc; ++i) {
    const auto cell = core::CellRef::parse_a1(argv[i]);
    if (!cell) return 2;
    const auto centre = app.cell_screen_center(cell->row, cell->col);
    if (!centre) return 1;
    cells[argv[i]] = engine::JsonValue::array({centre->first, centre->second});
  }
  const ui::Rect& r = *app.grid_panel.cells_rect;
  const engine::JsonValue out{{"grid", engine::JsonValue::array({r.x, r.y, r.width, r.height})}, {"cells", cells}};
  std::printf("%s\n", out.dump().c_str());
  return 0;
}
