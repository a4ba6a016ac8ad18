#include "core/recalc_bridge.hpp"

namespace tabulon::engine {

struct RecalcState {};

RecalcStatePtr make_recalc_state() { return RecalcStatePtr(new RecalcState{}); }

void RecalcStateDeleter::operator()(RecalcState* state) const noexcept { delete state; }

void recalc_full(RecalcState&, model::Workbook&) {}

void recalc_changed(RecalcState&, model::Workbook&, std::span<const ChangedCell>) {}

void rebuild_graph(RecalcState&, const model::Workbook&) {}

}  // namespace tabulon::engine
