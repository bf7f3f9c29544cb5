// The settings file reader on any text: it must never crash, every text it
// reads it can write back, and what it reads, written back and read again,
// must be the same values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "settings/setting_values.h"
#include "settings/settings_document.h"

namespace {

// A saver's keys of every type the file knows, as its SaveState gives them.
BMessage saver_types()
{
    BMessage types;
    types.AddInt32("num_sparks", 16);
    types.AddInt64("big", 0);
    types.AddFloat("gravity", -3);
    types.AddDouble("precise", 0.25);
    types.AddBool("blending", false);
    types.AddString("title", "");
    return types;
}

std::string fields_text(const BMessage& message)
{
    std::string text;
    char* name;
    type_code type;
    int32 count;
    for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
        for (int32 j = 0; j < count; j++)
            text += std::string(name) + " " + type_name(type) + " " + value_to_text(message, name, type, j) + "\n";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadSettings first;
    try {
        first = read_settings_text(text, "Moteswarm", saver_types);
    } catch (const SettingsSyntaxError& e) {
        if (e.line < 1 || e.column < 1)
            std::abort();
        return 0;
    }
    std::string written;
    try {
        written = write_settings_text(text, "Moteswarm", first.message);
        bool removed = false;
        remove_settings_text(text, "Moteswarm", &removed);
    } catch (const SettingsWriteError& e) {
        std::fprintf(stderr, "read but not written back: %s\n", e.what());
        std::abort();
    }
    const ReadSettings second = read_settings_text(written, "Moteswarm", saver_types);
    if (fields_text(second.message) != fields_text(first.message)) {
        std::fprintf(stderr, "read back differs:\n%s\n--- first\n%s--- second\n%s", written.c_str(),
            fields_text(first.message).c_str(), fields_text(second.message).c_str());
        std::abort();
    }
    // Written once more, the text no longer changes.
    const std::string again = write_settings_text(written, "Moteswarm", second.message);
    if (again != written) {
        std::fprintf(stderr, "rewritten differs:\n%s\n--- again\n%s", written.c_str(), again.c_str());
        std::abort();
    }
    return 0;
}
