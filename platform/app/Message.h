/*
 * Declares typed access to named values over one untyped byte store. The typed Add and Find calls
 * end in AddData and FindData, so the checks on name, type and index sit in one place. Finds
 * return a status and write their out-parameters only on success. Strings and raw data they hand
 * out still belong to the message.
 */
#pragma once

#include <string>
#include <vector>

#include <Point.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

// A command code with named, typed fields. Each name holds one or more values
// of a single type.
class BMessage {
public:
    uint32 what;

    BMessage();
    explicit BMessage(uint32 what);
    BMessage(const BMessage&);
    BMessage& operator=(const BMessage&);
    virtual ~BMessage();

    status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes);
    status_t FindData(const char* name, type_code type, int32 index, const void** data, ssize_t* numBytes) const;
    status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;

    status_t AddBool(const char* name, bool value);
    status_t AddInt32(const char* name, int32 value);
    status_t AddInt64(const char* name, int64 value);
    status_t AddFloat(const char* name, float value);
    status_t AddDouble(const char* name, double value);
    status_t AddString(const char* name, const char* value);
    // Keeps the address only; the object must outlive every use of the pointer that FindPointer
    // gives back.
    status_t AddPointer(const char* name, const void* value);
    status_t AddPoint(const char* name, BPoint value);

    // In each such pair, the overload without an index reads index 0.
    status_t FindBool(const char* name, bool* value) const;
    status_t FindBool(const char* name, int32 index, bool* value) const;
    status_t FindInt32(const char* name, int32* value) const;
    status_t FindInt32(const char* name, int32 index, int32* value) const;
    status_t FindInt64(const char* name, int64* value) const;
    status_t FindInt64(const char* name, int32 index, int64* value) const;
    status_t FindFloat(const char* name, float* value) const;
    status_t FindFloat(const char* name, int32 index, float* value) const;
    status_t FindDouble(const char* name, double* value) const;
    status_t FindDouble(const char* name, int32 index, double* value) const;
    status_t FindString(const char* name, const char** value) const;
    status_t FindString(const char* name, int32 index, const char** value) const;
    status_t FindPointer(const char* name, void** value) const;
    status_t FindPoint(const char* name, BPoint* value) const;

    // Replace the first value of an existing field of the same type.
    status_t ReplaceBool(const char* name, bool value);
    status_t ReplaceInt32(const char* name, int32 value);
    status_t ReplaceFloat(const char* name, float value);

    status_t RemoveName(const char* name);
    // Clears the fields but leaves what as it is.
    status_t MakeEmpty();
    bool IsEmpty() const;
    int32 CountNames(type_code type) const;

    // The index-th field whose type is `type` (B_ANY_TYPE for every field),
    // in the order the fields were first added.
    status_t GetInfo(type_code type, int32 index, char** nameFound, type_code* typeFound,
        int32* countFound = nullptr) const;
    status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = nullptr) const;

    void PrintToStream() const;

private:
    // One name with its values in the order they were added; the index arguments of the Find calls
    // count into values.
    struct Field {
        std::string name;
        type_code type;
        std::vector<std::string> values; // raw bytes of each value
    };

    const Field* find_field(const char* name) const;
    Field* find_field(const char* name);
    // These templates are defined in Message.cpp and used from there. T fixes how many bytes are
    // stored or expected, and must be a type that can be copied as raw bytes.
    template <typename T> status_t add_value(const char* name, type_code type, const T& value);
    template <typename T> status_t find_value(const char* name, type_code type, int32 index, T* value) const;
    template <typename T> status_t replace_value(const char* name, type_code type, const T& value);

    // Names are unique and stay in the order first added, which GetInfo's index follows.
    std::vector<Field> fFields;
};
