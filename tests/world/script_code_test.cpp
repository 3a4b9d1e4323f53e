// Script records: their lengths, stepping through a script and the actions' names.
#include "mission_fixture.h"

#include "world/script_code.h"

namespace {

std::size_t length_of(std::vector<std::uint8_t> record)
{
    return script_record_length(record);
}

TEST(ScriptCode, RecordLengthsByCode)
{
    struct Case {
        std::vector<std::uint8_t> record;
        std::size_t length;
    };
    auto padded = [](std::vector<std::uint8_t> head) {
        head.resize(64, 0); // room for the longest record below
        return head;
    };
    const Case cases[] = {
        {padded({5, 0, 0, 0, 0, 8}), 14},
        {padded({5, 0, 0, 0, 0, 9}), 24},
        {padded({5, 0, 0, 0, 0, 10}), 20},
        {padded({5, 0, 0, 0, 0, 11}), 6},
        {padded({5, 0, 0, 0, 0, 12}), 13},
        {padded({5, 0, 0, 0, 0, 7}), 1}, // any other kind
        {padded({31, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0}), 27},
        {padded({47, 0, 0, 2, 0}), 13},
        {padded({49, 0, 0, 0, 0, 3, 0}), 19},
        {padded({60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}), 23},
        {padded({64, 0, 0, 0, 0, 0, 0, 2, 0}), 13},
        {padded({137, 5, 0}), 23},
        {padded({163, 40, 0}), 3}, // the skip's block is not part of it
        {padded({157}), 8},
        {padded({20}), 3},
        {padded({126}), 22},
        // No length: unlisted codes and the end byte.
        {padded({0}), 0},
        {padded({13}), 0},
        {padded({53}), 0},
        {padded({101}), 0},
        {padded({150}), 0},
        {padded({0xDD}), 0},
        // A negative count has no length either.
        {padded({47, 0, 0, 0xff, 0xff}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(length_of(c.record), c.length) << int(c.record[0]) << "/" << int(c.record[5]);

    // A record longer than what is left of its script does not fit.
    EXPECT_EQ(length_of({12, 0, 0}), 0u);
    EXPECT_EQ(length_of({12, 0, 0, 0}), 4u);
    EXPECT_EQ(length_of({47, 0, 0, 1, 0, 1, 0, 1}), 0u);
    EXPECT_EQ(length_of({5, 0, 0, 0}), 0u); // a placement too short for its kind
}

TEST(ScriptCode, ActionsAndNames)
{
    for (int code : {12, 14, 18, 47, 52, 54, 71, 73, 98, 102, 146, 157, 158, 162, 163})
        EXPECT_EQ(script_code_is_action(code), 1) << code;
    for (int code : {0, 5, 6, 10, 11, 13, 19, 20, 37, 45, 46, 53, 72, 99, 100, 101, 147, 156, 159, 161, 164, 0xDD})
        EXPECT_EQ(script_code_is_action(code), 0) << code;

    char buffer[96];
    const std::uint8_t named[] = {85};
    EXPECT_STREQ(script_action_name(named, buffer, sizeof buffer), "emit sos");
    const std::uint8_t unnamed[] = {20};
    EXPECT_STREQ(script_action_name(unnamed, buffer, sizeof buffer), "(20)");
    const std::uint8_t launch[] = {63, 1, 0, 0xfb, 0xff, 3, 0, 0xff, 10, 0, 0, 0, 0, 0, 2, 0};
    EXPECT_STREQ(script_action_name(launch, buffer, sizeof buffer), "Launch 1,-5,3,-1,10,0,0,2\n");
    const std::uint8_t weather[] = {138, 9};
    EXPECT_STREQ(script_action_name(weather, buffer, sizeof buffer), "Set Weather 2");
    const std::uint8_t tod[] = {139, 0x30, 0x07};
    EXPECT_STREQ(script_action_name(tod, buffer, sizeof buffer), "Set TOD");
    // Every action code with a length has a name (but the conditions, which are no statements).
    for (int code = 0; code < 256; ++code) {
        if (code == SCRIPT_IF || code == SCRIPT_UNLESS) continue;
        std::vector<std::uint8_t> record(64, 0);
        record[0] = static_cast<std::uint8_t>(code);
        if (script_code_is_action(code) && script_record_length(record) > 0) {
            EXPECT_NE(script_record_name(code), nullptr) << code;
        }
    }
}

using ScriptSteps = MissionTest;

TEST_F(ScriptSteps, SteppingStaysInsideTheScript)
{
    DynamicObject* o = add_object(0, 2049);
    const std::vector<std::uint8_t> bytes = assemble_script("end_orders\nskip\n  nop\n  nop\nend\nnop");
    ASSERT_EQ(bytes, (std::vector<std::uint8_t>{6, 163, 2, 0, 127, 127, 127}));
    o->script = new std::uint8_t[bytes.size() + 1];
    std::copy(bytes.begin(), bytes.end(), o->script);
    o->script[bytes.size()] = 0xDD;
    o->script_length = static_cast<std::int16_t>(bytes.size());

    const std::uint8_t* s = o->script;
    EXPECT_EQ(script_next_record(o, s), s + 1);
    EXPECT_EQ(script_next_record(o, s + 1), s + 4);    // a skip record alone
    EXPECT_EQ(script_next_statement(o, s + 1), s + 6); // a skip steps over its block
    EXPECT_EQ(script_next_record(o, s + 6), s + 7);    // onto the end byte
    EXPECT_EQ(script_next_record(o, s + 7), nullptr);  // the end byte has no length
    EXPECT_EQ(script_next_record(o, nullptr), nullptr);
    const std::uint8_t elsewhere[] = {6, 6};
    EXPECT_EQ(script_next_record(o, elsewhere), nullptr);

    // A skip whose block would leave the script, or go backwards, ends the scan.
    for (std::uint8_t n : {std::uint8_t{4}, std::uint8_t{0xfd}}) {
        o->script[2] = n;
        o->script[3] = n == 4 ? 0 : 0xff;
        EXPECT_EQ(script_next_statement(o, s + 1), nullptr) << int(n);
    }
    o->script[2] = 3;
    o->script[3] = 0;
    EXPECT_EQ(script_next_statement(o, s + 1), s + 7); // a block up to the end byte
}

} // namespace
