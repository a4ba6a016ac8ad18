// The implementations the statistical table registers (table: stat.cpp). Names sharing an
// implementation (STDEV and STDEV.S, MODE and MODE.SNGL, ...) register the same function.
#pragma once

#include <span>

#include "tabulon/functions/function_spec.hpp"

namespace tabulon::functions::stat {

// Means, deviations, extremes and counts (stat_descriptive.cpp).
TB_FUNCTION_IMPL(fn_average);
TB_FUNCTION_IMPL(fn_averagea);
TB_FUNCTION_IMPL(fn_stdev_s);
TB_FUNCTION_IMPL(fn_stdev_p);
TB_FUNCTION_IMPL(fn_stdeva);
TB_FUNCTION_IMPL(fn_stdevpa);
TB_FUNCTION_IMPL(fn_var_s);
TB_FUNCTION_IMPL(fn_var_p);
TB_FUNCTION_IMPL(fn_vara);
TB_FUNCTION_IMPL(fn_varpa);
TB_FUNCTION_IMPL(fn_min);
TB_FUNCTION_IMPL(fn_mina);
TB_FUNCTION_IMPL(fn_max);
TB_FUNCTION_IMPL(fn_maxa);
TB_FUNCTION_IMPL(fn_devsq);
TB_FUNCTION_IMPL(fn_avedev);
TB_FUNCTION_IMPL(fn_geomean);
TB_FUNCTION_IMPL(fn_harmean);
TB_FUNCTION_IMPL(fn_kurt);
TB_FUNCTION_IMPL(fn_skew);
TB_FUNCTION_IMPL(fn_skew_p);
TB_FUNCTION_IMPL(fn_standardize);
TB_FUNCTION_IMPL(fn_count);
TB_FUNCTION_IMPL(fn_counta);
TB_FUNCTION_IMPL(fn_countblank);

// Order statistics (stat_order.cpp).
TB_FUNCTION_IMPL(fn_median);
TB_FUNCTION_IMPL(fn_large);
TB_FUNCTION_IMPL(fn_small);
TB_FUNCTION_IMPL(fn_percentile_inc);
TB_FUNCTION_IMPL(fn_percentile_exc);
TB_FUNCTION_IMPL(fn_quartile_inc);
TB_FUNCTION_IMPL(fn_quartile_exc);
TB_FUNCTION_IMPL(fn_trimmean);

// Ranks, modes and frequencies (stat_rank.cpp).
TB_FUNCTION_IMPL(fn_rank_eq);
TB_FUNCTION_IMPL(fn_rank_avg);
TB_FUNCTION_IMPL(fn_percentrank_inc);
TB_FUNCTION_IMPL(fn_percentrank_exc);
TB_FUNCTION_IMPL(fn_mode_sngl);
TB_FUNCTION_IMPL(fn_mode_mult);
TB_FUNCTION_IMPL(fn_frequency);

// Linear and exponential regression (regression.cpp).
TB_FUNCTION_IMPL(fn_trend);
TB_FUNCTION_IMPL(fn_growth);
TB_FUNCTION_IMPL(fn_linest);
TB_FUNCTION_IMPL(fn_logest);

}  // namespace tabulon::functions::stat
