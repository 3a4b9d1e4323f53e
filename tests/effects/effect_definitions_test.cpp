// The effect definitions: reading the file's sections and keys, the typed getters and the writers.
#include "effects/effect_definitions.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The effect definition store is static state shared by all tests, so it is reset before and after
// each one. Tests feed it file text through Load or add sections by hand, then look a section up
// by owner, kind and instance and read its keys. Load reports a non-zero result without ending the
// test. The reading rules come first, then the line limit, the typed getters and the writers.
struct Definitions : ::testing::Test {
    void SetUp() override { EffectDefinitionStore::Reset(); }
    void TearDown() override { EffectDefinitionStore::Reset(); }
    static void Load(const std::string& text)
    {
        std::istringstream in(text);
        EXPECT_EQ(EffectDefinitionStore::Load(in), 0);
    }
    static const char* Get(const char* owner, const char* kind, const char* instance, const char* key)
    {
        return EffectDefinitionStore::GetString(EffectDefinitionStore::FindSection(owner, kind, instance), key);
    }
};

TEST_F(Definitions, FileReadsSectionsAndKeysByItsRules)
{
    // Seven characters longer than the 63 that a name keeps.
    const std::string name70(70, 'n');
    // Nearly every line tries one rule. Orphan stands before any header, " =5" has no key left
    // after trimming, and Blank has no value. The two-part header [ship.Sparks] opens no section
    // but ends the one before, so Lost goes nowhere. The indented header is no header. The last
    // ship header differs only in case and trailing text, so it opens engine.left again and its
    // speed=3 replaces 2.5.
    Load("Orphan=1\n"
         "[ship.Sparks.engine.left]\r\n"
         "Speed = 2.5 \r\n"
         " =5\n"
         "Blank=   \n"
         "; Commented=1\n"
         "no equals sign\n"
         "Size=2 ; large\n"
         "\n\n"
         "[ship.Sparks]\n"
         "Lost=1\n"
         " [ship.Sparks.indented]\n"
         "[SHIP.sparks.Engine.LEFT] trailing text\n"
         "speed=3\n"
         "[" + name70 + ".Smoke.x]\n"
         "Cut=yes\n"
         "[last.Smoke.one]\n"
         "Final=no newline");
    EXPECT_STREQ(Get("Ship", "SPARKS", "engine.left", "SPEED"), "3") << "a later key replaces, names ignore case";
    EXPECT_STREQ(Get("ship", "Sparks", "engine.left", "Size"), "2 ; large") << "';' only comments in column 1";
    for (const char* key : {"Orphan", "Blank", "Commented", "Lost", ""})
        EXPECT_EQ(Get("ship", "Sparks", "engine.left", key), nullptr) << key;
    // Speed and Size: the replaced Speed does not count twice, and none of the dropped lines left
    // a key.
    EXPECT_EQ(EffectDefinitionStore::FindSection("ship", "Sparks", "engine.left")->keys.size(), 2u);
    EXPECT_FALSE(EffectDefinitionStore::HasSection("ship", "Sparks", "indented"));
    EXPECT_STREQ(Get(name70.substr(0, 63).c_str(), "Smoke", "x", "Cut"), "yes") << "names are cut at 63";
    EXPECT_STREQ(Get("last", "Smoke", "one", "Final"), "no newline");
    EXPECT_FALSE(EffectDefinitionStore::HasSection(nullptr, "Smoke", "one"));

    Load("[other.Smoke.x]\nA=1\n");
    EXPECT_FALSE(EffectDefinitionStore::HasSection("last", "Smoke", "one")) << "a second load replaces the tree";
    EXPECT_STREQ(Get("other", "Smoke", "x", "A"), "1");
}

TEST_F(Definitions, OverLongLineEndsTheReading)
{
    // Key lines hold 254 characters, header lines 255.
    const std::string fits = "Fits=" + std::string(249, 'v');
    // The fixed parts take 10 characters before the instance and 1 after it: 10 + 244 + 1 = 255.
    // Likewise "Fits=" is 5, and 5 + 249 = 254.
    const std::string header = "[a.Sparks." + std::string(244, 'i') + "]";
    ASSERT_EQ(fits.size(), 254u);
    ASSERT_EQ(header.size(), 255u);
    // Long is 5 + 250 = 255 characters, one too many for a key line. After and section c follow it
    // to show that reading stops there instead of skipping just that line; Load still returns 0.
    Load("[a.Sparks.b]\n" + fits + "\n" + header + "\nIn=1\n[a.Sparks.b]\nLong=" + std::string(250, 'v') +
         "\nAfter=1\n[a.Sparks.c]\nX=1\n");
    EXPECT_NE(Get("a", "Sparks", "b", "Fits"), nullptr);
    EXPECT_NE(Get("a", "Sparks", std::string(244, 'i').substr(0, 63).c_str(), "In"), nullptr);
    EXPECT_EQ(Get("a", "Sparks", "b", "Long"), nullptr);
    EXPECT_EQ(Get("a", "Sparks", "b", "After"), nullptr);
    EXPECT_FALSE(EffectDefinitionStore::HasSection("a", "Sparks", "c")) << "nothing after it is read";
}

TEST_F(Definitions, TypedGettersReadTheirFormsAndLeaveMissingKeysAlone)
{
    Load("[t.Sparks.x]\nF1=  -1.5e2xyz\nF2=inf\nF3=0x10\nF4=.5\nF5=word\nB1=Yes\nB2=1\nB3=ON\n"
         "I1=-42abc\nI2=99999999999\nI3=-99999999999\nV1=1.5, 2, -3\nV2=4\nV3=(1.000, 2.000, 3.000)\nV4=1 ,2\n");
    EffectSection* s = EffectDefinitionStore::FindSection("t", "Sparks", "x");
    struct FloatCase {
        const char* key;
        float expected;
    };
    // A present key always writes its result: text that gives no number becomes 0, and 0x10 is 0
    // because hexadecimal is not read. Only the missing key keeps the starting 7, and the return
    // value is 0 in that case too.
    for (const FloatCase& c : {FloatCase{"F1", -150.0f}, {"F2", 0.0f}, {"F3", 0.0f}, {"F4", 0.5f}, {"F5", 0.0f},
                               {"Missing", 7.0f}}) {
        float f = 7.0f;
        EXPECT_EQ(EffectDefinitionStore::GetFloat(s, c.key, f), 0);
        EXPECT_EQ(f, c.expected) << c.key;
    }
    struct BoolCase {
        const char* key;
        bool start, expected;
    };
    // Each present key starts from the opposite value, so that a getter that writes nothing would
    // fail. B2 shows that "1" does not count as yes and turns true into false.
    for (const BoolCase& c : {BoolCase{"B1", false, true}, {"B2", true, false}, {"B3", false, true},
                              {"Missing", true, true}}) {
        bool b = c.start;
        EffectDefinitionStore::GetBool(s, c.key, b);
        EXPECT_EQ(b, c.expected) << c.key;
    }
    struct IntCase {
        const char* key;
        int expected;
    };
    // Numbers out of range stop at the limits of int. The lowest one is written as a difference
    // because 2147483648 does not fit an int.
    for (const IntCase& c : {IntCase{"I1", -42}, {"I2", 2147483647}, {"I3", -2147483647 - 1}, {"Missing", 5}}) {
        int i = 5;
        EffectDefinitionStore::GetInt(s, c.key, i);
        EXPECT_EQ(i, c.expected) << c.key;
    }
    struct VectorCase {
        const char* key;
        float x, y, z;
    };
    // Components are read in order until one fails, and the rest keep their 9. A blank after a
    // comma is accepted (V1), but one before it ends the reading after x (V4), and an opening
    // bracket ends it before x (V3).
    for (const VectorCase& c : {VectorCase{"V1", 1.5f, 2.0f, -3.0f}, {"V2", 4.0f, 9.0f, 9.0f},
                                {"V3", 9.0f, 9.0f, 9.0f}, {"V4", 1.0f, 9.0f, 9.0f}, {"Missing", 9.0f, 9.0f, 9.0f}}) {
        Vector v(9.0f, 9.0f, 9.0f);
        EffectDefinitionStore::GetVector(s, c.key, v);
        EXPECT_EQ(v.x, c.x) << c.key;
        EXPECT_EQ(v.y, c.y) << c.key;
        EXPECT_EQ(v.z, c.z) << c.key;
    }
}

TEST_F(Definitions, WritersStoreTheirTexts)
{
    EffectSection* s = EffectDefinitionStore::AddSection("w", "Sparks", "x");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(EffectDefinitionStore::AddSection(nullptr, "Sparks", "x"), nullptr);
    struct FloatCase {
        float value;
        const char* text;
    };
    // Four significant digits, trailing zeros dropped but the point kept, and an exponent of at
    // least three digits. Halves round away from zero: 1234.5 gives 1235. and 9999.5 carries over
    // to 1.e+004.
    for (const FloatCase& c : {FloatCase{1.0f, "1."}, {0.5f, "0.5"}, {100.0f, "100."}, {0.02f, "2.e-002"},
                               {12345.0f, "1.235e+004"}, {9999.5f, "1.e+004"}, {-0.25f, "-0.25"}, {0.0f, "0."},
                               {1234.5f, "1235."}, {0.12345f, "0.1235"}})
        EXPECT_EQ(effect_float_text(c.value), c.text) << c.value;

    // The key loses blanks, underscores and hyphens at its ends, so it is found as "key".
    EXPECT_EQ(EffectDefinitionStore::SetString(s, " _Key- ", "\t value \r"), 0);
    EXPECT_STREQ(EffectDefinitionStore::GetString(s, "key"), "value") << "both ends trimmed";
    // Nothing is left of this key after trimming, nor of the value in the next call; both are
    // refused and store nothing.
    EXPECT_EQ(EffectDefinitionStore::SetString(s, "__", "x"), -1);
    EXPECT_EQ(EffectDefinitionStore::SetString(s, "Other", "  "), -1);
    EXPECT_EQ(EffectDefinitionStore::SetString(nullptr, "Other", "x"), -1);
    EXPECT_EQ(EffectDefinitionStore::GetString(s, "Other"), nullptr);

    EffectDefinitionStore::SetBool(s, "B", false);
    EffectDefinitionStore::SetInt(s, "I", -7);
    EffectDefinitionStore::SetVector(s, "V", Vector(1.0f, -2.5f, 0.125f));
    EXPECT_STREQ(EffectDefinitionStore::GetString(s, "B"), "no");
    EXPECT_STREQ(EffectDefinitionStore::GetString(s, "I"), "-7");
    EXPECT_STREQ(EffectDefinitionStore::GetString(s, "V"), "(1.000, -2.500, 0.125)");
    // Starts away from the written 1, -2.5 and 0.125, so that x staying 4 proves nothing was read:
    // the bracket stops the reader, as for V3 above.
    Vector v(4.0f, 5.0f, 6.0f);
    EffectDefinitionStore::GetVector(s, "V", v);
    EXPECT_EQ(v.x, 4.0f) << "the written vector form does not read back";
}

} // namespace
