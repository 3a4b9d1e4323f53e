#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// One typed setting of the configuration file: its key and section, the text it takes when the file
// lacks it, and its value once one has been stored.

enum : int {
    SETTING_UNSET = 0,
    SETTING_BOOL = 1,
    SETTING_INT = 2,
    SETTING_FLOAT = 3,
    SETTING_LEVEL = 4,
    SETTING_STRING = 5
};

// Levels of a level setting.
enum : int { LEVEL_NONE = 0, LEVEL_LOW = 1, LEVEL_MEDIUM = 2, LEVEL_HIGH = 3 };

// Keys and sections keep at most this many characters.
inline constexpr std::size_t setting_name_max = 255;

class SettingValue {
  public:
    // Key "UNNAMED", type unset, no value.
    SettingValue();

    // Fixes the type while it is unset; later calls change nothing.
    void SetType(int new_type);

    // Each stores a value: on an unset setting it fixes the type, on a setting of that type it replaces
    // the value, on a setting of another type it does nothing. A null text stores an empty text.
    void SetBool(bool v);
    void SetInt(std::int32_t v);
    void SetFloat(double v);
    void SetLevel(std::int32_t v);
    void SetString(const char* v);

    // The stored value when the type matches, else null.
    const std::uint8_t* BoolValue() const;
    const std::int32_t* IntValue() const;
    const double* FloatValue() const;
    const std::int32_t* LevelValue() const;
    const char* StringValue() const;
    // The stored value of whatever type, null until a value is stored.
    const void* RawValue() const;

    void SetKey(const char* text);
    void SetSection(const char* text);

    int type = SETTING_UNSET;
    bool has_value = false;
    std::string default_text;
    std::string key;
    std::string section;

  private:
    bool Store(int value_type);

    std::uint8_t bool_value_ = 0;
    std::int32_t int_value_ = 0; // int and level
    double float_value_ = 0.0;
    std::string string_value_;
};
