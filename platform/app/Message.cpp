/*
 * Stores each value as raw bytes under its field and turns it back into a typed value on request.
 * Adding goes through add_value or AddString to AddData, which finds or creates the field and
 * appends. Finding goes to FindData, which checks name, type and index in that order; find_value
 * then checks the size. A field's type is set by its first value and holds until the field is
 * removed. Nothing here locks, so threads sharing a message must arrange their own exclusion.
 */
#include "Message.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

BMessage::BMessage() : what(0) {}

BMessage::BMessage(uint32 what) : what(what) {}

// Copies the fields with their bytes, so the two messages can change independently. A
// B_POINTER_TYPE value is copied as an address, and both copies refer to the same object.
BMessage::BMessage(const BMessage&) = default;

BMessage& BMessage::operator=(const BMessage&) = default;

BMessage::~BMessage() = default;

// Scans for the exact name; null finds nothing, so lookups by a null name end in B_NAME_NOT_FOUND.
// The result points into fFields and may dangle once a field is added or removed.
const BMessage::Field* BMessage::find_field(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const Field& field : fFields) {
        if (field.name == name)
            return &field;
    }
    return nullptr;
}

BMessage::Field* BMessage::find_field(const char* name)
{
    return const_cast<Field*>(static_cast<const BMessage*>(this)->find_field(name));
}

// The first call for a name creates the field and later ones append: adding 5 and then 7 puts 5 at
// index 0 and 7 at index 1. B_ANY_TYPE is refused because the lookups use it as a wildcard. Zero
// bytes with non-null data make a valid, empty value.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
    if (name == nullptr || data == nullptr || numBytes < 0 || type == B_ANY_TYPE)
        return B_BAD_VALUE;
    Field* field = find_field(name);
    if (field == nullptr) {
        fFields.push_back(Field { name, type, {} });
        // Taken only after push_back, which may move the whole vector.
        field = &fFields.back();
    } else if (field->type != type) {
        return B_BAD_TYPE;
    }
    field->values.emplace_back(static_cast<const char*>(data), static_cast<size_t>(numBytes));
    return B_OK;
}

// Lends out the stored bytes without copying them: rely on *data only until the message is changed
// or destroyed. Either out-pointer may be null, and on failure neither is written.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const
{
    const Field* field = find_field(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (type != B_ANY_TYPE && field->type != type)
        return B_BAD_TYPE;
    if (index < 0 || static_cast<size_t>(index) >= field->values.size())
        return B_BAD_INDEX;
    const std::string& value = field->values[static_cast<size_t>(index)];
    if (data != nullptr)
        *data = value.data();
    if (numBytes != nullptr)
        *numBytes = static_cast<ssize_t>(value.size());
    return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
    return FindData(name, type, 0, data, numBytes);
}

template <typename T> status_t BMessage::add_value(const char* name, type_code type, const T& value)
{
    return AddData(name, type, &value, sizeof(T));
}

template <typename T> status_t BMessage::find_value(const char* name, type_code type, int32 index, T* value) const
{
    const void* data;
    ssize_t size;
    status_t status = FindData(name, type, index, &data, &size);
    if (status != B_OK)
        return status;
    // AddData takes any length for a type, so the size is compared before the copy; a 2-byte value
    // filed under B_INT32_TYPE gives B_BAD_TYPE here.
    if (size != sizeof(T))
        return B_BAD_TYPE;
    // memcpy is used because the stored bytes promise no alignment for T. With a null value the
    // call only tests that the entry is there.
    if (value != nullptr)
        std::memcpy(value, data, sizeof(T));
    return B_OK;
}

// Overwrites index 0 only: with values 5 and 7, replacing by 9 leaves 9 and 7. A missing field is
// reported, not created. values[0] can be used because AddData appends a value right after
// creating a field, and no method removes single values.
template <typename T> status_t BMessage::replace_value(const char* name, type_code type, const T& value)
{
    Field* field = find_field(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (field->type != type)
        return B_BAD_TYPE;
    field->values[0].assign(reinterpret_cast<const char*>(&value), sizeof(T));
    return B_OK;
}

status_t BMessage::AddBool(const char* name, bool value) { return add_value(name, B_BOOL_TYPE, value); }
status_t BMessage::AddInt32(const char* name, int32 value) { return add_value(name, B_INT32_TYPE, value); }
status_t BMessage::AddInt64(const char* name, int64 value) { return add_value(name, B_INT64_TYPE, value); }
status_t BMessage::AddFloat(const char* name, float value) { return add_value(name, B_FLOAT_TYPE, value); }
status_t BMessage::AddDouble(const char* name, double value) { return add_value(name, B_DOUBLE_TYPE, value); }
status_t BMessage::AddPointer(const char* name, const void* value) { return add_value(name, B_POINTER_TYPE, value); }
status_t BMessage::AddPoint(const char* name, BPoint value) { return add_value(name, B_POINT_TYPE, value); }

status_t BMessage::AddString(const char* name, const char* value)
{
    if (value == nullptr)
        return B_BAD_VALUE;
    // Strings are kept with their terminating zero, so FindString can hand out
    // the stored bytes.
    return AddData(name, B_STRING_TYPE, value, static_cast<ssize_t>(std::strlen(value) + 1));
}

status_t BMessage::FindBool(const char* name, bool* value) const { return FindBool(name, 0, value); }
status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
    return find_value(name, B_BOOL_TYPE, index, value);
}
status_t BMessage::FindInt32(const char* name, int32* value) const { return FindInt32(name, 0, value); }
status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
    return find_value(name, B_INT32_TYPE, index, value);
}
status_t BMessage::FindInt64(const char* name, int64* value) const { return FindInt64(name, 0, value); }
status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
    return find_value(name, B_INT64_TYPE, index, value);
}
status_t BMessage::FindFloat(const char* name, float* value) const { return FindFloat(name, 0, value); }
status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
    return find_value(name, B_FLOAT_TYPE, index, value);
}
status_t BMessage::FindDouble(const char* name, double* value) const { return FindDouble(name, 0, value); }
status_t BMessage::FindDouble(const char* name, int32 index, double* value) const
{
    return find_value(name, B_DOUBLE_TYPE, index, value);
}
status_t BMessage::FindPointer(const char* name, void** value) const
{
    return find_value(name, B_POINTER_TYPE, 0, value);
}
status_t BMessage::FindPoint(const char* name, BPoint* value) const { return find_value(name, B_POINT_TYPE, 0, value); }

status_t BMessage::FindString(const char* name, const char** value) const { return FindString(name, 0, value); }

// Hands out a pointer into the message, not a copy, so it lasts no longer than one from FindData.
status_t BMessage::FindString(const char* name, int32 index, const char** value) const
{
    const void* data;
    status_t status = FindData(name, B_STRING_TYPE, index, &data, nullptr);
    if (status == B_OK && value != nullptr)
        *value = static_cast<const char*>(data);
    return status;
}

status_t BMessage::ReplaceBool(const char* name, bool value) { return replace_value(name, B_BOOL_TYPE, value); }
status_t BMessage::ReplaceInt32(const char* name, int32 value) { return replace_value(name, B_INT32_TYPE, value); }
status_t BMessage::ReplaceFloat(const char* name, float value) { return replace_value(name, B_FLOAT_TYPE, value); }

// Drops the field with all its values, which also frees the name for another type. One erase is
// enough since AddData keeps names unique.
status_t BMessage::RemoveName(const char* name)
{
    for (auto it = fFields.begin(); it != fFields.end(); ++it) {
        if (name != nullptr && it->name == name) {
            fFields.erase(it);
            return B_OK;
        }
    }
    return B_NAME_NOT_FOUND;
}

status_t BMessage::MakeEmpty()
{
    fFields.clear();
    return B_OK;
}

bool BMessage::IsEmpty() const { return fFields.empty(); }

// A field counts once, however many values it holds.
int32 BMessage::CountNames(type_code type) const
{
    int32 count = 0;
    for (const Field& field : fFields) {
        if (type == B_ANY_TYPE || field.type == type)
            count++;
    }
    return count;
}

status_t BMessage::GetInfo(type_code type, int32 index, char** nameFound, type_code* typeFound, int32* countFound) const
{
    if (index < 0)
        return B_BAD_INDEX;
    for (const Field& field : fFields) {
        if (type != B_ANY_TYPE && field.type != type)
            continue;
        // The index counts down over matching fields only. With fields int32, string, int32 and a
        // request for int32 at index 1, the first lowers it to 0, the string is skipped above, and
        // the third is reported.
        if (index-- > 0)
            continue;
        // The name is lent from the field; despite the non-const type, callers must neither write
        // to it nor free it.
        if (nameFound != nullptr)
            *nameFound = const_cast<char*>(field.name.c_str());
        if (typeFound != nullptr)
            *typeFound = field.type;
        if (countFound != nullptr)
            *countFound = static_cast<int32>(field.values.size());
        return B_OK;
    }
    // Tells an index past the last match from a type that no field has. An empty message asked for
    // B_ANY_TYPE gives B_BAD_INDEX.
    return type == B_ANY_TYPE || CountNames(type) > 0 ? B_BAD_INDEX : B_BAD_TYPE;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
    const Field* field = find_field(name);
    if (field == nullptr)
        return B_NAME_NOT_FOUND;
    if (typeFound != nullptr)
        *typeFound = field->type;
    if (countFound != nullptr)
        *countFound = static_cast<int32>(field->values.size());
    return B_OK;
}

void BMessage::PrintToStream() const
{
    std::printf("BMessage(0x%08" PRIx32 ") {\n", what);
    for (const Field& field : fFields) {
        for (size_t i = 0; i < field.values.size(); i++) {
            const std::string& v = field.values[i];
            std::printf("    %s[%zu] ", field.name.c_str(), i);
            int32 i32;
            float f;
            switch (field.type) {
            case B_INT32_TYPE:
                std::memcpy(&i32, v.data(), sizeof i32);
                std::printf("int32 %" PRId32 "\n", i32);
                break;
            case B_FLOAT_TYPE:
                std::memcpy(&f, v.data(), sizeof f);
                std::printf("float %.9g\n", static_cast<double>(f));
                break;
            case B_BOOL_TYPE: std::printf("bool %s\n", v[0] ? "true" : "false"); break;
            case B_STRING_TYPE: std::printf("string \"%s\"\n", v.c_str()); break;
            // Types without a case of their own, such as B_INT64_TYPE, show only their type code
            // and length.
            default: std::printf("0x%08" PRIx32 ", %zu bytes\n", field.type, v.size()); break;
            }
        }
    }
    std::printf("}\n");
}
