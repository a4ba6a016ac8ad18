// insert.picture and pageLayout.background: a picture file's bytes placed in a cell (the
// cell's content, checked strictly since the grid draws it inside the cell) or over the
// cells (an anchored picture, read through to its end within the pixels a print or the window
// reduces from). The stored bytes are always the file's own.
#include <algorithm>
#include <memory>

#include "core/checks.hpp"
#include "cmd/objects/object_support.hpp"
#include "cmd/objects/objects_commands.hpp"
#include "helpers/anchor_mode.hpp"
#include "helpers/file_bytes.hpp"
#include "helpers/picture_check.hpp"
#include "tabulon/core/picture.hpp"
#include "tabulon/model/base64.hpp"

namespace tabulon::engine::objects {
namespace {

// Over the cells a file may have 64 MiB, four times what a picture inside a cell may have.
constexpr std::size_t kMaxOverCellsBytes = 67'108'864;
constexpr std::size_t kMaxCellBytes = 16'777'216;
constexpr std::uint32_t kMaxCellSide = 8'192;
// Bounds the area apart from the sides: 8192 x 8192 passes the side limit but is 67,108,864
// pixels, over four times this.
constexpr std::uint64_t kMaxCellPixels = 16'000'000;
// A cell's picture decodes to at most 64 MiB of pixels; the decoder's passing buffers are
// not counted, so a photo of 4000 x 3000 pixels fits.
constexpr core::PictureLimits kCellDecode{kMaxCellSide, kMaxCellPixels, std::uint64_t{64} << 20};
// Also the mark by which pageLayout.background finds its pictures again when it clears them, so
// changing the text would leave backgrounds in already saved workbooks out of its reach.
constexpr std::string_view kBackgroundAlt = "Sheet background";

// Everything is optional, so that an absent field can be told from a given one: no source means
// asking the user, no size means the picture's own, no mode means the default.
struct PictureParams {
  std::optional<std::string> placement;
  std::optional<std::string> base64;
  std::optional<std::string> path;
  std::optional<std::string> mime;
  std::optional<std::string> at;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<std::string> alt;
  std::optional<std::string> mode;
  std::optional<std::string> anchor_mode;
  static const jsonbook::RecordSpec& record_spec() {
    using P = PictureParams;
    return describe_params<P>(
        "PictureParams",
        std::array{param<&P::path>("path"), param<&P::base64>("base64"), param<&P::mime>("mime"),
                   param<&P::at>("at"), param<&P::width>("width"), param<&P::height>("height"),
                   param<&P::alt>("alt"), param<&P::mode>("mode"), param<&P::anchor_mode>("anchorMode"),
                   param<&P::placement>("placement")});
  }
};

// The fields of insert.picture that a background may carry, plus `clear`. `at` and `alt` are
// accepted, but the handler replaces them with its own values.
struct BackgroundParams {
  std::optional<std::string> path;
  std::optional<std::string> base64;
  std::optional<std::string> placement;
  std::optional<bool> clear;
  std::optional<std::string> at;
  std::optional<std::string> alt;
  static const jsonbook::RecordSpec& record_spec() {
    using P = BackgroundParams;
    return describe_params<P>("BackgroundParams",
                              std::array{param<&P::path>("path"), param<&P::clear>("clear"),
                                         param<&P::base64>("base64"), param<&P::placement>("placement"),
                                         param<&P::at>("at"), param<&P::alt>("alt")});
  }
};

// Queues a dialog request on the engine and succeeds with a null result; nothing is inserted by
// this call. The placement travels with the request, so the choice made so far isn't lost.
EngineResult<JsonValue> request_picker(Engine& engine, std::string_view placement) {
  engine.ui_requests.emplace_back(
      DialogRequest{"insertPicture", JsonValue{{"placement", std::string(placement)}}, "`path` or `base64`"});
  return JsonValue();
}

// The picture's bytes from `base64`, else `path`; none when neither is given.
EngineResult<std::optional<std::vector<std::uint8_t>>> picture_source(const PictureParams& p) {
  // When both sources are given, `base64` wins and the path is never read.
  if (p.base64) {
    std::string_view text = *p.base64;
    // A data URL is cut after its first comma: "data:image/png;base64,AAAA" leaves "AAAA". The
    // type named in the prefix is not used. Without a comma the text goes to the decoder whole.
    if (text.starts_with("data:")) {
      if (const auto comma = text.find(','); comma != std::string_view::npos) text.remove_prefix(comma + 1);
    }
    auto bytes = model::base64_decode(text);
    if (!bytes) return std::unexpected(EngineError::invalid_params_here("invalid base64"));
    return std::optional(std::move(*bytes));
  }
  if (p.path) {
    TB_TRY(std::vector<std::uint8_t> bytes, read_file_data(*p.path));
    return std::optional(std::move(bytes));
  }
  // An empty optional inside a successful result: having no source is not an error, and
  // run_insert_picture answers it with the picker.
  return std::optional<std::vector<std::uint8_t>>();
}

// The strict checks of a picture drawn inside a cell; its content type.
EngineResult<std::string> check_cell_picture(std::span<const std::uint8_t> bytes) {
  auto refuse = [](std::string message) { return std::unexpected(EngineError::invalid_params_here(std::move(message))); };
  // The checks run from cheap to costly: file size, signature, header dimensions, and the full
  // decode last, so an oversized file is turned away before any pixels are decoded.
  if (bytes.size() > kMaxCellBytes) return refuse("cell pictures must be at most 16 MiB");
  if (bytes.empty()) return refuse(std::string(kPictureEmpty));
  const core::PictureFormat format = core::picture_format(bytes);
  if (format == core::PictureFormat::Unknown) return refuse("choose a valid PNG or JPEG picture");
  if (format != core::PictureFormat::Png && format != core::PictureFormat::Jpeg)
    return refuse("cell pictures support PNG and JPEG");
  const std::optional<core::PixelSize> size = core::picture_pixel_size(bytes);
  if (!size) return refuse("invalid image dimensions");
  // Both bounds are inclusive, and a zero side is refused too. 4000 x 4000 is exactly 16,000,000
  // pixels and passes; 8192 x 2000 is 16,384,000 and fails although each side fits.
  const bool sides_fit = size->width >= 1 && size->width <= kMaxCellSide && size->height >= 1 &&
                         size->height <= kMaxCellSide;
  if (!sides_fit || std::uint64_t{size->width} * size->height > kMaxCellPixels) {
    return refuse("cell pictures are limited to 8192 pixels per side and 16 million pixels");
  }
  if (auto refused = picture_refusal(bytes, kMaxCellPixels)) return refuse(std::move(*refused));
  if (!core::picture_decodes(bytes, kCellDecode)) return refuse(std::string(kPictureDamaged));
  // Only PNG and JPEG get this far, so two answers are enough. The type comes from the bytes; a
  // `mime` parameter has no say for a picture in a cell.
  return std::string(format == core::PictureFormat::Png ? "image/png" : "image/jpeg");
}

// Checks the picture, then settles the target cell and its protection against the current
// document, and only then opens the edit, so a refusal on any of these leaves the workbook
// untouched.
EngineResult<JsonValue> insert_in_cell(Engine& engine, const PictureParams& p, std::vector<std::uint8_t> bytes) {
  TB_TRY(std::string mime, check_cell_picture(bytes));
  TB_TRY(const Document* doc, engine.active_document());
  const std::size_t sheet_index = doc->workbook->active_sheet;
  core::CellRef cell = doc->selection.active;
  if (p.at) {
    const std::optional<core::CellRef> parsed = core::CellRef::parse_a1(*p.at);
    if (!parsed) return std::unexpected(EngineError::invalid_params_here("invalid cell address"));
    cell = *parsed;
  }
  if (const model::Sheet* sheet = doc->workbook->sheet(sheet_index)) {
    // A merged range keeps its content in its start cell: for a merge of B2:D4, `at` C3 becomes
    // B2. This must precede the lock check, which has to look at the cell that is really written,
    // and the reply names that cell too.
    if (const auto merged = sheet->merged_range_at(cell.row, cell.col)) cell = merged->start;
    const bool locked = doc->workbook->styles.get(sheet->style_index_at(cell.row, cell.col)).protection.locked;
    // Refused only when the sheet is protected, the cell's style is locked and
    // protected_cell_error objects as well; that last call is also given the document's unlocked
    // edit ranges.
    if (sheet->protection && locked &&
        protected_cell_error(*sheet, cell.row, cell.col, doc->unlocked_edit_ranges)) {
      return std::unexpected(failed_error_from_str("The cell you're trying to change is on a protected sheet."));
    }
  }
  // The bytes are moved once into an immutable shared object, so placing it in the cell passes a
  // pointer and not up to 16 MiB of data.
  auto picture = std::make_shared<const model::CellPicture>(
      model::CellPicture{std::move(bytes), std::move(mime), p.alt.value_or("")});
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (sheet_index >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    model::sheet_make_mut(txn.workbook.sheets[sheet_index]).place_picture_in_cell(cell.row, cell.col, picture);
    // The picture is the content of the cell, so the cell is listed as changed. A picture over the
    // cells touches no cell and has no such entry.
    txn.changed.push_back({sheet_index, cell.row, cell.col});
    return JsonValue{{"cell", cell.to_a1()}, {"placement", "cell"}};
  });
}

// Size and picture checks come first, then the image is built completely outside the edit, so that
// the edit itself only appends it.
EngineResult<JsonValue> insert_over_cells(Engine& engine, const PictureParams& p, std::vector<std::uint8_t> bytes) {
  if (bytes.size() > kMaxOverCellsBytes) return std::unexpected(EngineError::invalid_params_here("image larger than 64 MB"));
  if (auto refused = picture_refusal(bytes, kOverCellsPixels))
    return std::unexpected(EngineError::invalid_params_here(std::move(*refused)));
  // The content type follows the file's signature, so the saved package names its real type.
  std::string mime = p.mime ? *p.mime : std::string(core::picture_content_type(core::picture_format(bytes)));
  // A picture whose pixel size can't be read is still inserted, at 320 x 240.
  const core::PixelSize natural = core::picture_pixel_size(bytes).value_or(core::PixelSize{320, 240});
  TB_TRY(const NewObject place, new_object_place(engine, p.at ? AnyParam{JsonValue(*p.at)} : AnyParam{}));
  // Shrinks wide pictures to 640 and never enlarges: 1280 x 960 gets scale 0.5 and becomes 640 x
  // 480, while a width of 320 would give 2 and is held at 1. The inner max keeps a width of 0 from
  // dividing by zero.
  const float scale = std::min(640.0f / static_cast<float>(std::max<std::uint32_t>(natural.width, 1)), 1.0f);
  model::Image image;
  image.id = place.id;
  image.anchor.cell = place.cell;
  // Each side falls back separately: a given width of 100 for a 1280 x 960 picture leaves the
  // height at 480.
  image.anchor.width = p.width ? static_cast<float>(*p.width) : static_cast<float>(natural.width) * scale;
  image.anchor.height = p.height ? static_cast<float>(*p.height) : static_cast<float>(natural.height) * scale;
  image.anchor.mode = anchor_mode_param(p.mode, p.anchor_mode).value_or(model::AnchorMode::MoveOnly);
  image.mime = std::move(mime);
  image.alt = p.alt.value_or("");
  image.data = std::move(bytes);
  return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
    if (place.sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
    // The image gives up its bytes here, so the sheet check has to come before this line, and the
    // reply takes the id from `place`.
    model::sheet_make_mut(txn.workbook.sheets[place.sheet]).images.push_back(std::move(image));
    return JsonValue{{"image", place.id}};
  });
}

EngineResult<JsonValue> run_insert_picture(Engine& engine, const JsonValue& params) {
  TB_TRY(const PictureParams p, read_params<PictureParams>(params));
  // Tested after read_params, so parameters of a wrong type are reported instead of opening a
  // picker.
  if (params.is_null() || params.empty()) return request_picker(engine, "overCells");
  const std::string placement = p.placement.value_or("overCells");
  // Checked before the source is read, so a misspelt placement costs no file access.
  if (placement != "cell" && placement != "overCells") {
    return std::unexpected(EngineError::invalid_params_here("placement must be cell or overCells"));
  }
  TB_TRY(std::optional<std::vector<std::uint8_t>> bytes, picture_source(p));
  if (!bytes) return request_picker(engine, placement);
  if (placement == "cell") return insert_in_cell(engine, p, std::move(*bytes));
  return insert_over_cells(engine, p, std::move(*bytes));
}

EngineResult<JsonValue> run_page_layout_background(Engine& engine, const JsonValue& params) {
  TB_TRY(const BackgroundParams p, read_params<BackgroundParams>(params));
  // True only for an explicit true; both an absent `clear` and false go on to insert a picture.
  if (p.clear == true) {
    TB_TRY(const Document* doc, engine.active_document());
    const std::size_t sheet = doc->workbook->active_sheet;
    return engine.commit_edit([&](Txn& txn) -> EngineResult<JsonValue> {
      if (sheet >= txn.workbook.sheets.size()) return std::unexpected(no_such_sheet());
      // Removes every image of the sheet with the background's alt text, not just one. Finding
      // none is no error.
      std::erase_if(model::sheet_make_mut(txn.workbook.sheets[sheet]).images,
                    [](const model::Image& image) { return image.alt == kBackgroundAlt; });
      return JsonValue();
    });
  }
  // Null parameters turn into an empty object so that keys can be set on it. With `alt` and `at`
  // filled in, the object that arrives at insert.picture is no longer empty; a missing source is
  // then noticed by picture_source, which still leads to the picker.
  JsonValue forwarded = params.is_object() ? params : JsonValue::object();
  // insert.picture has no such parameter, so it is dropped before forwarding.
  forwarded.erase("clear");
  forwarded["alt"] = std::string(kBackgroundAlt);
  forwarded["at"] = "A1";
  // Goes through the command itself, so a background gets the same checks, default size and edit
  // as any other picture.
  return engine.execute("insert.picture", std::move(forwarded));
}

}  // namespace

std::vector<CommandSpec> picture_rows() {
  return {
      {.id = "insert.picture", .label = "Picture", .menu = {"Insert", "Illustrations"},
       .params = R"({path? | base64?: "...", mime?, at?: "B2", width?, height?, alt?, mode?: moveOnly|moveAndSize|absolute, placement?: cell|overCells})",
       .enabled = enabled_when_workbook_open, .run = run_insert_picture, .params_spec = &PictureParams::record_spec},
  };
}

std::vector<CommandSpec> background_rows() {
  return {
      {.id = "pageLayout.background", .label = "Background", .menu = {"Page Layout", "Page Setup"},
       .params = "{path? | clear?: bool} (sheet background picture)", .enabled = enabled_when_workbook_open,
       .run = run_page_layout_background, .params_spec = &BackgroundParams::record_spec},
  };
}

}  // namespace tabulon::engine::objects
