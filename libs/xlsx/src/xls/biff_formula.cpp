/*
 * Turns the postfix BIFF8 tokens of an .xls formula into an expression tree in one pass over a
 * stack. Operands push an entry, operators and calls replace the entries on top by one node, and
 * the decode succeeds only if exactly one entry remains. A second cursor runs over the data stored
 * after the tokens, which array constants and memory areas must consume in token order. The first
 * failure ends the decode with a fixed text. A flag records whether relative references follow the
 * formula when it is moved to another cell.
 */
#include "xls/biff_formula.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <variant>
#include <vector>

#include "tabulon/core/ascii.hpp"

namespace tabulon::xlsx {

namespace {

using formula::Expr;
using Reason = std::string_view;
using Fail = std::unexpected<Reason>;

// Reasons are views of string literals, so they can be returned by value and stay valid after the
// decoder is gone.
constexpr Reason kTruncated = "truncated formula";
constexpr Reason kOperandMissing = "malformed formula (operand missing)";
constexpr Reason kArgumentMissing = "malformed formula (argument missing)";
constexpr Reason kUnknownToken = "unknown formula token";
constexpr Reason kMissingSupbook = "reference to a missing workbook link";

// A little-endian reader over one byte list; callers check `has` before reading.
struct ByteReader {
  std::string_view data;
  std::size_t pos = 0;

  // Subtracting keeps a large n from overflowing a sum, but relies on pos never passing the end of
  // the data; otherwise the difference would wrap and the check would pass.
  [[nodiscard]] bool has(std::size_t n) const noexcept { return data.size() - pos >= n; }
  std::uint8_t u8() noexcept { return static_cast<std::uint8_t>(data[pos++]); }
  std::uint16_t u16() noexcept {
    // The low byte is read in its own statement because the order of two reads within one
    // expression is not fixed. Bytes 34 12 give 0x1234.
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
  }
  std::uint32_t u32() noexcept {
    const std::uint32_t lo = u16();
    return lo | (std::uint32_t{u16()} << 16);
  }
  double f64() noexcept {
    std::uint64_t bits = 0;
    // The bits are put together by shifting, so the result does not depend on the byte order of
    // the host. Seven bytes in, F0 3F as the last two after six zeros give 1.0.
    for (int i = 0; i < 8; ++i) bits |= std::uint64_t{u8()} << (8 * i);
    return std::bit_cast<double>(bits);
  }
};

// The count is in characters as stored: one byte each when narrow, one 16-bit unit each when wide,
// so a wide text of 5 takes 10 bytes. On success the cursor stands just after the text.
std::expected<std::string, Reason> read_formula_chars(ByteReader& in, std::size_t count, bool wide) {
  std::string out;
  if (!wide) {
    if (!in.has(count)) return Fail(kTruncated);
    const std::string_view bytes = in.data.substr(in.pos, count);
    in.pos += count;
    // Bytes below 0x80 are the same in UTF-8, so plain ASCII text is copied without conversion.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      return std::string(bytes);
    std::vector<std::uint16_t> units(bytes.begin(), bytes.end());
    // Where char is signed, a byte such as 0xE9 widens to 0xFFE9; the mask brings it back to
    // 0x00E9 before the conversion.
    for (auto& unit : units) unit &= 0xFF;
    append_utf16_as_utf8(out, units);
    return out;
  }
  if (!in.has(2 * count)) return Fail(kTruncated);
  std::vector<std::uint16_t> units(count);
  for (auto& unit : units) unit = in.u16();
  append_utf16_as_utf8(out, units);
  return out;
}

// The table follows the token codes 0x03 to 0x11 in order, and the index is not checked, so the
// caller must test that range first. Code 0x08 gives index 5, Concat.
formula::BinaryOp binary_op(std::uint8_t code) noexcept {
  using formula::BinaryOp;
  static constexpr BinaryOp kOps[] = {BinaryOp::Add,    BinaryOp::Sub,   BinaryOp::Mul, BinaryOp::Div,
                                      BinaryOp::Pow,    BinaryOp::Concat, BinaryOp::Lt, BinaryOp::Le,
                                      BinaryOp::Eq,     BinaryOp::Ge,    BinaryOp::Gt,  BinaryOp::Ne,
                                      BinaryOp::Intersect, BinaryOp::Union, BinaryOp::Range};
  return kOps[code - 0x03];
}

// Serves one formula: run() uses up the cursors and moves the tree out of the stack, so a second
// formula needs a new object.
class Decoder {
 public:
  Decoder(std::string_view tokens, std::string_view extra, std::uint32_t row, std::uint32_t col,
          XlsFormulaKind kind, const XlsGlobals& globals)
      : tokens_{tokens}, extra_{extra}, row_(row & 0xFFFF), col_(col & 0xFF), kind_(kind), globals_(globals) {
    stack_.reserve(16);
  }

  std::expected<BiffDecoded, Reason> run() {
    // The length is checked once up front, the stack after each token, which bounds both the work
    // and the memory a formula can take.
    if (tokens_.data.size() > kMaxBiffFormulaBytes) return Fail("formula too long");
    while (tokens_.pos < tokens_.data.size()) {
      if (auto step = token(); !step) return Fail(step.error());
      if (stack_.size() > kMaxBiffStack) return Fail("formula too complex");
    }
    // No entry means that no token produced a value; more than one means that an operator or call
    // is missing to join them.
    if (stack_.empty()) return Fail(kOperandMissing);
    if (stack_.size() > 1) return Fail("malformed formula (unused operands)");
    return BiffDecoded{std::move(stack_.back().expr), moves_with_cell_};
  }

 private:
  // The depth is the height of the tree in expr: 1 for a leaf, one more than the deepest operand
  // for the rest.
  struct Entry {
    Expr expr;
    std::uint32_t depth = 1;
  };
  using Step = std::expected<void, Reason>;

  Step push(Expr expr, std::uint32_t operand_depth) {
    // Checked before the entry is added. The limit bounds how deep a recursive walk over the
    // finished tree can go.
    if (operand_depth + 1 > kMaxBiffDepth) return Fail("formula nested too deeply");
    stack_.push_back({std::move(expr), operand_depth + 1});
    return {};
  }
  Step leaf(Expr expr) { return push(std::move(expr), 0); }
  // A leaf made in its stack entry, saving the moves of a large node.
  template <class Node, class... Args>
  Step leaf_in_place(Args&&... args) {
    // The new entry keeps the default depth of 1, the same that leaf() gives, so the depth check
    // in push() is not needed.
    stack_.emplace_back();
    stack_.back().expr.node.template emplace<Node>(std::forward<Args>(args)...);
    return {};
  }
  // Replaces the top entry by a node made from it (a unary operator or parentheses).
  template <class Make>
  Step wrap_top(Make&& make) {
    if (stack_.empty()) return Fail(kOperandMissing);
    Entry& top = stack_.back();
    if (top.depth + 1 > kMaxBiffDepth) return Fail("formula nested too deeply");
    top.expr = make(std::move(top.expr));
    ++top.depth;
    return {};
  }

  // A call of `name` with the top `count` entries, first pushed first.
  Step call(std::string name, std::size_t count) {
    // With A, B, C on the stack and a count of 2, the arguments become B, C and the stack ends as
    // A, call(B, C). A count of 0 is valid and gives a call without arguments.
    if (stack_.size() < count) return Fail(kArgumentMissing);
    formula::ExprList args;
    args.reserve(count);
    std::uint32_t depth = 0;
    for (std::size_t i = stack_.size() - count; i < stack_.size(); ++i) {
      depth = std::max(depth, stack_[i].depth);
      args.push_back(std::move(stack_[i].expr));
    }
    // The moved-out entries go before the result is pushed, so the call takes the place of its
    // arguments.
    stack_.resize(stack_.size() - count);
    return push(Expr::call(std::move(name), std::move(args)), depth);
  }

  // The column field carries two flags above the column number: 0x8000 for a relative row, 0x4000
  // for a relative column. With offsets, a relative part is a distance from the formula's cell
  // that wraps at the sheet edge: from row index 2, a stored 0xFFFF gives (2 + 0xFFFF) & 0xFFFF =
  // 1, one row up.
  formula::RefCorner corner(std::uint16_t row, std::uint16_t col_field, bool offsets) {
    const bool row_rel = (col_field & 0x8000) != 0;
    const bool col_rel = (col_field & 0x4000) != 0;
    std::uint32_t r = row;
    std::uint32_t c = col_field & 0xFF;
    if (offsets) {
      if (row_rel) r = (row_ + r) & 0xFFFF;
      if (col_rel) c = (col_ + c) & 0xFF;
    } else if (row_rel || col_rel) {
      moves_with_cell_ = false;  // a relative part stored as a position reads the same in every cell
    }
    return {r, c, !row_rel, !col_rel};
  }

  formula::RefArea area(ByteReader& in, bool offsets) {
    const std::uint16_t r1 = in.u16(), r2 = in.u16(), c1 = in.u16(), c2 = in.u16();
    const formula::RefCorner a = corner(r1, c1, offsets), b = corner(r2, c2, offsets);
    // All rows means whole columns; this is tested first, so an area covering the whole sheet
    // becomes a column area.
    if (a.row == 0 && b.row == 0xFFFF) {
      // The full span may hold for this cell only. Relative rows 0 and 0xFFFF cover everything at
      // row 0 but become 1 and 0 at row 1, so the tree cannot stand for other cells.
      if (offsets) moves_with_cell_ = false;
      return formula::ColsArea{a.col, b.col, a.col_abs, b.col_abs};
    }
    if (a.col == 0 && b.col == 255) {
      if (offsets) moves_with_cell_ = false;
      return formula::RowsArea{a.row, b.row, a.row_abs, b.row_abs};
    }
    return formula::RangeArea{a, b};
  }

  // The sheet part of a 3-D reference; nothing for a deleted sheet (the token is #REF!).
  std::expected<std::optional<formula::SheetPrefix>, Reason> xti_sheets(std::uint16_t index) {
    // There are two kinds of negative answer: an error ends the decode, while an empty optional
    // lets it go on with an error value in place of the reference.
    if (index >= globals_.xti.size()) return Fail("reference to a missing sheet link");
    const XtiEntry& entry = globals_.xti[index];
    if (entry.supbook >= globals_.supbooks.size()) return Fail(kMissingSupbook);
    if (!globals_.supbooks[entry.supbook].self_reference) return Fail("references to other workbooks (external links)");
    // Read as signed, special values such as 0xFFFF become negative and fall out in the range test
    // below. With three sheets, 0 and 2 give a span, 1 and 1 a single sheet.
    const auto first = static_cast<std::int16_t>(entry.first_sheet);
    const auto last = static_cast<std::int16_t>(entry.last_sheet);
    const auto count = static_cast<std::int64_t>(globals_.sheet_names.size());
    if (first < 0 || last < 0 || first >= count || last >= count) return std::optional<formula::SheetPrefix>();
    if (first == last) return formula::SheetPrefix{formula::SingleSheet{globals_.sheet_names[first]}};
    return formula::SheetPrefix{formula::SheetSpan{globals_.sheet_names[first], globals_.sheet_names[last]}};
  }

  Step reference(std::uint8_t code) {
    static constexpr std::size_t kSizes[] = {4, 8};  // ptgRef, ptgArea data
    const bool is_area = code == 0x25 || code == 0x2D || code == 0x3B;
    const bool three_d = code == 0x3A || code == 0x3B;
    // The three-dimensional forms begin with a 2-byte sheet link index, so an area with a sheet
    // takes 8 + 2 = 10 bytes. One check covers all reads that follow.
    const std::size_t size = kSizes[is_area ? 1 : 0] + (three_d ? 2 : 0);
    if (!tokens_.has(size)) return Fail(kTruncated);
    std::optional<formula::SheetPrefix> sheet = formula::SheetPrefix{formula::NoSheet{}};
    if (three_d) {
      auto resolved = xti_sheets(tokens_.u16());
      if (!resolved) return Fail(resolved.error());
      sheet = std::move(*resolved);
    }
    // Relative parts are distances in the two offset tokens, and also in sheet references inside
    // defined names, which have no cell of their own; elsewhere they are positions.
    const bool offsets = code == 0x2C || code == 0x2D || (three_d && kind_ == XlsFormulaKind::DefinedName);
    formula::RefArea where;
    if (is_area) {
      where = area(tokens_, offsets);
    } else {
      const std::uint16_t r = tokens_.u16(), c = tokens_.u16();
      where = formula::CellArea{corner(r, c, offsets)};
    }
    // Tested only after the corners are read, so that the cursor already stands at the next token.
    if (!sheet) return leaf(Expr::error(core::CellError::Ref));
    return leaf_in_place<formula::Reference>(std::move(*sheet), where);
  }

  Step skip_token(std::size_t size) {
    if (!tokens_.has(size)) return Fail(kTruncated);
    tokens_.pos += size;
    return {};
  }

  Step array_constant() {
    if (!tokens_.has(7)) return Fail(kTruncated);
    // The token itself carries only filler; the size and the values come from the extra data.
    tokens_.pos += 7;
    if (!extra_.has(3)) return Fail(kTruncated);
    // Both sizes are stored less one: 2 and 1 mean three columns and two rows. The 64-bit product
    // cannot overflow, and it is checked before any row is allocated.
    const std::uint64_t cols = std::uint64_t{extra_.u8()} + 1;
    const std::uint64_t rows = std::uint64_t{extra_.u16()} + 1;
    if (cols * rows > kMaxBiffArrayElements) return Fail("array constant too large");
    std::vector<std::vector<Expr>> out(static_cast<std::size_t>(rows));
    for (auto& row : out) {
      row.reserve(static_cast<std::size_t>(cols));
      for (std::uint64_t c = 0; c < cols; ++c) {
        if (!extra_.has(1)) return Fail(kTruncated);
        const std::uint8_t type = extra_.u8();
        switch (type) {
          // Empty, boolean and error values share one layout: eight bytes after the type, of which
          // only the first is used. All eight must be consumed to reach the next value.
          case 0x00:
          case 0x04:
          case 0x10: {
            if (!extra_.has(8)) return Fail(kTruncated);
            const std::uint8_t b = extra_.u8();
            extra_.pos += 7;
            if (type == 0x00) {
              row.push_back(Expr::missing());
            } else if (type == 0x04) {
              row.push_back(Expr::boolean(b != 0));
            } else {
              auto error = biff_error_code(b);
              if (!error) return Fail("unknown error constant");
              row.push_back(Expr::error(*error));
            }
            break;
          }
          case 0x01: {
            if (!extra_.has(8)) return Fail(kTruncated);
            const double value = extra_.f64();
            if (!std::isfinite(value)) return Fail("invalid number constant");
            row.push_back(Expr::number(value));
            break;
          }
          case 0x02: {
            if (!extra_.has(3)) return Fail(kTruncated);
            // The length here has 16 bits, while the string token in token() has only 8.
            const std::uint16_t count = extra_.u16();
            const bool wide = (extra_.u8() & 1) != 0;
            auto text = read_formula_chars(extra_, count, wide);
            if (!text) return Fail(text.error());
            row.push_back(Expr::text(*text));
            break;
          }
          default: return Fail("unknown array constant value");
        }
      }
    }
    return leaf(Expr::array(std::move(out)));
  }

  Step name_token() {
    if (!tokens_.has(4)) return Fail(kTruncated);
    const std::uint32_t index = tokens_.u32();
    // Indexes count from 1, so 0 is invalid and index 1 is the first entry. An empty text marks a
    // name that cannot be used.
    if (index == 0 || index > globals_.name_texts.size() || globals_.name_texts[index - 1].empty())
      return Fail("reference to a missing defined name");
    // Only formulas outside defined names are turned away for a refused name. The size test allows
    // for a flag list shorter than the list of names.
    if (kind_ != XlsFormulaKind::DefinedName && index <= globals_.name_refused.size() &&
        globals_.name_refused[index - 1])
      return Fail("defined names Merrow Tessel skipped");
    return leaf(Expr::name(globals_.name_texts[index - 1]));
  }

  Step name_x_token() {
    if (!tokens_.has(6)) return Fail(kTruncated);
    const std::uint16_t xti = tokens_.u16();
    const std::uint32_t index = tokens_.u32();
    if (xti >= globals_.xti.size()) return Fail("reference to a missing name link");
    const std::uint16_t book_index = globals_.xti[xti].supbook;
    if (book_index >= globals_.supbooks.size()) return Fail(kMissingSupbook);
    // The link leads to a book, and the index, again counted from 1, selects among the names held
    // by that book.
    const SupBook& book = globals_.supbooks[book_index];
    if (!book.self_reference && !book.add_in) return Fail("names in other workbooks (external links)");
    if (index == 0) return Fail("invalid name index");
    if (index > book.extern_names.size()) return Fail("reference to a missing name");
    return leaf(Expr::name(book.extern_names[index - 1]));
  }

  Step func_var() {
    if (!tokens_.has(3)) return Fail(kTruncated);
    const std::size_t count = tokens_.u8();
    const std::uint16_t number = tokens_.u16();
    if ((number & 0x8000) != 0) return Fail("macro sheet commands");
    // Must come before the stack is indexed with size minus count below, which would otherwise
    // wrap around.
    if (stack_.size() < count) return Fail(kArgumentMissing);
    if (number != 255) {
      const BiffFunction* entry = biff8_function_entry(number);
      if (entry == nullptr) return Fail("unknown function");
      return call(std::string(entry->name), count);
    }
    // A function called by name: the name is the first argument.
    if (count == 0) return Fail("malformed function call");
    // The count includes the name, which was pushed first and so lies below the real arguments.
    Entry& first = stack_[stack_.size() - count];
    const auto* name = first.expr.get_if<Expr::Name>();
    if (name == nullptr) return Fail("function call through an expression");
    std::string_view text = name->text;
    // Newer functions travel as names with a prefix; they are the functions themselves.
    if (std::string_view own = xlfn_function_name(text); !own.empty()) text = own;
    // The copy has to be made before the erase, because text still points into the entry being
    // removed. With _xlfn.CONCAT, A1, B1 and a count of 3, the name goes, the other two move down,
    // and CONCAT is called with 2 arguments.
    std::string upper = core::ascii_upper(text);
    stack_.erase(stack_.end() - static_cast<std::ptrdiff_t>(count));
    return call(std::move(upper), count - 1);
  }

  Step unary(formula::UnaryOp op) {
    return wrap_top([op](Expr operand) { return Expr::unary(op, std::move(operand)); });
  }

  Step token() {
    const std::uint8_t byte = tokens_.u8();
    // Operand tokens come in three classes that differ only in bits 0x20 and 0x40. They are folded
    // into one code, so 0x44 and 0x64 both become 0x24; codes below 0x20 stay as they are.
    const std::uint8_t code = (byte & 0x60) != 0 ? static_cast<std::uint8_t>(0x20 | (byte & 0x1F)) : byte;
    switch (code) {
      case 0x01: return Fail("nested shared or array formula reference");
      case 0x02: return Fail("what-if data tables");
      case 0x12: return unary(formula::UnaryOp::Plus);
      case 0x13: return unary(formula::UnaryOp::Neg);
      case 0x14: return unary(formula::UnaryOp::Percent);
      case 0x15: return wrap_top([](Expr inner) { return Expr::paren(std::move(inner)); });
      case 0x16: return leaf(Expr::missing());
      case 0x17: {
        if (!tokens_.has(2)) return Fail(kTruncated);
        const std::uint8_t count = tokens_.u8();
        const bool wide = (tokens_.u8() & 1) != 0;
        auto text = read_formula_chars(tokens_, count, wide);
        if (!text) return Fail(text.error());
        return leaf(Expr::text(*text));
      }
      case 0x18: return Fail("natural-language formulas");
      case 0x19: {
        if (!tokens_.has(3)) return Fail(kTruncated);
        const std::uint8_t options = tokens_.u8();
        const std::uint16_t data = tokens_.u16();
        if ((options & 0x04) != 0) {
          // The jump table has one 2-byte offset per choice and one more: data 3 means 8 bytes.
          // The jumps only steer evaluation, so the tree needs nothing from them.
          const std::size_t jumps = (std::size_t{data} + 1) * 2;
          if (!tokens_.has(jumps)) return Fail(kTruncated);
          tokens_.pos += jumps;
        }
        // This form of SUM has a single argument and no function token of its own, so the call is
        // made here.
        if ((options & 0x10) != 0) return call("SUM", 1);
        return {};
      }
      case 0x1C: {
        if (!tokens_.has(1)) return Fail(kTruncated);
        auto error = biff_error_code(tokens_.u8());
        if (!error) return Fail("unknown error constant");
        return leaf(Expr::error(*error));
      }
      case 0x1D:
        if (!tokens_.has(1)) return Fail(kTruncated);
        return leaf(Expr::boolean(tokens_.u8() != 0));
      case 0x1E:
        if (!tokens_.has(2)) return Fail(kTruncated);
        return leaf(Expr::number(tokens_.u16()));
      case 0x1F: {
        if (!tokens_.has(8)) return Fail(kTruncated);
        const double value = tokens_.f64();
        if (!std::isfinite(value)) return Fail("invalid number constant");
        return leaf(Expr::number(value));
      }
      case 0x20: return array_constant();
      case 0x21: {
        if (!tokens_.has(2)) return Fail(kTruncated);
        const BiffFunction* entry = biff8_function_entry(tokens_.u16());
        if (entry == nullptr) return Fail("unknown function");
        // A negative count marks a function whose argument number varies; this token does not
        // store one, so the call cannot be built.
        if (entry->fixed_args < 0) return Fail("unknown function argument count");
        return call(std::string(entry->name), static_cast<std::size_t>(entry->fixed_args));
      }
      case 0x22: return func_var();
      case 0x23: return name_token();
      case 0x24:
      case 0x25:
      case 0x2C:
      case 0x2D:
      case 0x3A:
      case 0x3B: return reference(code);
      case 0x26: {
        if (!tokens_.has(6)) return Fail(kTruncated);
        tokens_.pos += 6;
        if (!extra_.has(2)) return Fail(kTruncated);
        // The list of rectangles, 8 bytes each, must be stepped over even though it is not used,
        // or a later array constant would read it as its own data. Nothing is pushed, as the
        // operand follows in ordinary tokens.
        const std::size_t areas = std::size_t{extra_.u16()} * 8;
        if (!extra_.has(areas)) return Fail(kTruncated);
        extra_.pos += areas;
        return {};
      }
      case 0x27:
      case 0x28: return skip_token(6);
      case 0x29: return skip_token(2);
      case 0x2A:
      case 0x2B:
      case 0x3C:
      case 0x3D: {
        // Deleted references keep the size of their live forms, sheet index included, but only the
        // error is left of them.
        static constexpr std::size_t kSizes[] = {4, 8, 6, 10};
        const std::size_t size = kSizes[code == 0x2A ? 0 : code == 0x2B ? 1 : code == 0x3C ? 2 : 3];
        if (auto skipped = skip_token(size); !skipped) return skipped;
        return leaf(Expr::error(core::CellError::Ref));
      }
      case 0x39: return name_x_token();
      default: break;
    }
    if (code >= 0x03 && code <= 0x11) {
      if (stack_.size() < 2) return Fail(kOperandMissing);
      Entry& left = stack_[stack_.size() - 2];
      Entry& right = stack_.back();
      // The right operand is on top, as it was pushed last. The result is built in the left entry,
      // so depths 1 and 3 give 4 and the stack shrinks by one.
      const std::uint32_t depth = std::max(left.depth, right.depth) + 1;
      if (depth > kMaxBiffDepth) return Fail("formula nested too deeply");
      left.expr = Expr::binary(binary_op(code), std::move(left.expr), std::move(right.expr));
      left.depth = depth;
      stack_.pop_back();
      return {};
    }
    return Fail(kUnknownToken);
  }

  ByteReader tokens_;
  ByteReader extra_;
  std::uint32_t row_;
  std::uint32_t col_;
  XlsFormulaKind kind_;
  const XlsGlobals& globals_;  // the caller's, alive for the whole decode
  std::vector<Entry> stack_;
  // Starts true and is only ever cleared, so a single reference that does not follow the cell
  // decides for the whole formula.
  bool moves_with_cell_ = true;
};

}  // namespace

// Used for both error tokens and array values; a code outside the list gives nothing, which the
// decoder turns into a failure.
std::optional<core::CellError> biff_error_code(std::uint8_t code) noexcept {
  switch (code) {
    case 0x00: return core::CellError::Null;
    case 0x07: return core::CellError::Div0;
    case 0x0F: return core::CellError::Value;
    case 0x17: return core::CellError::Ref;
    case 0x1D: return core::CellError::Name;
    case 0x24: return core::CellError::Num;
    case 0x2A: return core::CellError::NA;
    case 0x2B: return core::CellError::GettingData;
    default: return std::nullopt;
  }
}

std::string_view xlfn_function_name(std::string_view name) noexcept {
  constexpr std::string_view kPrefix = "_xlfn.";
  // The prefix matches in either case, and the name must be longer than it: "_xlfn.CONCAT" gives
  // "CONCAT", while "_xlfn." alone gives an empty view. The result points into the caller's text.
  if (name.size() <= kPrefix.size() || !core::eq_ignore_ascii_case(name.substr(0, kPrefix.size()), kPrefix))
    return {};
  return name.substr(kPrefix.size());
}

std::expected<BiffDecoded, std::string_view> decode_biff8_formula_ex(std::string_view tokens, std::string_view extra,
                                                                     std::uint32_t row, std::uint32_t col,
                                                                     XlsFormulaKind kind, const XlsGlobals& globals) {
  return Decoder(tokens, extra, row, col, kind, globals).run();
}

std::expected<formula::Expr, std::string_view> decode_biff8_formula(std::string_view tokens, std::string_view extra,
                                                                    std::uint32_t row, std::uint32_t col,
                                                                    XlsFormulaKind kind, const XlsGlobals& globals) {
  auto decoded = decode_biff8_formula_ex(tokens, extra, row, col, kind, globals);
  // Passes the reason on unchanged and drops the flag, for callers that need only the tree for
  // this one cell.
  if (!decoded) return std::unexpected(decoded.error());
  return std::move(decoded->tree);
}

}  // namespace tabulon::xlsx
