// Reading the payload of an enumeration's variant into the model's std::variant.
#pragma once

#include <variant>

#include "tabulon/jsonbook/record.hpp"

namespace tabulon::jsonbook {

template <class T>
ReadStatus payload(Reader& reader, T& out) {
  return Codec<T>::read(reader, out);
}

/// The variant's alternative T, freshly made. (Assigned rather than emplaced: the nested
/// payload structs count as default-constructible only once their enclosing type is.)
template <class T, class V>
T& hold(V& variant) {
  variant = T{};
  return std::get<T>(variant);
}

}  // namespace tabulon::jsonbook
