// The tag grammar: what each text sets, and the canonical text it formats back to.
#include <gtest/gtest.h>

#include "models/model_node.h"

#include <cstdint>
#include <functional>
#include <string>

namespace {

// One text and what is expected of it: Parse returns known and sets kind, then Format gives
// formatted. Fields that the formatted text does not show are checked by more, which may be null
// when there is nothing to add.
struct TagCase {
    const char* text;
    bool known;
    std::int32_t kind;
    const char* formatted;
    std::function<void(const ModelNodeTag&)> more;
};

} // namespace

TEST(ModelNodeTag, TextsParseAndFormatBack)
{
    const TagCase cases[] = {
        {"/GUN:3,LASER", true, TAG_GUN, "/GUN:3,LASER",
         [](const ModelNodeTag& t) {
             // The number ends at the comma and the rest is the weapon's name.
             EXPECT_EQ(t.number, 3);
             EXPECT_STREQ(t.text, "LASER");
         }},
        {"/GUN3", true, TAG_GUN, "/GUN:0,",
         [](const ModelNodeTag& t) {
             // Without a colon the 3 is not read: the number stays 0 and the name empty, and
             // Format writes out both defaults.
             EXPECT_EQ(t.number, 0);
             EXPECT_STREQ(t.text, "");
         }},
        // IG inside LIGHT is tested before /STROBE (and "$" keeps the start tests out).
        {"$/STROBE:LIGHT.TGA,0.5,0.25", true, TAG_IG, "$/IG", [](const ModelNodeTag& t) { EXPECT_EQ(t.opaque, 1); }},
        {"$/GUN:1,LASER", false, TAG_UNKNOWN, "$UNKNOWN", nullptr},
        {"/FLARE:RED.TGA,0.5,0.25,2.5", true, TAG_FLARE, "/FLARE:RED.TGA,0.50,0.25,2.50",
         [](const ModelNodeTag& t) {
             EXPECT_STREQ(t.text, "RED.TGA");
             // Times are written in seconds and stored in milliseconds: 0.5 becomes 500 and 0.25
             // becomes 250.
             EXPECT_EQ(t.anim_period, 500);
             EXPECT_EQ(t.anim_delay, 250);
             EXPECT_FLOAT_EQ(t.size, 2.5f);
             EXPECT_EQ(t.source_state, 0);
         }},
        {"/STROBE:BLINK.TGA", true, TAG_STROBE, "/STROBE:BLINK.TGA,0.00,1.00",
         [](const ModelNodeTag& t) {
             // Left-out values keep their defaults, a delay of one second and a period of zero,
             // which Format then prints as 0.00,1.00.
             EXPECT_EQ(t.anim_delay, 1000);
             EXPECT_EQ(t.anim_period, 0);
             EXPECT_FLOAT_EQ(t.size, 1.0f);
         }},
        {"/SPOTLIGHT:30,2.5,255,128,0,1", true, TAG_SPOTLIGHT, "/SPOTLIGHT:30,2.5,255,128,0,1",
         [](const ModelNodeTag& t) {
             // The angle is given in degrees and stored in radians: 30 degrees is about 0.5236.
             EXPECT_NEAR(t.cone_angle, 0.5236f, 1e-4f);
             EXPECT_FLOAT_EQ(t.spot_value, 2.5f);
             // The three colour numbers are packed as red, green and blue below a top byte of FF:
             // 255, 128, 0 gives FF, 80, 00. A tag without colours keeps 0x00FFFFFF, so the top
             // byte differs between the two.
             EXPECT_EQ(t.value, 0xFFFF8000u);
             EXPECT_EQ(t.spot_flag, 1);
         }},
        // Without an angle the stored 60.0 stays, and formats as that many radians in degrees.
        {"/SPOTLIGHT", true, TAG_SPOTLIGHT, "/SPOTLIGHT:3438,1.0,255,255,255",
         [](const ModelNodeTag& t) {
             // 60 radians times 180 / pi is about 3437.7, which is printed as 3438.
             EXPECT_FLOAT_EQ(t.cone_angle, 60.0f);
             EXPECT_EQ(t.value, 0x00FFFFFFu);
         }},
        {"/SPOTLIGHT:10,1.5,1,2", true, TAG_SPOTLIGHT, "/SPOTLIGHT:10,1.5,255,255,255",
         [](const ModelNodeTag& t) { EXPECT_EQ(t.value, 0x00FFFFFFu); }},
        {"ANIMATE-FIRE,2,1", true, TAG_ANIMATE, "ANIMATE-FIRE,2,1,0,100",
         [](const ModelNodeTag& t) {
             EXPECT_STREQ(t.anim_name, "FIRE");
             EXPECT_EQ(t.anim_repeat, 2);
             EXPECT_EQ(t.anim_delay, 1);
             // The text stops after the repeat and the delay, so the values from here on are
             // defaults. Format prints the first two of them, 0 and 100.
             EXPECT_EQ(t.anim_first, 0);
             EXPECT_EQ(t.anim_period, 100);
             EXPECT_EQ(t.anim_frame, 0);
             EXPECT_EQ(t.anim_last, 15);
         }},
        {"@ANIMATE-SIGN,-1,0,3,50", true, TAG_ANIMATE, "@ANIMATE-SIGN,-1,0,3,50",
         [](const ModelNodeTag& t) {
             // The leading @ sets this field and is written back in front. The last number, 50,
             // shows up in anim_frame, which stays 0 when the text leaves that number out.
             EXPECT_EQ(t.outside_bounds, 1);
             EXPECT_EQ(t.anim_frame, 50);
         }},
        {"#SINGLEFRAME-PIC", true, TAG_SINGLEFRAME, "#SINGLEFRAME-PIC", [](const ModelNodeTag& t) {
             EXPECT_EQ(t.shape, 0);
         }},
        {"_/CONTRAIL:TRAIL.TGA,9", true, TAG_CONTRAIL, "_/CONTRAIL:TRAIL.TGA",
         [](const ModelNodeTag& t) { EXPECT_EQ(t.shape, 2); }},
        {"/AIRLOCK:4", true, TAG_AIRLOCK, "/AIRLOCK:0", [](const ModelNodeTag& t) { EXPECT_EQ(t.number, 0); }},
        {"/CARGOBAY:4", true, TAG_CARGOBAY, "/CARGOBAY", [](const ModelNodeTag& t) { EXPECT_EQ(t.number, 4); }},
        {"/LAUNCHBAY:2", true, TAG_LAUNCHBAY, "/LAUNCHBAY:2", nullptr},
        {"/TEAM:2", true, TAG_TEAM, "/TEAM:2", nullptr},
        {"/WP:7", true, TAG_WP, "/WP:7", nullptr},
        {"/COCKPIT", true, TAG_COCKPIT, "/COCKPIT", nullptr},
        {"/TRACTORBEAM", true, TAG_TRACTORBEAM, "/TRACTORBEAM", nullptr},
        {"HULL:5", false, TAG_UNKNOWN, "UNKNOWN", [](const ModelNodeTag& t) { EXPECT_EQ(t.number, 5); }},
        {"/TURRET:2,A_WEAPON_NAME_LONGER_THAN_THIRTY_ONE", true, TAG_TURRET, "/TURRET:2,A_WEAPON_NAME_LONGER_THAN_THIRT",
         nullptr},
    };
    for (const TagCase& c : cases) {
        // Adds the tag text to each failure, as the loop would otherwise report the same line for
        // all cases.
        SCOPED_TRACE(c.text);
        // A new tag for each case, so that a default seen in a field cannot be left over from the
        // text before.
        ModelNodeTag tag;
        EXPECT_EQ(tag.Parse(c.text), c.known);
        EXPECT_EQ(tag.kind, c.kind);
        // Compared with a separate text and not with the input, since formatting may drop or add
        // parts: /GUN3 comes back as /GUN:0, and the tail of a contrail is lost.
        EXPECT_EQ(tag.Format(), c.formatted);
        if (c.more) c.more(tag);
    }
}

TEST(ModelNodeTag, ParsingLeavesTheTextAndCutsLongNames)
{
    // A writable array and not a literal, so a parser that cut the text at its commas would leave
    // a visible change.
    char text[] = "/CONTRAIL:SMOKE,1,2";
    ModelNodeTag contrail;
    contrail.Parse(text);
    EXPECT_STREQ(text, "/CONTRAIL:SMOKE,1,2");
    EXPECT_STREQ(contrail.text, "SMOKE");

    const std::string long_name(50, 'X');
    ModelNodeTag animate;
    // The joined string is a temporary that lives until the call ends, which is long enough for
    // Parse to read it.
    animate.Parse(("ANIMATE-" + long_name + ",1").c_str());
    EXPECT_EQ(std::string(animate.anim_name), long_name.substr(0, 39));
    // The number after the overlong name is still found: only the stored name is cut to 39
    // characters, not the text being read.
    EXPECT_EQ(animate.anim_repeat, 1);
}
