/*
 * Implements a setting whose type is fixed once and then guards its value. Each typed setter asks
 * Store for permission and writes its own member only when the types agree. The getters repeat
 * that check against type and has_value, so a reader gets a pointer into this object or null. Key
 * and section are cut to length separately from the value.
 */
#include "core/setting_value.h"

SettingValue::SettingValue() : key("UNNAMED") {}

void SettingValue::SetType(int new_type)
{
    if (type == SETTING_UNSET) type = new_type;
}

bool SettingValue::Store(int value_type)
{
    // Adopting the type before comparing lets the first store succeed; a mismatch returns before
    // has_value changes, so the earlier value survives.
    if (type == SETTING_UNSET) type = value_type;
    if (type != value_type) return false;
    has_value = true;
    return true;
}

void SettingValue::SetBool(bool v)
{
    if (Store(SETTING_BOOL)) bool_value_ = v ? 1 : 0;
}

void SettingValue::SetInt(std::int32_t v)
{
    if (Store(SETTING_INT)) int_value_ = v;
}

void SettingValue::SetFloat(double v)
{
    if (Store(SETTING_FLOAT)) float_value_ = v;
}

void SettingValue::SetLevel(std::int32_t v)
{
    // Levels share int_value_ with plain integers, and only the type tells them apart: after
    // SetLevel(2), IntValue gives null.
    if (Store(SETTING_LEVEL)) int_value_ = v;
}

void SettingValue::SetString(const char* v)
{
    if (Store(SETTING_STRING)) string_value_ = v ? v : "";
}

const std::uint8_t* SettingValue::BoolValue() const
{
    return has_value && type == SETTING_BOOL ? &bool_value_ : nullptr;
}

const std::int32_t* SettingValue::IntValue() const
{
    return has_value && type == SETTING_INT ? &int_value_ : nullptr;
}

const double* SettingValue::FloatValue() const
{
    return has_value && type == SETTING_FLOAT ? &float_value_ : nullptr;
}

const std::int32_t* SettingValue::LevelValue() const
{
    return has_value && type == SETTING_LEVEL ? &int_value_ : nullptr;
}

const char* SettingValue::StringValue() const
{
    return has_value && type == SETTING_STRING ? string_value_.c_str() : nullptr;
}

const void* SettingValue::RawValue() const
{
    if (!has_value) return nullptr;
    switch (type) {
    case SETTING_BOOL:
        return &bool_value_;
    case SETTING_INT:
    case SETTING_LEVEL:
        return &int_value_;
    case SETTING_FLOAT:
        return &float_value_;
    case SETTING_STRING:
        return string_value_.c_str();
    default:
        return nullptr;
    }
}

void SettingValue::SetKey(const char* text)
{
    // A null pointer must become "" first, since std::string cannot be built from null.
    key = std::string(text ? text : "").substr(0, setting_name_max);
}

void SettingValue::SetSection(const char* text)
{
    section = std::string(text ? text : "").substr(0, setting_name_max);
}
