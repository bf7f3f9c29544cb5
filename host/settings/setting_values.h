#pragma once

#include <string>

#include <Message.h>

// Setting values as a person writes them on the command line (--set
// KEY=VALUE) and reads them in messages. The types a settings file can hold
// are int32, int64, float, double, bool and string.

// "int32", "float" and so on; any other type as its code in hex.
std::string type_name(type_code type);
bool storable_type(type_code type);

// Adds `text`, read whole as a value of `type`, to the field `name`: integers
// in decimal within the type's range, floats as strtod reads them (rounded
// once, to the type), bools as true, false, 1 or 0, strings as they are.
// False when the text is not such a value or the field holds another type.
bool add_value_from_text(BMessage& message, const std::string& name, type_code type, const std::string& text);

// The index-th value of a field, in the shortest form that add_value_from_text
// reads back to the same bits; empty when there is no such value.
std::string value_to_text(const BMessage& message, const std::string& name, type_code type, int32 index);
