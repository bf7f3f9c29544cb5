/*
 * Loads FreeType at run time and hands out a table of its functions. The first free_type() call
 * runs load(), which opens the library and looks up one symbol after another; the result, a full
 * table or null, is kept for later calls. A partly filled table never leaves load().
 */
#include "free_type.h"

#include <dlfcn.h>

#include <cstdio>

namespace fonts {

namespace {

// The soname of FreeType 2's ABI.
constexpr const char* library_name = "libfreetype.so.6";

template <typename Function> bool find(void* library, const char* name, Function* function)
{
    *function = reinterpret_cast<Function>(dlsym(library, name));
    return *function != nullptr;
}

const FreeType* load()
{
    static FreeType functions;
    // Never closed: the faces use it until the program ends.
    void* library = dlopen(library_name, RTLD_NOW | RTLD_LOCAL);
    // The chain stops at the first step that fails, so dlerror() below describes that step and no
    // later lookup replaces its message.
    const bool found = library != nullptr && find(library, "FT_Init_FreeType", &functions.Init_FreeType)
        && find(library, "FT_Done_FreeType", &functions.Done_FreeType)
        && find(library, "FT_Property_Set", &functions.Property_Set)
        && find(library, "FT_New_Face", &functions.New_Face) && find(library, "FT_Done_Face", &functions.Done_Face)
        && find(library, "FT_Get_Char_Index", &functions.Get_Char_Index)
        && find(library, "FT_Get_Advance", &functions.Get_Advance)
        && find(library, "FT_Set_Char_Size", &functions.Set_Char_Size)
        && find(library, "FT_Load_Glyph", &functions.Load_Glyph);
    if (found)
        return &functions;
    const char* error = dlerror();
    std::fprintf(stderr, "moteswarm: warning: cannot load FreeType (%s); text is not drawn\n",
        error != nullptr ? error : library_name);
    return nullptr;
}

} // namespace

const FreeType* free_type()
{
    // Initialised once even when threads race here; a failure is kept as well, so there is no
    // second attempt or warning.
    static const FreeType* const functions = load();
    return functions;
}

} // namespace fonts
