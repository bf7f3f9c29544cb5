#pragma once

// Character classes that the TOML reader and writer share.

inline bool toml_bare_key_character(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Forbidden in strings and comments: every control character but tab.
inline bool toml_control(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }
