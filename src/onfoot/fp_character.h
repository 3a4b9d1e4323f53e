#pragma once
#include <cstdint>

#include "core/matrix.h"
#include "core/vector.h"
#include "core/vector3d.h"
#include "onfoot/vec3_lerp.h"

class ByteReader;
class ByteWriter;
class ModelNode;
struct DynamicObject;
struct FpWeaponEntry;

// First-person item indexes with their own handling.
enum : int {
    FP_ITEM_COUNT = 37,
    FP_STOCK_COUNT = 462,
    FP_WRIST_WEAPON = 0,
    FP_GRENADE_LAUNCHER = 5, // fire modes 2 and 3 load grenades 24 and 25
    FP_GRENADE_RIFLE = 21,   // fire mode k loads grenade 24 + k
    FP_FIRST_GRENADE = 24,
    FP_LAST_GRENADE = 28,
    FP_JETPACK = 29,
    FP_BACKPACK = 30,
    FP_HEADGEAR = 31,
    FP_TDU = 32,
};

// Loose rounds of a fire mode that uses no ammunition.
constexpr int FP_NO_AMMO = -999;

// The gear a person on foot carries and holds: which first-person items it owns (through the owner's item
// stock), its loose and loaded rounds, the weapon in hand, the models of every item, its posture and gait
// turned into a body animation, and the state of the draw, holster, recoil and reload moves.
struct FpCharacter {
    ModelNode* gear_models[FP_ITEM_COUNT][2] = {}; // [0] first-person view, [1] hung on the body; owned
    std::int16_t* stock = nullptr;                 // the owner's 462 item counts; not owned
    int weapon = -1;
    int back_weapon = -1;
    char death_animation[32] = "Die1";
    int pending_weapon = -1;
    int handling_state = 0; // 0 ready, 1 holstering, 2 drawing, 4 recoil, 5..7 reloading
    std::uint8_t gear_sounds = 0;
    std::uint8_t weapon_drawn = 0;
    std::uint8_t armed = 0;
    std::uint8_t firing = 0;
    std::uint8_t first_person = 0; // 1 while the player's first-person view shows view_model
    std::uint8_t busy = 0;
    std::uint8_t death_playing = 0;
    std::uint8_t death_done = 0;
    int death_variants = 4;
    float refire_timer = 0.0f;
    Vec3Lerp weapon_motion;
    Vector ready_position{0.0f, 0.0f, 0.0f};
    Vector recoil_position{0.0f, 0.0f, 0.0f};
    Vector lowered_position{0.0f, 0.0f, 0.0f};
    float holster_time = 1.0f;
    float draw_time = 1.0f;
    DynamicObject* owner = nullptr;
    ModelNode* view_model = nullptr;
    Matrix view_matrix;
    std::uint8_t throwing = 0;
    int spare_rounds[FP_ITEM_COUNT][4] = {};
    int loaded_rounds[FP_ITEM_COUNT][4] = {};
    int fire_mode[FP_ITEM_COUNT] = {};
    float device_accumulator = 0.0f;
    float action_timer = 0.0f;
    float throw_timer = 0.0f;
    int posture = -1; // 0 stand, 1 crouch, 2 prone, 3 jump, 4 float, 5 swim, 6 dead, 7 fly
    int gait = -1;    // 0 idle, 1 walk, 2 left, 3 right, 4 back, 5 run, 6 run back, 7 dead
    int animation = -1;
    ModelNode* model = nullptr; // the person's body model; not owned
    int body_class = 0;
    int previous_posture = -1; // the posture before the last change; not saved

    FpCharacter() = default;
    FpCharacter(const FpCharacter&) = delete;
    FpCharacter& operator=(const FpCharacter&) = delete;
    // Takes the hung gear off the body model, then deletes the gear models.
    virtual ~FpCharacter();

    int Stance() const { return posture; }
    int Gait() const { return gait; }
    int PreviousStance() const { return previous_posture; }
};

// ---- The record and its rounds ----

// Fills the record over the owner's stock and loads the models of every item.
void fp_equip(FpCharacter* c, std::int16_t* stock, int gear_sounds, int body_class, DynamicObject* owner);
void fp_set_model(FpCharacter* c, ModelNode* model);
// Item -1 is always had; a grenade also while loose ones are carried or one is loaded in weapon 5 or 21.
bool fp_has_item(const FpCharacter* c, int item);
// Clears the item's stock count; 0.
int fp_remove_item(FpCharacter* c, int item);
// The weapon in hand while drawn, else -1.
int fp_current_weapon(const FpCharacter* c);
int fp_current_fire_mode(const FpCharacter* c);
// Loose grenades for a grenade, loaded rounds for any other item; 0 out of range.
int fp_ammo_slot(const FpCharacter* c, int item, int mode);
// Magazines (or grenades) the person can still load; -1 when the question does not apply.
int fp_rounds_available(const FpCharacter* c, int item, int mode);
void fp_add_rounds(FpCharacter* c, int item, int mode, int count);
// The projectile text of the weapon in hand's fire mode; null without one.
const char* fp_projectile_name(const FpCharacter* c);
// 1 when accepted, already in hand or refused while firing or unarmed; 0 for an item not owned.
int fp_select_weapon(FpCharacter* c, int item);
void fp_cycle_weapon_mode(FpCharacter* c);
void fp_set_fire_mode(FpCharacter* c, int mode);
// Reloads the weapon in hand in that mode (the item argument names it, the record's weapon decides).
void fp_reload_weapon(FpCharacter* c, int item, int mode, int force);
// Moves whole magazines between the loose rounds and the stock: pack 1 into the stock, 0 out of it;
// all 1 over every item, 0 over the weapon in hand.
void fp_repack_ammo(FpCharacter* c, int pack, int all);
// The record's block of the saved game. The reader answers false, leaving the record's rounds cleared,
// for an entry outside the items or modes or a block cut short.
void fp_save_ammo(const FpCharacter* c, ByteWriter& out);
bool fp_load_ammo(FpCharacter* c, ByteReader& in);

// ---- Animation and gear sounds ----

int fp_set_posture(FpCharacter* c, int posture);
int fp_set_gait(FpCharacter* c, int gait);
// Chooses and starts the body sequence of the posture, gait and item in hand; its index or -1.
int fp_pick_animation(FpCharacter* c);
// Plays sound 0..5 of the item in hand from the owner (flat for the player's own person).
void fp_weapon_sound(FpCharacter* c, int item, int sound);
// Chooses a death sequence and sets the posture to dead; 1 when the death sequence started.
int fp_death_animation(FpCharacter* c);

// ---- Weapon handling and the skeleton ----

// The per-frame step of the record.
void fp_place_weapon(FpCharacter* c, float dt);
// Fires the item in hand in a mode (-1 its own): the mode's ammunition item, or 0 when nothing fired.
int fp_fire(FpCharacter* c, int mode, int* shot_int, float* shot_float);
void fp_set_trigger(FpCharacter* c, int pressed);
// Hangs the carried items on the body model's attachment nodes.
void fp_attach_gear(FpCharacter* c);
// Takes every gear model of the record off the tree below the node.
void fp_detach_gear_models(FpCharacter* c, ModelNode* node);

// Where the first-person view holds the weapon in hand: view_matrix, in the model axes of the eye (x to
// the right, y up, z ahead). A long weapon sits lower and nearer the middle than a pistol.
void fp_view_placement(FpCharacter* c);

// The first-person entry of an item; an empty entry past the table.
const FpWeaponEntry& fp_entry(int item);

// ---- What the person code reads ----

int fp_stance(const FpCharacter* c);
int fp_previous_stance(const FpCharacter* c);
ModelNode* fp_skeleton_model(FpCharacter* c);
// The death sequence has played to its end / has started.
bool fp_animation_locked(const FpCharacter* c);
bool fp_death_animation_running(const FpCharacter* c);
// Starts the person's death sequence; the kind is not used.
void fp_death_animation(FpCharacter* c, int kind);
// The HUD's readings of a person's record (0 without one).
int fp_current_fire_mode(DynamicObject* person);
int fp_ammo_slot(DynamicObject* person, int item, int mode);
int fp_rounds_available(DynamicObject* person, int item, int mode);
// Deletes the record and its body model unless that model is the given one (its owner's).
void fp_character_delete(FpCharacter* c, const ModelNode* owner_model);
// Hooks the person's gear record to its new body model instance.
void person_hook_animation(DynamicObject* person, ModelNode* model);
// Creates the person's first-person character record on first use and fills its gear.
void equip_person(DynamicObject* person);

// The on-foot code's shared position; the transporter leaves the person's new place there.
extern Vector3d onfoot_scratch_position;
