// The object commands on the records they build: pictures (made here byte by byte, so the
// sizes at the limits need no stored files), shapes, placement, arranging, ink and links,
// and a round trip of every kind through a saved package.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>

#include <zlib.h>

#include "tabulon/core/picture.hpp"
#include "tabulon/jsonbook/workbook_json.hpp"
#include "tabulon/model/base64.hpp"
#include "tabulon/xlsx/workbook_reader.hpp"
#include "tabulon/xlsx/xlsx_writer.hpp"
#include "test_support.hpp"

namespace tabulon::engine {
namespace {

using testing::active_doc;
using testing::engine_with_workbook;
using Bytes = std::vector<std::uint8_t>;

// Writes the highest byte first, the order in which PNG stores its numbers: 1280, or 0x500,
// becomes 0, 0, 5, 0.
void put_u32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A PNG chunk is its length, its type, its data and a checksum. The length counts the data alone,
// while the checksum covers the type and the data.
void put_chunk(Bytes& out, std::string_view type, const Bytes& data) {
  put_u32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, so the checksum below starts at the type.
  const std::size_t start = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  put_u32(out, static_cast<std::uint32_t>(::crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// A PNG of the size whose rows are `raw` zero bytes, compressed; none without `raw`: its header
// only. Colour type 0 is grey, 2 colour.
Bytes png_of(std::uint32_t width, std::uint32_t height, std::uint8_t colour, bool interlaced,
             std::optional<std::size_t> raw) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  put_u32(header, width);
  put_u32(header, height);
  // The bytes after the size are bit depth 8, the colour type, the compression and filter methods,
  // both 0, and the interlace flag.
  header.insert(header.end(), {8, colour, 0, 0, static_cast<std::uint8_t>(interlaced ? 1 : 0)});
  put_chunk(out, "IHDR", header);
  if (!raw) return out;
  // The row bytes are taken as given and not checked against the width and height, so a caller can
  // make a picture with too few of them.
  const Bytes rows(*raw, 0);
  // The buffer starts at zlib's worst-case size. compress then writes the true length into
  // zlib_size, and the buffer is cut to it, since spare bytes would otherwise end up inside the
  // chunk.
  Bytes zlib(compressBound(static_cast<uLong>(rows.size())));
  uLongf zlib_size = static_cast<uLongf>(zlib.size());
  EXPECT_EQ(compress(zlib.data(), &zlib_size, rows.data(), static_cast<uLong>(rows.size())), Z_OK);
  zlib.resize(zlib_size);
  put_chunk(out, "IDAT", zlib);
  put_chunk(out, "IEND", {});
  return out;
}

// A grey PNG whose compressed rows hold `raw` zero bytes, interlaced or not.
Bytes grey_png_of_rows(std::uint32_t width, std::uint32_t height, bool interlaced, std::size_t raw) {
  return png_of(width, height, 0, interlaced, raw);
}

// A black PNG of the size, grey or, with `rgb`, in colour; with `pixels` false only its
// header, which is all a size check reads.
Bytes png(std::uint32_t width, std::uint32_t height, bool pixels = true, bool rgb = false) {
  // Filter byte 0 and black, per row.
  const std::size_t raw = (std::size_t{width} * (rgb ? 3 : 1) + 1) * height;
  // A row is one filter byte plus one byte per pixel for grey or three for colour, so a grey 2 by
  // 2 picture has (2 + 1) * 2 = 6 raw bytes. The width is widened before the multiplication so
  // that large sizes do not overflow 32 bits.
  return png_of(width, height, rgb ? 2 : 0, false, pixels ? std::optional(raw) : std::nullopt);
}

std::string b64(const Bytes& bytes) { return model::base64_encode(bytes); }

// A whole GIF of one pixel.
const Bytes kGif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, '!', 0xF9, 4, 1, 0,
                    0, 0, 0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};

// The reference points into the document's current workbook. Fetch it again after a command, since
// an edit may put another workbook in its place.
const model::Sheet& sheet_of(Engine& engine, std::size_t index = 0) {
  return *active_doc(engine).workbook->sheets[index];
}

// Success gives `ok ` and the JSON result, so one string comparison can check either outcome and a
// wrong one shows what came back.
std::string error_of(const EngineResult<JsonValue>& result) {
  return result ? std::string("ok ") + result->dump() : result.error().text();
}

// A file of the size that any test may read and then forgets.
class TempFile {
 public:
  // The process id in the name keeps test runs side by side from sharing a file. Within one
  // process two live objects with the same name would share it, so callers end the first before
  // making the next.
  TempFile(std::string_view name, const Bytes& bytes)
      : path_(std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are on disk
    // before anyone asks for the path.
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() { std::filesystem::remove(path_); }
  // A copy would remove the same file a second time, and the first removal would take it away from
  // the other owner.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  [[nodiscard]] std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(InsertPicture, WithoutASourceAsksThePicker) {
  Engine engine = engine_with_workbook();
  for (const JsonValue& params : {JsonValue(), JsonValue::object(), JsonValue{{"placement", "cell"}}}) {
    // Requests pile up in the engine, so they are cleared for the count below to cover this round
    // alone.
    engine.ui_requests.clear();
    const auto result = engine.execute("insert.picture", params);
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_TRUE(result->is_null());
    ASSERT_EQ(engine.ui_requests.size(), 1u);
    const auto& dialog = std::get<DialogRequest>(engine.ui_requests[0]);
    EXPECT_EQ(dialog.name, "insertPicture");
    // The dialog is told the placement that was asked for, or overCells when there was none, so
    // the picker can go on with the same choice.
    EXPECT_EQ(dialog.params, (JsonValue{{"placement", params.contains("placement") ? "cell" : "overCells"}}));
  }
  // Placement is matched by exact case: `Cell` is refused although the picture itself is good.
  EXPECT_EQ(error_of(engine.execute("insert.picture", {{"placement", "Cell"}, {"base64", b64(png(2, 2))}})),
            "invalid parameters for `insert.picture`: placement must be cell or overCells");
  EXPECT_TRUE(sheet_of(engine).images.empty());
}

TEST(InsertPicture, OverCellsSizesAndContentTypes) {
  Engine engine = engine_with_workbook();
  struct Case {
    Bytes bytes;
    JsonValue extra;
    float width, height;
    std::string mime;
  };
  const Bytes webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  // 1280 by 960 is stored at 640 by 480, half its size, while 300 by 200 keeps its own. A given
  // width replaces that one number: 100 wide leaves the height at 480, with no scaling to match. A
  // given content type wins over the signature.
  const Case cases[] = {
      {png(1280, 960), JsonValue::object(), 640, 480, "image/png"},
      {png(300, 200), JsonValue::object(), 300, 200, "image/png"},
      {png(1280, 960), {{"width", 100}}, 100, 480, "image/png"},
      // A GIF or a WebP: the signature names the type, the size is the default.
      {kGif, JsonValue::object(), 320, 240, "image/gif"},
      {webp, JsonValue::object(), 320, 240, "image/webp"},
      {kGif, {{"mime", "image/x-mine"}}, 320, 240, "image/x-mine"},
  };
  // Ids count up from 1 across the whole loop, since all the pictures go into one engine.
  std::uint32_t id = 0;
  for (const Case& c : cases) {
    JsonValue params = c.extra;
    params["base64"] = b64(c.bytes);
    const auto result = engine.execute("insert.picture", params);
    ASSERT_TRUE(result) << error_of(result);
    EXPECT_EQ(*result, (JsonValue{{"image", ++id}}));
    const model::Image& image = sheet_of(engine).images.back();
    EXPECT_EQ(image.anchor.width, c.width);
    EXPECT_EQ(image.anchor.height, c.height);
    EXPECT_EQ(image.mime, c.mime);
    // The file's bytes are stored unchanged; the displayed size is in the anchor alone.
    EXPECT_EQ(image.data, c.bytes);
    EXPECT_EQ(image.anchor.mode, model::AnchorMode::MoveOnly);
  }
}

TEST(InsertPicture, ByteLimits) {
  Engine engine = engine_with_workbook();
  Bytes over = png(4, 4);
  // 67,108,864 bytes is 64 MiB exactly and still passes; the one byte added below makes it too
  // large.
  over.resize(67'108'864, 0);  // trailing bytes after the picture's end are never read
  {
    // The block ends this file's life before another with the same name is made.
    const TempFile file("tabulon-over-", over);
    EXPECT_TRUE(engine.execute("insert.picture", {{"path", file.path()}}));
  }
  over.push_back(7);
  {
    const TempFile file("tabulon-over-", over);
    EXPECT_EQ(error_of(engine.execute("insert.picture", {{"path", file.path()}})),
              "invalid parameters for `insert.picture`: image larger than 64 MB");
  }
  Bytes cell = png(4, 4);
  // 16,777,216 bytes is 16 MiB, the lower limit for a picture in a cell. It is accepted at that
  // size and refused one byte later.
  cell.resize(16'777'216, 0);  // trailing bytes after the picture's end are never read
  {
    const TempFile file("tabulon-cell-", cell);
    EXPECT_TRUE(engine.execute("insert.picture", {{"path", file.path()}, {"placement", "cell"}}));
  }
  cell.push_back(0);
  const TempFile file("tabulon-cell-", cell);
  EXPECT_EQ(error_of(engine.execute("insert.picture", {{"path", file.path()}, {"placement", "cell"}})),
            "invalid parameters for `insert.picture`: cell pictures must be at most 16 MiB");
  // One picture lies over the cells. The accepted one in a cell is kept in a separate list, and
  // the refusals added nothing.
  EXPECT_EQ(sheet_of(engine).images.size(), 1u);
}

TEST(InsertPicture, InCellChecks) {
  Engine engine = engine_with_workbook();
  const std::string kPixels = "invalid parameters for `insert.picture`: cell pictures are limited to 8192 pixels per "
                              "side and 16 million pixels";
  struct Case {
    Bytes bytes;
    std::string error;  // empty: placed
  };
  // 8192 by 1953 is 15,998,976 pixels and fits; one more row makes 16,007,168 and is refused. 8193
  // by 1 breaks the limit per side although it has few pixels. The cases over a limit carry a
  // header only, so the size must be refused before the missing pixels are noticed.
  const Case cases[] = {
      {png(8192, 1953), ""},
      // What is limited is the decoded pixels, not the decoder's passing buffers.
      {png(4000, 3000, true, true), ""},
      {png(8192, 1954, false), kPixels},
      {png(8193, 1, false), kPixels},
      {png(0, 5, false), "invalid parameters for `insert.picture`: invalid image dimensions"},
      {{'G', 'I', 'F', '8', '9', 'a', 1, 0}, "invalid parameters for `insert.picture`: cell pictures support PNG and JPEG"},
      {{1, 2, 3, 4}, "invalid parameters for `insert.picture`: choose a valid PNG or JPEG picture"},
      {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0}, "invalid parameters for `insert.picture`: invalid image dimensions"},
      {png(64, 64, false), "invalid parameters for `insert.picture`: the picture file is truncated or damaged"},
      {{}, "invalid parameters for `insert.picture`: the picture file is empty"},
  };
  for (const Case& c : cases) {
    const auto result = engine.execute("insert.picture", {{"base64", b64(c.bytes)}, {"placement", "cell"}, {"at", "D4"}});
    if (c.error.empty()) {
      EXPECT_EQ(error_of(result), R"(ok {"cell":"D4","placement":"cell"})");
    } else {
      EXPECT_EQ(error_of(result), c.error);
    }
  }
  // Two pictures were accepted, both at D4, so the second took the place of the first.
  EXPECT_EQ(sheet_of(engine).cell_pictures.size(), 1u);
  // The address may not name a sheet, not even the current one.
  EXPECT_EQ(error_of(engine.execute("insert.picture",
                                    {{"base64", b64(png(2, 2))}, {"placement", "cell"}, {"at", "Sheet1!B2"}})),
            "invalid parameters for `insert.picture`: invalid cell address");
}

TEST(InsertPicture, OverCellsRefusesWhatCannotBeShownWithItsReason) {
  Engine engine = engine_with_workbook();
  const std::string kPrefix = "invalid parameters for `insert.picture`: ";
  Bytes truncated = png(64, 64);
  // The end chunk takes 12 bytes, so 20 bytes also remove the row chunk's checksum and the last
  // four bytes of its compressed data.
  truncated.resize(truncated.size() - 20);  // the end of the pixels and the end chunk
  Bytes gif_cut = kGif;
  // The whole GIF is 43 bytes. Cut at 30 it ends inside the image descriptor, so signature and
  // screen size still read well and only the picture itself is missing.
  gif_cut.resize(30);
  Bytes corrupt = png(64, 64);
  // Counting back from the end come 12 bytes of end chunk and 4 of checksum, so this byte lies in
  // the compressed stream. Flipping it leaves the header and all lengths correct, and the damage
  // shows only when the rows are decoded.
  corrupt[corrupt.size() - 20] ^= 0xFF;  // inside the compressed rows
  struct Case {
    std::string_view name;
    Bytes bytes;
    std::string error;
  };
  // The limit over cells is 60 million pixels. 7,800 squared is 60,840,000 and fails although its
  // zero rows compress to a small file; 60,000 squared fails from the header alone. An empty file
  // has a message of its own, apart from the one for bytes that are no picture.
  const Case cases[] = {
      {"empty", {}, "the picture file is empty"},
      {"not a picture", {1, 2, 3}, "the file is not a picture: use a PNG, JPEG, GIF, BMP, TIFF or WebP file"},
      {"huge header", png(60'000, 60'000, false),
       "the picture is too large to decode: 60000 \u00d7 60000 pixels, at most 60 million"},
      // Small on disk, 61 million pixels once inflated.
      {"decompression bomb", png(7'800, 7'800), "the picture is too large to decode: 7800 \u00d7 7800 pixels, at most 60 million"},
      {"truncated", truncated, "the picture file is truncated or damaged"},
      {"header only", png(640, 480, false), "the picture file is truncated or damaged"},
      {"corrupt rows", corrupt, "the picture file is truncated or damaged"},
      {"truncated GIF", gif_cut, "the picture file is truncated or damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of(engine.execute("insert.picture", {{"base64", b64(c.bytes)}})), kPrefix + c.error);
  }
  EXPECT_TRUE(sheet_of(engine).images.empty());
  // An interlaced picture's rows are its seven passes': 22 bytes for 5 x 3 grey pixels, as
  // the decoder agrees.
  for (const std::size_t raw : {22, 21}) {
    // Interlacing splits the 15 pixels into passes that hold seven rows in all, each with a filter
    // byte, so 15 + 7 = 22. Without interlacing it would be (5 + 1) * 3 = 18. At 21 bytes the last
    // row is one short, and both the decoder and the command must refuse it.
    const Bytes interlaced = grey_png_of_rows(5, 3, true, raw);
    SCOPED_TRACE(raw);
    EXPECT_EQ(core::decode_picture(interlaced, core::PictureLimits{}).has_value(), raw == 22);
    EXPECT_EQ(engine.execute("insert.picture", {{"base64", b64(interlaced)}}).has_value(), raw == 22);
  }
}

TEST(InsertPicture, ExportSaysWhichPicturesItLeftOut) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("cell.set", {{"cell", "A1"}, {"value", 1}}));
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", b64(png(8, 6))}, {"at", "B2"}}));
  auto result = engine.execute("file.exportPdf", JsonValue::object());
  ASSERT_TRUE(result) << error_of(result);
  // The PNG can be decoded, so the export has nothing to report; the warnings are an empty array
  // and not absent.
  EXPECT_EQ((*result)["warnings"], JsonValue::array());
  // A WebP is kept as it is but nothing here decodes it: the print leaves it out and says so.
  const Bytes webp = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", b64(webp)}, {"at", "C3"}}));
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", b64(webp)}, {"at", "D40"}}));
  result = engine.execute("file.exportPdf", JsonValue::object());
  ASSERT_TRUE(result) << error_of(result);
  // Both WebP pictures are told in one warning with their count, not in one warning apiece.
  EXPECT_EQ((*result)["warnings"], JsonValue::array({"2 pictures on sheet `Sheet1` were left out: they cannot be decoded."}));
}

TEST(InsertPicture, InCellLandsOnTheMergeCornerAndRecalculates) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("cell.set", {{"cell", "B2"}, {"input", "=1+1"}}));
  ASSERT_TRUE(engine.execute("cell.set", {{"cell", "F1"}, {"input", "=ISERROR(B2)"}}));
  // C3 lies inside this merge, so the picture must land on B2, the corner that holds the merge's
  // content.
  ASSERT_TRUE(engine.execute("home.mergeCells", {{"range", "B2:D4"}}));
  const auto result =
      engine.execute("insert.picture", {{"base64", b64(png(3, 3))}, {"placement", "cell"}, {"at", "C3"}, {"alt", "x"}});
  EXPECT_EQ(error_of(result), R"(ok {"cell":"B2","placement":"cell"})");
  const model::Sheet& sheet = sheet_of(engine);
  // The picture replaces the formula, and the cell's value becomes an error. F1, which asks
  // whether B2 is an error, must turn true without a further command.
  EXPECT_TRUE(sheet.value_at(1, 1).is_error());
  EXPECT_FALSE(sheet.cell(1, 1)->formula);
  EXPECT_EQ(sheet.cell_pictures.at({1, 1})->mime, "image/png");
  EXPECT_EQ(sheet.value_at(0, 5), core::Value::boolean(true));
}

TEST(PageBackground, ClearKeepsOtherPicturesAndOnlyTrueClears) {
  Engine engine = engine_with_workbook();
  const std::string picture = b64(png(10, 10));
  // A background takes neither the given cell nor the given text: it is stored at A1 under its own
  // description, as the checks below show.
  ASSERT_TRUE(engine.execute("pageLayout.background", {{"base64", picture}, {"at", "C5"}, {"alt", "x"}}));
  ASSERT_TRUE(engine.execute("pageLayout.background", {{"base64", picture}}));
  // This ordinary picture differs from a background's description only in its first letter.
  // Clearing has to compare with exact case, or it would remove this one as well.
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", picture}, {"alt", "sheet background"}}));
  const model::Image& first = sheet_of(engine).images[0];
  EXPECT_EQ(first.alt, "Sheet background");
  EXPECT_EQ(first.anchor.cell, (core::CellRef{0, 0}));
  // Only the boolean clears; another type is refused rather than read as a new background.
  EXPECT_EQ(error_of(engine.execute("pageLayout.background", {{"clear", "yes"}})),
            "invalid parameters for `pageLayout.background`: invalid type: string \"yes\", expected a boolean");
  // The second background was added beside the first and did not replace it, so there are three
  // pictures; clearing removes both backgrounds at once.
  EXPECT_EQ(sheet_of(engine).images.size(), 3u);
  ASSERT_TRUE(engine.execute("pageLayout.background", {{"clear", true}}));
  ASSERT_EQ(sheet_of(engine).images.size(), 1u);
  EXPECT_EQ(sheet_of(engine).images[0].alt, "sheet background");
}

TEST(InsertShape, KindsSizesAndIcons) {
  Engine engine = engine_with_workbook();
  struct Case {
    JsonValue params;
    model::ShapeKind kind;
    float width, height;
  };
  // Kinds match in any case, and `oval` is another word for an ellipse. A line has height 0 unless
  // one is given, so it starts out level, while the other kinds default to 144 by 96.
  const Case cases[] = {
      {{{"kind", "Rectangle"}}, model::ShapeKind::Rectangle, 144, 96},
      {{{"kind", "oval"}}, model::ShapeKind::Ellipse, 144, 96},
      {{{"kind", "line"}}, model::ShapeKind::Line, 144, 0},
      {{{"kind", "line"}, {"height", 10}}, model::ShapeKind::Line, 144, 10},
      // A negative extent would make a drawing other programs refuse: it is stored as 0.
      {{{"width", -5}, {"height", -1.5}}, model::ShapeKind::Rectangle, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(engine.execute("insert.shape", c.params));
    const model::Shape& shape = sheet_of(engine).shapes.back();
    EXPECT_EQ(shape.kind, c.kind);
    EXPECT_EQ(shape.anchor.width, c.width);
    EXPECT_EQ(shape.anchor.height, c.height);
    EXPECT_EQ(shape.fill, model::Color::theme(4));
  }
  // Finding the text at position 0 means that the message starts with it; the rest of the wording
  // is left open.
  EXPECT_EQ(error_of(engine.execute("insert.shape", {{"kind", 5}})).find("invalid parameters for `insert.shape`"), 0u);

  // The text box command ignores the given kind, and a fill of `none` is stored as the automatic
  // colour.
  ASSERT_TRUE(engine.execute("insert.textBox", {{"kind", "ellipse"}, {"text", "Hi"}, {"fill", "none"}}));
  const model::Shape& box = sheet_of(engine).shapes.back();
  EXPECT_EQ(box.kind, model::ShapeKind::TextBox);
  EXPECT_EQ(box.text, "Hi");
  EXPECT_EQ(box.fill, model::Color::automatic());
  EXPECT_EQ(box.line, model::Color::rgb(0x808080));

  ASSERT_TRUE(engine.execute("insert.icons", {}));
  const model::Shape icon = sheet_of(engine).shapes.back();
  EXPECT_EQ(icon.kind, model::ShapeKind::Icon);
  EXPECT_EQ(icon.text, "check");
  // The anchor lists the cell, the offsets, the size and the mode, so an icon without parameters
  // sits 4 by 4 inside A1 and is 48 by 48.
  EXPECT_EQ(icon.anchor, (model::Anchor{{0, 0}, 4, 4, 48, 48, model::AnchorMode::MoveAndSize}));
  EXPECT_EQ(icon.fill, model::Color::theme(1));
  // The size is held between 8 and 1000: 2 is raised to 8 and 5000 is lowered to 1000, with no
  // refusal.
  for (const auto& [size, stored] : {std::pair{2, 8.0f}, std::pair{5000, 1000.0f}}) {
    ASSERT_TRUE(engine.execute("insert.icons", {{"size", size}}));
    EXPECT_EQ(sheet_of(engine).shapes.back().anchor.width, stored);
  }
}

TEST(ShapeSetText, IdsLengthsAndNoUndoForTheSameText) {
  Engine engine = engine_with_workbook();
  // Shapes and pictures draw their ids from one count, so the picture gets 3. The refusals below
  // depend on these numbers.
  ASSERT_TRUE(engine.execute("insert.shape", {}));                       // 1
  ASSERT_TRUE(engine.execute("insert.textBox", {{"text", "same"}}));     // 2
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", b64(kGif)}}));  // 3
  std::string longest;
  // The letter takes two bytes, so the text has 32,767 characters in 65,534 bytes. That it is
  // accepted shows that the limit counts characters.
  for (int i = 0; i < 32'767; ++i) longest += "é";
  EXPECT_TRUE(engine.execute("shape.setText", {{"id", 2}, {"text", longest}}));
  EXPECT_EQ(sheet_of(engine).shapes[1].text, longest);
  const struct {
    JsonValue params;
    std::string error;
  } refusals[] = {
      {{{"id", 2}, {"text", longest + "x"}}, "`text` is longer than 32,767 characters"},
      {{{"id", 4294967296}, {"text", "x"}}, "`id` must be a text box id"},
      {{{"id", 1}, {"text", "x"}}, "the shape is not a text box"},
      {{{"id", 3}, {"text", "x"}}, "no such text box"},
      {{{"id", 2}}, "`text` must be a string"},
  };
  for (const auto& r : refusals) {
    EXPECT_EQ(error_of(engine.execute("shape.setText", r.params)), "invalid parameters for `shape.setText`: " + r.error);
  }
  EXPECT_FALSE(engine.execute("shape.setText", {{"id", 2.0}, {"text", "x"}})) << "a fraction is no id";
  // The box still holds the long text, so this is a real change. The count is taken after it, and
  // the same command once more must leave that count as it is.
  ASSERT_TRUE(engine.execute("shape.setText", {{"id", 2}, {"text", "same"}}));
  const std::size_t undo = active_doc(engine).undo.size();
  EXPECT_TRUE(engine.execute("shape.setText", {{"id", 2}, {"text", "same"}}));
  EXPECT_EQ(active_doc(engine).undo.size(), undo);
}

TEST(ObjectPlacement, MoveClampsSizesAndKeepsOffsets) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("insert.shape", {{"at", "B2"}}));  // 1
  ASSERT_TRUE(engine.execute("object.move", {{"kind", "shape"}, {"id", 1}, {"dx", -15}, {"dy", 3}}));
  ASSERT_TRUE(engine.execute("object.move", {{"kind", "shape"}, {"id", 1}, {"at", "C3"}, {"width", 0.5}, {"height", -3}}));
  // Moving to C3 keeps the offsets of -15 and 3 from the earlier move. The width of 0.5 is raised
  // to 1 and the height of -3 to 0: a height of 0 is allowed, as a level line needs it.
  EXPECT_EQ(sheet_of(engine).shapes[0].anchor, (model::Anchor{{2, 2}, -15, 3, 1, 0, model::AnchorMode::MoveAndSize}));
  // The upper limit for both sides is 10,000; larger values are lowered to it and not refused.
  ASSERT_TRUE(engine.execute("object.move", {{"kind", "shape"}, {"id", 1}, {"width", 20000}, {"height", 20000}}));
  EXPECT_EQ(sheet_of(engine).shapes[0].anchor.width, 10'000);
  EXPECT_EQ(sheet_of(engine).shapes[0].anchor.height, 10'000);
  // The kind must be in lower case here, and one that is not known reads as a missing object.
  EXPECT_EQ(error_of(engine.execute("object.move", {{"kind", "Shape"}, {"id", 1}})),
            "invalid parameters for `object.move`: no such object");
  EXPECT_EQ(error_of(engine.execute("object.move", {{"kind", "shape"}})), "invalid parameters for `object.move`: missing `id`");
  EXPECT_FALSE(engine.execute("object.move", {{"kind", "shape"}, {"id", -1}}));

  // The mode may be given in the words of a label, in any case; the result and the stored anchor
  // use the short form.
  const auto mode = engine.execute("object.setAnchorMode",
                                   {{"kind", "shape"}, {"id", 1}, {"mode", "Move but DON'T size with cells"}});
  EXPECT_EQ(error_of(mode), R"(ok {"mode":"moveOnly"})");
  EXPECT_EQ(sheet_of(engine).shapes[0].anchor.mode, model::AnchorMode::MoveOnly);
  EXPECT_EQ(error_of(engine.execute("object.setAnchorMode", {{"kind", "slicer"}, {"id", 1}, {"mode", "absolute"}})),
            "invalid parameters for `object.setAnchorMode`: kind must be chart, image or shape");
  EXPECT_EQ(error_of(engine.execute("object.setAnchorMode", {{"kind", "shape"}, {"id", 1}, {"mode", "sideways"}})),
            "invalid parameters for `object.setAnchorMode`: mode must be moveAndSize, moveOnly or absolute");
}

TEST(ObjectPlacement, DeleteRemovesOnlyTheNamedKind) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("insert.shape", {}));                        // shape 1
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", b64(kGif)}}));  // picture 2
  // An unknown kind names no list: nothing goes, not the shape nor the picture with the id.
  for (const char* kind : {"picture", "", "Image"}) {
    EXPECT_TRUE(engine.execute("object.delete", {{"kind", kind}, {"id", 1}}));
    EXPECT_TRUE(engine.execute("object.delete", {{"kind", kind}, {"id", 2}}));
  }
  // Those commands succeeded and yet removed nothing, even though ids 1 and 2 both exist. The word
  // for a picture here is `image`, in lower case.
  EXPECT_EQ(sheet_of(engine).shapes.size(), 1u);
  EXPECT_EQ(sheet_of(engine).images.size(), 1u);
  // Id 1 belongs to the shape. The id is looked up among the pictures alone, so the command
  // succeeds and the shape stays.
  EXPECT_TRUE(engine.execute("object.delete", {{"kind", "image"}, {"id", 1}}));  // no picture 1
  EXPECT_EQ(sheet_of(engine).images.size(), 1u);
  EXPECT_TRUE(engine.execute("object.delete", {{"kind", "image"}, {"id", 2}}));
  EXPECT_TRUE(engine.execute("object.delete", {{"kind", "shape"}, {"id", 1}}));
  EXPECT_TRUE(sheet_of(engine).images.empty());
  EXPECT_TRUE(sheet_of(engine).shapes.empty());
}

// A hidden object keeps its place in its list and in the Selection pane, undo shows it again,
// and the package and the JSON form keep it hidden.
TEST(ObjectPlacement, HiddenObjectsStayListedUndoAndReopenHidden) {
  Engine engine = engine_with_workbook();
  for (const char* cell : {"A1", "A2"}) ASSERT_TRUE(engine.execute("cell.set", {{"cell", cell}, {"input", "4"}}));
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", b64(png(8, 6))}, {"at", "B2"}}));  // 1
  ASSERT_TRUE(engine.execute("insert.shape", {{"kind", "oval"}, {"at", "D2"}}));               // 2
  ASSERT_TRUE(engine.execute("draw.stroke", {{"points", {{10, 20}, {50, 80}}}}));              // 3
  ASSERT_TRUE(engine.execute("insert.chart", {{"type", "column"}, {"range", "A1:A2"}}));       // 4
  ASSERT_EQ(sheet_of(engine).shapes.size(), 2u);
  // The oval and the ink stroke share the list of shapes, so the ink is at index 1. The ids are
  // read back from the sheet and not assumed.
  const std::uint32_t ink = sheet_of(engine).shapes[1].id, chart = sheet_of(engine).charts.at(0).id;
  const std::pair<const char*, std::uint32_t> hide[] = {{"image", 1}, {"shape", ink}, {"chart", chart}};
  for (const auto& [kind, id] : hide) {
    const auto done = engine.execute("object.setHidden", {{"kind", kind}, {"id", id}, {"hidden", true}});
    ASSERT_TRUE(done) << kind << ": " << error_of(done);
  }
  const model::Sheet& sheet = sheet_of(engine);
  EXPECT_TRUE(sheet.images[0].hidden);
  EXPECT_FALSE(sheet.shapes[0].hidden);
  EXPECT_TRUE(sheet.shapes[1].hidden);
  EXPECT_TRUE(sheet.charts[0].hidden);
  const auto pane = engine.execute("arrange.selectionPane", {});
  ASSERT_TRUE(pane);
  ASSERT_EQ(pane->size(), 4u);
  // Id 2 is the oval, the one object left visible, so every other row must say hidden.
  for (const JsonValue& row : *pane) EXPECT_EQ(row["hidden"], row["id"] != 2) << row.dump();

  // Saved and read back, in the package and in the JSON form, the same objects stay hidden.
  const auto saved = xlsx::write_xlsx(*active_doc(engine).workbook, xlsx::XlsxVariant{});
  ASSERT_TRUE(saved);
  const auto read = xlsx::read_xlsx(saved->bytes);
  ASSERT_TRUE(read);
  const auto json = jsonbook::parse_workbook_json(jsonbook::serialize_workbook_json(*active_doc(engine).workbook));
  ASSERT_TRUE(json);
  // Both readings go through the same checks, so the package and the JSON form cannot come to
  // differ unnoticed. The counts are asserted first because the lists are indexed after them.
  for (const model::Sheet* reopened : {read->workbook.sheets[0].get(), json->sheets[0].get()}) {
    ASSERT_EQ(reopened->images.size(), 1u);
    ASSERT_EQ(reopened->shapes.size(), 2u);
    ASSERT_EQ(reopened->charts.size(), 1u);
    EXPECT_TRUE(reopened->images[0].hidden);
    EXPECT_FALSE(reopened->shapes[0].hidden);
    EXPECT_EQ(reopened->shapes[1].kind, model::ShapeKind::Ink);
    EXPECT_TRUE(reopened->shapes[1].hidden);
    EXPECT_TRUE(reopened->charts[0].hidden);
  }

  // Each hide is one undo step.
  ASSERT_TRUE(engine.execute("edit.undo", JsonValue::object()));
  // The chart was hidden last, so one undo shows it again and leaves the ink hidden.
  EXPECT_FALSE(sheet_of(engine).charts[0].hidden);
  EXPECT_TRUE(sheet_of(engine).shapes[1].hidden);
  ASSERT_TRUE(engine.execute("edit.redo", JsonValue::object()));
  EXPECT_TRUE(sheet_of(engine).charts[0].hidden);
  ASSERT_TRUE(engine.execute("object.setHidden", {{"kind", "chart"}, {"id", chart}, {"hidden", false}}));
  EXPECT_FALSE(sheet_of(engine).charts[0].hidden);

  // Refusals change nothing.
  const std::size_t undo = active_doc(engine).undo.size();
  // The flag has no default: leaving it out is refused and does not count as hiding.
  EXPECT_EQ(error_of(engine.execute("object.setHidden", {{"kind", "shape"}, {"id", 2}})),
            "invalid parameters for `object.setHidden`: missing `hidden`");
  EXPECT_EQ(error_of(engine.execute("object.setHidden", {{"kind", "slicer"}, {"id", 2}, {"hidden", true}})),
            "invalid parameters for `object.setHidden`: kind must be chart, image or shape");
  // Id 2 exists, but as a shape; among the pictures there is no such object. Unlike deletion,
  // hiding reports this as an error.
  EXPECT_EQ(error_of(engine.execute("object.setHidden", {{"kind", "image"}, {"id", 2}, {"hidden", true}})),
            "invalid parameters for `object.setHidden`: no such object");
  EXPECT_EQ(active_doc(engine).undo.size(), undo);
  EXPECT_FALSE(sheet_of(engine).shapes[0].hidden);
}

// The Selection pane's objects, backmost first: (kind, id).
std::vector<std::pair<std::string, std::uint32_t>> pane_order(Engine& engine) {
  std::vector<std::pair<std::string, std::uint32_t>> order;
  const auto pane = engine.execute("arrange.selectionPane", {});
  // A function that returns a value cannot use the stopping assertion, so a failure is recorded
  // here and an empty order goes back to the caller.
  EXPECT_TRUE(pane) << error_of(pane);
  if (!pane) return order;
  for (const JsonValue& row : *pane) order.emplace_back(row["kind"].get<std::string>(), row["id"].get<std::uint32_t>());
  return order;
}

// Drops the kinds and keeps the ids of all the objects in the pane, so it suits sheets that hold
// nothing but shapes.
std::vector<std::uint32_t> shape_ids(Engine& engine) {
  std::vector<std::uint32_t> ids;
  for (const auto& [kind, id] : pane_order(engine)) ids.push_back(id);
  return ids;
}

TEST(Arrange, StackingOrder) {
  struct Case {
    const char* command;
    JsonValue params;
    std::vector<std::uint32_t> order;
  };
  // The order starts as 1, 2, 3 from back to front. One step forward swaps 1 with 2, and `toFront`
  // takes it past both. The front object sent forward and the back one sent backward stay where
  // they are without an error. Id 1 as a chart matches nothing, while the word `picture` still
  // moves the shape.
  const Case cases[] = {
      {"arrange.bringForward", {{"id", 1}}, {2, 1, 3}},
      {"arrange.bringForward", {{"id", 1}, {"toFront", true}}, {2, 3, 1}},
      {"arrange.sendBackward", {{"id", 3}, {"toBack", true}}, {3, 1, 2}},
      {"arrange.bringForward", {{"id", 3}}, {1, 2, 3}},
      {"arrange.sendBackward", {{"id", 1}}, {1, 2, 3}},
      {"arrange.bringForward", {{"id", 1}, {"kind", "chart"}}, {1, 2, 3}},
      {"arrange.bringForward", {{"id", 1}, {"kind", "picture"}}, {2, 1, 3}},
  };
  for (const Case& c : cases) {
    // A new engine per case, since the expected order assumes the untouched one.
    Engine engine = engine_with_workbook();
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(engine.execute("insert.shape", {}));
    ASSERT_TRUE(engine.execute(c.command, c.params)) << c.command << c.params.dump();
    EXPECT_EQ(shape_ids(engine), c.order) << c.command << c.params.dump();
  }
  Engine engine = engine_with_workbook();
  EXPECT_EQ(error_of(engine.execute("arrange.bringForward", {{"id", "3"}})).find("invalid parameters"), 0u);
  // A missing id is reported under the shared name `arrange`, without the rest of the command's
  // id.
  EXPECT_EQ(error_of(engine.execute("arrange.bringForward", {})), "invalid parameters for `arrange`: missing `id`");
}

// Shapes, pictures and charts share one stacking order: a shape under a picture under a chart
// opens so, comes to the front above both, and stays there through a save and a reopen.
TEST(Arrange, OneStackingOrderAcrossKindsKeptThroughSaving) {
  // One engine makes the file and another opens it, so the order checked below comes from the
  // package and not from memory.
  Engine maker = engine_with_workbook();
  for (const char* cell : {"A1", "A2"}) ASSERT_TRUE(maker.execute("cell.set", {{"cell", cell}, {"input", "4"}}));
  ASSERT_TRUE(maker.execute("insert.shape", {{"kind", "oval"}, {"at", "B2"}}));
  ASSERT_TRUE(maker.execute("insert.picture", {{"base64", b64(png(8, 6))}, {"at", "C3"}}));
  ASSERT_TRUE(maker.execute("insert.chart", {{"type", "column"}, {"range", "A1:A2"}}));
  // The workbook is written directly, without file.saveAs; that command is tried further down,
  // after the objects have been restacked.
  const auto made = xlsx::write_xlsx(*active_doc(maker).workbook, xlsx::XlsxVariant{});
  ASSERT_TRUE(made);
  const auto stamp = std::to_string(::getpid());
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string first = (dir / ("tabulon-stacked-" + stamp + ".xlsx")).string();
  const std::string second = (dir / ("tabulon-restacked-" + stamp + ".xlsx")).string();
  std::ofstream(first, std::ios::binary).write(reinterpret_cast<const char*>(made->bytes.data()),
                                               static_cast<std::streamsize>(made->bytes.size()));

  using Order = std::vector<std::pair<std::string, std::uint32_t>>;
  Engine engine;
  ASSERT_TRUE(engine.execute("file.open", {{"path", first}}));
  // Ids need not be the same after a save and a reopen, so orders from different engines are
  // compared by kind.
  const auto kinds = [](const Order& order) {
    std::vector<std::string> out;
    for (const auto& entry : order) out.push_back(entry.first);
    return out;
  };
  const Order opened = pane_order(engine);
  ASSERT_EQ(kinds(opened), (std::vector<std::string>{"shape", "image", "chart"}));
  ASSERT_TRUE(engine.execute("arrange.bringForward", {{"kind", "shape"}, {"id", opened[0].second}, {"toFront", true}}));
  // The shape leaves the back and the other two keep their order, so image, chart, shape is
  // expected.
  const Order fronted = {opened[1], opened[2], opened[0]};
  EXPECT_EQ(pane_order(engine), fronted);
  // One step back: under the chart, above the picture.
  ASSERT_TRUE(engine.execute("arrange.sendBackward", {{"kind", "shape"}, {"id", opened[0].second}}));
  EXPECT_EQ(pane_order(engine), (Order{opened[1], opened[0], opened[2]}));
  // Undo takes back the single step backward, and the shape is in front again. That is the order
  // which gets saved.
  ASSERT_TRUE(engine.execute("edit.undo", JsonValue::object()));
  EXPECT_EQ(pane_order(engine), fronted);
  ASSERT_TRUE(engine.execute("file.saveAs", {{"path", second}}));
  if (const char* out = std::getenv("TABULON_WRITE_STACKED_XLSX")) std::filesystem::copy_file(second, out,
      std::filesystem::copy_options::overwrite_existing);

  Engine reopened;
  ASSERT_TRUE(reopened.execute("file.open", {{"path", second}}));
  const Order kept = pane_order(reopened);
  EXPECT_EQ(kinds(kept), (std::vector<std::string>{"image", "chart", "shape"}));
  // What comes next goes on top of them all.
  ASSERT_TRUE(reopened.execute("insert.picture", {{"base64", b64(png(4, 4))}, {"at", "A1"}}));
  const Order added = pane_order(reopened);
  ASSERT_EQ(added.size(), 4u);
  // The three older objects must keep their order and the new picture must come after them. The
  // size is asserted first because the fourth entry is read.
  EXPECT_EQ(Order(added.begin(), added.begin() + 3), kept);
  EXPECT_EQ(added[3].first, "image");
  std::filesystem::remove(first);
  std::filesystem::remove(second);
}

TEST(Arrange, SelectionPaneAlignAndRotate) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", b64(kGif)}, {"at", "B3"}}));  // 1
  ASSERT_TRUE(engine.execute("insert.shape", {{"width", 50}, {"height", 20}}));       // 2
  ASSERT_TRUE(engine.execute("insert.shape", {{"width", 30}, {"height", 80}}));       // 3
  const auto pane = engine.execute("arrange.selectionPane", {});
  ASSERT_TRUE(pane);
  EXPECT_EQ((*pane)[0]["name"], "Rectangle 2");
  // The picture was inserted first and has the lowest id, yet it is listed last: the pane runs
  // from back to front, and here both shapes lie under it.
  EXPECT_EQ((*pane)[2], (JsonValue{{"anchorMode", "moveOnly"}, {"at", "B3"}, {"hidden", false}, {"id", 1},
                                    {"kind", "image"}, {"name", "Picture 1"}}));
  // Boxes at x 10..60 and 100..130: aligned right, the first moves to 80..130.
  ASSERT_TRUE(engine.execute("object.move", {{"kind", "shape"}, {"id", 2}, {"dx", 10}}));
  ASSERT_TRUE(engine.execute("object.move", {{"kind", "shape"}, {"id", 3}, {"dx", 100}}));
  // The ids are out of order and 9 does not exist. Neither matters, as the right edge is taken
  // from the objects that are found.
  ASSERT_TRUE(engine.execute("arrange.align", {{"ids", {3, 2, 9}}, {"align", "right"}}));
  const auto left_edge = [&](std::size_t i) {
    const model::Anchor& a = sheet_of(engine).shapes[i].anchor;
    // An anchor is a column plus an offset within it, so the edge is the column's start plus that
    // offset.
    return sheet_of(engine).col_offset(a.cell.col) + a.dx;
  };
  EXPECT_EQ(left_edge(0), 80);
  // The move must pick the column that x = 80 falls in, and not just stretch the offset from the
  // old column.
  EXPECT_EQ(sheet_of(engine).shapes[0].anchor.cell.col, sheet_of(engine).col_index_at_offset(80));
  EXPECT_EQ(left_edge(1), 100);
  ASSERT_TRUE(engine.execute("arrange.group", {{"ids", {2, 3}}, {"align", "right"}}));
  // Grouping lines the objects up on their left edges whatever `align` says: the first is at 80,
  // so the second moves from 100 to 80.
  EXPECT_EQ(left_edge(1), 80);

  // Without an id the last shape is turned, which here is 3. Its 30 by 80 becomes 80 wide, and a
  // second turn brings back the first size: rotating swaps width and height.
  ASSERT_TRUE(engine.execute("arrange.rotate", {}));
  EXPECT_EQ(sheet_of(engine).shapes[1].anchor.width, 80);
  ASSERT_TRUE(engine.execute("arrange.rotate", {{"id", 3}}));
  EXPECT_EQ(sheet_of(engine).shapes[1].anchor.width, 30);
  EXPECT_EQ(sheet_of(engine).shapes[1].anchor.height, 80);
  // Id 1 is the picture, and rotation looks among the shapes alone.
  EXPECT_EQ(error_of(engine.execute("arrange.rotate", {{"id", 1}})), "invalid parameters for `shape`: no such shape");
}

TEST(Ink, PenToggleAndLimits) {
  Engine engine = engine_with_workbook();
  std::vector<std::string> tools;
  // Without `on`, the pen command switches between pen and no tool, which is the empty text.
  for (int i = 0; i < 3; ++i) tools.push_back((*engine.execute("draw.pen", {}))["tool"]);
  EXPECT_EQ(tools, (std::vector<std::string>{"pen", "", "pen"}));
  EXPECT_EQ((*engine.execute("draw.eraser", {}))["tool"], "eraser");
  EXPECT_EQ((*engine.execute("draw.pen", {{"on", false}}))["tool"], "");
  // The width is held between 0.5 and 40, so 100 and 0.1 come back as the two ends.
  EXPECT_EQ((*engine.execute("draw.pen", {{"width", 100}}))["width"], 40);
  EXPECT_EQ((*engine.execute("draw.pen", {{"width", 0.1}}))["width"], 0.5);
  EXPECT_TRUE(engine.execute("draw.lasso", {}));
  EXPECT_EQ(engine.ink.tool, "");
  // Choosing a tool changes the engine's ink state and not the workbook, so nothing can be undone.
  EXPECT_TRUE(active_doc(engine).undo.empty());
}

TEST(Ink, StrokeIsStoredAsAnInkShape) {
  Engine engine = engine_with_workbook();
  // A point with one number and a point with a text in it are passed over. What is left is (10,
  // 20) and (50, 80), a box 40 wide and 60 high.
  ASSERT_TRUE(engine.execute("draw.stroke", {{"points", {{10, 20}, {5}, {"5", 6}, {50, 80}}}}));
  const model::Shape& ink = sheet_of(engine).shapes[0];
  EXPECT_EQ(ink.kind, model::ShapeKind::Ink);
  EXPECT_EQ(ink.anchor.width, 40);
  EXPECT_EQ(ink.anchor.height, 60);
  EXPECT_EQ(sheet_of(engine).col_offset(ink.anchor.cell.col) + ink.anchor.dx, 10);
  EXPECT_EQ(ink.anchor.mode, model::AnchorMode::Absolute);
  // The points are stored relative to the corner of that box: (10, 20) becomes 0,0 and (50, 80)
  // becomes 40,60. Moving the stroke therefore needs a new anchor and no new points.
  EXPECT_EQ(ink.text, "0.0,0.0;40.0,60.0");
  EXPECT_EQ(ink.line, model::Color::rgb(0x1F5FC9));
  EXPECT_EQ(ink.fill, model::Color::rgb(0x020000));
  EXPECT_EQ(ink.stroke_width(), 2);

  JsonValue many = JsonValue::array();
  // One point more than the 20,000 that are kept; the stroke is shortened and not refused. All the
  // points lie on y = 0, and the height of such a flat stroke is stored as 1.
  for (int i = 0; i < 20'001; ++i) many.push_back({i, 0});
  ASSERT_TRUE(engine.execute("draw.stroke", {{"points", many}, {"color", "blue"}, {"width", 7.5}}));
  const model::Shape& long_one = sheet_of(engine).shapes[1];
  EXPECT_EQ(long_one.ink_points().size(), 20'000u);
  EXPECT_EQ(long_one.anchor.height, 1);
  // The word `blue` gives the same line colour as a stroke without a colour.
  EXPECT_EQ(long_one.line, model::Color::rgb(0x1F5FC9));
  // The width is kept as a whole number, so 7.5 reads back as 8.
  EXPECT_EQ(long_one.stroke_width(), 8);
  EXPECT_EQ(error_of(engine.execute("draw.stroke", {{"points", {{1, 2}}}})),
            "invalid parameters for `draw.stroke`: a stroke needs at least two points");
}

TEST(Ink, InkToShapeClassifiesStrokes) {
  struct Case {
    JsonValue points;
    std::string kind;
  };
  // The closed strokes end one unit from where they began, as a hand-drawn loop would. The corners
  // tell the kinds apart: four at the corners of the box make a rectangle, four at the middle of
  // its sides an ellipse and three a triangle. Two points make a line.
  const Case cases[] = {
      {{{0, 0}, {100, 0}, {100, 60}, {0, 60}, {0, 1}}, "Rectangle"},
      {{{0, 0}, {100, 60}}, "Line"},
      {{{50, 0}, {100, 30}, {50, 60}, {0, 30}, {50, 1}}, "Ellipse"},
      {{{50, 0}, {100, 60}, {0, 60}, {49, 1}}, "Triangle"},
  };
  for (const Case& c : cases) {
    Engine engine = engine_with_workbook();
    ASSERT_TRUE(engine.execute("draw.stroke", {{"points", c.points}}));
    const std::string expected = "ok " + JsonValue{{"kind", c.kind}}.dump();
    EXPECT_EQ(error_of(engine.execute("draw.inkToShape", {})), expected);
    // The result is found at the stroke's index in the list, so it takes the stroke's place and is
    // not added beside it.
    const model::Shape& shape = sheet_of(engine).shapes[0];
    // The text held the stroke's points and must go, or the new shape would show them as its
    // words.
    EXPECT_TRUE(shape.text.empty());
    // A line carries its line colour as its fill as well; the closed shapes get the automatic
    // fill.
    EXPECT_EQ(shape.fill, c.kind == "Line" ? shape.line : model::Color::automatic());
    // The object is no longer ink, so converting it once more is refused even when its id is
    // given.
    EXPECT_EQ(error_of(engine.execute("draw.inkToShape", {{"id", 1}})),
              "invalid parameters for `draw.inkToShape`: no ink stroke to convert");
  }
}

TEST(Links, InsertSetsTextStyleAndExternal) {
  // Two sheets are needed, because one of the targets points into Sheet2.
  Engine engine = engine_with_workbook(2);
  ASSERT_TRUE(engine.execute("cell.set", {{"cell", "A2"}, {"input", "42"}}));
  ASSERT_TRUE(engine.execute("formulas.defineName", {{"name", "Target"}, {"refersTo", "=Sheet1!A1"}}));
  struct Case {
    const char* cell;
    const char* target;
    bool external;
  };
  // A web address and a file name count as external. A reference to a sheet, a defined name and
  // any text with a leading # stay inside the workbook, even where # is followed by a name that
  // does not exist.
  const Case cases[] = {
      {"A1", "https://example.com", true}, {"A2", "https://example.com", true}, {"A3", "Sheet2!B3", false},
      {"A4", "#Nowhere", false},           {"A5", "Book.xlsx", true},           {"A6", "Target", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(engine.execute("insert.link", {{"cell", c.cell}, {"target", c.target}}));
    const core::CellRef at = *core::CellRef::parse_a1(c.cell);
    EXPECT_EQ(sheet_of(engine).hyperlinks.at(at).external, c.external) << c.target;
    // Whatever the kind of target, the cell's font takes the link colour of the theme.
    const model::Style& style = active_doc(engine).workbook->styles.get(sheet_of(engine).style_index_at(at.row, at.col));
    EXPECT_EQ(style.font.color, model::Color::theme(10));
  }
  // A1 was empty and took the target as its text, while A2 keeps the number it had.
  EXPECT_EQ(sheet_of(engine).value_at(0, 0), core::Value::text_from_str("https://example.com"));
  EXPECT_EQ(sheet_of(engine).value_at(1, 0), core::Value::number(42));
  // `remove` wins over the target given with it: the link goes, no new one is made and the cell
  // keeps its text.
  ASSERT_TRUE(engine.execute("insert.link", {{"cell", "A1"}, {"remove", true}, {"target", "x"}}));
  EXPECT_FALSE(sheet_of(engine).hyperlinks.contains({0, 0}));
  EXPECT_EQ(sheet_of(engine).value_at(0, 0), core::Value::text_from_str("https://example.com"));
}

TEST(Links, OpenChecksTargetsAndGoesToLocalOnes) {
  Engine engine = engine_with_workbook(2);
  const std::string kScheme = "\" aren't opened. Only http, https and mailto links are allowed.";
  const struct {
    const char* url;
    std::string error;
  } refusals[] = {
      {"ftp://host/x", "Links of type \"ftp:" + kScheme},
      {"file:///etc/passwd", "Links of type \"file:" + kScheme},
      {"javascript:alert(1)", "Links of type \"javascript:" + kScheme},
      {"C:\\book.xlsx", "Links of type \"c:" + kScheme},
      {"\\\\host\\share", "Links to network locations aren't opened."},
      {"//host/share", "Links to network locations aren't opened."},
      {"https://a\tb", "The link contains control characters."},
  };
  for (const auto& r : refusals) EXPECT_EQ(error_of(engine.execute("link.open", {{"url", r.url}})), r.error);
  // None of the refused targets may have asked the interface to open anything.
  EXPECT_TRUE(engine.ui_requests.empty());

  // The outer blanks are trimmed before the address is handed on, and its letters keep their case.
  EXPECT_EQ(error_of(engine.execute("link.open", {{"url", "  HTTPS://Example.com  "}})),
            R"(ok {"opened":"HTTPS://Example.com"})");
  ASSERT_EQ(engine.ui_requests.size(), 1u);
  EXPECT_EQ(std::get<OpenUrlRequest>(engine.ui_requests[0]).url, "HTTPS://Example.com");

  // Both leading # signs are dropped, and the link is followed inside the workbook: sheet index 1
  // becomes active with A1 selected.
  ASSERT_TRUE(engine.execute("link.open", {{"url", "##Sheet2!A1"}}));
  EXPECT_EQ(active_doc(engine).workbook->active_sheet, 1u);
  EXPECT_EQ(active_doc(engine).selection.active, (core::CellRef{0, 0}));
  EXPECT_EQ(error_of(engine.execute("link.open", {{"cell", "C9"}})), "There's no hyperlink in this cell.");
}

TEST(ObjectsSaved, EveryKindReopensEqual) {
  Engine engine = engine_with_workbook();
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", b64(png(8, 6))}, {"at", "B2"}}));
  ASSERT_TRUE(engine.execute("insert.picture", {{"base64", b64(png(3, 3))}, {"placement", "cell"}, {"at", "E5"}}));
  ASSERT_TRUE(engine.execute("insert.shape", {{"kind", "oval"}, {"at", "D2"}, {"text", "Hello"}}));
  ASSERT_TRUE(engine.execute("insert.icons", {{"name", "folder"}, {"at", "F2"}}));
  ASSERT_TRUE(engine.execute("draw.stroke", {{"points", {{10, 20}, {50, 80}, {90, 30}}}}));
  // No command follows, so the reference to the workbook stays good for the comparisons at the
  // end.
  const model::Workbook& made = *active_doc(engine).workbook;
  const auto saved = xlsx::write_xlsx(made, xlsx::XlsxVariant{});
  ASSERT_TRUE(saved);
  // Set, the package is also written there, for the checks of other programs.
  if (const char* out = std::getenv("TABULON_WRITE_OBJECTS_XLSX")) {
    std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(saved->bytes.data()),
                                               static_cast<std::streamsize>(saved->bytes.size()));
  }
  const auto read = xlsx::read_xlsx(saved->bytes);
  ASSERT_TRUE(read);
  const model::Sheet& before = *made.sheets[0];
  const model::Sheet& after = *read->workbook.sheets[0];
  ASSERT_EQ(after.images.size(), 1u);
  EXPECT_EQ(after.images[0].data, before.images[0].data);
  EXPECT_EQ(after.images[0].mime, "image/png");
  EXPECT_EQ(after.images[0].anchor.cell, before.images[0].anchor.cell);
  ASSERT_EQ(after.cell_pictures.size(), 1u);
  EXPECT_EQ(after.cell_pictures.begin()->second->data, before.cell_pictures.begin()->second->data);
  // The oval, the icon and the ink stroke are all shapes; the pictures over and in cells have
  // lists of their own.
  ASSERT_EQ(after.shapes.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(after.shapes[i].kind, before.shapes[i].kind);
    EXPECT_EQ(after.shapes[i].ink_points(), before.shapes[i].ink_points());
    // An ink shape keeps its points in its text. Those are compared as numbers above, so the way
    // the text is written need not be the same after reading.
    if (before.shapes[i].kind != model::ShapeKind::Ink) {
      EXPECT_EQ(after.shapes[i].text, before.shapes[i].text);
    }
    EXPECT_EQ(after.shapes[i].anchor.cell, before.shapes[i].anchor.cell);
    // Sizes pass through the units of the file on the way, so a small rounding difference is
    // allowed, while the anchor cell must match exactly.
    EXPECT_NEAR(after.shapes[i].anchor.width, before.shapes[i].anchor.width, 0.01);
  }
}

}  // namespace
}  // namespace tabulon::engine
