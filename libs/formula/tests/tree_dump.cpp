#include "tree_dump.hpp"

#include <array>
#include <span>

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/core/coercion.hpp"

namespace tabulon::formula::testing {
namespace {

template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

std::string corner(const RefCorner& c) {
  return (c.col_abs ? "$" : "") + core::column_letters(c.col) + (c.row_abs ? "$" : "") + std::to_string(c.row + 1);
}

std::string line(std::uint32_t n, bool absolute) { return (absolute ? "$" : "") + std::to_string(n); }

std::string reference(const Reference& r) {
  std::string out = "Ref(";
  std::visit(Overloaded{
                 [](const NoSheet&) {},
                 [&](const SingleSheet& s) { out += "[" + s.name + "]"; },
                 [&](const SheetSpan& s) { out += "[" + s.first + ".." + s.last + "]"; },
             },
             r.sheet);
  std::visit(Overloaded{
                 [&](const CellArea& a) { out += corner(a.start); },
                 [&](const RangeArea& a) { out += corner(a.start) + "," + corner(a.end); },
                 [&](const RowsArea& a) { out += "rows " + line(a.first, a.first_abs) + "," + line(a.last, a.last_abs); },
                 [&](const ColsArea& a) { out += "cols " + line(a.first, a.first_abs) + "," + line(a.last, a.last_abs); },
             },
             r.area);
  return out + ")";
}

std::string structured(const StructuredRef& s) {
  static constexpr std::array<const char*, 5> kNames = {"All", "Data", "Headers", "Totals", "ThisRow"};
  std::string out = "Struct(" + s.table;
  for (auto spec : s.specifiers) out += std::string(" #") + kNames[static_cast<int>(spec)];
  if (s.first_column) out += " <" + *s.first_column + ">";
  if (s.last_column) out += ":<" + *s.last_column + ">";
  return out + ")";
}

std::string unary_name(UnaryOp op) {
  static constexpr std::array<const char*, 8> kNames = {"trim.lead", "trim.trail", "trim.all", "neg",
                                                        "plus",      "pct",        "@",        "spill"};
  return kNames[static_cast<int>(op)];
}

std::string binary_name(BinaryOp op) {
  if (op == BinaryOp::Intersect) return "isect";
  return std::string(binary_op_text(op));
}

std::string args(std::span<const Expr> list) {
  std::string out = "(";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + dump(list[i]);
  return out + ")";
}

}  // namespace

std::string dump(const Expr& e) {
  return std::visit(
      Overloaded{
          [](const Expr::Number& n) { return core::format_general_number(n.value); },
          [](const Expr::Text& t) { return "\"" + std::string(t.text()) + "\""; },
          [](const Expr::Bool& b) { return std::string(b.value ? "TRUE" : "FALSE"); },
          [](const Expr::Error& err) { return std::string(err.error.text()); },
          [](const Expr::Array& a) {
            std::string out = "{";
            for (std::size_t r = 0; r < a.rows.size(); ++r) {
              if (r) out += ";";
              for (std::size_t c = 0; c < a.rows[r].size(); ++c) out += (c ? "," : "") + dump(a.rows[r][c]);
            }
            return out + "}";
          },
          [](const Reference& r) { return reference(r); },
          [](const Expr::Name& n) { return "Name(" + n.text + ")"; },
          [](const StructuredRef& s) { return structured(s); },
          [](const Expr::Unary& u) { return "(" + unary_name(u.op) + " " + dump(*u.operand) + ")"; },
          [](const Expr::Binary& b) {
            return "(" + binary_name(b.op) + " " + dump(*b.left) + " " + dump(*b.right) + ")";
          },
          [](const Expr::Call& c) { return c.name + args(c.args); },
          [](const Expr::CallExpr& c) { return "call[" + dump(*c.callee) + "]" + args(c.args); },
          [](const Expr::Missing&) { return std::string("_"); },
          [](const Expr::Paren& p) { return "(paren " + dump(*p.inner) + ")"; },
      },
      e.node);
}

}  // namespace tabulon::formula::testing
