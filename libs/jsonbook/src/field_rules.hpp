// The one-letter field rules the record tables are written with. R: required; O: optional,
// absent or null is none, but the array form needs its element; D: defaulted, may be left out
// of the object and off the end of the array; L: left out of a written object while it holds
// the default, which the reader then gives back, but needed in the array form, as a required key.
#pragma once

#include "tabulon/jsonbook/record.hpp"

namespace tabulon::jsonbook::field_rules {

inline constexpr FieldRule R = FieldRule::Required;
inline constexpr FieldRule O = FieldRule::Optional;
inline constexpr FieldRule D = FieldRule::Defaulted;
inline constexpr FieldRule L = FieldRule::Optional;

}  // namespace tabulon::jsonbook::field_rules
