/*
 * Holds the single shared service object, created on the first call.
 */
#include "helpers/pivot_slicers.hpp"

namespace tabulon::engine {

PivotSlicerService& pivot_slicer_service() {
  static PivotSlicerService service;
  return service;
}

}  // namespace tabulon::engine
