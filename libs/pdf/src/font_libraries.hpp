// The font libraries (the TrueType reader and the subsetter), opened on first use rather
// than linked: they and the libraries they pull in cost every start of a program about a
// millisecond to map and bind, and only a PDF's text needs them.
//
//   const FontLibraries* fl = font_libraries();  // null when they cannot be opened
//   if (fl && fl->FT_Init_FreeType(&library) == 0) ...
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <hb-subset.h>
#include <hb.h>

namespace tabulon::pdf {

// The functions used, each named as the library names it.
struct FontLibraries {
  decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
  decltype(&::FT_Done_FreeType) FT_Done_FreeType = nullptr;
  decltype(&::FT_New_Memory_Face) FT_New_Memory_Face = nullptr;
  decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
  decltype(&::FT_Get_Char_Index) FT_Get_Char_Index = nullptr;
  decltype(&::FT_Get_Advance) FT_Get_Advance = nullptr;
  decltype(&::FT_Get_Postscript_Name) FT_Get_Postscript_Name = nullptr;
  decltype(&::FT_Load_Sfnt_Table) FT_Load_Sfnt_Table = nullptr;
  decltype(&::hb_blob_create) hb_blob_create = nullptr;
  decltype(&::hb_blob_destroy) hb_blob_destroy = nullptr;
  decltype(&::hb_blob_get_data) hb_blob_get_data = nullptr;
  decltype(&::hb_face_create) hb_face_create = nullptr;
  decltype(&::hb_face_destroy) hb_face_destroy = nullptr;
  decltype(&::hb_face_reference_blob) hb_face_reference_blob = nullptr;
  decltype(&::hb_set_add) hb_set_add = nullptr;
  decltype(&::hb_subset_input_create_or_fail) hb_subset_input_create_or_fail = nullptr;
  decltype(&::hb_subset_input_destroy) hb_subset_input_destroy = nullptr;
  decltype(&::hb_subset_input_glyph_set) hb_subset_input_glyph_set = nullptr;
  decltype(&::hb_subset_input_set_flags) hb_subset_input_set_flags = nullptr;
  decltype(&::hb_subset_or_fail) hb_subset_or_fail = nullptr;
};

/// The libraries, opened once for the process (any thread); null when one of them or one of
/// its functions is missing, which a PDF then meets as no installed face.
const FontLibraries* font_libraries();

/// The libraries once `font_libraries()` has been seen to open them (a face made is proof).
inline const FontLibraries& font_calls() { return *font_libraries(); }

}  // namespace tabulon::pdf
