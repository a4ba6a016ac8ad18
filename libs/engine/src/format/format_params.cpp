#include "format/format_params.hpp"

namespace tabulon::engine::format {

const jsonbook::RecordSpec& TargetParams::record_spec() {
  using P = TargetParams;
  static const jsonbook::RecordTable table(
      "TargetParams", {param<&P::range>("range"), param<&P::cell>("cell"), param<&P::sheet>("sheet")});
  return table.spec();
}

const jsonbook::RecordSpec& ToggleParams::record_spec() {
  using P = ToggleParams;
  static const jsonbook::RecordTable table("ToggleParams", {param<&P::range>("range"), param<&P::cell>("cell"),
                                                            param<&P::sheet>("sheet"), param<&P::on>("on")});
  return table.spec();
}

const jsonbook::RecordSpec& UnderlineParams::record_spec() {
  using P = UnderlineParams;
  static const jsonbook::RecordTable table(
      "UnderlineParams", {param<&P::range>("range"), param<&P::cell>("cell"), param<&P::sheet>("sheet"),
                          param<&P::on>("on"), param<&P::style>("style")});
  return table.spec();
}

const jsonbook::RecordSpec& ColorParams::record_spec() {
  using P = ColorParams;
  static const jsonbook::RecordTable table("ColorParams", {param<&P::range>("range"), param<&P::cell>("cell"),
                                                           param<&P::sheet>("sheet"), param<&P::color>("color")});
  return table.spec();
}

const jsonbook::RecordSpec& NameParams::record_spec() {
  using P = NameParams;
  static const jsonbook::RecordTable table("NameParams", {param<&P::range>("range"), param<&P::cell>("cell"),
                                                          param<&P::sheet>("sheet"), param<&P::name>("name")});
  return table.spec();
}

const jsonbook::RecordSpec& FontSizeParams::record_spec() {
  using P = FontSizeParams;
  static const jsonbook::RecordTable table("FontSizeParams", {param<&P::range>("range"), param<&P::cell>("cell"),
                                                              param<&P::sheet>("sheet"), param<&P::size>("size")});
  return table.spec();
}

const jsonbook::RecordSpec& OrientationParams::record_spec() {
  using P = OrientationParams;
  static const jsonbook::RecordTable table(
      "OrientationParams",
      {param<&P::range>("range"), param<&P::cell>("cell"), param<&P::sheet>("sheet"), param<&P::angle>("angle")});
  return table.spec();
}

const jsonbook::RecordSpec& FormatCellsParams::record_spec() {
  using P = FormatCellsParams;
  static const jsonbook::RecordTable table(
      "FormatCellsParams",
      {param<&P::range>("range"), param<&P::cell>("cell"), param<&P::sheet>("sheet"), param<&P::style>("style")});
  return table.spec();
}

}  // namespace tabulon::engine::format
