#pragma once

#include <string>

// Lines on stderr for the person at the terminal, prefixed with the program.
void warn(const std::string& message);
void note(const std::string& message);
void report_error(const std::string& message);
