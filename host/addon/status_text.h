/*
 * Turns a status code into text through a small table of exact values, so that error messages can
 * show a symbolic name.
 */
#pragma once

#include <string>

#include <Errors.h>
#include <SupportDefs.h>

// A saver's status_t as a person can read it: its name and number.
inline std::string status_text(status_t status)
{
    struct Name {
        status_t status;
        const char* name;
    };
    static constexpr Name names[] = {
        { B_NO_MEMORY, "B_NO_MEMORY" },
        { B_IO_ERROR, "B_IO_ERROR" },
        { B_PERMISSION_DENIED, "B_PERMISSION_DENIED" },
        { B_BAD_VALUE, "B_BAD_VALUE" },
        { B_NO_INIT, "B_NO_INIT" },
        { B_NOT_ALLOWED, "B_NOT_ALLOWED" },
        { B_ERROR, "B_ERROR" },
    };
    for (const Name& n : names) {
        if (n.status == status)
            return std::string(n.name) + " (" + std::to_string(status) + ")";
    }
    // A code outside the table still shows its number: 7, if unlisted, gives "error 7".
    return "error " + std::to_string(status);
}
