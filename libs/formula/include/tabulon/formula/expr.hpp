// The formula syntax tree: what the parser builds, the printer prints, the rewrites
// transform and the calculation engine evaluates. Plain data with value semantics.
//
//   Expr tree = Expr::binary(BinaryOp::Add, Expr::number(1), Expr::ref(a1));
//   std::string text = tree.to_text();                     // "1+A1"
//   Expr moved = tree.clone().offset_references(1, 0);     // "1+A2"
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "tabulon/core/cell_error.hpp"
#include "tabulon/core/value.hpp"
#include "tabulon/formula/operators.hpp"
#include "tabulon/formula/ref_edit.hpp"
#include "tabulon/formula/reference.hpp"
#include "tabulon/formula/structured_ref.hpp"

namespace tabulon::formula {

/// The node kinds in their fixed order (0 to 13); ExprKind(e.node.index()) == e.kind().
enum class ExprKind : std::uint8_t {
  Number = 0,
  Text = 1,
  Bool = 2,
  Error = 3,
  Array = 4,
  Ref = 5,
  Name = 6,
  StructuredRef = 7,
  Unary = 8,
  Binary = 9,
  Call = 10,
  CallExpr = 11,
  Missing = 12,
  Paren = 13,
};

class Expr;
class ExprVisitor;
class ExprMapper;
class CompactTree;

/// The argument list of a call: nodes side by side, owned by the list. Move-only, like Expr;
/// a std::vector<Expr> converts to it.
class ExprList {
 public:
  ExprList() noexcept = default;
  ExprList(std::vector<Expr>&& items);  // NOLINT: implicit, so builders take either
  ExprList(ExprList&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  ExprList& operator=(ExprList&& other) noexcept;
  ExprList(const ExprList&) = delete;
  ExprList& operator=(const ExprList&) = delete;
  ~ExprList() { clear_and_free(); }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  Expr* data() noexcept { return data_; }
  const Expr* data() const noexcept { return data_; }
  Expr* begin() noexcept { return data_; }
  Expr* end() noexcept;
  const Expr* begin() const noexcept { return data_; }
  const Expr* end() const noexcept;
  Expr& operator[](std::size_t i) noexcept;
  const Expr& operator[](std::size_t i) const noexcept;
  Expr& front() noexcept { return *data_; }
  const Expr& front() const noexcept { return *data_; }
  Expr& back() noexcept;
  const Expr& back() const noexcept;

  void reserve(std::size_t capacity);
  void push_back(Expr item);
  /// Destroys the items, keeping the storage.
  void clear() noexcept;

 private:
  friend class CompactTree;
  // A view of `size` nodes a compact tree's block holds; the block, not the list, owns them.
  ExprList(Expr* nodes, std::uint32_t size) noexcept : data_(nodes), size_(size), capacity_(size) {}
  void forget() noexcept { data_ = nullptr, size_ = 0, capacity_ = 0; }
  void clear_and_free() noexcept;

  Expr* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

/// One node of a formula and, through its children, the whole formula. A node owns its
/// children outright; only the text of Text nodes is shared. Move-only: copy with clone().
/// A tree may also live compactly in one block (compact_tree.hpp), reachable only as const.
class Expr {
 public:
  struct Number {
    double value = 0;
  };
  /// A text literal without its quotes; `value` always holds a core Text value, so the
  /// payload is shared by reference count (clone and evaluation copy no bytes).
  struct Text {
    core::Value value;
    std::string_view text() const noexcept { return value.as_text(); }
  };
  struct Bool {
    bool value = false;
  };
  struct Error {
    core::CellError error = core::CellError::Ref;
  };
  /// An array constant: at least one row, all rows equally long and non-empty, every
  /// element a Number, Text, Bool or Error node (negative numbers stored negated).
  struct Array {
    std::vector<std::vector<Expr>> rows;
  };
  /// A defined name as written; sheet-qualified names hold "Sheet!Name".
  struct Name {
    std::string text;
  };
  struct Unary {
    UnaryOp op = UnaryOp::Neg;
    std::unique_ptr<Expr> operand;
  };
  struct Binary {
    BinaryOp op = BinaryOp::Add;
    std::unique_ptr<Expr> left;
    std::unique_ptr<Expr> right;
  };
  /// A call of a named function; `name` upper case with file prefixes removed.
  struct Call {
    std::string name;
    ExprList args;
  };
  /// A call of a computed function: LAMBDA(x,x+1)(2).
  struct CallExpr {
    std::unique_ptr<Expr> callee;
    ExprList args;
  };
  /// An omitted argument: both arguments of F(,).
  struct Missing {};
  /// Parentheses written in the source; the only node that carries grouping.
  struct Paren {
    std::unique_ptr<Expr> inner;
  };

  /// The alternatives in ExprKind order.
  using Node = std::variant<Number, Text, Bool, Error, Array, Reference, Name, StructuredRef, Unary,
                            Binary, Call, CallExpr, Missing, Paren>;

  Node node;

  Expr() : node(Missing{}) {}
  explicit Expr(Node n) : node(std::move(n)) {}
  Expr(Expr&&) noexcept = default;
  Expr& operator=(Expr&&) noexcept;
  Expr(const Expr&) = delete;
  Expr& operator=(const Expr&) = delete;
  /// Releases deep trees without recursion.
  ~Expr();

  // Builders.
  static Expr number(double value) { return Expr(Number{value}); }
  static Expr text(std::string_view text) { return Expr(Text{core::Value::text_from_str(text)}); }
  static Expr boolean(bool value) { return Expr(Bool{value}); }
  static Expr error(core::CellError error) { return Expr(Error{error}); }
  static Expr array(std::vector<std::vector<Expr>> rows) { return Expr(Array{std::move(rows)}); }
  static Expr ref(Reference reference) { return Expr(std::move(reference)); }
  static Expr name(std::string text) { return Expr(Name{std::move(text)}); }
  static Expr structured(StructuredRef s) { return Expr(std::move(s)); }
  static Expr unary(UnaryOp op, Expr operand);
  static Expr binary(BinaryOp op, Expr left, Expr right);
  static Expr call(std::string name, ExprList args) { return Expr(Call{std::move(name), std::move(args)}); }
  static Expr call_expr(Expr callee, ExprList args);
  static Expr missing() { return Expr(Missing{}); }
  static Expr paren(Expr inner);

  ExprKind kind() const noexcept { return static_cast<ExprKind>(node.index()); }
  template <class T>
  bool is() const noexcept { return std::holds_alternative<T>(node); }
  template <class T>
  const T* get_if() const noexcept { return std::get_if<T>(&node); }
  template <class T>
  T* get_if() noexcept { return std::get_if<T>(&node); }

  /// A deep copy sharing only the Text payloads.
  Expr clone() const;
  /// Structural equality: same kinds, equal payloads (numbers by ==), recursively.
  friend bool operator==(const Expr& a, const Expr& b);

  // Printing, in English syntax and without the leading "=".
  /// The formula text of the tree.
  std::string to_text() const;
  /// Appends the formula text of the tree to `out`.
  void write_text(std::string& out) const;
  /// Appends the text `clone().offset_references(row_delta, col_delta).to_text()` would
  /// give, without copying the tree: how a group member's text is printed or compared.
  void write_text_moved(std::string& out, std::int64_t row_delta, std::int64_t col_delta) const;

  // Traversals.
  /// Calls the visitor on every node, parents before children.
  void walk(ExprVisitor& visitor) const;
  template <class F>
    requires std::invocable<F&, const Expr&>
  void walk(F&& fn) const;
  /// Rebuilds the tree bottom-up: every node, children first, is passed to the mapper and
  /// replaced by what it returns. Consumes the tree.
  Expr rewrite(ExprMapper& mapper) &&;
  template <class F>
    requires std::is_invocable_r_v<Expr, F&, Expr&&>
  Expr rewrite(F&& fn) &&;

  // Queries.
  /// Every Ref node's reference, in pre-order (views into this tree).
  std::vector<const Reference*> references() const;
  /// The name of every Call node, in pre-order (views into this tree).
  std::vector<std::string_view> function_names() const;
  /// Whether some reference has a part without "$".
  bool has_relative_reference() const;

  // Reference adjustments; each consumes the tree and returns the adjusted one.
  /// Moves relative parts by the deltas, wrapping around the sheet's edges.
  Expr shift_relative_refs(std::int64_t row_delta, std::int64_t col_delta) &&;
  /// Moves relative parts by the deltas; a reference leaving the sheet becomes #REF!.
  Expr offset_references(std::int64_t row_delta, std::int64_t col_delta) &&;
  /// Renames a sheet in references and sheet-qualified names (ASCII case-insensitive).
  Expr rename_sheet(std::string_view old_name, std::string_view new_name) &&;
  /// Renames a defined name where formulas write it: a Name node reading `old_name` (ASCII
  /// case-insensitive) reads `new_name`. An unqualified one is renamed when `plain`; a
  /// sheet-qualified one ("Data!Rate") keeps its sheet part and is renamed when
  /// `qualified(sheet)` says the name it reaches there is the renamed one.
  Expr rename_defined_name(std::string_view old_name, std::string_view new_name, bool plain,
                           const std::function<bool(std::string_view sheet)>& qualified) &&;
  /// Adjusts references for the deletion of a sheet; `sheet_names` are all sheets in order
  /// before the deletion, the deleted one included.
  Expr remove_sheet(std::string_view deleted, const std::vector<std::string>& sheet_names) &&;
  /// Adjusts references to `target_sheet` for a structural edit; `home_sheet` holds the formula.
  /// Given the workbook's sheet names in tab order, a 3-D reference whose sheets include the
  /// target follows the edit too; without them 3-D references stay.
  Expr adjust_for_edit(std::string_view home_sheet, std::string_view target_sheet, const RefEdit& edit,
                       std::span<const std::string> sheet_order = {}) &&;
  /// As `adjust_for_edit` for several edits of the same sheet made one after the other; each
  /// reference is mapped through all of them in one pass over the tree.
  Expr adjust_for_edits(std::string_view home_sheet, std::string_view target_sheet, std::span<const RefEdit> edits,
                        std::span<const std::string> sheet_order = {}) &&;
};

inline Expr* ExprList::end() noexcept { return data_ + size_; }
inline const Expr* ExprList::end() const noexcept { return data_ + size_; }
inline Expr& ExprList::operator[](std::size_t i) noexcept { return data_[i]; }
inline const Expr& ExprList::operator[](std::size_t i) const noexcept { return data_[i]; }
inline Expr& ExprList::back() noexcept { return data_[size_ - 1]; }
inline const Expr& ExprList::back() const noexcept { return data_[size_ - 1]; }

/// Receives every node of Expr::walk; a visitor keeps its own state.
class ExprVisitor {
 public:
  virtual ~ExprVisitor() = default;
  virtual void operator()(const Expr& node) = 0;
};

/// Maps every node of Expr::rewrite to its replacement; a mapper keeps its own state.
class ExprMapper {
 public:
  virtual ~ExprMapper() = default;
  virtual Expr operator()(Expr&& node) = 0;
};

template <class F>
  requires std::invocable<F&, const Expr&>
void Expr::walk(F&& fn) const {
  struct Adapter final : ExprVisitor {
    explicit Adapter(F& f) : f_(f) {}
    void operator()(const Expr& visited) override { f_(visited); }
    F& f_;  // outlives the walk: it is the caller's argument
  } adapter(fn);
  walk(static_cast<ExprVisitor&>(adapter));
}

template <class F>
  requires std::is_invocable_r_v<Expr, F&, Expr&&>
Expr Expr::rewrite(F&& fn) && {
  struct Adapter final : ExprMapper {
    explicit Adapter(F& f) : f_(f) {}
    Expr operator()(Expr&& visited) override { return f_(std::move(visited)); }
    F& f_;  // outlives the rewrite: it is the caller's argument
  } adapter(fn);
  return std::move(*this).rewrite(static_cast<ExprMapper&>(adapter));
}

}  // namespace tabulon::formula
