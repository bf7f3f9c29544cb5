#pragma once

#include <stdexcept>

// Bad usage or bad input (an option value, a settings key, an add-on that is
// not one): the program exits with status 2 for these, 1 for anything else.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
