#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_MODULE_H

namespace fonts {

// The FreeType functions the faces use, from the library loaded at the first
// face: a program that draws no text (the hack without --fps) maps none of
// FreeType and what it links.
struct FreeType {
    decltype(&FT_Init_FreeType) Init_FreeType;
    decltype(&FT_Done_FreeType) Done_FreeType;
    decltype(&FT_Property_Set) Property_Set;
    decltype(&FT_New_Face) New_Face;
    decltype(&FT_Done_Face) Done_Face;
    decltype(&FT_Get_Char_Index) Get_Char_Index;
    decltype(&FT_Get_Advance) Get_Advance;
    decltype(&FT_Set_Char_Size) Set_Char_Size;
    decltype(&FT_Load_Glyph) Load_Glyph;
};

// The functions, or null when the library or one of them cannot be loaded;
// the first call that fails says why on stderr.
const FreeType* free_type();

} // namespace fonts
