#pragma once
// The roles aboard: one class per kind of post, filled or empty, under CrewMember. Each class's
// virtual operations continue the slot order of its base (CrewMember 0..13). An empty post is a person
// too: dead after its init, holding the kit that init gave, never present.
#include "crew/crew_member.h"

// The officers (1..8) and, through Pilot, the commander's own person and the pilots.
// Slots 14 init, 15 make_vacant, 16 restore, 17 name, 18 reinit.
class Officer : public CrewMember {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    void save(ByteWriter& out) const override;
    bool load(ByteReader& in) override;
    // The cloning commands 2..5; others as any person.
    std::int16_t command(std::int16_t code) override;
    std::int16_t rest_place(std::int16_t i) override; // 15 OFFICERS QTRS, 57, 58

    // Reset, then an officer's ability (15..25, 26 at the generator's top) and kit.
    virtual void init(std::int16_t roster);
    virtual void make_vacant();
    // Full health: CrewMember::full_restore.
    virtual void restore();
    // The display name; null when there is none.
    virtual const char* name() = 0;
    // Back from cloning: reset keeping the kit, the first ability, in the medibay with no saved codes.
    virtual void reinit();

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("base_ability", r.base_ability);
        v.field("officer_reserved", r.officer_reserved);
        CrewMember::fields(v, r);
    }

    std::uint8_t officer_reserved = 0;
    std::uint8_t base_ability = 0; // the ability drawn at init

  protected:
    // Reset, then the officer's own fields and a new ability; the kit is the caller's.
    void init_officer(std::int16_t roster);
};

class ChiefEngineer : public Officer {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    const char* name() override;
};
class FlightOfficer : public Officer {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    const char* name() override;
};
class CommsOfficer : public Officer {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    const char* name() override;
};
class NavigationOfficer : public Officer {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    const char* name() override;
};
class CombatOfficer : public Officer {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    const char* name() override;
};
class MedicalOfficer : public Officer {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    const char* name() override;
};
class ResearchEngineer : public Officer {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    const char* name() override;
};
class TacticalOfficer : public Officer {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    const char* name() override;
};
class EmptyOfficer : public Officer {
  public:
    void set_healing(std::int16_t points) override;
    bool is_present() override;
    void init(std::int16_t roster) override;
    const char* name() override;
};

// A fighter pilot; the commander's own person is one too.
class Pilot : public Officer {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    void save(ByteWriter& out) const override;
    bool load(ByteReader& in) override;
    std::int16_t rest_place(std::int16_t i) override; // 9 PERSONNEL QTRS 1, 57, 58
    // The pilot's ratings (5..15, 16 at the generator's top), then as an officer, with a pilot's kit.
    void init(std::int16_t roster) override;
    // Ratings 100, then full health.
    void restore() override;
    // The first ratings back, then as an officer.
    void reinit() override;

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("df", r.df);
        v.field("ba", r.ba);
        v.field("sorties", r.sorties);
        v.field("kills", r.kills);
        v.field("base_df", r.base_df);
        v.field("base_ba", r.base_ba);
        v.field("pilot_reserved", r.pilot_reserved);
        Officer::fields(v, r);
    }

    std::uint8_t df = 0;
    std::uint8_t ba = 0;
    std::int16_t sorties = 0; // launches as pilot or co-pilot
    std::int16_t kills = 0;   // confirmed kills
    std::uint8_t base_df = 0;
    std::uint8_t base_ba = 0;
    std::uint8_t pilot_reserved = 0;

  protected:
    // The two ratings, then the officer's part; the kit is the caller's.
    void init_pilot(std::int16_t roster);
};

// The commander's own person, roster index 0.
class AlterEgo : public Pilot {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    void init(std::int16_t roster) override;
    // The commander's name; null without a commander record.
    const char* name() override;
};

class PilotScorpion : public Pilot {
  public:
    const char* name() override;
};
class PilotNightwing : public Pilot {
  public:
    const char* name() override;
};
class PilotHellraiser : public Pilot {
  public:
    const char* name() override;
};
class PilotRoamer : public Pilot {
  public:
    const char* name() override;
};
class PilotLace : public Pilot {
  public:
    const char* name() override;
};
class PilotRogue : public Pilot {
  public:
    const char* name() override;
};
class PilotShadow : public Pilot {
  public:
    const char* name() override;
};
class PilotStarfire : public Pilot {
  public:
    const char* name() override;
};
class EmptyPilot : public Pilot {
  public:
    void set_healing(std::int16_t points) override;
    bool is_present() override;
    void init(std::int16_t roster) override;
    const char* name() override;
};

// Systems engineers (17..36, and the ten extra posts). Slot 14 init.
class SystemEngineer : public CrewMember {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    std::int16_t rest_place(std::int16_t i) override; // 11 PERSONNEL QTRS 2, 57, 58
    bool can_enter(ShipLocation* location) override;
    // Radiation alone does not stick to an engineer on a job aboard (a code of 742 or less).
    void set_flags(std::int16_t bits) override;
    // Reset, then the engineer's kit with five random spare parts.
    virtual void init(std::int16_t roster);
};
class VacantSystemEngineer : public SystemEngineer {
  public:
    void set_healing(std::int16_t points) override;
    bool is_present() override;
    void init(std::int16_t roster) override;
};

// Flight engineers (37..56). Slot 14 init.
class FlightEngineer : public CrewMember {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    std::int16_t rest_place(std::int16_t i) override; // 11, 57, 58
    virtual void init(std::int16_t roster);
};
class VacantFlightEngineer : public FlightEngineer {
  public:
    void set_healing(std::int16_t points) override;
    bool is_present() override;
    void init(std::int16_t roster) override;
};

// Medics (57..76). Slots 14 treat, 15 init.
class Medic : public CrewMember {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    std::int16_t rest_place(std::int16_t i) override; // 9, 57, 58
    // Heals one of the wounded in the medic's room.
    virtual void treat();
    virtual void init(std::int16_t roster);
};
class VacantMedic : public Medic {
  public:
    void set_healing(std::int16_t points) override;
    bool is_present() override;
    void init(std::int16_t roster) override;
};

// Marines (77..116) of seven kinds. Slots 14 init, 15 repel_intruders, 16 kind.
class Marine : public CrewMember {
  public:
    // Off duty keeps the saved codes.
    void set_location(std::int16_t code) override;
    void update() override;
    void save(ByteWriter& out) const override;
    bool load(ByteReader& in) override;
    std::int16_t command(std::int16_t code) override;
    void injure(std::uint8_t amount) override;
    // No preparation under way, then reset; each kind adds its kit.
    virtual void init(std::int16_t roster);
    // Fights the hostile people of the marine's room; false when there are none.
    virtual bool repel_intruders();
    // 1 elite force, 2 infantry, 3 space force, 4 assault force, 5 recon force, 6 engineering corps,
    // 7 medical corps; 0 for an empty post.
    virtual int kind() = 0;
    // A present marine counting down its preparation.
    bool is_preparing() const { return (state & CREW_PRESENT) && prep_minutes > 0; }
    // Ready for combat with one field ration; take_back_ready ends it.
    void make_ready();
    void take_back_ready();

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("prep_minutes", r.prep_minutes);
        v.field("field_ration", r.field_ration);
        CrewMember::fields(v, r);
    }

    std::int8_t prep_minutes = 0;  // combat preparation: -1 started, counting down, 0 none or done
    std::uint8_t field_ration = 0; // 1 while a field ration is carried

  protected:
    // Where every kind rests: 10 TROOP QTRS, 57, 58.
    static std::int16_t troop_rest_place(std::int16_t i);
};

class InfantryMarine : public Marine {
  public:
    std::int16_t rest_place(std::int16_t i) override;
    void set_location(std::int16_t code) override;
    void init(std::int16_t roster) override;
    int kind() override { return 2; }
};
class VacantMarine : public InfantryMarine {
  public:
    void set_healing(std::int16_t points) override;
    bool is_present() override;
    // Marine::init alone (no infantry kit), then dead.
    void init(std::int16_t roster) override;
    int kind() override { return 0; }
};
class EliteForceMarine : public Marine {
  public:
    std::int16_t rest_place(std::int16_t i) override;
    void set_location(std::int16_t code) override;
    void init(std::int16_t roster) override;
    int kind() override { return 1; }
};
class SpaceForceMarine : public EliteForceMarine {
  public:
    std::int16_t rest_place(std::int16_t i) override;
    void set_location(std::int16_t code) override;
    void init(std::int16_t roster) override;
    int kind() override { return 3; }
};
class AssaultForceMarine : public Marine {
  public:
    std::int16_t rest_place(std::int16_t i) override;
    void set_location(std::int16_t code) override;
    void init(std::int16_t roster) override;
    int kind() override { return 4; }
};
class ReconForceMarine : public Marine {
  public:
    std::int16_t rest_place(std::int16_t i) override;
    void set_location(std::int16_t code) override;
    void init(std::int16_t roster) override;
    int kind() override { return 5; }
};
class EngineeringCorpsMarine : public Marine {
  public:
    std::int16_t rest_place(std::int16_t i) override;
    void set_location(std::int16_t code) override;
    void init(std::int16_t roster) override;
    int kind() override { return 6; }
};
class MedicalCorpsMarine : public Marine {
  public:
    std::int16_t rest_place(std::int16_t i) override;
    void set_location(std::int16_t code) override;
    void init(std::int16_t roster) override;
    int kind() override { return 7; }
};

// Guests, prisoners and intruders: people aboard who are not crew, hostile while at large.
// Slots 14 attack_person, 15 sabotage, 16 roam.
class NonCrewMember : public CrewMember {
  public:
    void update() override;
    std::int16_t rest_place(std::int16_t i) override; // none
    // Always hostile.
    std::uint16_t flags() override;
    virtual bool attack_person();
    virtual bool sabotage();
    virtual bool roam();
};

// Guests (117..156). Slots 17 init_named, 18 make_vacant.
class Guest : public NonCrewMember {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    void save(ByteWriter& out) const override;
    bool load(ByteReader& in) override;
    std::int16_t rest_place(std::int16_t i) override; // 12 GUEST QTRS, 57, 58
    // Hostile only while escaped.
    std::uint16_t flags() override;
    // The name (cut to 19 characters), reset, and a guest's ability (35..80, 81 at the top).
    virtual void init_named(std::int16_t roster, const char* text);
    // The name "- - -" and the post vacant.
    virtual void make_vacant();

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.text("name", r.name);
        CrewMember::fields(v, r);
    }

    char name[20] = {};
};
class EmptyGuest : public Guest {
  public:
    void set_healing(std::int16_t points) override;
    bool is_present() override;
    // init_named with "Empty Guest", then dead.
    void init_named(std::int16_t roster, const char* text) override;
};

// Prisoners (157..196).
class Prisoner : public NonCrewMember {
  public:
    void set_location(std::int16_t code) override;
    void update() override;
    std::int16_t rest_place(std::int16_t i) override; // 19 DETENTION HOLD
    // Hostile only while escaped.
    std::uint16_t flags() override;
};
// An empty prisoner post: never reports the vacant bit. Slot 17 init_vacant.
class VacantPrisoner : public Prisoner {
  public:
    void set_healing(std::int16_t points) override;
    bool is_present() override;
    std::uint16_t flags() override;
    // Reset, then dead.
    virtual void init_vacant(std::int16_t roster);
};

// Intruders (197..236).
class Intruder : public NonCrewMember {
  public:
    void update() override;
    std::int16_t rest_place(std::int16_t i) override; // none
    std::uint16_t flags() override;
};
