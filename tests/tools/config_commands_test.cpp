// ini-get, ini-set and key-binding, run by the built orvax-tool.
#include "platform/file_write.h"
#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Runs ini-get, ini-set and key-binding and checks their exit status and printed text. The INI
// test reads from a small file, changes it and then compares the whole text, so its later steps
// build on the earlier ones. The key-binding test feeds in binding texts and needs no file.
TEST(ConfigCommands, IniGetAndSet)
{
    TempDir dir;
    dir.write("qxconfig.ini", "; mine\n[config]\nResolution=1024x768\n");
    // File name, section and key differ in case from what was written, and the stored value wins
    // over the default 640x480.
    EXPECT_EQ(run_tool(dir.path(), "ini-get QXCONFIG.INI CONFIG resolution 640x480").out, "1024x768\n");
    EXPECT_EQ(run_tool(dir.path(), "ini-get qxconfig.ini config Gamma OFF").out, "OFF\n");
    EXPECT_EQ(run_tool(dir.path(), "ini-set qxconfig.ini config Gamma '1.2'").status, 0);
    EXPECT_EQ(run_tool(dir.path(), "ini-set qxconfig.ini player Name 'Ada Lovelace'").status, 0);
    std::string text;
    ASSERT_TRUE(read_file((dir / "qxconfig.ini").string(), text));
    // Gamma lands at the end of [config], the unknown section is appended after it, and the
    // comment line survives.
    EXPECT_EQ(text, "; mine\n[config]\nResolution=1024x768\nGamma=1.2\n[player]\nName=Ada Lovelace\n");
    EXPECT_EQ(run_tool(dir.path(), "ini-set qxconfig.ini config 'a=b' 1").status, 1);
    EXPECT_EQ(run_tool(dir.path(), "ini-get qxconfig.ini config").status, 2);
}

TEST(ConfigCommands, KeyBinding)
{
    TempDir dir;
    // The key-table entry is the scan code times 8 plus 4 for SHIFT and 2 for CTRL: 20 * 8 + 6 =
    // 166 and 78 * 8 + 4 = 628.
    struct Case {
        const char* text;
        const char* out;
    } cases[] = {
        {"Ctrl+Shift+T", "key: scan code 20 (T), modifiers SHIFT+CTRL, key-table entry 166\nSHIFT+CTRL+T\n"},
        {"SHIFT+NUM+", "key: scan code 78 (NUM+), modifiers SHIFT, key-table entry 628\nSHIFT+NUM+\n"},
        {"MBUTTON00", "mouse button 0\nMBUTTON00\n"},
        {"SHIFT+JBUTTON3", "joystick button 3\nJBUTTON3\n"},
        {"JBUTTON129", "nothing\n(none)\n"},
    };
    for (const auto& c : cases) {
        CommandResult r = run_tool(dir.path(), "key-binding '" + std::string(c.text) + "'");
        EXPECT_EQ(r.status, 0) << c.text;
        EXPECT_EQ(r.out, c.out) << c.text;
    }
}
