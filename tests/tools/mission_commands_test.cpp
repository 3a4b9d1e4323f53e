// The mission assembler and dump: record layouts against the game's length table, the encoding of
// sections, triggers and blocks, round trips of the demo mission and of a damaged script, and errors.
#include "tools/content/mission_source.h"
#include "tools/common/tool_commands.h"

#include "platform/file_write.h"
#include "support/built_game.h"
#include "support/run_command.h"
#include "support/temp_dir.h"
#include "world/script_code.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// Reads in binary mode so that no byte is translated on the way. A file that cannot be opened
// gives an empty vector.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Wraps the lines in the smallest source that can hold a script, one object in region 0, then
// parses and encodes it. A failure in either step gives an empty vector, and the reason goes to
// error when the caller passed one.
std::vector<std::uint8_t> script_of(const std::string& lines, std::string* error = nullptr)
{
    MissionSource source;
    std::string why;
    std::vector<std::uint8_t> bytes;
    if (!mission_source_parse("region 0\nobject 2049\nscript\n" + lines + "\nend_script\n", "t", source, why) ||
        !script_encode(source.regions[0].front().script, bytes, why)) {
        if (error) *error = why;
        return {};
    }
    return bytes;
}

// The way back from script_of: decodes the bytes, prints them as the script of a lone object and
// cuts out the lines between script and end_script. The indentation stays, so a top-level record
// starts with four spaces.
std::string text_of(std::span<const std::uint8_t> bytes)
{
    MissionSource source;
    SourceObject object;
    object.script = script_decode(bytes);
    source.regions[0].push_back(object);
    const std::string text = mission_source_print(source);
    // 9 is the length of the marker itself, two spaces, the word script and the newline.
    const std::size_t from = text.find("  script\n") + 9;
    return text.substr(from, text.find("  end_script\n") - from);
}

// Checks two descriptions of the records against each other for each of the 256 codes: the
// assembler's layouts, seen through a sample record, and the lengths that script_record_length
// gives.
TEST(MissionAssembler, LayoutsAgreeWithTheLengthTable)
{
    for (int code = 0; code < 256; ++code) {
        const std::vector<std::uint8_t> sample = script_layout_sample(code);
        // A record of zeros apart from its code, to compare with the sample, whose operands may
        // differ.
        std::vector<std::uint8_t> probe(64, 0);
        probe[0] = static_cast<std::uint8_t>(code);
        const std::size_t length = script_record_length(probe);
        if (sample.empty()) {
            // Every code with a length has a layout, but the ones whose lengths the assembler computes.
            if (code != SCRIPT_PLACEMENT && code != SCRIPT_SECTION && code != SCRIPT_IF && code != SCRIPT_UNLESS &&
                code != SCRIPT_SKIP) {
                // A code without a layout must also have no length. A new record known to the
                // length table alone fails here.
                EXPECT_EQ(length, 0u) << code;
            }
            continue;
        }
        EXPECT_EQ(script_record_length(sample), sample.size()) << code;
        // Sample and zeroed record must agree, so for these codes the length may not depend on the
        // operands.
        EXPECT_EQ(length, sample.size()) << code;
    }
}

// Takes one placement of each kind from 8 to 12 to bytes and back to the same text. Kind 11 has no
// fields and shows the 6 bytes of the bare record; the others are 7 to 18 bytes longer.
TEST(MissionAssembler, PlacementKinds)
{
    const char* const lines[] = {"place 0 8 1 2 3", "place 0 9 1 2 1.5 -2.25 100 16384", "place 0 10 1 2 3 4 5",
                                 "place 0 11", "place 5000 12 1 2 3"};
    // Matched by index with the lines above. A placement that fails to assemble has size 0, and
    // the assertion then prints the reason.
    const std::size_t lengths[] = {14, 24, 20, 6, 13};
    for (int i = 0; i < 5; ++i) {
        std::string error;
        const std::vector<std::uint8_t> bytes = script_of(lines[i], &error);
        ASSERT_EQ(bytes.size(), lengths[i]) << lines[i] << ": " << error;
        EXPECT_EQ(script_record_length(bytes), lengths[i]) << lines[i];
        EXPECT_EQ(text_of(bytes), std::string("    ") + lines[i] + "\n");
    }
}

// Lengths are two bytes, low byte first, and do not all count the same span. The first section's
// 13 covers its whole record, head included. Its trigger's 6 leaves out the trigger code and the
// closing 0x2D. In the second script the unless stores 4, for the skip's three-byte head and the
// nop, and the skip stores 1, for the nop alone.
TEST(MissionAssembler, SectionTriggerAndBlockEncoding)
{
    // A section of id 0 holding a begin trigger whose only statement sets flag 1 of id 2049.
    EXPECT_EQ(
        script_of("section 0\non_begin\nflag1 1 2049\nend_section"),
        (std::vector<std::uint8_t>{0x13, 0x00, 0x00, 0x0D, 0x00, 0x25, 0x06, 0x00, 0x5A, 0x01, 0x01, 0x08, 0x2D}));
    // Blocks carry the lengths of what they hold; lists their counts.
    EXPECT_EQ(script_of("section 7\non_user 3\nunless destroyed 2049 0\nskip\nnop\nend\nend\nadd_store 2049 5 10 "
                        "6 11\nend_section"),
              (std::vector<std::uint8_t>{19,  7, 0, 36,  0,  21, 29, 0, 3, 0, 158, 5,  1, 8, 0, 0,  4, 0,
                                         163, 1, 0, 127, 47, 1,  8,  2, 0, 5, 0,   10, 0, 6, 0, 11, 0, 45}));
    // The first of the five words, n, is not written in the source: it is the count of the ids at
    // the end, here the single 4098 (bytes 2, 16). The values 1 0 0 0 fill the other four.
    EXPECT_EQ(script_of("section 0\non_sensor_filter 6 0 1 0 0 0 4098\nend_section"),
              (std::vector<std::uint8_t>{19, 0,  0, 29, 0,                // section 0 of 29 bytes
                                         31, 22, 0,                       // the trigger, 23 bytes
                                         6,  0,  0, 0,  0, 0, 0, 0,       // race and caste masks
                                         1,  0,  1, 0,  0, 0, 0, 0, 0, 0, // n, s, k, c, g
                                         2,  16, 45}));
}

// A bytes line puts raw bytes into the script, which lets the source hold records that no
// statement would produce. The condition 9D claims 0x40 = 64 bytes although 11 follow it in its
// trigger, and the skip A3 has the length F0 FF, which is -16 as a signed word.
TEST(MissionAssembler, DamagedScriptsComeBackByteForByte)
{
    // Conditions and skips whose lengths leave their block, an unknown code, a placement of no
    // known kind, a negative count and a record cut by the end of the script.
    const std::string source = R"(bytes 05 00 00 00 00 07
end_orders
section 0
  on_begin
    bytes 9D 17 00 00 00 00 40 00
    nop
    bytes A3 F0 FF
    bytes 48 02
    bytes 2F 01 08 FF FF
end_section
bytes 13 00 00 02 00
bytes 0C 01)";
    const std::vector<std::uint8_t> bytes = script_of(source);
    ASSERT_FALSE(bytes.empty());
    const std::string dumped = text_of(bytes);
    // Some of the damage must be dumped as raw bytes, since no statement can express it.
    EXPECT_NE(dumped.find("bytes"), std::string::npos) << dumped;
    const std::vector<std::uint8_t> again = script_of(dumped);
    EXPECT_EQ(again, bytes) << dumped;
    // Dumping once more changes nothing, so the text form is stable as well as the bytes.
    EXPECT_EQ(text_of(again), dumped);

    // A sound script decodes into its structure.
    const std::string sound = "place 0 11\nend_orders\nsection 0\n  on_begin\n    if always 0 0\n      return\n"
                              "    end\n    Set_Sound 3 1 500 80 -1\nend_section\n";
    // Here no bytes line may appear: the if and its end are rebuilt from the stored length, and
    // the printer sets its own indentation whatever the source used.
    const std::string structured = text_of(script_of(sound));
    EXPECT_EQ(structured, "    place 0 11\n    end_orders\n    section 0\n      on_begin\n        if always 0 0\n"
                          "          return\n        end\n        Set_Sound 3 1 500 80 -1\n    end_section\n");
}

// The numbers are ones that a careless conversion would change: 0.1 has no exact binary form,
// 0x7FC00001 is a NaN with a payload, -0 has only its sign, and 1e-40 is below the normal range of
// a float.
TEST(MissionAssembler, FloatsAndTextsKeepTheirBits)
{
    const std::string lines = "navigate_on_planet 1 0 2 0.1 0x7FC00001 -300 5 1\nrelocate 1 0 2 3 -0 1e-40 0 0";
    const std::vector<std::uint8_t> bytes = script_of(lines);
    ASSERT_EQ(bytes.size(), 44u);
    // Compares bytes and not values, because a NaN is unequal even to itself and -0 equals 0.
    EXPECT_EQ(script_of(text_of(bytes)), bytes);

    MissionSource source;
    std::string error;
    ASSERT_TRUE(mission_source_parse(
        "region 0\nobject 2049\n  pilot \"A \\\"b\\\"\\x01\\\\\"\ntext 2 \"\\xE9t\\xE9\"\n", "t", source, error))
        << error;
    // The pilot line fills text 1 of the object, with the escapes for quote, byte 01 and backslash
    // already resolved.
    EXPECT_EQ(source.regions[0][0].texts[1], "A \"b\"\x01\\");
    std::vector<std::uint8_t> mis, dat;
    ASSERT_TRUE(mission_source_encode(source, mis, dat, error)) << error;
    MissionSource back;
    ASSERT_TRUE(mission_source_decode(mis, dat, back, error)) << error;
    EXPECT_EQ(back.regions[0][0].texts[1], source.regions[0][0].texts[1]);
    // The bytes E9 come back as they were, without any conversion to another character encoding.
    EXPECT_EQ(back.texts[2], "\xE9t\xE9");
    EXPECT_EQ(mission_source_print(back), mission_source_print(source));
}

// The messages are compared whole. The t before the line number is the source name handed to the
// parser, and lines count from 1. An error found at the end of the text carries the number after
// the last line: the script without end_script has three lines and reports 4.
TEST(MissionAssembler, SourceErrorsNameTheirLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"object 1\n", "t:1: object outside a region"},
        {"region 0\nobject 1\n  shield 256\n", "t:3: '256' is not a number from -128 to 255"},
        {"region 0\nobject 1\nscript\nflag1 1\n", "t:4: 'flag1' takes more operands"},
        {"region 0\nobject 1\nscript\nnop 1\n", "t:4: 'nop' takes fewer operands"},
        {"region 0\nobject 1\nscript\non_begin\n", "t:4: a trigger outside a section"},
        {"region 0\nobject 1\nscript\nsection 0\nnop\n", "t:5: a statement before the first trigger of the section"},
        {"region 0\nobject 1\nscript\nsection 0\non_begin\nif always 0 0\nend_section\n",
         "t:7: a block is still open (end missing)"},
        {"region 0\nobject 1\nscript\nend\n", "t:4: end without if, unless or skip"},
        {"region 0\nobject 1\nscript\nplace 0 7\n", "t:4: placement kind 7 has no fields (write it with bytes)"},
        {"region 0\nobject 1\nscript\nflyto 3\n", "t:4: unknown script record 'flyto'"},
        {"region 0\nobject 1\nscript\n", "t:4: script without end_script"},
        {"text 0 \"a\"\n", "t:1: '0' is not a number from 1 to 32767"},
        {"text 1 \"a\"\ntext 1 \"b\"\n", "t:2: text 1 given twice"},
        {"text 1 \"a\n", "t:1: unterminated text"},
        {"text 1 \"\\x00\"\n", "t:1: \\x takes two hexadecimal digits (not 00)"},
        {"wing 1 2 3 4 5 6 7 8 9 10 11\n", "t:1: wing outside wings"},
        {"chain 1 2 3\n", "t:1: chain takes nine values and its texts"},
        {"debris -1 0\n", "t:1: a negative content id ends the debris list"},
    };
    for (const Case& c : cases) {
        MissionSource source;
        std::string error;
        EXPECT_FALSE(mission_source_parse(c.text, "t", source, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    MissionSource source;
    std::string error;
    std::vector<std::uint8_t> mis, dat;
    // Regions count from 0, so two regions allow 0 and 1. The parser accepts region 2 and the
    // encoder refuses it, which is why this message has no line number.
    ASSERT_TRUE(mission_source_parse("regions 2\nregion 2\nobject 1\n", "t", source, error));
    EXPECT_FALSE(mission_source_encode(source, mis, dat, error));
    EXPECT_EQ(error, "region 2 lies beyond the 2 regions");
}

// The demo mission: built into the main set, dumped from there, and assembled back to the same bytes.
TEST(MissionCommands, DemoMissionRoundTrip)
{
    TempDir game;
    ASSERT_TRUE(lay_out_demo_game(game.path()));
    const std::string source = std::string(ORVAX_SOURCE_DIR) + "/content/missions/cmdr_R0000.txt";
    // The path is quoted because the command goes through a shell and the source folder may have
    // spaces in its name.
    ASSERT_EQ(run_tool(game.path(), "mis-asm '" + source + "' first").status, 0);

    // A bare name is looked up in the game's main set, while a path with its extension, as used
    // further down, names a file directly.
    const CommandResult dump = run_tool(game.path(), "mis-dump cmdr_R0000");
    ASSERT_EQ(dump.status, 0);
    EXPECT_NE(dump.out.find("\nregion 1\nobject 2049\n"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\nwings 1\n  wing "), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\nevent 8\n  at 2 0\n"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\nchain 1 1 "), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\ntext 3 \""), std::string::npos) << dump.out;
    // The dump of the built files is the dump of the source's own assembly.
    EXPECT_EQ(run_tool(game.path(), "mis-dump first/cmdr_R0000.MIS").out, dump.out);

    // The dump serves as a source in its own right. The assembler names its output after the
    // source file, so again.txt gives again.MIS and again.DAT.
    ASSERT_TRUE(write_file_atomic((game.path() / "again.txt").string(), dump.out));
    ASSERT_EQ(run_tool(game.path(), "mis-asm again.txt second").status, 0);
    // Equal bytes show that the dump lost nothing, which equal dumps alone would not prove.
    EXPECT_EQ(read_bytes(game.path() / "second" / "again.MIS"), read_bytes(game.path() / "first" / "cmdr_R0000.MIS"));
    EXPECT_EQ(read_bytes(game.path() / "second" / "again.DAT"), read_bytes(game.path() / "first" / "cmdr_R0000.DAT"));
    EXPECT_EQ(run_tool(game.path(), "mis-dump second/again.MIS").out, dump.out);

    // Status 1 stands for a file that is not found, 2 for a command line that lacks an argument.
    EXPECT_EQ(run_tool(game.path(), "mis-dump nothing_R0000").status, 1);
    EXPECT_EQ(run_tool(game.path(), "mis-asm missing.txt out").status, 1);
    EXPECT_EQ(run_tool(game.path(), "mis-dump").status, 2);
}

} // namespace
