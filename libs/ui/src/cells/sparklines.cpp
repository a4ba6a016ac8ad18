#include "cells/sparklines.hpp"

#include <vector>

#include "paint/chart_view.hpp"
#include "tabulon/calc/evaluate.hpp"
#include "tabulon/chart/sparkline.hpp"

namespace tabulon::ui::cells {
namespace {

constexpr float kInset = 3.0f;
constexpr std::size_t kMaxValues = 10'000;

std::vector<std::optional<double>> sparkline_values(const CellPaintContext& ctx, const model::Sparkline& spark) {
  const core::Value result =
      calc::evaluate_formula_text(ctx.workbook, ctx.sheet_index, spark.cell.row, spark.cell.col, spark.source);
  std::vector<std::optional<double>> values;
  const auto add = [&values](const core::Value& v) {
    values.push_back(v.is_number() ? std::optional(v.as_number()) : std::nullopt);
  };
  if (result.is_array()) {
    const auto data = result.as_array().data();
    for (std::size_t i = 0; i < data.size() && i < kMaxValues; ++i) add(data[i]);
  } else {
    add(result);
  }
  return values;
}

}  // namespace

void paint_sparklines(paint::Painter& painter, const CellPaintContext& ctx) {
  const grid::Pane& p = ctx.pane;
  for (const model::Sparkline& spark : ctx.sheet.sparklines) {
    const core::CellRef at = spark.cell;
    if (at.row < p.first_row || at.row > p.last_row || at.col < p.first_col || at.col > p.last_col) continue;
    const grid::RectF cell = ctx.geometry.cell_rect(at.row, at.col);
    const grid::RectF box{cell.left + kInset, cell.top + kInset, cell.right - kInset, cell.bottom - kInset};
    if (!(box.width() > 0.0f) || !(box.height() > 0.0f)) continue;
    const std::optional<model::Rgb8> own = spark.color.resolve_rgb(ctx.workbook.theme);
    const chart::Rgba color = own ? chart::Rgba{own->r, own->g, own->b, 255} : chart::rgb(0x2B7CD3);
    const chart::Scene scene =
        chart::sparkline_geometry(spark.kind, sparkline_values(ctx, spark), color, spark.markers, box.width(), box.height());
    paint::chart_view(painter, ImVec2(box.left, box.top), scene, 1.0f);
  }
}

}  // namespace tabulon::ui::cells
