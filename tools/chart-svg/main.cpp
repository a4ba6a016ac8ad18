// chart-svg: writes every chart of an .xlsx workbook as an SVG picture, for developers to look
// at what the chart layout makes of real files. Not part of the product.
//
//   chart-svg book.xlsx out/        # out/<sheet>-<chart>.svg, one per chart
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "svg_scene.hpp"
#include "tabulon/chart/chart.hpp"
#include "tabulon/core/unicode.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"

namespace {

using namespace tabulon;

// Roughly DejaVu Sans' average advance; the pictures are for looking, not measuring.
class AverageMeasure final : public chart::TextMeasure {
 public:
  float text_width(std::string_view text, float size, bool bold) const override {
    return static_cast<float>(core::utf8_length(text)) * size * (bold ? 0.6F : 0.55F);
  }
};

constexpr float kDefaultWidth = 480, kDefaultHeight = 288;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: chart-svg BOOK.xlsx OUTPUT_FOLDER\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "chart-svg: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto imported = xlsx::read_xlsx(bytes.str());
  if (!imported) {
    std::fprintf(stderr, "chart-svg: %s: %s\n", argv[1], imported.error().message.c_str());
    return 1;
  }
  const model::Workbook& book = imported->workbook;
  const std::filesystem::path out = argv[2];
  std::error_code error;
  std::filesystem::create_directories(out, error);
  const AverageMeasure measure;
  int written = 0;
  for (std::size_t s = 0; s < book.sheets.size(); ++s) {
    const auto& charts = book.sheets[s]->charts;
    for (std::size_t c = 0; c < charts.size(); ++c) {
      const model::Chart& chart = charts[c];
      const bool sized = chart.anchor.width >= 1 && chart.anchor.height >= 1;
      const float width = sized ? chart.anchor.width : kDefaultWidth;
      const float height = sized ? chart.anchor.height : kDefaultHeight;
      const chart::Scene scene = chart::layout_chart(chart, chart::build_chart_data(book, s, chart), width, height, measure);
      const std::filesystem::path file = out / (std::to_string(s + 1) + "-" + std::to_string(c + 1) + ".svg");
      std::ofstream svg(file);
      svg << chart::testing::scene_svg(scene, width, height);
      if (!svg.flush()) {
        std::fprintf(stderr, "chart-svg: cannot write %s\n", file.c_str());
        return 1;
      }
      ++written;
    }
  }
  std::printf("%d chart(s) written to %s\n", written, out.c_str());
  return 0;
}
