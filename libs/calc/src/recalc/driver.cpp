// The evaluation driver: computes formula cells from an explicit work stack so that chains
// of any length evaluate without deep native recursion.
//
// Reading a pending cell computes it on the spot (on-demand evaluation), which nests one
// native evaluation per link of a chain. Every kDriverEvery levels a driver takes over:
// it walks the recorded precedents of the cell depth first on its own stack and evaluates
// them in dependency order, so each evaluation finds its inputs already computed. Where
// the precedents cannot be known statically and the native stack still runs low, the
// evaluation under way is abandoned (Suspend), the cell it needed is pushed, and the
// abandoned one is retried afterwards; while it waits it counts as in progress, so a true
// cycle through it is still found.
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "recalc_internal.hpp"
#include "graph/dependency_scan.hpp"

namespace tabulon::calc {

using core::Value;

namespace {

// Areas up to this size are probed position by position; larger ones walk the stored cells.
constexpr std::uint64_t kProbeArea = 64;

}  // namespace

struct RecalcContext::Driver {
  struct Frame {
    std::uint32_t idx;
    std::uint32_t area = 0;  // next precedent area to look at
    std::uint32_t row = 0;   // next position inside it
    std::uint32_t col = 0;
    bool cursor_set = false;
    bool waiting = false;    // its evaluation was abandoned for the frame above
  };

  RecalcContext& ctx;
  std::uint32_t serial;
  bool prepass;
  std::vector<Frame> stack;
  std::unordered_map<std::uint32_t, std::vector<Area>> scanned;

  Driver(RecalcContext& c, std::uint32_t root, bool use_prepass)
      : ctx(c), serial(++c.driver_serial_), prepass(use_prepass) {
    push(root);
  }
  // Waiting marks must not outlive the driver, whatever ends it.
  ~Driver() {
    for (const Frame& f : stack) {
      if (f.waiting) unwait(f);
    }
  }

  void push(std::uint32_t idx) {
    ctx.slots_[idx].driver_mark = serial;
    stack.push_back(Frame{idx});
  }

  void wait(Frame& f) {
    f.waiting = true;
    ctx.slots_[f.idx].state = SlotState::InProgress;
    if (ctx.iterative_) ctx.eval_stack_.push_back(ctx.formulas_.cell(f.idx));
  }
  void unwait(const Frame& f) {
    ctx.slots_[f.idx].state = SlotState::Pending;
    if (ctx.iterative_) {
      const CellKey cell = ctx.formulas_.cell(f.idx);
      const auto it = std::find(ctx.eval_stack_.rbegin(), ctx.eval_stack_.rend(), cell);
      if (it != ctx.eval_stack_.rend()) ctx.eval_stack_.erase(std::next(it).base());
    }
  }

  const std::vector<Area>& precedents(std::uint32_t idx) {
    const FormulaCell fc = ctx.formulas_.at(idx);
    auto [it, fresh] = scanned.try_emplace(idx);
    if (!fresh) return it->second;
    if (ctx.index_ != nullptr && ctx.index_->has_formula(fc.cell)) {
      it->second = ctx.index_->precedents_of(fc.cell);
    } else {
      it->second = scan_formula(*fc.tree, fc.cell.sheet, ctx.workbook_.sheets, fc.dr, fc.dc).precedents;
    }
    return it->second;
  }

  // A precedent still to compute that this driver has not stacked yet.
  std::optional<std::uint32_t> wanted(std::size_t sheet, std::uint32_t row, std::uint32_t col) const {
    const auto idx = ctx.find(CellKey{sheet, row, col});
    if (!idx) return std::nullopt;
    const Slot& s = ctx.slots_[*idx];
    if (s.state != SlotState::Pending || s.driver_mark == serial) return std::nullopt;
    return idx;
  }

  // The next pending precedent of the frame's cell, resuming where the last call stopped.
  std::optional<std::uint32_t> next_precedent(Frame& f) {
    const std::vector<Area>& areas = precedents(f.idx);
    for (; f.area < areas.size(); ++f.area, f.cursor_set = false) {
      const Area& a = areas[f.area];
      if (!f.cursor_set) {
        f.row = a.start_row;
        f.col = a.start_col;
        f.cursor_set = true;
      }
      if (a.cell_count() <= kProbeArea) {
        while (f.row <= a.end_row) {
          const std::uint32_t row = f.row;
          const std::uint32_t col = f.col;
          if (f.col == a.end_col) {
            f.col = a.start_col;
            ++f.row;
          } else {
            ++f.col;
          }
          if (auto p = wanted(a.sheet, row, col)) return p;
        }
        continue;
      }
      const model::Sheet* sheet = ctx.workbook_.sheet(a.sheet);
      if (sheet == nullptr) continue;
      // The rest of the cursor's row, then the rows below it.
      const core::RangeRef pieces[2] = {{{f.row, f.col}, {f.row, a.end_col}},
                                        {{f.row + 1, a.start_col}, {a.end_row, a.end_col}}};
      for (const core::RangeRef& piece : pieces) {
        if (piece.start.row > a.end_row) break;
        for (const model::CellEntry entry : sheet->cells.iter_range_stored(piece)) {
          if (!entry.cell.formula) continue;
          auto p = wanted(a.sheet, entry.row, entry.col);
          if (!p) continue;
          f.row = entry.row;
          f.col = entry.col;
          return p;
        }
      }
    }
    return std::nullopt;
  }

  void run() {
    while (!stack.empty()) {
      const std::size_t top = stack.size() - 1;
      const std::uint32_t idx = stack[top].idx;
      if (ctx.slots_[idx].state == SlotState::Done) {
        stack.pop_back();
        if (!stack.empty() && stack.back().waiting) {
          stack.back().waiting = false;
          unwait(stack.back());
        }
        continue;
      }
      if (prepass || top > 0) {
        if (const auto p = next_precedent(stack[top])) {
          push(*p);
          continue;
        }
      }
      try {
        (void)ctx.evaluate(idx);
      } catch (const detail::Suspend& suspend) {
        wait(stack[top]);
        push(suspend.idx);
      }
    }
  }
};

Value RecalcContext::drive(std::uint32_t idx) {
  const bool outermost = depth_ == 0;
  const char* const saved_base = stack_base_;
  const std::size_t saved_driver_depth = driver_depth_;
  if (outermost) stack_base_ = static_cast<const char*>(__builtin_frame_address(0));
  driver_depth_ = depth_;
  struct Restore {
    RecalcContext& ctx;
    const char* base;
    std::size_t driver_depth;
    ~Restore() {
      ctx.stack_base_ = base;
      ctx.driver_depth_ = driver_depth;
    }
  } restore{*this, saved_base, saved_driver_depth};
  if (outermost) {
    // At the top, cells are visited in key order and most inputs are ready: the plain
    // on-demand road is cheapest, and a work stack is made only when it runs too deep.
    try {
      return evaluate(idx);
    } catch (const detail::Suspend& suspend) {
      Driver driver(*this, idx, false);
      driver.wait(driver.stack.back());
      driver.push(suspend.idx);
      driver.run();
      return slots_[idx].value;
    }
  }
  // Deeper down, the precedents come first.
  Driver driver(*this, idx, true);
  driver.run();
  return slots_[idx].value;
}

}  // namespace tabulon::calc
