#include "i18n/translations.hpp"

namespace tabulon::ui {
namespace {

// The grid's context menus.
constexpr Translation kSpanish[] = {
    {"gridMenu|Cut", "Cortar"},
    {"gridMenu|Copy", "Copiar"},
    {"gridMenu|Paste", "Pegar"},
    {"gridMenu|Paste Special\u2026", "Pegado especial\u2026"},
    {"gridMenu|Insert", "Insertar"},
    {"gridMenu|Insert\u2026", "Insertar\u2026"},
    {"gridMenu|Delete", "Eliminar"},
    {"gridMenu|Delete\u2026", "Eliminar\u2026"},
    {"gridMenu|Clear Contents", "Borrar contenido"},
    {"gridMenu|Column Width\u2026", "Ancho de columna\u2026"},
    {"gridMenu|AutoFit Column Width", "Autoajustar ancho de columna"},
    {"gridMenu|Row Height\u2026", "Alto de fila\u2026"},
    {"gridMenu|AutoFit Row Height", "Autoajustar alto de fila"},
    {"gridMenu|Hide", "Ocultar"},
    {"gridMenu|Unhide", "Mostrar"},
    {"gridMenu|Sort A to Z", "Ordenar de A a Z"},
    {"gridMenu|Sort Z to A", "Ordenar de Z a A"},
    {"gridMenu|Group", "Agrupar"},
    {"gridMenu|Filter by Selected Cell's Value", "Filtrar por el valor de la celda seleccionada"},
    {"gridMenu|New Comment", "Nuevo comentario"},
    {"gridMenu|New Note", "Nueva nota"},
    {"gridMenu|Format Cells\u2026", "Formato de celdas\u2026"},
    {"gridMenu|Pick From Drop-down List\u2026", "Elegir de la lista desplegable\u2026"},
    {"gridMenu|Define Name\u2026", "Definir nombre\u2026"},
    {"gridMenu|Link\u2026", "V\u00ednculo\u2026"},
    {"gridMenu|Insert Cut Cells", "Insertar celdas cortadas"},
    {"gridMenu|Insert Copied Cells", "Insertar celdas copiadas"},
    {"gridMenu|Insert Copied Cells\u2026", "Insertar celdas copiadas\u2026"},
};

}  // namespace

std::span<const Translation> translation_table(Language language) noexcept {
  if (language == Language::Spanish) return kSpanish;
  return {};
}

}  // namespace tabulon::ui
