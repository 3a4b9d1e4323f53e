// The first-person weapon and gear files.
#include "data/gear_defs.h"
#include "data/weapon_defs.h"

#include <gtest/gtest.h>

// Parses two weapons into the shared table and reads them back by index. The first fills its
// fields, the second has too many modes and no sounds, which shows the limits and the defaults.
TEST(WeaponDefinitions, DescModesAndSounds)
{
    itemmgr_parse(R"(WEAPON {
  DESC { pistol.3d, ITM_FPW_M310_PISTOL, pst, 0, 2 }
  MODE { ITM_FPW_AMMO_T1CLIP, 12, 0.25, 1.5, 96, 2.0, 7, 0.5, slug }
  MODE { -1, 1, 1.0, 0, 0, 0, 0, 0, beam }
  SOUND { fire.wav, reload.wav, draw.wav, holster.wav, mode.wav, empty.wav }
}
WEAPON {
  DESC { rifle.3d, ITM_FPW_ZS10_RIFLE, rfl, rfl2, 9 }
  MODE { ITM_FPW_AMMO_T2CLIP, 30 }
  MODE { 0 }
  MODE { 0 }
  MODE { 0 }
  MODE { ITM_MEDPAK }
}
)");
    ASSERT_EQ(fp_weapon_count(), 2);
    const FpWeaponEntry* w = fp_weapon_at(0);
    EXPECT_EQ(w->model_file, "pistol.3d");
    // The symbolic item name in DESC is stored as its item number, here 319.
    EXPECT_EQ(w->item, 319);
    EXPECT_EQ(w->text_a, "pst");
    // This field is text, so the 0 in the file is kept as the string "0" and not as a number.
    EXPECT_EQ(w->text_b, "0");
    EXPECT_EQ(w->mode_count, 2);
    EXPECT_EQ(w->modes[0].ammo_item, 309);
    EXPECT_EQ(w->modes[0].i1, 12);
    EXPECT_FLOAT_EQ(w->modes[0].r1, 0.25f);
    EXPECT_FLOAT_EQ(w->modes[0].r2, 1.5f);
    EXPECT_EQ(w->modes[0].capacity, 96);
    EXPECT_FLOAT_EQ(w->modes[0].r3, 2.0f);
    EXPECT_EQ(w->modes[0].i2, 7);
    EXPECT_FLOAT_EQ(w->modes[0].r4, 0.5f);
    EXPECT_EQ(w->modes[0].text, "slug");
    // An ammo field may also hold a plain number, and a negative one is kept as it is.
    EXPECT_EQ(w->modes[1].ammo_item, -1);
    EXPECT_EQ(w->modes[1].text, "beam");
    // Slots the file does not fill are cleared, not left from the weapon before.
    EXPECT_EQ(w->modes[2].ammo_item, 0);
    EXPECT_EQ(w->modes[2].text, "");
    EXPECT_EQ(w->sounds[0], "fire.wav");
    EXPECT_EQ(w->sounds[5], "empty.wav");

    const FpWeaponEntry* r = fp_weapon_at(1);
    // Both the 9 that ends this DESC and the five MODE sections exceed the four slots.
    EXPECT_EQ(r->mode_count, 4) << "the count is held to the four mode slots";
    // A MODE may stop after its first values; this one gives only two of the nine.
    EXPECT_EQ(r->modes[0].i1, 30);
    // The fifth section names an item while the fourth holds 0, so an overrun into the last slot
    // would show here.
    EXPECT_EQ(r->modes[3].ammo_item, 0) << "a fifth MODE section is not read";
    // Without a SOUND section the names stay empty and do not carry over from the pistol.
    EXPECT_EQ(r->sounds[0], "");
    EXPECT_EQ(fp_weapon_at(2), nullptr);
    // The table outlives the test, so it is emptied here, after the last use of w and r.
    weapons_free();
    EXPECT_EQ(fp_weapon_count(), 0);
}

TEST(GearDefinitions, CareersProfilesAndItemLists)
{
    fpgear_parse(R"(GEAR {
  CAREER { COMMANDER }
  PROFILE {
    NAME { Standard issue }
    STANDARD { ITEM { medpak, 1.0, 2, 0, ITM_MEDPAK } ITEM { food, 0.5, 3, 1, itm_nutripak } }
    PRIMARY { ITEM { pistol, 1, 1, 0, ITM_FPW_M310_PISTOL } }
    ARMOR { ITEM { vest, 1, 1, 0, ITM_FPI_ARMOR_LGT } }
  }
  PROFILE {
    NAME { Heavy }
  }
}
GEAR {
  CAREER { ELITE FORCE MARINE }
}
)");
    ASSERT_EQ(gear_count(), 2);
    const GearRecord* g = gear_at(0);
    EXPECT_EQ(g->career, "COMMANDER");
    ASSERT_EQ(g->profiles.size(), 2u);
    const PersonalLoadout& p = g->profiles[0];
    EXPECT_EQ(p.name, "Standard issue");
    ASSERT_EQ(p.lists[gear_standard].size(), 2u);
    EXPECT_EQ(p.lists[gear_standard][0].name, "medpak");
    EXPECT_FLOAT_EQ(p.lists[gear_standard][1].real, 0.5f);
    EXPECT_EQ(p.lists[gear_standard][1].i1, 3);
    EXPECT_EQ(p.lists[gear_standard][1].i2, 1);
    // Item names match in any case: the file spells this one in lower case.
    EXPECT_EQ(p.lists[gear_standard][1].item, 26);
    // The same name gave 319 in the weapon test, so a gear item and a weapon entry can be matched
    // by number.
    EXPECT_EQ(p.lists[gear_primary][0].item, 319);
    // A list whose section is absent from the profile is there but empty.
    EXPECT_TRUE(p.lists[gear_secondary].empty());
    EXPECT_EQ(p.lists[gear_armor][0].item, 293);
    EXPECT_EQ(g->profiles[1].name, "Heavy");
    // The career lookup ignores case and returns the record held in the list, so the pointers can
    // be compared.
    EXPECT_EQ(gear_by_career("elite force marine"), gear_at(1));
    EXPECT_EQ(gear_by_career("NOBODY"), nullptr);
    // Reading again empties the list first.
    fpgear_parse("GEAR { CAREER { X } }");
    // Two records before and one now; g and p belong to the earlier reading and are not used past
    // it.
    EXPECT_EQ(gear_count(), 1);
    gear_free();
}
