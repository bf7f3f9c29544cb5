#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <Message.h>

// A message as text that a person can read and edit: one value a line, as
// "name type value". Types are written int32, int64, float, double, bool and
// string; any other type as its code in hex with the value's bytes in hex.
// Blank lines and everything after a '#' that starts a word are ignored.
// Names and strings are quoted, with backslash escapes, where they need it.

struct MessageTextError : std::runtime_error {
    MessageTextError(int line, const std::string& what) : std::runtime_error(what), line(line) {}
    int line;
};

std::string message_to_text(const BMessage& message);

// Throws MessageTextError with the line at fault.
BMessage message_from_text(const std::string& text);

std::string type_name(type_code type);
std::optional<type_code> type_from_name(const std::string& name);

// Adds `text`, read as a value of `type`, to the field `name`. False when the
// text is not such a value or the field holds another type.
bool add_value_from_text(BMessage& message, const std::string& name, type_code type,
    const std::string& text);

// The index-th value of a field as add_value_from_text reads it back.
std::string value_to_text(const BMessage& message, const std::string& name, type_code type,
    int32 index);
