#pragma once
#include "core/setting_value.h"
#include "platform/input_devices.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The configuration file: typed settings and key bindings kept in a profile file in the current
// directory, the tables that map controls (keys with their modifiers, mouse buttons, joystick buttons)
// to command ids, and the input devices whose controls are scanned for those commands.

struct PlatformWindow;

// A setting of the subclass's table.
struct SettingDescriptor {
    const char* section;
    int type;
    const char* key;
    const char* default_text;
};

// A key binding of the subclass's table, copied into the object; the binding text changes as
// bindings are applied.
struct KeyBindingRow {
    const char* section;
    const char* key;
    std::string binding; // at most 255 characters
    std::int32_t command = 0;
};

// A binding text taken apart: its modifiers and the control's name.
struct KeyCombo {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    std::string name;
};

// Modifier bits of a key-table entry: index = scan code * 8 + combination.
enum : int { MODIFIER_ALT = 1, MODIFIER_CTRL = 2, MODIFIER_SHIFT = 4 };

inline constexpr int key_table_size = 256 * 8;
inline constexpr int joystick_button_count = 128;
inline constexpr int mouse_button_count = 8;

class ConfigFile {
  public:
    ConfigFile();
    virtual ~ConfigFile();
    ConfigFile(const ConfigFile&) = delete;
    ConfigFile& operator=(const ConfigFile&) = delete;

    // A comment block with a legend of the key names, for a file written by hand.
    virtual void WriteHeader(std::FILE* out);
    // Takes the file in the current directory, the tables (either may be empty) and the modifier rule,
    // then reads the file. True.
    virtual bool Open(const char* file_name, const KeyBindingRow* rows, int row_count,
                      const SettingDescriptor* descriptors, int descriptor_count, bool modifiers);
    // Writes every binding and setting. False when not opened or the file cannot be written.
    virtual bool Write();
    // Reads every binding and setting, defaults for what the file lacks; a missing file is written.
    // False only when the file is missing and cannot be written.
    virtual bool Read();

    // ---- settings ----
    SettingValue* FindSetting(const char* key);
    int GetSettingType(const char* key);
    const void* GetSettingValue(const char* key);
    bool GetBool(const char* key);
    std::int32_t GetInt(const char* key);
    double GetFloat(const char* key);
    std::int32_t GetLevel(const char* key);
    const char* GetString(const char* key);
    void SetBool(const char* key, bool value);
    void SetInt(const char* key, std::int32_t value);
    void SetFloat(const char* key, double value);
    void SetLevel(const char* key, std::int32_t value);
    void SetString(const char* key, const char* value);
    void SetSettings(const SettingDescriptor* descriptors, int count);
    void SetKeyBindings(const KeyBindingRow* rows, int count);

    // ---- bindings ----
    // Records the text in the command's row and enters the control it names into its table.
    void SetBinding(int command, const char* text);
    KeyCombo ParseKeyCombo(const char* text) const;
    // The text of the first control bound to the command: the key-name table's text for a key without
    // modifiers, else the buffer; null when nothing is bound to it.
    const char* KeyName(int command, char* buffer, std::size_t size) const;

    // ---- input devices ----
    bool OpenInputDevices(PlatformWindow* window, InputSystem* input);
    // Reads the three devices' states; false when reading the joystick failed.
    bool PollDevices();
    bool Poll();
    // Polls and returns the first command whose control is down (0 when none).
    int PollCommand();
    // The next command of the same poll, 0 when none is left.
    int NextCommand();
    // Polls and writes the binding text of the control being pressed; the buffer, or null.
    const char* ButtonName(char* buffer, std::size_t size);
    // Axis n of the last poll: 0 X, 1 Y, 2 Z, 3 Rz, 6 the first slider; 0 for other numbers.
    int JoystickAxis(int n) const;
    // Hat n of the last poll, hundredths of a degree or -1; -1 for a hat the joystick lacks.
    int JoystickPov(int n) const;
    int JoystickAxisCount() const;
    int JoystickPovCount() const;
    // The wheel movement of the last poll; 0 for a mouse without a wheel.
    int MouseWheel() const;
    void ReleaseInputDevices();

    // Control tables: 0 is unbound.
    std::int32_t key_table[key_table_size] = {};
    std::int32_t joystick_buttons[joystick_button_count] = {}; // index n - 1 for joystick button n
    std::int32_t mouse_buttons[mouse_button_count] = {};
    bool opened = false;
    bool modifiers_enabled = true;
    std::vector<KeyBindingRow> rows;
    std::string path;
    std::vector<SettingValue> settings;

    // Devices, their last states and capabilities, and where the command scan of the last poll stands:
    // 0..7 mouse buttons, 256..383 joystick buttons, 512..767 keys.
    std::unique_ptr<KeyboardDevice> keyboard_device;
    std::unique_ptr<JoystickDevice> joystick_device;
    std::unique_ptr<MouseDevice> mouse_device;
    MouseState mouse_state;
    JoystickState joystick_state;
    std::uint8_t keyboard_state[256] = {};
    InputCaps mouse_caps;
    InputCaps joystick_caps;
    InputCaps keyboard_caps;
    int scan_position = 0;
};

// Setting values as the file holds them, in the "C" rules whatever the user's locale.
std::int32_t setting_parse_int(const char* text);
double setting_parse_float(const char* text);
// Five significant digits: fixed notation from 0.1 to below 100000 (and for 0), with at least one digit
// after the point ("0.0", "12.0", "0.125"), exponent notation otherwise ("1.5e-02").
std::string setting_format_float(double value);
