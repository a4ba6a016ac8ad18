// The implementations the statistical table registers (table: stat.cpp). Names sharing an
// implementation (STDEV and STDEV.S, MODE and MODE.SNGL, ...) register the same function.
#pragma once

#include <span>

#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::stat {

#define TABULON_STAT_IMPL(name) \
  Value name(std::span<const FunctionArg> args, FunctionContext& ctx)

// Means, deviations, extremes and counts (stat_descriptive.cpp).
TABULON_STAT_IMPL(fn_average);
TABULON_STAT_IMPL(fn_averagea);
TABULON_STAT_IMPL(fn_stdev_s);
TABULON_STAT_IMPL(fn_stdev_p);
TABULON_STAT_IMPL(fn_stdeva);
TABULON_STAT_IMPL(fn_stdevpa);
TABULON_STAT_IMPL(fn_var_s);
TABULON_STAT_IMPL(fn_var_p);
TABULON_STAT_IMPL(fn_vara);
TABULON_STAT_IMPL(fn_varpa);
TABULON_STAT_IMPL(fn_min);
TABULON_STAT_IMPL(fn_mina);
TABULON_STAT_IMPL(fn_max);
TABULON_STAT_IMPL(fn_maxa);
TABULON_STAT_IMPL(fn_devsq);
TABULON_STAT_IMPL(fn_avedev);
TABULON_STAT_IMPL(fn_geomean);
TABULON_STAT_IMPL(fn_harmean);
TABULON_STAT_IMPL(fn_kurt);
TABULON_STAT_IMPL(fn_skew);
TABULON_STAT_IMPL(fn_skew_p);
TABULON_STAT_IMPL(fn_standardize);
TABULON_STAT_IMPL(fn_count);
TABULON_STAT_IMPL(fn_counta);
TABULON_STAT_IMPL(fn_countblank);

// Order statistics (stat_order.cpp).
TABULON_STAT_IMPL(fn_median);
TABULON_STAT_IMPL(fn_large);
TABULON_STAT_IMPL(fn_small);
TABULON_STAT_IMPL(fn_percentile_inc);
TABULON_STAT_IMPL(fn_percentile_exc);
TABULON_STAT_IMPL(fn_quartile_inc);
TABULON_STAT_IMPL(fn_quartile_exc);
TABULON_STAT_IMPL(fn_trimmean);

// Ranks, modes and frequencies (stat_rank.cpp).
TABULON_STAT_IMPL(fn_rank_eq);
TABULON_STAT_IMPL(fn_rank_avg);
TABULON_STAT_IMPL(fn_percentrank_inc);
TABULON_STAT_IMPL(fn_percentrank_exc);
TABULON_STAT_IMPL(fn_mode_sngl);
TABULON_STAT_IMPL(fn_mode_mult);
TABULON_STAT_IMPL(fn_frequency);

// Linear and exponential regression (regression.cpp).
TABULON_STAT_IMPL(fn_trend);
TABULON_STAT_IMPL(fn_growth);
TABULON_STAT_IMPL(fn_linest);
TABULON_STAT_IMPL(fn_logest);

#undef TABULON_STAT_IMPL

}  // namespace tabulon::functions::stat
