// The checkbox marks of the feature property bag part, as the styles reader needs them.
//
//   std::vector<bool> flags = read_feature_property_bags(*bag_root);
//   bool box = xf_is_checkbox(xf_element, flags);
#pragma once

#include <span>
#include <vector>

#include "tabulon/xlsx/xml.hpp"

namespace tabulon::xlsx {

/// One flag per mapped `xf` complement: true where the complement is a checkbox control.
[[nodiscard]] std::vector<bool> read_feature_property_bags(const XmlElement& root);
/// Whether a cell format's `xfComplement` extension names a checkbox complement.
[[nodiscard]] bool xf_is_checkbox(const XmlElement& xf, const std::vector<bool>& flags);

}  // namespace tabulon::xlsx
