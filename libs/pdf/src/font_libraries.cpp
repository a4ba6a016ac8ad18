/*
 * Opens FreeType, HarfBuzz and its subsetter at run time and gathers their functions in one table
 * shared by the whole process. The table is all or nothing: callers get null or a table with every
 * pointer set. The first outcome is kept, a failure included, so a library installed later is not
 * noticed until the next start.
 */
#include "font_libraries.hpp"

#include <dlfcn.h>

namespace tabulon::pdf {
namespace {

// The libraries' run-time names, as the system installs them.
constexpr const char* kFreeType = "libfreetype.so.6";
constexpr const char* kHarfBuzz = "libharfbuzz.so.0";
constexpr const char* kHarfBuzzSubset = "libharfbuzz-subset.so.0";

template <class Fn>
bool bind_function(void* library, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(::dlsym(library, name));
  return fn != nullptr;
}

// Never closed: a face or a subset made from them may live until the process ends.
FontLibraries* open_font_libraries() {
  // RTLD_NOW resolves the library's functions at once, so an unresolved one fails here and not in
  // the middle of drawing.
  void* ft = ::dlopen(kFreeType, RTLD_NOW | RTLD_LOCAL);
  void* hb = ::dlopen(kHarfBuzz, RTLD_NOW | RTLD_LOCAL);
  void* subset = ::dlopen(kHarfBuzzSubset, RTLD_NOW | RTLD_LOCAL);
  if (ft == nullptr || hb == nullptr || subset == nullptr) return nullptr;
  auto* fl = new FontLibraries;
// One name serves as both symbol and field, so a pointer cannot land in the wrong field.
#define TABULON_BIND(library, name) bind_function(library, #name, fl->name)
  const bool all = TABULON_BIND(ft, FT_Init_FreeType) && TABULON_BIND(ft, FT_Done_FreeType) &&
                   TABULON_BIND(ft, FT_New_Memory_Face) && TABULON_BIND(ft, FT_Done_Face) &&
                   TABULON_BIND(ft, FT_Get_Char_Index) && TABULON_BIND(ft, FT_Get_Advance) &&
                   TABULON_BIND(ft, FT_Get_Postscript_Name) && TABULON_BIND(ft, FT_Load_Sfnt_Table) &&
                   TABULON_BIND(hb, hb_blob_create) && TABULON_BIND(hb, hb_blob_destroy) &&
                   TABULON_BIND(hb, hb_blob_get_data) && TABULON_BIND(hb, hb_face_create) &&
                   TABULON_BIND(hb, hb_face_destroy) && TABULON_BIND(hb, hb_face_reference_blob) &&
                   TABULON_BIND(hb, hb_set_add) && TABULON_BIND(subset, hb_subset_input_create_or_fail) &&
                   TABULON_BIND(subset, hb_subset_input_destroy) && TABULON_BIND(subset, hb_subset_input_glyph_set) &&
                   TABULON_BIND(subset, hb_subset_input_set_flags) && TABULON_BIND(subset, hb_subset_or_fail);
#undef TABULON_BIND
  // A partly filled table is never handed out.
  if (!all) {
    delete fl;
    return nullptr;
  }
  return fl;
}

}  // namespace

const FontLibraries* font_libraries() {
  // Initialised once even when several threads arrive together; the others wait for the first.
  static const FontLibraries* const opened = open_font_libraries();
  return opened;
}

}  // namespace tabulon::pdf
