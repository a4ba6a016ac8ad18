#include "cmd/format/format_params.hpp"

namespace tabulon::engine::format {

const jsonbook::RecordSpec& TargetParams::record_spec() {
  using P = TargetParams;
  return describe_params<P>("TargetParams", target_params<P>());
}

const jsonbook::RecordSpec& ToggleParams::record_spec() {
  using P = ToggleParams;
  return describe_params<P>("ToggleParams", target_params<P>(), {param<&P::on>("on")});
}

const jsonbook::RecordSpec& UnderlineParams::record_spec() {
  using P = UnderlineParams;
  return describe_params<P>("UnderlineParams", target_params<P>(), {param<&P::on>("on"), param<&P::style>("style")});
}

const jsonbook::RecordSpec& ColorParams::record_spec() {
  using P = ColorParams;
  return describe_params<P>("ColorParams", target_params<P>(), {param<&P::color>("color")});
}

const jsonbook::RecordSpec& NameParams::record_spec() {
  using P = NameParams;
  return describe_params<P>("NameParams", target_params<P>(), {param<&P::name>("name")});
}

const jsonbook::RecordSpec& FontSizeParams::record_spec() {
  using P = FontSizeParams;
  return describe_params<P>("FontSizeParams", target_params<P>(), {param<&P::size>("size")});
}

const jsonbook::RecordSpec& OrientationParams::record_spec() {
  using P = OrientationParams;
  return describe_params<P>("OrientationParams", target_params<P>(), {param<&P::angle>("angle")});
}

const jsonbook::RecordSpec& FormatCellsParams::record_spec() {
  using P = FormatCellsParams;
  return describe_params<P>("FormatCellsParams", target_params<P>(), {param<&P::style>("style")});
}

const jsonbook::RecordSpec& NumberFormatParams::record_spec() {
  using P = NumberFormatParams;
  return describe_params<P>("NumberFormatParams", target_params<P>(), {param<&P::code>("code"),
                                                                       param<&P::format>("format")});
}

const jsonbook::RecordSpec& AccountingParams::record_spec() {
  using P = AccountingParams;
  return describe_params<P>("AccountingParams", target_params<P>(), {param<&P::symbol>("symbol")});
}

const jsonbook::RecordSpec& BorderParams::record_spec() {
  using P = BorderParams;
  return describe_params<P>("BorderParams", target_params<P>(), {param<&P::preset>("preset"), param<&P::style>("style"),
                                                                 param<&P::color>("color")});
}

const jsonbook::RecordSpec& RowsParams::record_spec() {
  using P = RowsParams;
  static const jsonbook::RecordTable table("RowsParams", {param<&P::rows>("rows")});
  return table.spec();
}

const jsonbook::RecordSpec& ColsParams::record_spec() {
  using P = ColsParams;
  static const jsonbook::RecordTable table("ColsParams", {param<&P::cols>("cols")});
  return table.spec();
}

const jsonbook::RecordSpec& RowHeightParams::record_spec() {
  using P = RowHeightParams;
  static const jsonbook::RecordTable table("RowHeightParams", {param<&P::rows>("rows"), param<&P::height>("height")});
  return table.spec();
}

const jsonbook::RecordSpec& ColumnWidthParams::record_spec() {
  using P = ColumnWidthParams;
  static const jsonbook::RecordTable table(
      "ColumnWidthParams", {param<&P::cols>("cols"), param<&P::width>("width"), param<&P::chars>("chars")});
  return table.spec();
}

const jsonbook::RecordSpec& DefaultWidthParams::record_spec() {
  using P = DefaultWidthParams;
  static const jsonbook::RecordTable table("DefaultWidthParams", {param<&P::width>("width")});
  return table.spec();
}

}  // namespace tabulon::engine::format
