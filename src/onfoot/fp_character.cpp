// The first-person gear record: what a person owns and carries, its rounds, the choice of the weapon in
// hand and the record's block of the saved game.
#include "onfoot/fp_character.h"

#include "data/weapon_defs.h"
#include "dynamics/dynamic_object.h"
#include "models/model_node.h"
#include "platform/byte_reader.h"

#include <algorithm>
#include <new>

// Keeps a person's weapons and rounds in three places: item counts in the stock, loose rounds per
// item and mode, and rounds loaded in the weapon. Repacking moves whole magazines between stock
// and loose rounds, and reloading moves loose rounds into the weapon, so a repack has to come
// before a reload that needs the stock. Choosing a weapon or a fire mode drives both steps and
// sets the handling state and motion. The stock belongs to the caller and is changed through a
// pointer, while the gear models belong to the record. The save and load functions must read and
// write their fields in the same order.
Vector3d onfoot_scratch_position;

namespace {

bool in_items(int item)
{
    return item >= 0 && item < FP_ITEM_COUNT;
}

bool in_modes(int mode)
{
    return mode >= 0 && mode < 4;
}

bool is_grenade(int item)
{
    return item >= FP_FIRST_GRENADE && item <= FP_LAST_GRENADE;
}

bool in_stock(int id)
{
    return id >= 0 && id < FP_STOCK_COUNT;
}

std::int16_t stock_count(const FpCharacter* c, int id)
{
    return c->stock && in_stock(id) ? c->stock[id] : 0;
}

void add_stock(FpCharacter* c, int id, int n)
{
    if (!c->stock || !in_stock(id)) return;
    c->stock[id] = static_cast<std::int16_t>(std::clamp(c->stock[id] + n, -32768, 32767));
}

// The grenade that a grenade-loading weapon's mode takes, or -1.
int loaded_grenade(int item, int mode)
{
    // Launcher modes 2 and 3 take grenades 24 and 25; the rifle takes the grenade whose place in
    // the grenade range equals its mode.
    if (item == FP_GRENADE_LAUNCHER && (mode == 2 || mode == 3)) return mode + 22;
    if (item == FP_GRENADE_RIFLE && in_modes(mode)) return mode + FP_FIRST_GRENADE;
    return -1;
}

// A grenade held by a loading weapon's mode goes back to the grenades: the mode's loose count owes it
// until the next reload, so that loaded + loose + grenades stays what it was. A mode that holds none
// gives none back.
void return_grenade(FpCharacter* c, int item, int mode)
{
    const int g = loaded_grenade(item, mode);
    // The loose count may fall to -1 here. With 1 loaded, 0 loose and 4 grenades the result is 1,
    // -1 and 5, still 5 in total. A second call then finds a sum of 0 and gives nothing back.
    if (g < 0 || c->loaded_rounds[item][mode] + c->spare_rounds[item][mode] <= 0) return;
    c->spare_rounds[item][mode] -= 1;
    c->spare_rounds[g][0] += 1;
}

// With `pack` set, whole magazines go from the loose rounds to the stock; otherwise they come out
// of the stock up to the mode's capacity. `all` being false means the weapon in hand, which may
// take one magazine beyond the capacity.
void repack_item(FpCharacter* c, int a, bool pack, bool all)
{
    const FpWeaponEntry& e = fp_entry(a);
    for (int k = 0; k < 4; ++k) {
        const FpWeaponMode& m = e.modes[k];
        int& loose = c->spare_rounds[a][k];
        // Grenades have no magazines, so their whole stock becomes loose, even when packing. This
        // is why fp_has_item must look beyond the stock for them.
        if (is_grenade(a)) {
            const int n = stock_count(c, m.ammo_item);
            if (m.ammo_item >= 0 && n > 0) {
                loose += n;
                add_stock(c, m.ammo_item, -n);
            }
            continue;
        }
        if (loaded_grenade(a, k) >= 0) {
            if (pack) return_grenade(c, a, k);
            continue;
        }
        // Skips modes without stock ammunition or magazine size, which would divide by zero below,
        // and keeps the FP_NO_AMMO marker from being treated as a count.
        if (m.ammo_item < 0 || m.i1 <= 0 || loose == FP_NO_AMMO) continue;
        const int per = m.i1;
        if (pack) {
            // With 30 rounds per magazine, 65 loose rounds put 2 magazines into the stock and
            // leave 5 loose.
            const int n = loose / per;
            add_stock(c, m.ammo_item, n);
            loose -= n * per;
            continue;
        }
        const int stock = stock_count(c, m.ammo_item);
        int n = stock + loose / per;
        const int room = m.capacity - loose;
        // Cuts the number of magazines to what fits. With capacity 90, 35 loose, 30 per magazine
        // and 5 in stock, room is 55, so one magazine is taken and 65 rounds end up loose.
        if (n * per > room) {
            n = room / per;
            // The weapon in hand gets a magazine even when only part of it fits: 80 loose of 90
            // becomes 110.
            if (n == 0 && room > 0 && !all) n = 1;
        }
        const int r = loose % per;
        loose -= r;
        // Example: 110 loose with capacity 90 gives room -20, so one magazine of 30 returns to the
        // stock and 80 rounds stay loose.
        if (room < 0) {
            // Loose rounds above the carrying limit go back into the stock as whole magazines, enough
            // of them to bring the loose rounds under the limit; nothing is lost.
            n = std::min((-room + per - 1) / per, loose / per);
            add_stock(c, m.ammo_item, n);
            loose -= n * per;
        } else if (stock != 0 && n > 0) {
            add_stock(c, m.ammo_item, -n);
            loose += n * per;
        }
        // The odd rounds of a broken magazine stay: cutting them would destroy them.
        loose += r;
    }
}

// Stands in for items without a table entry. It has static lifetime because fp_entry returns a
// reference to it.
const FpWeaponEntry empty_entry;

} // namespace

const FpWeaponEntry& fp_entry(int item)
{
    const FpWeaponEntry* e = fp_weapon_at(item);
    return e ? *e : empty_entry;
}

// The gear models are taken off the body before they are deleted, so the body must still exist at
// this point. The body and the stock are not freed here.
FpCharacter::~FpCharacter()
{
    fp_detach_gear_models(this, model);
    for (auto& pair : gear_models)
        for (ModelNode*& m : pair) {
            delete m;
            m = nullptr;
        }
}

// Resets the whole record for a new owner or kit. The stock is kept as a pointer, so the array
// must outlive the record.
void fp_equip(FpCharacter* c, std::int16_t* stock, int gear_sounds, int body_class, DynamicObject* owner)
{
    if (!c) return;
    c->stock = stock;
    c->gear_sounds = gear_sounds ? 1 : 0;
    c->body_class = body_class;
    c->owner = owner;
    c->weapon = -1;
    c->back_weapon = -1;
    c->pending_weapon = -1;
    c->armed = 1;
    c->weapon_drawn = 1;
    c->firing = 0;
    c->busy = 0;
    c->death_playing = 0;
    c->death_done = 0;
    c->throwing = 0;
    c->death_variants = body_class == 2 ? 1 : 4;
    c->holster_time = 1.0f;
    c->draw_time = 1.0f;
    c->device_accumulator = 0.0f;
    c->action_timer = 0.0f;
    // -1 stands for not chosen yet, so the first real posture or gait differs from it and the
    // setters do not return early.
    c->posture = c->gait = c->animation = -1;
    c->previous_posture = -1;
    for (int a = 0; a < FP_ITEM_COUNT; ++a) {
        c->fire_mode[a] = 0;
        for (int k = 0; k < 4; ++k) c->spare_rounds[a][k] = c->loaded_rounds[a][k] = 0;
    }
    // A mode of -1 fails in_modes, so selecting one of these items neither reloads it nor sets a
    // refire time.
    c->fire_mode[FP_HEADGEAR] = -1;
    c->fire_mode[FP_TDU] = -1;
    c->spare_rounds[FP_HEADGEAR][0] = 120;
    // A second equip replaces the models of the first.
    fp_detach_gear_models(c, c->model);
    // view_model points at one of the gear models, which are deleted in the loop below.
    c->view_model = nullptr;
    for (int a = 0; a < FP_ITEM_COUNT; ++a) {
        const char* file = fp_entry(a).model_file.c_str();
        // The jetpack's model depends on the body class, and its table entry is not used.
        if (a == FP_JETPACK) file = body_class == 2 ? "jetpack2.3d" : body_class == 1 ? "jetpack.3d" : "jetpack3.3d";
        for (ModelNode*& m : c->gear_models[a]) {
            // A model that still hangs somewhere is unhooked first, so its parent does not keep a
            // pointer to a deleted node.
            if (m && m->parent) m->parent->RemoveChild(m);
            delete m;
            m = ModelNode::CreateFromFile(file, nullptr, false);
        }
    }
}

void fp_set_model(FpCharacter* c, ModelNode* model)
{
    if (!c) return;
    // The gear hangs on one body at a time.
    if (c->model != model) fp_detach_gear_models(c, c->model);
    c->model = model;
}

bool fp_has_item(const FpCharacter* c, int item)
{
    // Empty hands count as held by anyone, which lets fp_select_weapon accept -1.
    if (item == -1) return true;
    if (!c || !in_items(item)) return false;
    if (stock_count(c, fp_entry(item).item) != 0) return true;
    if (!is_grenade(item)) return false;
    for (int k = 0; k < 4; ++k)
        if (c->spare_rounds[item][k] > 0) return true;
    // A grenade sitting in a loading weapon still counts as owned. Loaded and loose are added
    // because a grenade already given back leaves 1 and -1, which must not count twice.
    auto holds = [&](int w, int k) { return c->loaded_rounds[w][k] + c->spare_rounds[w][k] > 0; };
    if ((item == 24 && holds(FP_GRENADE_LAUNCHER, 2)) || (item == 25 && holds(FP_GRENADE_LAUNCHER, 3))) return true;
    return holds(FP_GRENADE_RIFLE, item - FP_FIRST_GRENADE);
}

// Clears just the stock count; loose and loaded rounds and the weapon in hand stay as they are.
int fp_remove_item(FpCharacter* c, int item)
{
    if (c && in_items(item) && c->stock && in_stock(fp_entry(item).item)) c->stock[fp_entry(item).item] = 0;
    return 0;
}

int fp_current_weapon(const FpCharacter* c)
{
    // While a weapon is being raised, lowered or reloaded it is not drawn, and the result is -1 as
    // for empty hands.
    return c && c->weapon_drawn ? c->weapon : -1;
}

int fp_current_fire_mode(const FpCharacter* c)
{
    return c && in_items(c->weapon) ? c->fire_mode[c->weapon] : 0;
}

int fp_ammo_slot(const FpCharacter* c, int item, int mode)
{
    if (!c || !in_items(item) || !in_modes(mode)) return 0;
    return is_grenade(item) ? c->spare_rounds[item][mode] : c->loaded_rounds[item][mode];
}

// Counts reserves, not what is loaded: magazines for ordinary weapons, single grenades for
// grenades and their launchers. -1 means the mode does not count ammunition.
int fp_rounds_available(const FpCharacter* c, int item, int mode)
{
    if (!c || !in_items(item) || !in_modes(mode)) return -1;
    const int loose = c->spare_rounds[item][mode];
    const FpWeaponMode& m = fp_entry(item).modes[mode];
    if (loose == FP_NO_AMMO || m.i1 == 0) return -1;
    if (is_grenade(item)) return loose;
    if (item == FP_GRENADE_LAUNCHER && (mode == 2 || mode == 3)) return c->spare_rounds[mode + 22][0];
    if (item == FP_GRENADE_RIFLE) return c->spare_rounds[mode + FP_FIRST_GRENADE][0];
    // With 65 loose rounds, 30 per magazine and 3 in stock the result is 2 + 3 = 5; the odd 5
    // rounds are not counted.
    const int n = loose / m.i1 + stock_count(c, m.ammo_item);
    return n < 1 ? 0 : n;
}

void fp_add_rounds(FpCharacter* c, int item, int mode, int count)
{
    if (!c || !in_items(item) || !in_modes(mode)) return;
    // The repack that follows moves rounds above the carrying capacity into the stock as whole
    // magazines.
    c->spare_rounds[item][mode] += count;
    fp_repack_ammo(c, 0, 1);
}

const char* fp_projectile_name(const FpCharacter* c)
{
    if (!c || !in_items(c->weapon)) return nullptr;
    const int k = c->fire_mode[c->weapon];
    return in_modes(k) ? fp_entry(c->weapon).modes[k].text.c_str() : nullptr;
}

void fp_repack_ammo(FpCharacter* c, int pack, int all)
{
    if (!c) return;
    if (all) {
        for (int a = 0; a < FP_ITEM_COUNT; ++a) repack_item(c, a, pack != 0, true);
    } else if (in_items(c->weapon)) {
        repack_item(c, c->weapon, pack != 0, false);
    }
}

// Works on the weapon in hand; the item argument is ignored. Without `force` a mode that still has
// rounds loaded is left alone.
void fp_reload_weapon(FpCharacter* c, int, int mode, int force)
{
    if (!c || !in_items(c->weapon) || !in_modes(mode)) return;
    const int w = c->weapon;
    if (c->loaded_rounds[w][mode] > 0 && !force) return;
    const int g = w == FP_GRENADE_RIFLE ? loaded_grenade(w, c->fire_mode[w]) : loaded_grenade(w, mode);
    // The grenade first becomes a loose round of the loading weapon, so the common step below can
    // load it: 4 grenades and 0 loose become 3 and 1, then the loose one is loaded.
    if (g >= 0 && c->spare_rounds[g][0] > 0) {
        c->spare_rounds[g][0] -= 1;
        c->spare_rounds[w][mode] += 1;
    }
    int& loose = c->spare_rounds[w][mode];
    if (loose <= 0) return;
    c->weapon_motion.Retarget(c->lowered_position, 0.2f);
    c->handling_state = 5;
    // Until the weapon is marked as drawn again, fire mode changes are refused.
    c->weapon_drawn = 0;
    if (is_grenade(w)) return;
    // A part magazine is loaded when rounds run short: with 30 per magazine, 65 loose gives 30
    // loaded and 35 left, and 12 loose gives 12 and 0.
    const int loaded = std::min(fp_entry(w).modes[mode].i1, loose);
    c->loaded_rounds[w][mode] = loaded;
    loose -= loaded;
}

void fp_set_fire_mode(FpCharacter* c, int mode)
{
    if (!c || !c->weapon_drawn || !in_items(c->weapon)) return;
    const int w = c->weapon;
    const FpWeaponEntry& e = fp_entry(w);
    if (e.mode_count <= 1) return;
    mode = std::clamp(mode, 0, e.mode_count - 1);
    c->fire_mode[w] = mode;
    if (c->gear_sounds) fp_weapon_sound(c, w, 4);
    c->refire_timer = e.modes[mode].r1;
    // Modes 2 and 3 take different grenades, so the one held by the mode being left goes back
    // before the new mode loads its own.
    if (w == FP_GRENADE_LAUNCHER && mode == 2) return_grenade(c, w, 3);
    if (w == FP_GRENADE_LAUNCHER && mode == 3) return_grenade(c, w, 2);
    fp_reload_weapon(c, w, mode, 0);
}

void fp_cycle_weapon_mode(FpCharacter* c)
{
    if (!c || !c->weapon_drawn || !in_items(c->weapon)) return;
    const int count = fp_entry(c->weapon).mode_count;
    if (count <= 1) return;
    fp_set_fire_mode(c, (c->fire_mode[c->weapon] + 1) % count);
}

// Returns 1 when the request is accepted or has to be passed over for now, and 0 when the item is
// invalid or not owned. Changing weapons takes two calls: with something in hand this one just
// starts the lowering, and the draw runs in a call made with empty hands.
int fp_select_weapon(FpCharacter* c, int n)
{
    if (!c) return 0;
    if (!c->armed || c->firing) return 1;
    if (n < -1 || n >= FP_ITEM_COUNT || !fp_has_item(c, n)) return 0;
    if (n == c->weapon) return 1;
    c->pending_weapon = n;
    c->firing = 0;
    c->weapon_drawn = 0;
    // Packs the loose magazines of all items, so the new weapon can be filled from the stock.
    fp_repack_ammo(c, 1, 1);
    if (c->weapon != -1) {
        // State 1 means the weapon is already being lowered, so a new choice during that time does
        // not repeat the sound.
        if (c->gear_sounds && c->handling_state != 1) fp_weapon_sound(c, c->weapon, 3);
        c->handling_state = 1;
        c->weapon_motion.Retarget(c->lowered_position, c->holster_time);
        return 1;
    }
    c->weapon = n;
    c->view_model = c->gear_models[n][0];
    // The weapon must be set before this call, because fp_weapon_sound reads its table entry from
    // the record and not from the argument.
    fp_weapon_sound(c, n, 2);
    c->handling_state = 2;
    c->weapon_motion.Retarget(c->ready_position, c->draw_time);
    const int k = c->fire_mode[n];
    c->refire_timer = in_modes(k) ? fp_entry(n).modes[k].r1 : 0.0f;
    // Reloading takes from loose rounds alone, so magazines are fetched from the stock first. If a
    // reload starts, its state and motion replace the drawing ones set above.
    fp_repack_ammo(c, 0, 0);
    fp_reload_weapon(c, n, k, 0);
    // Grenades are ready at once, overriding the reload state that the call above may have set.
    if (is_grenade(n)) {
        c->handling_state = 0;
        c->weapon_drawn = 1;
    }
    return 1;
}

// The loose rounds the saved game keeps for an item's mode. The file holds no magazines, so the rounds
// loaded in one go back to the loose rounds there: after a restore the weapon is empty and its next
// reload takes them again, where they would otherwise be lost with every save.
static int saved_rounds(const FpCharacter* c, int a, int k)
{
    const int loose = c->spare_rounds[a][k];
    const int loaded = c->loaded_rounds[a][k];
    // The FP_NO_AMMO marker must be kept as it is, so nothing is added to it. Otherwise 35 loose
    // and 30 loaded are saved as 65.
    if (loose == FP_NO_AMMO || is_grenade(a) || loaded <= 0) return loose;
    return loose + loaded;
}

void fp_save_ammo(const FpCharacter* c, ByteWriter& out)
{
    // The count goes ahead of the entries, so this pass has to use the same test as the writing
    // loop; a mismatch would shift everything after it.
    std::uint16_t n = 0;
    for (int a = 0; a < FP_ITEM_COUNT; ++a)
        for (int k = 0; k < 4; ++k) n = static_cast<std::uint16_t>(n + (saved_rounds(c, a, k) != 0));
    out.u16(n);
    for (int a = 0; a < FP_ITEM_COUNT; ++a)
        for (int k = 0; k < 4; ++k) {
            const int v = saved_rounds(c, a, k);
            if (!v) continue;
            out.u16(static_cast<std::uint16_t>(a));
            out.u16(static_cast<std::uint16_t>(k));
            out.i32(v);
        }
    out.i32(c->death_variants);
    out.i32(c->weapon);
    out.f32(c->device_accumulator);
    out.f32(c->holster_time);
    out.f32(c->draw_time);
    out.f32(c->action_timer);
    out.i32(c->gait);
    out.i32(c->posture);
    for (std::uint8_t b : {c->busy, c->throwing, c->firing, c->death_playing, c->death_done, c->armed}) out.u8(b);
    out.i32(c->animation);
    out.i32(c->handling_state);
}

bool fp_load_ammo(FpCharacter* c, ByteReader& in)
{
    // The file lists just the counts that are not zero, so the others must be cleared here.
    for (auto& item : c->spare_rounds)
        for (int& v : item) v = 0;
    const int n = in.u16();
    for (int i = 0; i < n && in.ok(); ++i) {
        const int a = in.u16();
        const int k = in.u16();
        const int v = in.i32();
        if (!in.ok()) break;
        // An item or mode out of range clears the loose rounds again and fails, before the index
        // is used on the array.
        if (!in_items(a) || !in_modes(k)) {
            for (auto& item : c->spare_rounds)
                for (int& r : item) r = 0;
            return false;
        }
        c->spare_rounds[a][k] = v;
    }
    c->death_variants = in.i32();
    c->weapon = in.i32();
    c->device_accumulator = in.f32();
    c->holster_time = in.f32();
    c->draw_time = in.f32();
    c->action_timer = in.f32();
    c->gait = in.i32();
    c->posture = in.i32();
    c->previous_posture = c->posture;
    for (std::uint8_t* b : {&c->busy, &c->throwing, &c->firing, &c->death_playing, &c->death_done, &c->armed})
        *b = in.u8();
    c->animation = in.i32();
    if (!in.ok()) return false;
    // The saved sequence starts over from its first frame; the record needs its body by now for
    // this to happen.
    if (c->animation >= 0 && c->model) {
        const bool once = c->posture == 3 || c->throwing || c->death_playing;
        c->model->PlaySequence(c->animation, once ? 0 : 1);
        c->model->SetSequenceFrame(0);
    }
    c->handling_state = in.i32();
    if (!in.ok()) return false;
    if (!in_items(c->weapon)) c->weapon = -1;
    // The pointer is not in the file and is found again from the gear models, so fp_equip must
    // have loaded them before the restore.
    c->view_model = c->weapon >= 0 ? c->gear_models[c->weapon][0] : nullptr;
    fp_attach_gear(c);
    return true;
}

// ---- What the person code reads ----

int fp_stance(const FpCharacter* c)
{
    return c ? c->Stance() : 0;
}

int fp_previous_stance(const FpCharacter* c)
{
    return c ? c->PreviousStance() : 0;
}

ModelNode* fp_skeleton_model(FpCharacter* c)
{
    return c ? c->model : nullptr;
}

bool fp_animation_locked(const FpCharacter* c)
{
    return c && c->death_done;
}

bool fp_death_animation_running(const FpCharacter* c)
{
    return c && c->death_playing;
}

void fp_death_animation(FpCharacter* c, int)
{
    fp_death_animation(c);
}

void fp_character_delete(FpCharacter* c, const ModelNode* owner_model)
{
    if (!c) return;
    // The body is remembered first because it is needed after the record is gone. It is deleted
    // last, since the destructor still detaches gear from it, and only when it is not the owner's
    // own model.
    ModelNode* body = c->model;
    delete c;
    if (body != owner_model) delete body;
}

void person_hook_animation(DynamicObject* person, ModelNode* model)
{
    if (person) fp_set_model(person->fp_character, model);
}

int fp_current_fire_mode(DynamicObject* person)
{
    return person ? fp_current_fire_mode(person->fp_character) : 0;
}

int fp_ammo_slot(DynamicObject* person, int item, int mode)
{
    return person ? fp_ammo_slot(person->fp_character, item, mode) : 0;
}

int fp_rounds_available(DynamicObject* person, int item, int mode)
{
    // A missing person gives 0, whereas a person without a gear record gives -1 from the other
    // overload.
    return person ? fp_rounds_available(person->fp_character, item, mode) : 0;
}
