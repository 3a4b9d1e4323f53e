// The people aboard: their classes' inits and kits, resets, injuries, flags, the code stack and the
// person records.
#include "crew/crew_classes.h"

#include "core/game_random.h"
#include "crew/commander_fixture.h"
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Keeps the generator's state for the test and gives it back afterwards.
class SeededTest : public ::testing::Test {
  protected:
    // The tests reseed the generator and even plant exact states, so the state found here is put
    // back in TearDown. Without that, what a later test draws would depend on which tests ran
    // before it.
    void SetUp() override { saved_ = game_rand_state(); }
    void TearDown() override { game_rand_set_state(saved_); }

  private:
    std::uint32_t saved_ = 0;
};

// The generator state whose `before`-th next draw (0 the very next) answers 32767.
std::uint32_t state_with_top_draw_after(int before)
{
    // Multiplier and increment of the generator's step, state = state * a + c modulo 2^32. The
    // draw is read from bits 16 to 30, which is why 0x7fff0000 below stands for an answer of
    // 32767.
    constexpr std::uint32_t a = 214013u, c = 2531011u;
    std::uint32_t inverse = a; // Newton's iteration for the inverse of an odd number modulo 2^32
    // An odd a times itself is 1 modulo 8, so the first guess is right in its low 3 bits, and each
    // round doubles that: 6, 12, 24, 48. Four rounds cover 32 bits and the fifth is spare. The
    // unsigned arithmetic wraps, which is the modulo 2^32 the method needs.
    for (int i = 0; i < 5; ++i) inverse *= 2u - a * inverse;
    std::uint32_t state = 0x7fff0000u; // the state right after the top draw
    // Runs the step backwards before + 1 times. With before = 0 one step is undone, so the very
    // next draw lands on the top state; with before = 1 one other draw comes first.
    for (int i = 0; i <= before; ++i) state = (state - c) * inverse;
    return state;
}

// Saved bytes serve as a whole-object comparison: two people with equal records agree in every
// field that save writes.
std::vector<std::uint8_t> record_of(const CrewMember& person)
{
    ByteWriter out;
    person.save(out);
    return out.buffer();
}

// The kit as "kind:count" pairs in kind order, the empty kinds left out.
std::string kit_text(const CrewMember& person)
{
    std::ostringstream text;
    // tellp is 0 until something has been written, so the blank goes between pairs but not before
    // the first. A kit with one of kind 25 and two of kind 26 gives "25:1 26:2".
    for (int kind = 0; kind < CREW_KIT_KINDS; ++kind)
        if (person.kit[kind]) text << (text.tellp() > 0 ? " " : "") << kind << ':' << person.kit[kind];
    return text.str();
}

struct InitCase {
    const char* what;
    // A factory rather than a ready object, because the table mixes classes whose set-up calls
    // differ: init, init_named, reset or init_vacant.
    std::function<std::unique_ptr<CrewMember>()> make; // made and initialised with a roster index
    const char* kit;
    bool empty_post;
};

// The roster index is captured by value, so the returned factory can be called long after this
// function has ended. The lambda yields a unique_ptr<T>, which std::function converts to the base
// pointer.
template <class T> std::function<std::unique_ptr<CrewMember>()> made_with_init(int roster)
{
    return [roster] {
        auto person = std::make_unique<T>();
        person->init(static_cast<std::int16_t>(roster));
        return person;
    };
}

const char* const officer_kit = "25:2 26:2 96:2 290:1 295:1 300:1 301:1 303:4 311:4 316:1 319:1 344:1";
const char* const pilot_kit = "25:2 26:2 295:1 300:1 310:4 318:1";
// What reset alone hands out: one medpak (kind 25) and two nutripaks (kind 26). Classes that add
// no kit of their own end up with just this.
const char* const reset_kit = "25:1 26:2";

} // namespace

using CrewClasses = SeededTest;

TEST_F(CrewClasses, InitKitsOfEveryClass)
{
    // An empty post is expected to carry the same kit as the filled class beside it, except the
    // vacant marine, who has only the reset kit. Systems engineers are left out because their kit
    // depends on random draws; the next test covers them.
    const InitCase cases[] = {
        {"officer", made_with_init<ChiefEngineer>(1), officer_kit, false},
        {"empty officer", made_with_init<EmptyOfficer>(2), officer_kit, true},
        {"pilot", made_with_init<PilotLace>(13), pilot_kit, false},
        {"empty pilot", made_with_init<EmptyPilot>(14), pilot_kit, true},
        {"commander's person", made_with_init<AlterEgo>(0),
         "25:2 26:2 96:2 290:1 295:1 296:1 300:1 301:1 302:4 303:4 311:4 313:4 316:1 319:1 328:1 335:2 336:2 "
         "337:2 338:2 339:2 344:1",
         false},
        {"flight engineer", made_with_init<FlightEngineer>(37), "25:1 26:2 128:1 236:1", false},
        {"vacant flight engineer", made_with_init<VacantFlightEngineer>(38), "25:1 26:2 128:1 236:1", true},
        {"medic", made_with_init<Medic>(57), "25:10 26:10 38:10", false},
        {"vacant medic", made_with_init<VacantMedic>(58), "25:10 26:10 38:10", true},
        {"infantry", made_with_init<InfantryMarine>(77),
         "25:2 26:2 96:2 293:1 295:1 296:1 300:1 301:1 305:5 309:5 317:1 335:6 341:1", false},
        {"elite force", made_with_init<EliteForceMarine>(78),
         "25:2 26:2 96:2 292:1 295:1 300:1 301:1 302:8 303:8 311:8 320:1 337:2 338:2 344:1", false},
        {"space force", made_with_init<SpaceForceMarine>(79),
         "25:2 26:2 96:2 293:1 295:1 296:1 300:1 310:8 314:8 334:1", false},
        {"assault force", made_with_init<AssaultForceMarine>(80),
         "25:2 26:2 96:2 291:1 295:1 300:1 301:1 310:4 312:8 315:8 318:1 327:1 331:1 335:4", false},
        {"recon force", made_with_init<ReconForceMarine>(81),
         "25:2 26:2 96:2 292:1 295:1 300:1 301:1 307:8 311:4 319:1 325:1 336:2 337:2 339:4", false},
        {"engineering corps", made_with_init<EngineeringCorpsMarine>(82),
         "25:4 26:4 96:16 292:1 294:1 295:1 300:1 301:1 302:8 311:8 313:8 320:1 322:1 328:1 335:4 336:4 339:8",
         false},
        {"medical corps", made_with_init<MedicalCorpsMarine>(83),
         "25:16 26:16 96:4 292:1 294:1 295:1 300:1 301:1 302:8 311:8 313:8 319:1 323:1 328:1 335:4 337:4 339:8",
         false},
        {"vacant marine", made_with_init<VacantMarine>(84), reset_kit, true},
        {"guest",
         [] {
             auto g = std::make_unique<Guest>();
             g->init_named(117, "Ambassador");
             // The explicit conversion makes the lambda return the base pointer, the same type the
             // other factories give, and std::move is needed since a unique_ptr cannot be copied.
             return std::unique_ptr<CrewMember>(std::move(g));
         },
         reset_kit, false},
        {"empty guest",
         [] {
             auto g = std::make_unique<EmptyGuest>();
             g->init_named(118, "ignored");
             return std::unique_ptr<CrewMember>(std::move(g));
         },
         reset_kit, true},
        {"prisoner",
         [] {
             auto p = std::make_unique<Prisoner>();
             // Prisoners have no init in this table: reset with the roster index and false, for an
             // emptied kit, is their whole set-up.
             p->reset(157, false);
             return std::unique_ptr<CrewMember>(std::move(p));
         },
         reset_kit, false},
        {"vacant prisoner",
         [] {
             auto p = std::make_unique<VacantPrisoner>();
             p->init_vacant(158);
             return std::unique_ptr<CrewMember>(std::move(p));
         },
         reset_kit, true},
    };
    // A fixed seed keeps the random ratings the same from run to run. The kits checked here do not
    // depend on it.
    game_srand(7);
    for (const InitCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CrewMember> person = c.make();
        EXPECT_EQ(kit_text(*person), c.kit);
        EXPECT_EQ(person->is_present(), !c.empty_post);
        if (c.empty_post) {
            // A dead person in exactly that state, off duty, that no healing reaches.
            EXPECT_EQ(person->state, CREW_DEAD);
            EXPECT_EQ(person->life, 0);
            EXPECT_EQ(person->location(), LOCATION_OFF_DUTY);
            // The same call is made in both branches: on a dead person the 30 is discarded and
            // pending_healing stays 0, on a living one it is stored.
            person->set_healing(30);
            EXPECT_EQ(person->pending_healing, 0);
        } else {
            EXPECT_EQ(person->state, CREW_PRESENT);
            EXPECT_EQ(person->life, 100);
            person->set_healing(30);
            EXPECT_EQ(person->pending_healing, 30);
        }
    }
    // A separate object is used because the name belongs to the guest classes and cannot be
    // reached through the CrewMember pointer of the loop. The name passed in must give way to the
    // fixed one.
    EmptyGuest empty;
    empty.init_named(118, "ignored");
    EXPECT_STREQ(empty.name, "Empty Guest");
}

TEST_F(CrewClasses, SystemEngineersCarryFiveRandomSpareParts)
{
    for (std::uint32_t seed : {1u, 99u, 12345u}) {
        game_srand(seed);
        SystemEngineer engineer;
        engineer.init(17);
        int parts = 0;
        // The five parts are drawn independently among these kinds and may repeat, so only their
        // sum is fixed. Checking single kinds would make the test depend on the seed.
        for (int kind = 83; kind <= 94; ++kind) parts += engineer.kit[kind];
        EXPECT_EQ(parts, 5) << seed;
        // These four come once each whatever the seed. The two nutripaks and the medpak below are
        // the reset's share.
        for (int kind : {96, 116, 128, 236}) EXPECT_EQ(engineer.kit[kind], 1) << kind;
        EXPECT_EQ(engineer.kit[ITEM_NUTRIPAK], 2);
        EXPECT_EQ(engineer.kit[ITEM_MEDPAK], 1);
    }
    // The generator's top value gives the one part past the usual range.
    game_rand_set_state(state_with_top_draw_after(1)); // the reset draws first
    SystemEngineer engineer;
    engineer.init(17);
    EXPECT_EQ(engineer.kit[94], 1);
    // An empty systems engineer post goes through the random kit as well, but must still end dead
    // and not present.
    VacantSystemEngineer vacant;
    vacant.init(18);
    EXPECT_EQ(vacant.state, CREW_DEAD);
    EXPECT_FALSE(vacant.is_present());
}

TEST_F(CrewClasses, RatingsAreDrawnInOrderAndReachTheirTopsOnlyAtTheGeneratorsTop)
{
    // Every draw is taken even where a later one replaces the value: a pilot draws df, ba, the
    // reset's ability and the officer's ability.
    struct Draws {
        const char* what;
        std::function<void()> init;
        // How many draws one init consumes. It matters because a draw more or less shifts the
        // random values of everything initialised afterwards from the same seed.
        std::uint64_t count;
    };
    PilotRogue rogue;
    CombatOfficer officer;
    Guest guest;
    Medic medic;
    // The counts follow the class chain: a medic takes only the draw of reset, officers and guests
    // add one of their own, and pilots add df and ba on top of the officer's two.
    const Draws draws[] = {
        {"pilot", [&] { rogue.init(14); }, 4},
        {"officer", [&] { officer.init(5); }, 2},
        {"guest", [&] { guest.init_named(120, "G"); }, 2},
        {"medic", [&] { medic.init(60); }, 1},
    };
    for (const Draws& d : draws) {
        game_srand(2024);
        // The counter is compared as a difference, so it does not matter whether seeding sets it
        // back to zero.
        const std::uint64_t before = game_rand_draws();
        d.init();
        EXPECT_EQ(game_rand_draws() - before, d.count) << d.what;
    }
    // Rebuilds the expected ratings by hand from the same seed, in the order init draws them. The
    // third draw, the ability from reset, is thrown away but has to be taken, or ability would be
    // worked out from the wrong draw.
    game_srand(2024);
    const int df = 5 + static_cast<int>(random_float(11));
    const int ba = 5 + static_cast<int>(random_float(11));
    (void)random_float(15);
    const int ability = 15 + static_cast<int>(random_float(11));
    game_srand(2024);
    rogue.init(14);
    EXPECT_EQ(rogue.df, df);
    EXPECT_EQ(rogue.ba, ba);
    EXPECT_EQ(rogue.ability, ability);
    EXPECT_EQ(rogue.base_df, df);
    EXPECT_EQ(rogue.base_ba, ba);
    EXPECT_EQ(rogue.base_ability, ability);

    // The top of each range needs the generator's top value.
    game_rand_set_state(state_with_top_draw_after(0));
    medic.reset(60, false);
    EXPECT_EQ(medic.ability, 20);
    // The officer's own ability is the second draw, after the one reset takes, so one ordinary
    // draw must come first. The result is 15 + 11 = 26, and base_ability has to match it.
    game_rand_set_state(state_with_top_draw_after(1));
    officer.init(5);
    EXPECT_EQ(officer.ability, 26);
    EXPECT_EQ(officer.base_ability, 26);
    // A pilot draws df first, so the very next draw is made the top one: 5 + 11 = 16.
    game_rand_set_state(state_with_top_draw_after(0));
    rogue.init(14);
    EXPECT_EQ(rogue.df, 16);
    // For a guest, as for the officer, the draw from reset comes first and the class's own rating
    // second, so the top value is planted one draw later.
    game_rand_set_state(state_with_top_draw_after(1));
    guest.init_named(120, "G");
    EXPECT_EQ(guest.ability, 81);

    // Otherwise they stay within their ranges.
    game_srand(31337);
    // The fixed seed makes this loop repeatable, so the tight upper bounds cannot fail by chance
    // on a rare top draw.
    for (int i = 0; i < 300; ++i) {
        medic.reset(60, false);
        EXPECT_TRUE(medic.ability >= 5 && medic.ability <= 19) << int(medic.ability);
        officer.init(5);
        EXPECT_TRUE(officer.ability >= 15 && officer.ability <= 25) << int(officer.ability);
        rogue.init(14);
        EXPECT_TRUE(rogue.df >= 5 && rogue.df <= 15 && rogue.ba >= 5 && rogue.ba <= 15);
        guest.init_named(120, "G");
        EXPECT_TRUE(guest.ability >= 35 && guest.ability <= 80) << int(guest.ability);
    }
}

TEST_F(CrewClasses, ResetKeepsOrEmptiesTheKitAndStartsAfresh)
{
    Medic medic;
    medic.init(60);
    // Kind 5 is not in the medic's kit, so it shows that keeping the kit means keeping whatever is
    // carried. The two paks are set to wrong counts because reset must overwrite them even then.
    medic.kit[5] = 7;
    medic.kit[ITEM_MEDPAK] = 9;
    medic.kit[ITEM_NUTRIPAK] = 0;
    medic.life = 3;
    // Life, state, code and hunger are all spoiled here, so the checks after the reset cannot pass
    // merely because init left good values behind.
    medic.state = CREW_DEAD | CREW_INFECTED;
    medic.push_code(860, -1);
    medic.hunger = 700;
    medic.reset(61, true);
    EXPECT_EQ(medic.kit[5], 7);
    // The ten of kind 38 came from init and survive the keeping reset, while the medpaks drop from
    // 9 to 1 and the nutripaks rise from 0 to 2.
    EXPECT_EQ(medic.kit[38], 10);
    EXPECT_EQ(medic.kit[ITEM_MEDPAK], 1);
    EXPECT_EQ(medic.kit[ITEM_NUTRIPAK], 2);
    EXPECT_EQ(medic.life, 100);
    EXPECT_EQ(medic.fatigue, 0);
    EXPECT_EQ(medic.state, CREW_PRESENT);
    EXPECT_EQ(medic.hunger, 0);
    EXPECT_EQ(medic.roster_index(), 61);
    // -1 means no code at all, which differs from being off duty. Both saved codes and both room
    // ids use the same mark.
    EXPECT_EQ(medic.location(), -1);
    EXPECT_EQ(medic.previous_code(), -1);
    EXPECT_EQ(medic.older_code(), -1);
    EXPECT_EQ(medic.room_id, -1);
    EXPECT_EQ(medic.target_room_id, -1);
    EXPECT_EQ(medic.condition_a, 100);
    EXPECT_EQ(medic.condition_b, 100);
    // With false even the class's own ten of kind 38 disappear: the class kit is added by init,
    // not by reset. A caller who empties the kit gets no medic's supplies back.
    medic.reset(61, false);
    EXPECT_EQ(kit_text(medic), reset_kit);

    // 480 counts as 100 percent and the division truncates: 479 * 100 / 480 = 99.8 gives 99. There
    // is no cap, so 1000 gives 208.
    for (auto [hunger, percent] : {std::pair{0, 0}, {479, 99}, {480, 100}, {1000, 208}}) {
        medic.hunger = static_cast<std::uint16_t>(hunger);
        EXPECT_EQ(medic.hunger_percent(), percent) << hunger;
    }
}

TEST_F(CrewClasses, InjuriesKillAtTheLifeFactorAndTireBelowFiftyOne)
{
    struct Case {
        const char* what;
        int life;
        int fatigue;
        int amount;
        int life_after;
        int fatigue_after;
        std::uint16_t state_after;
    };
    // Death comes when the amount reaches life: 40 - 40 kills, 40 - 39 leaves 1. Survivors ending
    // at 50 or less also get the amount as fatigue: 60 - 10 = 50 gives 20 + 10 = 30, whereas 60 -
    // 9 = 51 leaves 20. Fatigue is held at 100, so 95 + 10 does not become 105.
    const Case cases[] = {
        {"amount equal to life kills", 40, 20, 40, 0, 100, CREW_DEAD},
        {"more than life kills", 40, 20, 255, 0, 100, CREW_DEAD},
        {"one less leaves 1", 40, 20, 39, 1, 59, CREW_PRESENT},
        {"ending at 51 keeps fatigue", 60, 20, 9, 51, 20, CREW_PRESENT},
        {"ending at 50 adds the whole amount", 60, 20, 10, 50, 30, CREW_PRESENT},
        {"fatigue stops at 100", 60, 95, 10, 50, 100, CREW_PRESENT},
        {"a vacant post stays as it is", 0, 0, 10, 0, 0, CREW_VACANT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FlightEngineer person;
        person.init(40);
        person.push_code(841, -1);
        person.life = static_cast<std::int8_t>(c.life);
        person.fatigue = static_cast<std::int8_t>(c.fatigue);
        // The order matters: make_vacant replaces the whole state, so the infection has to be set
        // after it to still be there for the check.
        if (c.state_after == CREW_VACANT) person.make_vacant();
        // An extra bit for the injury to keep or clear: survivors and vacant posts hold on to it,
        // death wipes it.
        person.set_flags(CREW_INFECTED);
        person.injure(static_cast<std::uint8_t>(c.amount));
        EXPECT_EQ(person.life, c.life_after);
        EXPECT_EQ(person.fatigue, c.fatigue_after);
        if (c.state_after == CREW_PRESENT) {
            EXPECT_EQ(person.state, CREW_PRESENT | CREW_INFECTED);
            // A survivor stays at the code pushed above; only death sends the person off duty and
            // forgets the saved codes.
            EXPECT_EQ(person.location(), 841);
        } else if (c.state_after == CREW_DEAD) {
            EXPECT_EQ(person.state, CREW_DEAD); // every other bit goes
            EXPECT_EQ(person.location(), LOCATION_OFF_DUTY);
            EXPECT_EQ(person.previous_code(), -1);
        } else {
            EXPECT_EQ(person.state, CREW_VACANT | CREW_INFECTED);
            EXPECT_EQ(person.location(), LOCATION_OFF_DUTY);
        }
    }
}

TEST_F(CrewClasses, VacatingRestoringRefreshingAndReviving)
{
    game_srand(5);
    TacticalOfficer officer;
    officer.init(8);
    // Differs from the single one an officer is issued, so a kit that was handed out afresh would
    // be noticed.
    officer.kit[300] = 3;
    officer.set_flags(CREW_INFECTED);
    officer.push_code(0x7fff, -1);
    officer.make_vacant();
    // Compared as a whole: the infection bit set above is gone too, since making a post vacant
    // replaces the state instead of adding to it.
    EXPECT_EQ(officer.state, CREW_VACANT);
    EXPECT_EQ(officer.life, 0);
    EXPECT_EQ(officer.ability, 0);
    EXPECT_EQ(officer.location(), LOCATION_OFF_DUTY);
    EXPECT_EQ(officer.previous_code(), -1);
    EXPECT_EQ(officer.kit[300], 3); // the kit stays

    // Full restore: the dead come back present and off duty, and lose infection and cloning.
    officer.reset(8, true);
    officer.kill();
    officer.set_flags(CREW_CLONING | CREW_CLONING_SUSPENDED | CREW_INFECTED | CREW_RADIATED);
    officer.restore();
    // Radiation is the one of the four added bits that survives a restore; the caller has to deal
    // with it separately.
    EXPECT_EQ(officer.state, CREW_PRESENT | CREW_RADIATED);
    EXPECT_EQ(officer.life, 100);
    EXPECT_EQ(officer.fatigue, 0);
    // Restoring sets the ability to 100 outright, not to the base_ability drawn at init. Compare
    // reinit below, which goes back to the base values.
    EXPECT_EQ(officer.ability, 100);
    EXPECT_EQ(officer.location(), LOCATION_OFF_DUTY);
    PilotShadow pilot;
    pilot.init(15);
    pilot.restore();
    EXPECT_EQ(pilot.df, 100);
    EXPECT_EQ(pilot.ba, 100);
    EXPECT_EQ(pilot.location(), -1); // the living keep their code

    // Back from cloning: the first ratings, the kit kept, in the medibay.
    pilot.ability = pilot.df = pilot.ba = 3;
    pilot.kit[318] = 0;
    pilot.kill();
    pilot.reinit();
    EXPECT_EQ(pilot.ability, pilot.base_ability);
    EXPECT_EQ(pilot.df, pilot.base_df);
    EXPECT_EQ(pilot.ba, pilot.base_ba);
    // Kind 318 stays at 0 although a pilot's init issues one, and the medpaks fall from the
    // pilot's 2 to 1. So reinit behaves like a reset that keeps the kit, not like a second init.
    EXPECT_EQ(pilot.kit[318], 0);
    EXPECT_EQ(pilot.kit[ITEM_MEDPAK], 1);
    EXPECT_EQ(pilot.state, CREW_PRESENT);
    EXPECT_EQ(pilot.location(), LOCATION_MEDIBAY);
    EXPECT_EQ(pilot.previous_code(), -1);

    // Refresh keeps the dead dead in life, but present; revive brings the dead back off duty and puts
    // the living on station.
    Medic medic;
    medic.init(57);
    medic.kill();
    medic.heal_ticks = medic.rest_ticks = 7;
    medic.hunger = 300;
    medic.refresh();
    // The state is set to present without looking at life, so a refreshed dead person is present
    // with life 0. Code that needs the living must look at life as well.
    EXPECT_EQ(medic.life, 0);
    EXPECT_EQ(medic.state, CREW_PRESENT);
    EXPECT_EQ(medic.heal_ticks, 0);
    EXPECT_EQ(medic.hunger, 0);
    // Life is raised by hand so that the second refresh takes the path of the living and fills
    // life up to 100.
    medic.life = 40;
    medic.fatigue = 60;
    medic.refresh();
    EXPECT_EQ(medic.life, 100);
    EXPECT_EQ(medic.fatigue, 0);
    medic.kill();
    medic.revive();
    EXPECT_EQ(medic.state, CREW_PRESENT);
    EXPECT_EQ(medic.life, 100);
    EXPECT_EQ(medic.location(), LOCATION_OFF_DUTY);
    // Gives the living medic a code to lose: revive replaces it with on station and leaves nothing
    // saved.
    medic.push_code(860, -1);
    medic.revive();
    EXPECT_EQ(medic.location(), LOCATION_ON_STATION);
    EXPECT_EQ(medic.previous_code(), -1);
}

TEST_F(CrewClasses, FlagsOfHostilePeopleAndOfEngineersOnAJob)
{
    Intruder intruder;
    intruder.reset(197, false);
    // Hostility is added when flags() is asked and is not in state, so code that reads state
    // directly will miss it.
    EXPECT_EQ(intruder.flags(), CREW_PRESENT | CREW_HOSTILE);
    EXPECT_EQ(intruder.state, CREW_PRESENT); // never stored

    Guest guest;
    guest.init_named(117, "Envoy");
    Prisoner prisoner;
    prisoner.reset(157, false);
    // The casts give both people one pointer type, which the braced list needs to deduce its
    // element type.
    for (NonCrewMember* p : {static_cast<NonCrewMember*>(&guest), static_cast<NonCrewMember*>(&prisoner)}) {
        p->set_location(LOCATION_DETENTION);
        EXPECT_EQ(p->flags(), CREW_PRESENT);
        // For guests and prisoners hostility follows the location: in detention they are plain
        // present, once escaped they are hostile, with no bit changed by hand.
        p->set_location(LOCATION_ESCAPED);
        EXPECT_EQ(p->flags(), CREW_PRESENT | CREW_HOSTILE);
    }

    // An empty prisoner post never reports the vacant bit, whatever befalls it.
    VacantPrisoner vacant;
    vacant.init_vacant(160);
    EXPECT_EQ(vacant.flags(), CREW_DEAD);
    vacant.make_vacant();
    EXPECT_EQ(vacant.state, CREW_VACANT);
    // state holds CREW_VACANT but flags() hides that bit, leaving 0. The escaped location can
    // still add the hostile bit on top.
    EXPECT_EQ(vacant.flags(), 0);
    vacant.set_location(LOCATION_ESCAPED);
    EXPECT_EQ(vacant.flags(), CREW_HOSTILE);

    // Radiation alone does not stick to a systems engineer on a job; with other bits, or on station, it does.
    SystemEngineer engineer;
    engineer.init(20);
    struct Case {
        int code;
        int bits;
        int state;
    };
    // 742 and 743 lie on either side of the border between job codes and others. Only radiation on
    // its own is refused on a job: together with infection both bits are stored.
    const Case cases[] = {
        {12, CREW_RADIATED, CREW_PRESENT},
        {742, CREW_RADIATED, CREW_PRESENT},
        {743, CREW_RADIATED, CREW_PRESENT | CREW_RADIATED},
        {12, CREW_RADIATED | CREW_INFECTED, CREW_PRESENT | CREW_RADIATED | CREW_INFECTED},
        {12, CREW_INFECTED, CREW_PRESENT | CREW_INFECTED},
    };
    for (auto [code, bits, state] : cases) {
        // One engineer serves all the cases, so the state is put back each time; otherwise a bit
        // that stuck in one case would show up in the next.
        engineer.state = CREW_PRESENT;
        engineer.location_code = static_cast<std::int16_t>(code);
        engineer.set_flags(static_cast<std::int16_t>(bits));
        EXPECT_EQ(engineer.flags(), state) << code << " " << bits;
    }
}

TEST_F(CrewClasses, RestPlacesEndWithMinusOne)
{
    ChiefEngineer officer;
    PilotRoamer pilot;
    AlterEgo self;
    SystemEngineer se;
    FlightEngineer fe;
    Medic medic;
    ReconForceMarine marine;
    VacantMarine vacant_marine;
    SpaceForceMarine space;
    Guest guest;
    Prisoner prisoner;
    Intruder intruder;
    // The first place depends on the class and 57 and 58 follow as common fallbacks. Prisoners
    // have only 19, and intruders have none, so their list ends at index 0.
    const std::pair<CrewMember*, std::vector<int>> cases[] = {
        {&officer, {15, 57, 58}}, {&pilot, {9, 57, 58}},   {&self, {9, 57, 58}},        {&se, {11, 57, 58}},
        {&fe, {11, 57, 58}},      {&medic, {9, 57, 58}},   {&marine, {10, 57, 58}},     {&vacant_marine, {10, 57, 58}},
        {&space, {10, 57, 58}},   {&guest, {12, 57, 58}},  {&prisoner, {19}},           {&intruder, {}},
    };
    for (const auto& [person, places] : cases) {
        std::vector<int> got;
        // The limit of 10 stops the loop if a list should lack its -1, so the test fails on the
        // comparison instead of hanging.
        for (std::int16_t i = 0; person->rest_place(i) != -1 && i < 10; ++i) got.push_back(person->rest_place(i));
        EXPECT_EQ(got, places);
        // Indexes outside the list, negative ones included, must also answer -1, so callers may
        // step through without knowing the length.
        EXPECT_EQ(person->rest_place(-1), -1);
        EXPECT_EQ(person->rest_place(1000), -1);
    }
}

// The person records: each class's own fields first, then the base part; a short record is refused.
TEST_F(CrewClasses, PersonRecordsAndTheirRoundTrips)
{
    game_srand(11);
    struct Case {
        const char* what;
        std::function<std::unique_ptr<CrewMember>()> make;
        size_t size;
        std::vector<std::uint8_t> own_fields; // the bytes before the base part
    };
    // A record is the class's own bytes plus a base part of 952: 2 more for officers and marines
    // make 954, 11 for pilots make 963, and the guest's 20-byte name makes 972. A changed size
    // means records already written can no longer be read.
    const Case cases[] = {
        {"officer", [] {
             auto p = std::make_unique<MedicalOfficer>();
             p->init(6);
             p->base_ability = 21;
             p->officer_reserved = 4;
             return std::unique_ptr<CrewMember>(std::move(p));
         }, 954, {21, 4}},
        {"pilot", [] {
             auto p = std::make_unique<PilotStarfire>();
             p->init(16);
             p->df = 7;
             p->ba = 8;
             // Two different bytes show the order in the record: 0x0102 is written low byte first,
             // as 2, 1.
             p->sorties = 0x0102;
             p->kills = 0x0304;
             p->base_df = 9;
             p->base_ba = 10;
             p->pilot_reserved = 11;
             p->base_ability = 22;
             p->officer_reserved = 0;
             return std::unique_ptr<CrewMember>(std::move(p));
         }, 963, {7, 8, 2, 1, 4, 3, 9, 10, 11, 22, 0}},
        {"commander's person", [] {
             auto p = std::make_unique<AlterEgo>();
             p->init(0);
             p->df = p->ba = p->base_df = p->base_ba = 1;
             p->sorties = p->kills = 0;
             p->base_ability = 2;
             return std::unique_ptr<CrewMember>(std::move(p));
         }, 963, {1, 1, 0, 0, 0, 0, 1, 1, 0, 2, 0}},
        {"marine", [] {
             auto p = std::make_unique<EngineeringCorpsMarine>();
             p->init(90);
             // prep_minutes takes a single signed byte, so -1 appears as 0xff.
             p->prep_minutes = -1;
             p->field_ration = 1;
             return std::unique_ptr<CrewMember>(std::move(p));
         }, 954, {0xff, 1}},
        {"guest", [] {
             auto p = std::make_unique<Guest>();
             p->init_named(130, "Ms. Eleanor Vantongeren"); // longer than the field
             return std::unique_ptr<CrewMember>(std::move(p));
         }, 972, {'M', 's', '.', ' ', 'E', 'l', 'e', 'a', 'n', 'o', 'r', ' ', 'V', 'a', 'n', 't', 'o', 'n', 'g', 0}},
        {"systems engineer", made_with_init<SystemEngineer>(30), 952, {}},
        {"flight engineer", made_with_init<VacantFlightEngineer>(50), 952, {}},
        {"medic", made_with_init<Medic>(70), 952, {}},
        {"prisoner", [] {
             auto p = std::make_unique<Prisoner>();
             p->reset(190, false);
             return std::unique_ptr<CrewMember>(std::move(p));
         }, 952, {}},
        {"intruder", [] {
             auto p = std::make_unique<Intruder>();
             p->reset(236, false);
             return std::unique_ptr<CrewMember>(std::move(p));
         }, 952, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CrewMember> person = c.make();
        // Some factories leave the person off duty. Starting from no code makes the oldest saved
        // code -1 for each class after the two pushes, which the expected bytes 0xff, 0xff rely
        // on.
        person->location_code = -1;
        person->push_code(0x0405, -1);
        person->push_code(0x0607, -1);
        // The room ids are set after the pushes, because push_code can change the target room
        // itself. From here on the fields get distinct values, so two swapped fields would show in
        // the bytes.
        person->room_id = 17;
        person->target_room_id = 0x0203;
        person->set_launch_region(0x0809);
        person->set_deploy_region(0x0a0b);
        person->life = 55;
        person->fatigue = 66;
        person->hunger = 0x0c0d;
        person->experience_ticks = 0x0e0f;
        person->kit[CREW_KIT_KINDS - 1] = 0x1234;
        const std::vector<std::uint8_t> record = record_of(*person);
        // ASSERT rather than EXPECT: the checks below index into the record by fixed offsets and
        // would read past the end of a short one.
        ASSERT_EQ(record.size(), c.size);

        const size_t own = c.size - 952;
        ASSERT_EQ(own, c.own_fields.size());
        EXPECT_TRUE(std::equal(c.own_fields.begin(), c.own_fields.end(), record.begin()));
        const std::uint8_t* base = record.data() + own;
        // The fixed head of the base part is 28 bytes, with two-byte values low byte first. The
        // codes go from oldest to current: none, 0x0405, 0x0607.
        const std::vector<std::uint8_t> base_start = {
            person->ability, 0, 17, 0, 0x03, 0x02, 0xff, 0xff, 0x05, 0x04, 0x07, 0x06, // ids and the three codes
            static_cast<std::uint8_t>(person->state), 0, 0x09, 0x08, 0x0b, 0x0a, 55, 66, 0, 0, 0x0d, 0x0c, 0x0f, 0x0e,
            static_cast<std::uint8_t>(person->roster_index()), static_cast<std::uint8_t>(person->roster_index() >> 8)};
        EXPECT_EQ(std::vector<std::uint8_t>(base, base + base_start.size()), base_start);
        // Kit counts follow the head, two bytes per kind, so nutripaks (kind 26) start at 28 + 52
        // = 80. The last kind sits at 950 and 951, which closes the 952 bytes.
        EXPECT_EQ(base[28 + 2 * ITEM_NUTRIPAK], person->kit[ITEM_NUTRIPAK]);
        EXPECT_EQ(base[950], 0x34);
        EXPECT_EQ(base[951], 0x12);

        // Read into a fresh person of the same class and written again: the same record. Rooms are
        // not linked by the reader, only their ids stored.
        std::unique_ptr<CrewMember> copy = c.make();
        // The copy comes from a new call of the factory and still has its init values, so the
        // equal record must come from load. at_end shows that load used up exactly what save
        // wrote.
        ByteReader in(record);
        ASSERT_TRUE(copy->load(in));
        EXPECT_TRUE(in.at_end());
        EXPECT_EQ(record_of(*copy), record);
        EXPECT_EQ(copy->location_record(), nullptr);
        EXPECT_EQ(copy->room_id, 17);

        // One byte short: refused, the person left as it was.
        std::unique_ptr<CrewMember> untouched = c.make();
        // Taken from this very object, since each call of the factory may draw other ratings. A
        // load that stored fields before finding the record short would change these bytes.
        const std::vector<std::uint8_t> before = record_of(*untouched);
        ByteReader short_in(record.data(), record.size() - 1);
        EXPECT_FALSE(untouched->load(short_in));
        EXPECT_FALSE(short_in.ok());
        EXPECT_EQ(record_of(*untouched), before);
    }
}

// A guest's name read from a record always ends within its field.
TEST_F(CrewClasses, AGuestNameWithoutItsEndIsCut)
{
    Guest guest;
    guest.init_named(117, "x");
    std::vector<std::uint8_t> record = record_of(guest);
    // Overwrites the whole 20-byte name field at the front of the record, its closing zero
    // included. The reader must then end the name itself, which leaves 19 letters.
    std::memset(record.data(), 'A', 20);
    Guest read;
    ByteReader in(record);
    ASSERT_TRUE(read.load(in));
    EXPECT_EQ(std::string(read.name), std::string(19, 'A'));
    EXPECT_STREQ(read.crew_member_name(), read.name);
    guest.make_vacant();
    // The placeholder comes from the vacant state, whatever name the guest had before.
    EXPECT_STREQ(guest.crew_member_name(), "- - -");
    EXPECT_EQ(guest.state, CREW_VACANT);
    Medic medic;
    // People without a name field answer with an empty string rather than a null pointer, so the
    // result can be printed directly.
    EXPECT_STREQ(medic.crew_member_name(), "");
}

// The code stack over the rooms of a ship.
class CrewCodes : public CommanderTest {
  protected:
    void SetUp() override
    {
        CommanderTest::SetUp();
        // Codes that send someone to a room look it up among the ship's rooms, so the ship must
        // exist before a test pushes one.
        build_ship("TESTER.3D");
    }
};

TEST_F(CrewCodes, PushPopDropAndErrands)
{
    CommsOfficer officer;
    officer.init(3);
    // Written straight into the field to set a known starting code; set_location or push_code
    // would also touch the saved codes.
    officer.location_code = LOCATION_ON_STATION;
    officer.enter_location(room(3));

    officer.push_code(LOCATION_OFF_DUTY, 15);
    EXPECT_EQ(officer.location(), LOCATION_OFF_DUTY);
    EXPECT_EQ(officer.previous_code(), LOCATION_ON_STATION);
    EXPECT_EQ(officer.older_code(), -1);
    EXPECT_EQ(officer.target_room, room(15));
    EXPECT_EQ(officer.target_room_id, 15);
    EXPECT_EQ(officer.location_record(), room(3)); // heading there, not yet arrived
    // A leftover count from an earlier walk. The push to a new target must put it back to -1, or
    // the new walk would start with retries already used.
    officer.move_retries = 4;
    officer.push_code(LOCATION_MEDIBAY, 17);
    // The stack holds the current code and two saved ones; a push moves each one place down, so on
    // station is now the older code.
    EXPECT_EQ(officer.older_code(), LOCATION_ON_STATION);
    EXPECT_EQ(officer.previous_code(), LOCATION_OFF_DUTY);
    EXPECT_EQ(officer.target_room_id, 17);
    EXPECT_EQ(officer.move_retries, -1);

    // A room that cannot be found from here leaves the person's own room as the target.
    officer.go_to_room(200);
    EXPECT_EQ(officer.target_room, room(3));
    EXPECT_EQ(officer.target_room_id, 3);

    // Popping takes the saved code (off duty: to the officers' quarters); taking a code drops the
    // saved ones.
    officer.pop_code();
    EXPECT_EQ(officer.location(), LOCATION_OFF_DUTY);
    EXPECT_EQ(officer.previous_code(), -1);
    EXPECT_EQ(officer.older_code(), -1);
    EXPECT_EQ(officer.target_room_id, 15);
    // With nothing saved, a pop leaves the person off duty rather than without a code.
    officer.pop_code();
    EXPECT_EQ(officer.location(), LOCATION_OFF_DUTY);

    // Dropping a code: out of the saved codes, and when current, back to what was saved.
    officer.location_code = LOCATION_ON_STATION;
    officer.push_code(841, -1);
    officer.push_code(860, -1); // 860 over 841 over on station
    // 841 lies in the middle, so the current 860 is untouched and on station moves up to become
    // the previous code.
    officer.drop_code(841);
    EXPECT_EQ(officer.location(), 860);
    EXPECT_EQ(officer.previous_code(), LOCATION_ON_STATION);
    EXPECT_EQ(officer.older_code(), -1);
    officer.drop_code(860);
    EXPECT_EQ(officer.location(), LOCATION_ON_STATION);
    officer.drop_code(LOCATION_ON_STATION);
    EXPECT_EQ(officer.location(), LOCATION_OFF_DUTY); // nothing saved

    // Errands: one at a time, and ending one goes back.
    officer.location_code = LOCATION_ON_STATION;
    officer.start_errand(841, 5);
    EXPECT_EQ(officer.state & CREW_ON_ERRAND, CREW_ON_ERRAND);
    // The first errand is still running, so this one is ignored entirely: neither the code nor the
    // saved one changes.
    officer.start_errand(860, 17);
    EXPECT_EQ(officer.location(), 841);
    EXPECT_EQ(officer.previous_code(), LOCATION_ON_STATION);
    officer.end_errand();
    EXPECT_EQ(officer.state & CREW_ON_ERRAND, 0);
    EXPECT_EQ(officer.location(), LOCATION_ON_STATION);
    officer.end_errand(); // no errand: nothing
    EXPECT_EQ(officer.location(), LOCATION_ON_STATION);
    // The officer is a local object and the room still lists it, so it must be taken out before it
    // is destroyed at the end of the test.
    room(3)->remove_person(&officer);
}

TEST_F(CrewCodes, MarinesKeepTheirSavedCodesWhenSentOffDuty)
{
    AssaultForceMarine marine;
    marine.init(100);
    marine.location_code = LOCATION_ON_STATION;
    marine.push_code(879, 54);
    // Only off duty is special for a marine: on station stays saved beneath it. The next call,
    // with 880, drops the saved codes as usual.
    marine.set_location(LOCATION_OFF_DUTY);
    EXPECT_EQ(marine.location(), LOCATION_OFF_DUTY);
    EXPECT_EQ(marine.previous_code(), LOCATION_ON_STATION);
    marine.set_location(880);
    EXPECT_EQ(marine.previous_code(), -1);
    Medic medic;
    medic.init(60);
    medic.location_code = LOCATION_ON_STATION;
    medic.push_code(860, 17);
    // The same steps with a medic as the contrast: off duty clears the saved codes like any other
    // code.
    medic.set_location(LOCATION_OFF_DUTY);
    EXPECT_EQ(medic.previous_code(), -1);
}
