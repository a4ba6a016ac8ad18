// The records described so far: cell references, the AutoFilter and the style records.
// Each description is its key table plus one field per key; `read_json<T>` and
// `read_parsed<T>` read any of them.
//
//   auto fill = read_json<model::Fill>(R"({"pattern": "Solid", "fg": {"Rgb": 255}, "bg": "Auto"})");
//   read_json<model::Style>("{}").error().text();   // "missing field `font` at line 1 column 2"
#pragma once

#include "tabulon/core/cell_ref.hpp"
#include "tabulon/jsonbook/data_enums.hpp"
#include "tabulon/jsonbook/record.hpp"
#include "tabulon/model/style.hpp"
#include "tabulon/model/table.hpp"

namespace tabulon::jsonbook {

#define TB_JSONBOOK_RECORD(Type)  \
  template <>                     \
  struct RecordOf<Type> {         \
    static const RecordSpec spec; \
  }
TB_JSONBOOK_RECORD(core::CellRef);
TB_JSONBOOK_RECORD(core::RangeRef);
TB_JSONBOOK_RECORD(model::AutoFilter);
TB_JSONBOOK_RECORD(model::Style);
TB_JSONBOOK_RECORD(model::Font);
TB_JSONBOOK_RECORD(model::Fill);
TB_JSONBOOK_RECORD(model::BorderLine);
TB_JSONBOOK_RECORD(model::Borders);
TB_JSONBOOK_RECORD(model::Alignment);
TB_JSONBOOK_RECORD(model::Protection);
#undef TB_JSONBOOK_RECORD

}  // namespace tabulon::jsonbook
