// A pull of a person's trigger: shots, rockets and launcher grenades, the TDU's timer, and the hand
// grenade that is primed, thrown or dropped when its fuse runs out in the hand.
#include "onfoot/person_combat.h"

#include "audio/sound.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/launch.h"
#include "hud/camera.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "onfoot/player_person.h"
#include "core/vector3d.h"
#include "world/fleet_records.h"

// Written by person_fire_weapon only after launch_object has returned an object, so an empty
// magazine, a refused launch or a thrown hand grenade leaves the previous kind standing.
int last_shot_kind = 0;

namespace {

// The throw subtracts the fuse left from this to get the time held, so a grenade has to be primed
// with no more than 5000 or its throw factor turns negative.
constexpr int GRENADE_FUSE_MS = 5000;
constexpr std::int32_t TDU_COUNTDOWN_MS = 300000;
constexpr std::uint32_t QUARTER_TURN = 0x40000000u;

// The item counts from FP_FIRST_GRENADE into the table, so the table's order has to follow the
// item numbers; an item outside the range gives null instead of an index.
const char* grenade_model(int item)
{
    static const char* const models[] = {"GRENADE_FRAG.3D", "GRENADE_SMOKE.3D", "GRENADE_PROX.3D", "GRENADE_FLASH.3D",
                                         "APM.3D"};
    return item >= FP_FIRST_GRENADE && item <= FP_LAST_GRENADE ? models[item - FP_FIRST_GRENADE] : nullptr;
}

bool is_player_person(const DynamicObject* p)
{
    return player_object && static_cast<const DynamicObject*>(player_object) == p;
}

// The release of a primed grenade: thrown the harder and with the shorter fuse the longer it was held.
void throw_primed_grenade(DynamicObject* p)
{
    FpCharacter* c = p->fp_character;
    fp_set_weapon_drawn(c, 1);
    int kind = 0;
    float size = 1.0f;
    if (fp_fire(c, 0, &kind, &size) == 0) return;
    fp_set_trigger(c, 0);
    MovingObject* g = launch_object(p->region, LAUNCH_THROW, 0, nullptr, p, 0, grenade_model(p->grenade_item), 1.0f, -1);
    if (!g) return;
    // The place is saved around SetIdentity and put back, so the grenade keeps the launch position
    // while its attitude no longer depends on how the thrower stood.
    const Vector3d at = g->orientation.translation;
    g->orientation.SetIdentity();
    g->orientation.translation = at;
    g->orientation.RotateY(QUARTER_TURN);
    // With 2000 ms of fuse left the grenade lives 7000 ms and keeps (5000 - 2000) * 0.0002 = 0.6
    // of its launch speed.
    g->lifetime_ms = p->grenade_fuse_ms + 5000;
    g->velocity = g->velocity.Times(static_cast<float>(GRENADE_FUSE_MS - p->grenade_fuse_ms) * 0.0002f);
}

// Both ends of each range count, and a number outside them all is an ordinary gun shot; the caller
// has already turned 0 away.
int launch_type(int ammunition)
{
    if (ammunition >= 302 && ammunition <= 313) return LAUNCH_PERSON_GUN_2;
    if (ammunition == 314 || ammunition == 315) return LAUNCH_PERSON_ROCKET;
    if (ammunition >= 335 && ammunition <= 339) return LAUNCH_THROW;
    return LAUNCH_PERSON_GUN;
}

} // namespace

void fp_set_weapon_drawn(FpCharacter* c, int flag)
{
    if (c) c->weapon_drawn = flag ? 1 : 0;
}

// A hand grenade takes over the trigger before the weapon is looked at, and the answer is then
// true even when nothing was released. For weapons, true means that a shot was launched.
bool person_fire_weapon(DynamicObject* p, int release)
{
    FpCharacter* c = p ? p->fp_character : nullptr;
    if (!c) return false;
    if (p->grenade_item >= FP_FIRST_GRENADE && p->grenade_item <= FP_LAST_GRENADE) {
        // The throw reads both the fuse and the item, so they are cleared only after it returns.
        if (release && p->grenade_fuse_ms > 0) {
            throw_primed_grenade(p);
            p->grenade_fuse_ms = 0;
            p->grenade_item = -1;
        }
        return true;
    }
    const int w = fp_current_weapon(c);
    // The player's weapons 12 to 14 fire only while zoomed; other persons are not held to this.
    if (is_player_person(p) && w >= 12 && w <= 14 && weapon_zoom == 1.0f) return false;
    if (w == FP_TDU) {
        DynamicObject* locked = as_dynamic(p->aim_target);
        // Needs a dynamic target and a lock timer run down to 0. Another pull on the same target
        // sets its countdown back to the full 300000 ms, and the answer stays false since no shot
        // leaves.
        if (locked && p->lock_timer == 0) {
            locked->designation_ms = TDU_COUNTDOWN_MS;
            if (is_player_person(p)) player_object->tdu_object = locked;
            sound_play("USE_TDU.WAV", nullptr, p, 0.0f, 1.0f, 0.0f);
        }
        return false;
    }
    int kind = 0;
    float size = 1.0f;
    const int ammunition = fp_fire(c, -1, &kind, &size);
    if (ammunition == 0) return false;
    const int type = launch_type(ammunition);
    const char* model = type == LAUNCH_PERSON_GUN ? "SHOTs1r.3D" : fp_projectile_name(c);
    if (!model) return false;
    // Only a rocket with a completed lock is given the target; every other shot is launched
    // without one.
    WorldObject* target = type == LAUNCH_PERSON_ROCKET && p->lock_timer == 0 ? p->aim_target : nullptr;
    if (!launch_object(p->region, type, kind, target, p, 0, model, size, -1)) return false;
    if (is_player_person(p)) p->fired_flag = 2;
    last_shot_kind = kind;
    return true;
}

void grenade_fuse_step(DynamicObject* p, int ms)
{
    if (!p || p->grenade_fuse_ms == 0) return;
    // Ticks when this step passes a whole second: at 4010 ms a 16 ms step gives 10 - 16 < 0 and
    // sounds, at 4500 it does not. A long step still ticks once.
    if (p->grenade_fuse_ms % 1000 - ms < 0) sound_play("GRENADE_TICK.WAV", nullptr, p, 0.0f, 1.0f, 0.0f);
    p->grenade_fuse_ms -= ms;
    // A fuse that lands exactly on 0 has run out too: otherwise the grenade would stay primed with no
    // fuse left, and neither drop nor be thrown.
    if (p->grenade_fuse_ms > 0) return;
    // Without a region nothing is launched, yet the fuse, item and trigger below are cleared all
    // the same.
    if (p->region) {
        if (MovingObject* g = launch_object(p->region, LAUNCH_AHEAD, 0, nullptr, p, 0, grenade_model(p->grenade_item),
                                            1.0f, -1)) {
            g->lifetime_ms = 500;
            g->position.z += stance_height_factor(p);
        }
    }
    p->grenade_fuse_ms = 0;
    p->grenade_item = -1;
    fp_set_trigger(p->fp_character, 0);
}
