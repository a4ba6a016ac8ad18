// A formula of operators over single cells and constants, flattened into a postfix program
// so that the many members of a group sharing it are computed in a loop, each from the
// values of the cells it reads, with what the evaluator gives for the same tree: the same
// operators, the same #REF! for a reference moved off the sheet, the same coercions.
// SUM, COUNT and AVERAGE of one small rectangle (a row's total) are steps of it too, read
// from the stored cells in the order the evaluator's streaming sum reads them, so their
// sums come out the same to the bit. IF is a test and a jump, so only its chosen branch
// is computed and read, as the evaluator's lazy IF does.
//
//   auto program = MemberProgram::compile(tree, workbook);          // nothing: not such a tree
//   auto v = program->run(sheet, dr, dc, uses_1904, read_stored);   // one member's result
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "operators.hpp"
#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/formula/expr.hpp"
#include "tabulon/model/workbook.hpp"

namespace tabulon::calc {

class MemberProgram {
 public:
  /// One reference of the tree: a single cell, or the rectangle an aggregate reads (both
  /// corners moving alike, so a member reads the rectangle shifted by its offset).
  struct CellRead {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    bool row_abs = false;
    bool col_abs = false;
    bool own_sheet = true;     // no sheet prefix: the member's sheet
    bool sheet_known = true;   // a named sheet exists (else the reference gives #REF!)
    std::size_t sheet = 0;     // the named sheet's position
    std::uint32_t end_row = row;  // the rectangle's far corner; the cell itself for one cell
    std::uint32_t end_col = col;

    /// The cell a member at the offset reads; nothing when the offset moves it off the sheet.
    [[nodiscard]] std::optional<core::CellRef> at(std::int32_t dr, std::int32_t dc) const noexcept {
      const std::int64_t r = row_abs ? std::int64_t{row} : std::int64_t{row} + dr;
      const std::int64_t c = col_abs ? std::int64_t{col} : std::int64_t{col} + dc;
      if (r < 0 || r > std::int64_t{core::kLastRow} || c < 0 || c > std::int64_t{core::kLastCol}) return std::nullopt;
      return core::CellRef{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
    }
  };

  /// The program of a tree made only of numbers, texts, logicals, error literals, single-cell
  /// references (no 3-D ones), parentheses, the unary -, + and %, the ordinary binary
  /// operators, IF with two or three arguments, and SUM, COUNT or AVERAGE of one small
  /// rectangle; nothing for any other tree
  /// or one too large to be worth a program. The workbook must outlive the program.
  [[nodiscard]] static std::optional<MemberProgram> compile(const formula::Expr& tree, const model::Workbook& workbook);

  [[nodiscard]] std::span<const CellRead> reads() const noexcept { return reads_; }
  /// Whether the evaluator takes a guarded step on the tree, where a formula's budget (its
  /// cancel flag, work and the recalculation's time) is looked at; a bare literal or
  /// reference takes none.
  [[nodiscard]] bool takes_steps() const noexcept { return takes_steps_; }
  /// Whether a step reads a rectangle straight from the stored cells: such a program is
  /// run only where no member can read a formula still to compute.
  [[nodiscard]] bool reads_areas() const noexcept { return reads_areas_; }

  /// A program that is one single-cell read and one number joined by +, - or * (a running
  /// count or total filled down, each member reading the one before): its member's result,
  /// for a read giving the number `x`, is `combine(x)` whenever that is finite, without the
  /// program's loop.
  struct Link {
    std::size_t read = 0;  // into reads()
    double constant = 0;
    formula::BinaryOp op = formula::BinaryOp::Add;
    bool read_left = true;  // the read is the left operand

    /// Nothing where the operator's general road must decide (an overflow).
    [[nodiscard]] std::optional<double> combine(double x) const noexcept {
      const double a = read_left ? x : constant;
      const double b = read_left ? constant : x;
      const double r = op == formula::BinaryOp::Add ? a + b : op == formula::BinaryOp::Sub ? a - b : a * b;
      if (!std::isfinite(r)) return std::nullopt;
      return r == 0.0 ? 0.0 : r;  // no -0, as the loop's own sum gives it
    }
  };
  [[nodiscard]] const std::optional<Link>& link() const noexcept { return link_; }

  /// Whether the program is one SUM, COUNT or AVERAGE of a rectangle on one row that moves
  /// with the member's row: members down a column read the rows below one another, which
  /// `aggregates_down` computes a band at a time.
  [[nodiscard]] bool aggregates_a_row() const noexcept { return row_aggregate_; }
  /// For a program that `aggregates_a_row`: the results of the `n` members at offsets
  /// (dr + i, dc), as `run` gives each of them, into `out[0..n)`, when every one of their
  /// rectangles lies in one band and holds plain numbers only; false, nothing written, for
  /// any others (the members' own road decides them). At most a band's rows at once.
  [[nodiscard]] bool aggregates_down(std::size_t sheet, std::int32_t dr, std::int32_t dc, std::uint32_t n,
                                     std::span<core::Value> out) const;

  /// One value on the program's stack: a number kept as a double, anything else as a value.
  struct Operand {
    double number = 0;
    bool is_number = false;
    core::Value value;

    void set(core::Value v) {
      is_number = v.is_number();
      if (is_number) {
        number = v.as_number();
      } else {
        value = std::move(v);
      }
    }
    [[nodiscard]] core::Value take() { return is_number ? core::Value::number(number) : std::move(value); }
  };

  /// The values a program works on, kept by its caller from one member to the next.
  using Stack = std::array<Operand, 8>;

  /// The result of the member at offset (dr, dc) on `sheet`, before it is stored (an empty
  /// result stays empty); `read(sheet, row, col, operand)` sets an operand to a cell's stored
  /// value (`read(sheet, row, col, operand, i)` is told it reads `reads()[i]`). Nothing when a
  /// value met is an array, which the evaluator's road must handle.
  template <class Read>
  [[nodiscard]] std::optional<core::Value> run(std::size_t sheet, std::int32_t dr, std::int32_t dc, bool uses_1904,
                                               Read&& read, Stack& stack) const {
    std::size_t top = 0;
    for (std::size_t pc = 0; pc < ops_.size(); ++pc) {
      const Op& op = ops_[pc];
      switch (op.kind) {
        case OpKind::Const: {
          const Operand& c = consts_[op.index];
          Operand& to = stack[top++];
          to.is_number = c.is_number;
          to.number = c.number;
          if (!c.is_number) to.value = c.value;
          break;
        }
        case OpKind::Read: {
          const CellRead& r = reads_[op.index];
          const std::optional<core::CellRef> cell = r.sheet_known ? r.at(dr, dc) : std::nullopt;
          Operand& to = stack[top++];
          if (!cell) {
            to.set(core::Value::error(core::CellError::Ref));
            break;
          }
          // A reader may also take which of the program's references it reads.
          if constexpr (std::is_invocable_v<Read&, std::size_t, std::uint32_t, std::uint32_t, Operand&,
                                            std::size_t>) {
            read(r.own_sheet ? sheet : r.sheet, cell->row, cell->col, to, std::size_t{op.index});
          } else {
            read(r.own_sheet ? sheet : r.sheet, cell->row, cell->col, to);
          }
          if (!to.is_number && to.value.is_array()) return std::nullopt;
          break;
        }
        case OpKind::Unary: {
          Operand& x = stack[top - 1];
          x.set(unary_op(x.take(), static_cast<formula::UnaryOp>(op.code), uses_1904));
          break;
        }
        case OpKind::Binary: {
          --top;
          Operand& left = stack[top - 1];
          Operand& right = stack[top];
          const auto code = static_cast<formula::BinaryOp>(op.code);
          // Two numbers under arithmetic need no coercion: what binary_op computes for them.
          // A finite sum, difference or product stays a number on the stack, as
          // arithmetic_op gives it (no -0), without a value made and read back.
          if (left.is_number && right.is_number && code <= formula::BinaryOp::Mul) {
            const double x = code == formula::BinaryOp::Add   ? left.number + right.number
                             : code == formula::BinaryOp::Sub ? left.number - right.number
                                                              : left.number * right.number;
            if (std::isfinite(x)) {
              left.number = x == 0.0 ? 0.0 : x;
              break;
            }
          }
          if (left.is_number && right.is_number && code <= formula::BinaryOp::Pow) {
            left.set(arithmetic_op(code, left.number, right.number));
            break;
          }
          // Two numbers compared for IF's test: the branch is chosen without making the
          // logical value the test would read back.
          if (left.is_number && right.is_number && op.fused_test) {
            --top;
            ++pc;
            if (!number_comparison_holds(code, left.number, right.number)) pc = ops_[pc].index - 1;
            break;
          }
          core::Value v = binary_op(code, left.take(), right.take(), uses_1904);
          if (v.is_array()) return std::nullopt;
          left.set(std::move(v));
          break;
        }
        case OpKind::Test: {
          // IF's condition: an array one is the evaluator's to pick cell by cell; an error
          // is the IF's result; else the branch it chooses runs.
          Operand& condition = stack[--top];
          if (condition.is_number) {
            if (condition.number == 0.0) pc = op.index - 1;
            break;
          }
          if (condition.value.is_array()) return std::nullopt;
          const core::CellResult<bool> truth = condition.value.to_bool();
          if (!truth) {
            stack[top++].set(core::Value::error(truth.error()));
            pc = op.end - 1;
          } else if (!*truth) {
            pc = op.index - 1;
          }
          break;
        }
        case OpKind::Jump:
          pc = op.end - 1;
          break;
        case OpKind::Aggregate: {
          std::optional<core::Value> v =
              aggregate(reads_[op.index], r_sheet(reads_[op.index], sheet), dr, dc, static_cast<Aggregate>(op.code));
          if (!v) return std::nullopt;
          stack[top++].set(std::move(*v));
          break;
        }
      }
    }
    return stack[0].take();
  }

 private:
  static constexpr std::size_t kMaxStack = std::tuple_size_v<Stack>;
  static constexpr std::size_t kMaxOps = 64;
  enum class OpKind : std::uint8_t { Const, Read, Unary, Binary, Aggregate, Test, Jump };
  enum class Aggregate : std::uint8_t { Sum, Count, Average };
  // Cells an aggregate's rectangle may hold: a row's total, not a column's.
  static constexpr std::uint64_t kMaxAreaCells = 64;
  struct Op {
    OpKind kind;
    std::uint8_t code = 0;    // the operator
    std::uint16_t index = 0;  // into consts_ or reads_; a Test's false branch
    std::uint16_t end = 0;    // where a Test's error and a Jump go on
    bool fused_test = false;  // a comparison whose result IF's Test reads next
  };
  [[nodiscard]] bool add(const formula::Expr& node, const model::Workbook& workbook, std::size_t depth);
  [[nodiscard]] bool add_aggregate(const formula::Expr::Call& call, const model::Workbook& workbook);
  void find_link();
  [[nodiscard]] bool add_if(const formula::Expr::Call& call, const model::Workbook& workbook, std::size_t depth);
  [[nodiscard]] static std::size_t r_sheet(const CellRead& r, std::size_t sheet) noexcept {
    return r.own_sheet ? sheet : r.sheet;
  }
  /// The aggregate of the rectangle moved by the offset, as the streaming sum gives it; nothing
  /// where the evaluator's road must decide (moved off the sheet, spilled values inside).
  [[nodiscard]] std::optional<core::Value> aggregate(const CellRead& r, std::size_t sheet, std::int32_t dr,
                                                     std::int32_t dc, Aggregate kind) const;
  [[nodiscard]] static bool plain_numbers_in_band(const model::Sheet& sheet, const core::RangeRef& rect,
                                                  double& walked, std::uint64_t& count);
  [[nodiscard]] static std::optional<core::Value> finish(Aggregate kind, double walked, std::uint64_t count,
                                                         std::optional<core::CellError> error);

  std::vector<Op> ops_;
  std::vector<Operand> consts_;
  std::vector<CellRead> reads_;
  std::optional<Link> link_;
  std::size_t parens_ = 0;
  bool takes_steps_ = false;
  bool reads_areas_ = false;
  bool row_aggregate_ = false;
  const model::Workbook* workbook_ = nullptr;
};

}  // namespace tabulon::calc
