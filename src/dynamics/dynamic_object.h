#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "core/transform.h"
#include "core/vector.h"
#include "core/vector3d.h"
#include "dynamics/moving_object.h"

// The record of every craft, ground and sea vehicle, person, missile, mine, probe, drone, escape or
// cargo pod, debris fragment and field asteroid: the MovingObject head plus orders, AI and navigation
// state, links to other objects, weapons, stores, damage state, person state, eight wheels and twelve
// weapon mounts. It lives in its region's object list. A fleet record begins with a whole
// DynamicObject.
//
// The record is filled in place by the object initialisation; the constructor only gives every field
// a neutral value (0, or -1 where -1 means "none"). Pointer members are plain links: copying the record
// copies the pointers, not what they point to.
//
// Several fields are known to parts of the game under a second name; the two names share one storage
// (an anonymous union of one type), so both always read the same value. A few notes on those:
// - ai_think_ms / ai_think_left_ms: the initialisation sets both to the interval drawn. The AI update
//   counts ai_think_ms down and keeps the interval in ai_think_interval (the second storage).
// - spawn_value is the raw 4 bytes of map_height_offset (a float height); it is only copied and saved.
// - mission_parameter_word is the 32-bit view of mission_parameter (low half) and tow_order (high
//   half): supply flags, tow data and the "SUPPLY" mission name read all 32 bits.
// - disabled_state / distress / disabled_flags: bit 0 is the distress signal (the object is disabled
//   and may be captured), bit 1 keeps the object from being disabled by low condition.
// - state_flags / status_flags / emd_flags / emd_active: one byte of bits (bit 7 EMD on).

struct ObjectDefinition;
struct ClassEntry;
struct AssetClass;
struct Region;
struct RegionMark;
struct Anomaly;
struct FpCharacter;
struct TimedNode;
class ModelNode;
class ParticleEffect;

// A rider on this object: its offset in this object's frame.
struct AttachedNode {
    AttachedNode* next = nullptr;
    WorldObject* object = nullptr;
    Vector3d offset;
};

// A point of a patrol list (pp) or of an avoidance path (pa).
struct PathPoint {
    Vector3d position;
    std::int32_t value = 0;
    std::uint8_t flag = 0;
};

// A launch slot of a carrier: what it carries and what it launched.
struct LaunchSlot {
    std::int16_t state = 0;    // 0 free, 1 out, 2 returning, 3 and 4 held until a game minute
    std::int16_t class_id = 0; // class of the craft that launches from the slot
    WorldObject* object = nullptr;
    std::int32_t timer = 0;
    std::uint8_t flag = 0;
};

struct MissileTube {
    std::int32_t reload_ms = 0; // non-zero while reloading
    std::int32_t lock_ms = 0;   // lock count
    WorldObject* target = nullptr;
};

// One carried missile type.
struct MissileStore {
    std::int16_t count = 0;
    std::int16_t definition_index = 0;
};

struct Turret {
    std::int32_t retarget_ms = 0; // search delay; non-zero while waiting
    WorldObject* target = nullptr;
    std::int32_t reload_ms = 0;
    std::int32_t hold_ms = 0;
    std::int16_t round_definition = 0; // definition index of the turret's round
    std::int32_t beam_ms = 0;
    Vector3d beam_start; // beam muzzle point
    Vector3d beam_end;
    Vector3d sweep; // beam aim offset
    Transform orientation;
};

struct GunPoint {
    std::int16_t definition_index = 0; // the weapon's definition
    std::int32_t fire_ms = 0;          // beam time: non-zero while the gun fires
    Vector3d start;                    // world position of the muzzle
    Vector3d end;                      // far aim point
    std::int32_t reload_ms = 0;
    std::int32_t hold_ms = 0;
};

// A (commodity, count) pair of a packed hold.
struct CargoPair {
    std::int16_t commodity = 0;
    std::int16_t count = 0;
};

// The relation memory of an object about another (friendly-fire grudges); the damage code keeps the
// two counters.
struct RelationNode {
    RelationNode* next = nullptr;
    WorldObject* object = nullptr;
    std::uint8_t grudge = 0; // set: the owner treats `object` as hostile
    std::int32_t level = 0;  // grudge level
    std::int32_t damage = 0; // damage taken since the last re-think
};

// A wheel of a ground vehicle, filled on first use by the ground movement.
struct WheelRecord {
    Vector3d reserved_a;
    Vector3d reserved_b;
    float roll_angle = 0.0f;   // degrees
    float roll_rate = 0.0f;    // degrees of roll per unit of travel
    ModelNode* node = nullptr; // null = no wheel
    std::uint8_t present = 0;  // 1 for a wheel; the first entry's byte marks the table as built
};

// A visible weapon mount of the model: the node turns in yaw, its barrel child in pitch.
struct WeaponMount {
    ModelNode* node = nullptr;
    ModelNode* barrel_node = nullptr;
    Vector rest_offsets[8]; // saved translations of the node's children, restored before each re-aim
    std::int32_t tag_index = 0;
    float yaw = 0.0f; // degrees
    float pitch = 0.0f;
    float pitch_min = 0.0f;
    float pitch_max = 45.0f;
    std::uint8_t exists = 0;
    std::uint8_t busy = 0;
    std::uint8_t tags_cached = 0;
    std::int32_t tag_key = 0; // key of the model tags that give the muzzle points

    // Makes the mount: the base node turns in yaw, the barrel in pitch (0..45 degrees); the translations
    // of the base node's descendants are saved as the rest offsets.
    void Set(ModelNode* base, ModelNode* barrel, int key);
    // Moves yaw and pitch (degrees) a quarter of the way toward the demands, the pitch within its limits,
    // and turns the nodes.
    void TurnToward(float pitch_demand, float yaw_demand, float seconds);
};

// Codes of DynamicObject::mission.
enum : std::uint8_t {
    MISSION_DOCK = 0, // "RTB", "SUPPLY" or "DOCK"
    MISSION_STRIKE = 1,
    MISSION_CAPTURE = 2,
    MISSION_ESCORT = 3,
    MISSION_SAD = 4,
    MISSION_SEAD = 5,
    MISSION_CAP = 6,
    MISSION_PATROL = 7,
    MISSION_LAY = 8,
    MISSION_SWEEP = 9,
    MISSION_SAR = 10,
    MISSION_RECOVER = 11,
    MISSION_HOLD = 12,
    MISSION_NAVIGATE = 13,
    MISSION_JUMP = 14,
    MISSION_STANDARD_ORBIT = 15,
    MISSION_ENTER_ATMOSPHERE = 16,
    MISSION_OTS_TARGET_LOCK = 17,
    MISSION_GET_DRONE = 19,
    MISSION_GET_TEAM = 20,
    MISSION_GET_OC = 21,
    MISSION_DEPLOY_CARGO = 22,
    MISSION_DEPLOY_DRONE = 23,
    MISSION_DEPLOY_TEAM = 24,
    MISSION_DEPLOY_OC = 25,
    MISSION_LEAVE = 26,
    MISSION_TOW = 27,
    MISSION_NONE = 28,
    MISSION_BAIL_OUT = 29,
};

// Codes of DynamicObject::action (the AI state).
enum : std::uint8_t {
    ACTION_DRIFT = 0,
    ACTION_BREAK = 1,
    ACTION_COLLIDE = 2,
    ACTION_ENTER_ORBIT = 3,
    ACTION_ORBIT = 4,
    ACTION_ESCORT = 5,
    ACTION_WAYFOLLOW = 6,
    ACTION_PURSUE = 7,
    ACTION_TARGET_SEARCH = 8,
    ACTION_LEAVE_PLANET = 9,
    ACTION_DEPLOY_TEAM = 10,
    ACTION_DEPLOYING = 11,
    ACTION_BEAM_UP = 12,
    ACTION_BEAM_DOWN = 13,
    ACTION_HALT = 14,
    ACTION_LAND = 15,
    ACTION_WAIT = 16,
    ACTION_TAKEOFF = 17,
    ACTION_WALK_AHEAD = 18,
    ACTION_WALK_PAUSE = 19,
    ACTION_WALK_TURN_LEFT = 20,
    ACTION_WALK_TURN_RIGHT = 21,
    ACTION_WALK_REV_BACK = 22,
    ACTION_WALK_REV_LEFT = 23,
    ACTION_WALK_REV_RIGHT = 24,
    ACTION_LANDING_OPS = 25,
};

// Codes of DynamicObject::nav_mode.
enum : std::uint8_t {
    NAV_NONE = 0,
    NAV_LAND = 1,
    NAV_FOLLOW = 2,
    NAV_ROLL_ALIGN = 3,
    NAV_PITCH_ALIGN = 4,
    NAV_FIXED_ORBIT = 5,
    NAV_YAW_ALIGN = 6,
    NAV_BEACHED = 7,
    NAV_FLOATING = 8,
    NAV_LISTING = 9,
    NAV_SINKING = 10,
    NAV_SUNK = 11, // also shown as "SINKING"
    NAV_ON_SEABED = 12,
    NAV_AVOID_COLLISION = 13,
    NAV_AVOID_COLLISION_TURN = 14,
    NAV_AVOID_FOLLOW = 15,
};

struct DynamicObject : MovingObject {
    // Identity, orders and state bytes.
    union { // see the note at the top
        std::uint8_t state_flags = 0;
        std::uint8_t status_flags;
        std::uint8_t emd_flags;
        std::uint8_t emd_active;
    };
    std::int16_t fleet_slot = -1; // 0 capital ship, 1..16 fighters, 17..32 shuttles, 33..48 ground
                                  // vehicles, 49..65 further craft, 66 the commander on foot; -1 none
    std::int16_t crew_index = -1; // roster index 0..236 of the person; -1 none
    std::uint8_t mission = 0;
    std::uint8_t action = 0;
    std::uint8_t nav_mode = 0;
    union { // 1..10 while an evasive jink runs
        std::uint8_t jink_kind = 0;
        std::uint8_t hover_command;
    };
    union { // time left of a jink (500..1499) or a break (750)
        std::int32_t jink_ms = 0;
        std::int32_t break_timer_ms;
    };
    union { // time left as a captured object (600000 at capture)
        std::int32_t capture_ms = 0;
        std::int32_t capture_lock_ms;
    };
    std::int32_t disabled_timer_ms = 0; // timer of a disabled, abandoned object
    WorldObject* target = nullptr;
    WorldObject* leader = nullptr;   // lead object of the escort formation
    WorldObject* escorted = nullptr; // object being escorted
    WorldObject* goal = nullptr;     // object steered to
    WorldObject** tracked = nullptr; // max_tracked sensor contacts
    union {                          // body orbited in a fixed orbit
        WorldObject* orbit_body = nullptr;
        WorldObject* orbit_center;
    };
    WorldObject* route_step = nullptr;     // cached gate or entry point toward destination_region
    WorldObject* tractor_anchor = nullptr; // anchor of tow following and of the player's flight
    WorldObject* attached_to = nullptr;    // object this one rides on
    WorldObject* landed_on = nullptr;      // last object landed on
    AttachedNode* attached = nullptr;      // the riders on this object
    std::uint32_t reserved_link = 0;
    Vector3d collision_vector; // work vector of the collision pass
    union {                    // direction chosen by collision avoidance
        Vector3d avoid_direction{};
        Vector3d avoid_vector;
    };
    std::int32_t avoid_timer_ms = 0;
    std::int32_t tactical_timer_ms = 0;
    WorldObject* towed = nullptr;    // object this one tows
    WorldObject* towed_by = nullptr; // a tow exists when towed_by->towed is this object
    WorldObject* tow_target = nullptr; // where a tow goes: the towed object is handed over or left there
    union {
        std::uint32_t mission_parameter_word = 0;
        struct {
            std::int16_t mission_parameter; // wanted target kind (-1 any), tow value
            std::int16_t tow_order;         // tow flag; a person's "wanted kind found" mark
        };
    };
    std::int16_t waypoint_step = 0;
    std::int16_t reserved_short_b = 0;
    std::int32_t ai_think_ms = 0; // see the note at the top
    union {
        std::int32_t ai_think_left_ms = 0;
        std::int32_t ai_think_interval;
    };
    std::int32_t wreck_ms = 0; // time left as a wreck; 0x7fffffff while hidden
    union {                    // entry of the damage-texture table; -1 none (the wreck restore's removal value)
        std::int32_t damage_texture_slot = -1;
        std::int32_t removal_value;
    };
    float goal_distance = 0.0f;            // distance to the current steering point
    float ground_clearance = 0.0f;         // height kept above the ground in planet flight
    float ground_reference = 0.0f;         // reference height of planet flight
    float aim_pitch = 0.0f;                // persons' aim pitch
    float turn_rate = 0.0f;                // yaw rate of yaw_toward_point
    float reserved_float_c = 0.0f;
    union { // entry in the radar contact list; -1 none
        std::int32_t contact_slot = -1;
        std::int32_t contact_index;
    };
    std::int32_t spin_angles[3] = {}; // accumulated binary angles about X, Y and Z
    // The high 16 bits of the binary angles of a waypoint orbit; a fixed orbit turns the craft by them
    // every frame (about its first axis, then its second), which the flight code calls the attitude.
    union {
        struct {
            std::int16_t orbit_angle_a;
            std::int16_t orbit_angle_b;
        };
        std::int16_t orbit_attitude[2] = {};
    };
    std::int16_t reserved_short_c = 0;
    Vector3d waypoint_position; // point of the current waypoint order
    Vector3d ground_normal;
    // Distance from the orbit centre that a fixed orbit holds; a scripted orbit writes its altitude
    // plus its body's radius.
    union {
        std::int32_t orbit_altitude = 0;
        std::int32_t orbit_radius;
    };
    ObjectDefinition* definition = nullptr;
    ClassEntry* class_entry = nullptr;
    union { // ms until the next hyperspace jump may be tried; 0 = free
        std::int32_t jump_ms = 0;
        std::int32_t jump_recharge_ms;
    };
    union { // time before the guns may fire again
        std::int32_t gun_ready_ms = 0;
        std::int32_t gun_reload_ms;
    };

    // Defences, weapons and stores.
    std::int32_t shield = 0;
    union { // the ship commands call the shield maximum the craft's maximum throttle
        std::int32_t shield_max = 0;
        std::int32_t max_throttle;
    };
    std::int32_t armor = 0;
    std::int32_t armor_max = 0;
    std::int16_t* fighter_slots = nullptr; // one per fighter bay: occupant, -1 empty
    std::int16_t n_launch_slots = 0;
    std::int16_t n_missiles = 0;        // missile types carried
    std::int16_t missile_capacity = 0;  // half the sum of the class's missile counts
    LaunchSlot* launch_slots = nullptr; // n_launch_slots
    MissileTube* missile_tubes = nullptr;
    MissileStore* missiles = nullptr; // n_missiles
    Turret* turrets = nullptr;
    CargoPair* cargo_packed = nullptr; // cargo_pairs pairs
    union {                            // 462 counts while the hold is unpacked
        std::int16_t* cargo_unpacked = nullptr;
        std::int16_t* cargo;
    };
    GunPoint* gun_points = nullptr;
    // The nine script pointers (script_text): texts of the mission file and the object's script.
    char* pilot_name = nullptr;
    char* display_name = nullptr; // shown instead of the definition's name
    char* extra_text_a = nullptr;
    char* extra_text_b = nullptr;
    char* craft_text = nullptr;
    std::uint8_t* script = nullptr;       // script bytes
    std::uint8_t* script_order = nullptr; // current order record of the script's order list
    std::uint8_t* script_reserved = nullptr;
    std::uint8_t* script_sections = nullptr; // first section header of the script
    std::int16_t script_length = 0;          // without the end byte
    std::int16_t script_id = 0;              // 0 none
    std::int16_t script_id2 = 0;             // second script id (crew-member links from 4097 on)
    union {
        std::int16_t launcher_script_id = 0;
        std::int16_t launcher_id;
    };
    std::int16_t condition = 0; // overall condition percent
    union {                     // lowest condition since the last repair
        std::int16_t condition_low = 0;
        std::int16_t condition_mark;
    };
    std::int16_t attack_count = 0; // hits counted for the under-attack report
    std::int16_t reserved_short_d = 0;
    union { // point aimed at (an offset in the target's frame), set with the target
        Vector3d aim_point{};
        Vector3d aim_offset;
    };
    union { // direction of the post taken at a formation or station
        Vector3d post_direction{};
        Vector3d post_facing;
    };
    std::int32_t post_slot = -1;
    float climb_limit = 0.0f;
    ParticleEffect* shockwave = nullptr;
    std::int32_t hud_timer_ms = 0; // marker timer of the HUD and the sweep
    union {                        // the anomaly the object travels in (hyperspace): a jump under way
        Anomaly* anomaly_link = nullptr;
        Anomaly* anomaly;
        Anomaly* jump_anomaly;
    };
    union { // point round the aim point for an attack run; target point of a transporter move
        Vector3d attack_offset{};
        Vector3d break_point;
    };
    union { // the point a LAND order sets the craft down on (the landing steps steer to it and the cockpit
            // marks it); the impact point of a descending orbit-to-surface weapon
        Vector3d goal_position{};
        Vector3d landing_point;
    };
    std::int16_t waypoint_slot = -1;
    Region* waypoint_region = nullptr;
    Region* home_region = nullptr;
    std::int32_t progress_ms = 0x7fffffff; // progress timer shown as a percentage; 0x7fffffff none
    std::int32_t cloak_state = 0;          // 0 visible, 1 cloaking, 2 cloaked, 3 decloaking, 4 restored
    std::int32_t cloak_ready_ms = 0;
    std::int32_t cloak_timer_ms = 0;
    std::int32_t reveal = 0; // non-zero: drawn although hidden from the radar, cloaked or fading
    union {
        std::int32_t takeoff_ms = 0;
        std::int32_t takeoff_timer_ms;
    };
    union {
        std::int32_t listing_ms = 0;
        std::int32_t sink_timer_ms;
    };
    union {
        std::int32_t sinking_ms = 0;
        std::int32_t seabed_timer_ms;
    };
    std::int32_t designation_ms = 0; // a TDU's or Ctrl+P's designation counting down; highlighted while not 0
    std::int32_t stranded_ms = 0;
    std::int8_t burn_level = 0;
    std::uint8_t on_ground = 0;
    std::int16_t route_start_region = 0;
    std::uint8_t route_index = 0;
    std::int8_t launch_bay = -1;
    union { // bit 0 trails attached, 1 no trail found, 2 and 3 per-frame, 4 and 5 further, 6 trails allowed;
            // as the object information's flags, bit 5 (OBJECT_NEVER_IDENTIFIED) keeps sensors from
            // identifying the object
        std::uint8_t effect_flags = 0;
        std::uint8_t model_status;
        std::uint8_t info_flags;
    };
    // Bit 2 of effect_flags: a missile tube of the object is locking on the player's object (cleared
    // with the per-frame bits). Bit 5: the object is hidden from the radar, the scanner and the
    // strict drawing, and nobody engages it.
    static constexpr std::uint8_t EFFECT_MISSILE_THREAT = 0x04;
    static constexpr std::uint8_t EFFECT_RADAR_HIDDEN = 0x20;
    bool missile_threat() const { return (effect_flags & EFFECT_MISSILE_THREAT) != 0; }
    bool radar_hidden() const { return (effect_flags & EFFECT_RADAR_HIDDEN) != 0; }
    void set_effect_flag(std::uint8_t bit, bool on)
    {
        effect_flags = static_cast<std::uint8_t>(on ? (effect_flags | bit) : (effect_flags & ~bit));
    }
    std::uint8_t reserved_byte = 0;
    std::int32_t cargo_pairs = 0; // pairs of cargo_packed; the saved game keeps at most 255

    // Point lists, status bytes and ratings.
    std::int16_t pz_count = 0;
    std::int16_t pz_index = 0;
    std::int16_t pr_count = 0;
    std::int16_t pr_index = 0;
    std::int16_t pp_count = 0;
    std::int16_t pp_index = 0;
    std::int16_t pa_count = 0;
    std::int16_t pa_index = 0;
    std::int16_t* pz = nullptr; // region indices a mine layer or patrol visits in turn
    PathPoint* pp = nullptr;    // patrol points
    PathPoint* pa = nullptr;    // path of AVOID FOLLOW
    WorldObject** pr = nullptr; // object list
    union {                     // wait timer of the sweep and mine-laying steps
        std::int32_t mission_wait_ms = 0;
        std::int32_t sweep_timer_ms;
    };
    TimedNode* timed_nodes = nullptr;
    union { // see the note at the top
        std::uint8_t disabled_flags = 0;
        std::uint8_t disabled_state;
        std::uint8_t distress;
    };
    union { // movement held (system control, script "halt")
        std::uint8_t halted = 0;
        std::uint8_t script_halt;
    };
    std::uint8_t weapons_off = 0;  // bit 0: no gun, turret or missile fire
    std::uint8_t launches_off = 0; // bit 0: no craft leave the bays
    union {                        // bit 0: cloak held
        std::uint8_t cloak_held = 0;
        std::uint8_t cloak_inhibit;
    };
    std::uint8_t invulnerable = 0;
    std::uint8_t hostility_override = 0; // set by the script's ignore action
    std::uint8_t slaved = 0;             // a scripted object takes the player's orders only while set
    union {
        std::uint8_t ratings[4] = {};
        struct {
            std::uint8_t engine_rating;  // condition-mask bit 4
            std::uint8_t weapons_rating; // bit 2
            union {                      // bit 1; a person's health
                std::uint8_t structure_rating;
                std::uint8_t health;
            };
            std::uint8_t systems_rating; // bits 8 and 16
        };
    };
    union { // bit 0 starts cloaked; bit 1 cloaked by the AI; bit 2 the AI may cloak
        std::uint8_t ai_flags = 0;
        std::uint8_t cloak_device;
    };
    std::uint8_t escape_pods = 0;
    union { // bit 0 on the loaded terrain map; bit 1 placed from the fine terrain grid
        std::uint8_t spawn_flags = 0;
        std::uint8_t map_flags;
        std::uint8_t ground_flags;
    };
    union { // ground height added when the object came onto the terrain map
        float map_height_offset = 0.0f;
        std::int32_t spawn_value;
    };
    WorldObject* dock_target = nullptr; // mission 0 is RTB when it equals home
    union {
        std::int32_t dock_delay_ms = 0;
        std::int32_t dock_stay_ms;
    };
    std::int16_t destination_region = -1;
    RelationNode* relations = nullptr;
    std::int32_t reach_id = -1; // last reach trigger signalled
    std::int32_t oxygen_ms = 0;

    // Person state.
    std::int32_t skill_counter = 0;
    union { // text shown by the HUD for the person (a 40-character buffer, owned)
        char* caption_text = nullptr;
        char* caption;
        const char* status_text;
    };
    std::int32_t reserved_int_c = 0;
    std::uint8_t die_active = 0;  // the DIE headgear is on: its vision mask, sight camera and night view
    std::uint8_t vision_mode = 0; // the DIE headgear's mode: 1 with the HUD panels, 2, 3 the night view
    std::uint8_t reserved_person_bytes[2] = {};
    union { // the commander's fatigue factor when he left the craft: his rest never takes it lower
        std::uint8_t person_grade = 0;
        std::uint8_t person_fatigue;
        std::uint8_t fatigue_floor;
    };
    std::uint8_t stance = 0;
    std::uint8_t bounce_state = 0;
    union {
        std::uint8_t footstep_side = 0;
        std::uint8_t footstep_foot;
    };
    std::uint8_t person_mode = 0;
    std::uint8_t hud_flag = 0;
    std::int8_t injury = 0;
    std::int8_t armor_damage = 0;
    union {
        std::int32_t fatigue = 0;
        std::int32_t fatigue_work;
    };
    std::int32_t fatigue_rest = 0;
    union { // grenade item (24..28) queued for throwing; -1 none
        std::int32_t queued_grenade = -1;
        std::int32_t grenade_item;
    };
    std::int32_t spin_time_ms = 0; // time since the last bounce of a thrown object
    std::int32_t footstep_ms = 0;
    std::int32_t combat_ms = 0;
    union {
        std::int32_t pain_timer_ms = 0;
        std::int32_t pain_sound_ms;
    };
    union { // the step 1..18 of the gesture running, 0 none
        std::int32_t gesture = 0;
        std::int32_t gesture_step;
    };
    std::int32_t gesture_ms = 0;
    union { // posture, gait and weapon saved while a gesture plays
        std::int32_t gesture_saved_a = 0;
        std::int32_t saved_posture;
        std::int32_t saved_stance;
    };
    union {
        std::int32_t gesture_saved_b = 0;
        std::int32_t saved_gait;
    };
    union {
        std::int32_t gesture_saved_c = 0;
        std::int32_t saved_animation;
        std::int32_t saved_weapon;
    };
    std::int32_t stance_target = -1;
    std::int32_t person_timer_ms = 0;
    std::uint8_t person_flag_b = 0;
    std::int32_t surface_state = 0;
    WorldObject* tdu_object = nullptr;
    std::int32_t tdu_display_ms = 0;
    std::int32_t self_care_kind = 0; // 0 heal, 1 resupply, 2 armour
    union { // ms since the player's self-care action began (it starts at 1); 0 none; the saved game keeps it
        std::int32_t self_care_ms = 0;
        std::int32_t self_care_stage;
        std::int32_t self_care;
    };
    union { // time before the transporter may be used again
        std::int32_t transport_timer_ms = 0;
        std::int32_t pad_timer_ms;
    };
    union { // timer of the medical kit and supply station
        std::int32_t care_timer_ms = 0;
        std::int32_t supply_wait_ms;
    };
    FpCharacter* fp_character = nullptr;
    std::uint8_t view_flag = 0;
    union { // item last selected as the weapon in hand; -1 none
        std::int32_t weapon_item = -1;
        std::int32_t wanted_weapon;
    };
    std::int32_t crew_block_kind = 0;   // 0 none; 1, 2, 3: the size of crew_block
    std::uint8_t* crew_block = nullptr; // commander-record crew block that travels with the craft
    AssetClass* asset = nullptr;        // asset class of a fleet craft
    std::int8_t max_tracked = 0;        // capacity of tracked
    union {                             // the latest region mark the object laid
        RegionMark* mark = nullptr;
        RegionMark* trail_mark;
    };
    std::int32_t tactical_ms = 0;
    union { // time added up by the object update
        std::int32_t age_ms = 0;
        std::int32_t flight_ms;
    };

    // Weapon-mount block.
    std::uint8_t mount_scratch[56] = {};
    WheelRecord wheels[8];
    union {
        std::int32_t selected_mount[2] = {};
        struct {
            std::int32_t mount_group; // 0..2
            std::int32_t mount_index; // 0..3
        };
    };
    std::uint8_t person_flag = 0;
    std::uint8_t grenade_state = 0;
    Vector3d aim_vector; // a person's line of fire
    std::uint8_t mounts_built = 0;
    WeaponMount mounts[12]; // three groups of four, group-major

    // Fields of the flight, AI, person, HUD and terrain code.
    float drive_speed = 0.0f;         // -6400..12800
    float ordered_speed = 0.0f;       // commanded speed
    float hyperspace_timer_s = -1.0f; // hyperspace phase timer; below 0 stopped
    float hold_altitude = 0.0f;       // height above ground to hold; 0 or less none
    float terrain_clearance = 0.0f;
    float pitch_turn = 0.0f; // rate stores of the flight and walking steps
    float roll_turn = 0.0f;
    float yaw_turn = 0.0f;
    float move_point_height = 0.0f;
    float throttle = 0.0f;
    float walk_distance = 0.0f;
    Vector3d orbit_point;
    Vector3d approach_point;
    Vector3d move_point;    // a point on the ground the object moves to
    Vector3d push_velocity; // added to the velocity at the end of the walking step
    Vector3d walk_point;
    WorldObject* escort_threat = nullptr;
    WorldObject* locked_object = nullptr;
    WorldObject* contact_object = nullptr;
    WorldObject* aim_target = nullptr; // on foot: the object under the aim, locked once lock_timer is 0
    WorldObject* hostility_link = nullptr;
    void* surface_tag = nullptr;
    Region* came_from_region = nullptr;
    const char* status_text_boxed = nullptr;
    std::int16_t landing_reach_id = -1;
    std::int32_t beam_timer_ms = 0;
    std::int32_t contact_timer_ms = 0;
    std::int32_t align_timer_ms = 0;
    std::int32_t deploy_timer_ms = 0;
    std::int32_t dust_off_ms = 0;
    std::int32_t tow_time_ms = 0;
    std::int32_t pause_ms = 0;
    std::int32_t cloak_flicker_ms = 0;
    std::int32_t cloak_detect_ms = 0;
    std::int32_t atmosphere_tick_ms = 0;
    std::int32_t burn_tick_ms = 0;
    std::int32_t choke_timer_ms = 0;
    std::int32_t suffocation_ms = 0;
    std::int32_t lock_timer = 0; // on foot: the lock on aim_target still to run; the TDU and rockets wait for it
    std::int32_t jump_delay = 0;
    std::int32_t hit_count = 0;
    std::int32_t script_order_active = 0;
    union { // 0 off, 1 thrusting, 3 thrusting with boost
        std::int32_t jetpack_mode = 0;
        std::int32_t jetpack_thrust;
    };
    std::int32_t jetpack_fuel_ms = 0; // at most 60000
    std::int32_t person_animation = -1;
    std::int32_t gait_pause_ms = 0;
    std::int32_t grenade_fuse_ms = 0;
    std::int32_t refire_ms = 0;
    std::int32_t run_flag = 0;
    std::int32_t arrival_ms = 0;
    std::uint8_t move_point_flags = 0; // bit 0: move_point is set
    std::uint8_t blip_fade = 0;
    std::uint8_t throw_frames = 0;
    std::uint8_t weapon_in_hand = 0;
    std::uint8_t crew_level = 0; // 0..5
    std::uint8_t jump_block = 0;
    std::uint8_t abandoned = 0; // bit 0
    union { // the object's sensor signal, 0 none; read as a byte 0..255 it speeds up identification
        std::int8_t signal = 0;
        std::int8_t sensor_byte;
    };
    std::uint8_t swept = 0;
    std::uint8_t equipped = 0;
    std::uint8_t medpak_uses = 0;
    std::uint8_t armor_unit_uses = 0;
    std::int32_t resupply_next = 0;      // item x 4 + fire mode the running resupply visits next
    std::uint32_t gesture_addressed = 0; // serial of the person a stay or follow signal addresses; 0 none
    std::uint8_t weightless = 0;
    std::uint8_t move_direction = 255; // 0 ahead, 1 left, 2 back, 3 right, 4 run ahead, 6 run back
    std::uint8_t run_toggle = 0;
    std::uint8_t jetpack_emitters = 0;
    std::uint8_t fired_flag = 0;
    std::uint8_t view_pitched = 0;
    std::uint8_t transport_bits = 0;
    std::uint32_t region_update_pass = 0; // the region update that last ran this object's update
    std::uint8_t option_byte = 0; // bit 1: a fighter's rear view sits one model size back, not two
    std::uint32_t collision_pass = 0;     // the collision pass that last took this object's pairs

    // Clears the dynamic part's vectors, the wheels and the mounts after the head.
    DynamicObject() {}
    DynamicObject(const DynamicObject&) = default;
    DynamicObject& operator=(const DynamicObject&) = default;
    ~DynamicObject() = default;

    // Objects come from blocks of memory kept together (see dynamic_object.cpp).
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* p, std::size_t size) noexcept;

    // The definition is the supply platform's.
    bool IsSupplyPlatform() const;
};

// The record as a DynamicObject when it is one (flag OBJECT_DYNAMIC), else null.
inline DynamicObject* as_dynamic(WorldObject* object)
{
    return object && object->IsDynamic() ? static_cast<DynamicObject*>(object) : nullptr;
}
inline const DynamicObject* as_dynamic(const WorldObject* object)
{
    return object && object->IsDynamic() ? static_cast<const DynamicObject*>(object) : nullptr;
}

// Member-wise copy of the whole record (pointers copied, not their targets).
void copy_dynamic(DynamicObject& destination, const DynamicObject& source);
// Exchanges the contents of two objects; each keeps its list link and its fleet slot.
void swap_dynamic(DynamicObject& a, DynamicObject& b);

// Queries.
WorldObject* object_target(const DynamicObject* object);
bool object_on_patrol_mission(const DynamicObject* object);  // missions 7..10
bool object_on_roaming_mission(const DynamicObject* object); // missions 4..10
bool object_is_fleet_oc(const DynamicObject* object);        // fleet slots 33..48
bool object_is_cloaked(const DynamicObject* object);         // cloak state 2
bool object_is_towing(const WorldObject* object);
bool object_has_script_id(const DynamicObject* object);
bool object_is_avoiding(const DynamicObject* object); // nav modes 13..15
// Starts listing (nav mode 9, 8000 ms) unless the object already lists or sinks.
void start_listing(DynamicObject* object);
// The definition is the one whose model is "DJP.3D".
bool object_is_djp(const WorldObject* object);
// A mine: a shot or dynamic object whose head definition has kind 10 and no turrets.
bool object_is_mine_kind(const WorldObject* object);
// Person kinds 5, 7, 8, 9 and 34..37.
bool definition_is_person(const ObjectDefinition* definition);
bool object_is_station(const DynamicObject* object); // definition kind 26
// Towable by its definition (flag 0x200000) and not in a fixed orbit.
bool object_is_towable(const DynamicObject* object);
// Cannot move by itself: disabled, beached, sunk, floating or on the seabed as its definition allows.
bool object_is_immobile(const DynamicObject* object);
// The object information's flag that keeps it from ever being identified (bit 5 of info_flags).
inline constexpr std::uint8_t OBJECT_NEVER_IDENTIFIED = 0x20;

// The object sends a distress signal (bit 0 of disabled_flags).
inline bool object_sends_distress(const DynamicObject* object)
{
    return (object->disabled_flags & 1) != 0;
}
