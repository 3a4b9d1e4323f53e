#include "terrain/pte_facade.h"
#include "terrain/terrain_engine.h"
#include "world/world_dump.h"

#include "commands/controls.h"
#include "commands/key_commands.h"
#include "commands/keyboard.h"
#include "commands/object_queries.h"
#include "commands/recent_objects.h"
#include "commands/tacops.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "hud/contact_list.h"
#include "hud/target_locks.h"
#include "hud/view_state.h"
#include "hud/weapon_list.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "core/frame_state.h"
#include "crew/ship_system.h"
#include "world/events.h"
#include "world/mission_files.h"
#include "world/region_lists.h"
#include "world/script_interpreter.h"
#include "world/script_signals.h"
#include "world/visitors.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <span>
#include <string>

namespace {

std::string name_of(const WorldObject* o)
{
    const DynamicObject* d = as_dynamic(o);
    const char* name = d && d->display_name ? d->display_name : object_name(o);
    return std::string("\"") + (name ? name : "") + "\"";
}

// The id by which scripts name the object (a dynamic object's script id, a static content's content id),
// else its quoted name; "-" for none.
std::string link_text(const WorldObject* o)
{
    if (!o) return "-";
    if (const DynamicObject* d = as_dynamic(o)) {
        if (const int id = object_id(d)) return std::to_string(id);
        return name_of(o);
    }
    for (const Region* r = active_regions; r; r = r->next_active) {
        const int id = object_content_index(r, o);
        if (id > 0) return std::to_string(id);
    }
    return name_of(o);
}

const char* model_of(const DynamicObject* o)
{
    const int index = o->definition_index;
    if (index < 0 || index >= static_cast<int>(object_definitions.names.size())) return "-";
    return object_definitions.names[static_cast<std::size_t>(index)].model_file.c_str();
}

void dump_object(std::FILE* out, const DynamicObject* o)
{
    const Vector3d axis = matrix_column(o->orientation.rotation, 0);
    const int order = o->script && o->script_order ? static_cast<int>(o->script_order - o->script) : -1;
    std::fprintf(out,
                 "  object %d %s model %s race %d caste %d life %d visible %d pos %.3f %.3f %.3f axis %.3f %.3f %.3f "
                 "radius %.3f mission %d action %d nav %d goal %s target %s leader %s escorted %s order %d",
                 object_id(o), name_of(o).c_str(), model_of(o), o->race, o->caste, o->life_state,
                 (o->flags & OBJECT_SCRIPT_VISIBLE) ? 1 : 0, o->position.x, o->position.y, o->position.z, axis.x,
                 axis.y, axis.z, o->radius, o->mission, o->action, o->nav_mode, link_text(o->goal).c_str(),
                 link_text(o->target).c_str(), link_text(o->leader).c_str(), link_text(o->escorted).c_str(), order);
    // A launched object (a missile) names who launched it.
    if (o->launcher) std::fprintf(out, " launcher %s", link_text(o->launcher).c_str());
    // The system controls (halt, weapons off, launches off, cloak held) when any is set.
    if (o->halted | o->weapons_off | o->launches_off | o->cloak_held)
        std::fprintf(out, " systems %d%d%d%d", o->halted, o->weapons_off, o->launches_off, o->cloak_held);
    // A designation (TDU or Ctrl+P) counting down on the object.
    if (o->designation_ms != 0) std::fprintf(out, " designation %d", o->designation_ms);
    // A person on foot: whose item stock its gear reads (the crew member's kit or its own counts), its
    // gear sounds, the weapon in hand and the rounds of each item and mode (loose and loaded together),
    // then its posture, gait, movement caption and jetpack.
    if (const FpCharacter* gear = o->fp_character; gear && definition_is_person(o->definition)) {
        const CrewMember* crew = o->crew_index >= 0 ? crew_member_by_index(o->crew_index) : nullptr;
        const char* stock = !gear->stock                                ? "none"
                            : crew && gear->stock == crew->kit          ? "kit"
                            : gear->stock == o->cargo_unpacked ? "own"
                                                                        : "other";
        std::string rounds;
        for (int a = 0; a < FP_ITEM_COUNT; ++a)
            for (int k = 0; k < 4; ++k) {
                const int loose = gear->spare_rounds[a][k];
                const int loaded = gear->loaded_rounds[a][k];
                const int held = loose == FP_NO_AMMO ? loose : loose + (loaded > 0 ? loaded : 0);
                if (!held) continue;
                rounds += (rounds.empty() ? "" : ",") + std::to_string(a) + "." + std::to_string(k) + "=" +
                          std::to_string(held);
            }
        std::fprintf(out, " gear stock %s sounds %d weapon %d rounds %s", stock, gear->gear_sounds, gear->weapon,
                     rounds.empty() ? "-" : rounds.c_str());
    }
    if (const FpCharacter* gear = o->fp_character)
        std::fprintf(out, " posture %d gait %d caption \"%s\" jetpack %d fuel %d", gear->Stance(), gear->Gait(),
                     o->caption ? o->caption : "", o->jetpack_thrust, o->jetpack_fuel_ms);
    std::fprintf(out, "\n");
}

void dump_events(std::FILE* out, const char* title, const Event* list)
{
    std::fprintf(out, "%s\n", title);
    for (const Event* e = list; e; e = e->next) {
        const bool has_object = e->kind == EVENT_RESUPPLY || e->kind == EVENT_RST_DETECT;
        std::fprintf(out, "  \"%s\" due %d number %d object %s\n", event_kind_name(e->kind), e->due, e->number,
                     has_object ? link_text(e->object).c_str() : "-");
    }
}

void dump_commander(std::FILE* out)
{
    if (!gamer) return;
    std::fprintf(out, "commander experience %d credits %lld medals", gamer->experience,
                 static_cast<long long>(gamer->finances));
    for (const std::int16_t count : gamer->award_counts) std::fprintf(out, " %d", count);
    std::fprintf(out, " status %d rank %d career %d\n", gamer->status, gamer->rank, gamer->career);
    // The two clocks and where each stands in its cycle: the record's minute count and the phase of its
    // five-step minute, the game minute with its milliseconds left and the strategic step's countdown.
    std::fprintf(out, "  clock %d minute_phase %d game_minute %d ms_left %d strategic_ms %d\n", gamer->clock,
                 minute_step_phase, game_clock_minutes, game_clock_ms, strategic_timer_ms);
}

void dump_visitors(std::FILE* out)
{
    static const char* const lists[VISITOR_LIST_COUNT] = {"guests", "prisoners", "intruders"};
    for (int list = 0; list < VISITOR_LIST_COUNT; ++list) {
        std::fprintf(out, "%s", lists[list]);
        for (const VisitorNode* n = visitor_list(list); n; n = n->next) std::fprintf(out, " %d:%d", n->key, n->roster);
        std::fprintf(out, "\n");
    }
}

void dump_chain(std::FILE* out)
{
    const std::string current = acm_current ? std::to_string(acm_current->id) : "-";
    std::fprintf(out, "chain state %d current %s next %d reminder %d skip %d\n", acm_state, current.c_str(),
                 acm_next_minute, acm_reminder_ms, acm_skip_enabled);
}

// The player's fleet slot with its speed and velocity (on foot his weightlessness, ground and place), then
// its target, designations (weapon, state, target), the states of its systems and its weapon types
// (item@first slot*count).
void dump_player(std::FILE* out)
{
    if (!player_object) {
        std::fprintf(out, "player -\n");
        return;
    }
    const ShipRecord* p = player_object;
    std::fprintf(out, "player slot %d %s speed %.3f velocity %.3f %.3f %.3f\n", p->fleet_slot, link_text(p).c_str(),
                 p->speed, p->velocity.x, p->velocity.y, p->velocity.z);
    if (p->on_foot) {
        std::fprintf(out, "  on_foot weightless %d on_ground %d pos %.3f %.3f %.3f\n", p->weightless, p->on_ground,
                     p->position.x, p->position.y, p->position.z);
        // The person's self-care action, its gesture step and the body animation playing.
        const FpCharacter* c = p->fp_character;
        const char* animation =
            c && c->model && c->animation >= 0 ? c->model->GetSequenceName(c->animation) : nullptr;
        std::fprintf(out, "  self_care kind %d ms %d gesture %d ms %d animation %s\n", p->self_care_kind,
                     p->self_care_ms, p->gesture_step, p->gesture_ms, animation ? animation : "-");
        // The item in hand, whether it is drawn, the primed grenade with its fuse and the fired flag.
        std::fprintf(out, "  weapon %d drawn %d grenade %d fuse %d fired %d\n", fp_current_weapon(c),
                     c ? c->weapon_drawn : 0, p->grenade_item, p->grenade_fuse_ms, p->fired_flag);
        // The commander's own life and fatigue (his crew record) and the supply platform's waiting time.
        const CrewMember* self = p->crew_index >= 0 ? crew_member_by_index(p->crew_index) : crew_member_by_index(0);
        std::fprintf(out, "  care life %d fatigue %d supply_wait %d\n", self ? self->life : -1,
                     self ? self->fatigue : -1, p->supply_wait_ms);
        // The DIE headgear and its mode with the terrain's day clock (0 in the night view), the heading and
        // pitch of the last frame's view (16-bit angles, the head's turn included), and the object under the
        // aim with the lock time still to run.
        std::fprintf(out, "  die %d mode %d day_clock %d view heading %d pitch %d aim %s lock %d\n", p->die_active,
                     p->vision_mode, terrain_engine ? terrain_engine->day_clock : -1,
                     static_cast<std::uint16_t>(p->view_heading_angle), p->view_pitch,
                     link_text(p->aim_target).c_str(), p->lock_timer);
    }
    std::fprintf(out, "  target %s hold %d camera %s\n", link_text(p->hud_target).c_str(), p->target_hold,
                 link_text(camera_target).c_str());
    std::fprintf(out, "  designations");
    for (int i = 0; p->mtd_states && i < fleet_designation_count(p); ++i) {
        const MtdState& d = p->mtd_states[i];
        std::fprintf(out, " %d:%d:%s", static_cast<std::int8_t>(d.weapon_index), d.state, link_text(d.target).c_str());
    }
    // The reticles (x, y) and scan phases of the designations, and the locks made so far.
    std::fprintf(out, "\n  reticles");
    for (int i = 0; p->mtd_states && i < fleet_designation_count(p); ++i) {
        const MtdState& d = p->mtd_states[i];
        std::fprintf(out, " %d,%d/%d,%d", d.x, d.y, d.scan_a, d.scan_b);
    }
    std::fprintf(out, " locks %d", designation_locks);
    std::fprintf(out, "\n  armed %d engines %d reactor %d thrust %d shield %d level %d cloak %d towed %s jump %d\n",
                 p->weapons_armed, p->engines_running, p->reactor_running, p->thrust_setting, p->shield_setting,
                 p->shield_level, p->cloak_state, link_text(p->towed).c_str(), p->jump_anomaly ? 1 : 0);
    // The hover state (0 flying, 1 hovering, 2 on the ground), the ground contact, the take-off timer and the
    // point of the last landing order (where the landing steps steer and the cockpit's marker stands).
    std::fprintf(out, "  flight hover %d on_ground %d takeoff_ms %d landing_point %.3f %.3f %.3f\n", p->hover_state,
                 p->on_ground, p->takeoff_ms, p->landing_point.x, p->landing_point.y, p->landing_point.z);
    // What hits have left of the capital ship, whoever the player controls: its armour and condition,
    // and its systems below full condition (the crew's "is damaged" reports come from those).
    const ShipRecord& ship = fleet_records[FLEET_CAPITAL_SHIP];
    int systems_hit = 0;
    if (gamer)
        for (int n = 0; n < CAPITAL_SYSTEM_COUNT; ++n)
            if (const ShipSystem* system = gamer->ship_system(n); system && system_condition(system) < 100)
                ++systems_hit;
    std::fprintf(out, "  ship hull armor %d of %d condition %d ship_systems_hit %d\n", ship.armor, ship.armor_max,
                 ship.condition, systems_hit);
    // The weapon types as the stepping builds them.
    build_weapon_list(0);
    std::fprintf(out, "  weapons");
    for (int e = 0; e < WEAPON_LIST_SIZE && weapon_list[e].slot_count != 0; ++e)
        std::fprintf(out, " %d@%d*%d", weapon_list[e].item, weapon_list[e].first_slot, weapon_list[e].slot_count);
    std::fprintf(out, "\n");
    // The capital ship's probe slots that hold a probe: slot:state:mode:probe.
    std::string probes;
    for (int i = 0; i < 10; ++i) {
        const ProbeSlot& s = fleet_records[FLEET_CAPITAL_SHIP].probe_slots[i];
        if (s.state == 0) continue;
        probes += " " + std::to_string(i) + ":" + std::to_string(s.state) + ":" + std::to_string(s.busy) + ":" +
                  link_text(s.probe);
    }
    if (!probes.empty()) std::fprintf(out, "  probes%s\n", probes.c_str());
}

// The order lists that hold waypoints: each waypoint's action, kind and point or target.
void dump_waypoints(std::FILE* out)
{
    std::fprintf(out, "waypoints\n");
    for (int list = 0; list < WAYPOINT_LIST_COUNT; ++list) {
        const int n = waypoint_count(list);
        if (n == 0) continue;
        const WaypointList& l = waypoint_table[list];
        std::fprintf(out, "  list %d current %d reached %d\n", list, l.current, l.reached);
        for (int i = 0; i < n; ++i) {
            std::fprintf(out, "    %d action %d kind %d", i, l.actions[i], l.kinds[i]);
            if (l.kinds[i] == WAYPOINT_TARGET)
                std::fprintf(out, " target %s", link_text(l.targets[i]).c_str());
            else if (l.kinds[i] == WAYPOINT_POSITION)
                std::fprintf(out, " position %.3f %.3f %.3f", l.positions[i].x, l.positions[i].y, l.positions[i].z);
            const Region* r = waypoint_region(list, i);
            std::fprintf(out, " region %s\n", r && r->name ? r->name : "-");
        }
    }
}

// The shots of a region: their count, then each one's definition and launcher.
void dump_shots(std::FILE* out, const Region* r)
{
    int count = 0;
    for (const WorldObject* s = r->shots; s; s = s->next) ++count;
    std::fprintf(out, "  shots %d\n", count);
    for (const WorldObject* s = r->shots; s; s = s->next) {
        const int index = s->definition_index;
        const char* name = index >= 0 && index < static_cast<int>(object_definitions.names.size())
                               ? object_definitions.names[static_cast<std::size_t>(index)].model_file.c_str()
                               : "-";
        std::fprintf(out, "    shot %s launcher %s\n", name,
                     link_text(static_cast<const MovingObject*>(s)->launcher).c_str());
    }
}

template <std::size_t N, class T> void dump_bytes(std::FILE* out, const char* title, const T (&values)[N])
{
    std::fprintf(out, " %s", title);
    for (std::size_t i = 0; i < N; ++i) std::fprintf(out, "%c%d", i ? ',' : ' ', values[i]);
}

// What the flight keys write: the player's panels, focus, pages and their list indexes, the radar, scanner
// and range, labels, colours, marker scales, autopilot and the missile's object; the mouse flight, the entry
// mode, the question on display, the gun-sight mode, the view mode and its outside sub-mode; the
// commander's tow.
void dump_keys(std::FILE* out)
{
    if (const ShipRecord* p = player_object) {
        std::fprintf(out, "keys panels %d %d %d focus %d active %d page %d", p->radar_panel_on, p->info_panel_on,
                     p->display_panel_on, p->selection_class, p->active_panel, p->display_page);
        dump_bytes(out, "subpages", p->display_subpage);
        dump_bytes(out, "lists", p->page_list_index);
        std::fprintf(out, " info %d", p->info_page);
        dump_bytes(out, "info_lists", p->info_list_index);
        std::fprintf(out,
                     " radar %d filter 0x%04x scanner %d range %d labels %d colours %d scales %d %d overlay %d "
                     "toggle %d option %d autopilot 0x%02x locked %s\n",
                     p->radar_mode, static_cast<unsigned>(p->radar_filter), p->scanner_mode, p->radar_range_step,
                     label_detail, p->hud_colour_scheme, p->marker_scale_a, p->marker_scale_b, p->target_view_overlay,
                     p->hud_toggle_a, p->hud_option_cycle, p->autopilot_flags, link_text(p->locked_object).c_str());
    }
    std::fprintf(out, "input mouse_flight %d entry_mode %d question %d gun_sight %d nav_pick %d view %d %d\n",
                 mouse_flight, entry_mode, question_kind, player_object ? player_object->gun_sight_mode : 0, nav_pick,
                 view_mode, view_sub_mode);
    if (gamer)
        std::fprintf(out, "tow state %d due %d wait %d\n", gamer->tow_state, gamer->tow_due, gamer->tow_wait);
}

// The radar contact list of the region the HUD shows, brought up to date as the radar panel does.
void dump_tacops(std::FILE* out)
{
    if (!command_view_region) return;
    std::fprintf(out, "%s\n", tacops_dump_line().c_str());
    // The marks of the last frame drawn, where a click picks them.
    for (int i = 0; i < tacops_mark_count; ++i) {
        const TacopsMark& m = tacops_marks[i];
        std::fprintf(out, "  mark %d kind %d at %d %d reference %d object %s\n", i, m.kind, m.screen_x, m.screen_y,
                     m.reference, link_text(m.object).c_str());
    }
}

void dump_contacts(std::FILE* out)
{
    radar_filter_sync(player_object);
    Region* region = radar_region();
    if (region) build_contact_list(region);
    const int count = contact_list && contact_count > 0 ? contact_count : 0;
    std::fprintf(out, "contacts %s 0x%x count %d\n", region && region->name ? region->name : "-",
                 player_object ? static_cast<unsigned>(player_object->radar_filter) : 0u, count);
    for (int i = 0; i < count; ++i)
        std::fprintf(out, "  contact %d %s colour %d at %d %d\n", i, link_text(contact_list[i].object).c_str(),
                     contact_list[i].colour, contact_list[i].screen_x, contact_list[i].screen_y);
}

// The three recent-object tables in slot order.
void dump_recent_objects(std::FILE* out)
{
    const auto line = [out](const char* title, std::span<WorldObject* const> table) {
        std::fprintf(out, "%s", title);
        for (const WorldObject* o : table) std::fprintf(out, " %s", link_text(o).c_str());
        std::fprintf(out, "\n");
    };
    line("priority:", priority_list);
    line("ordered:", recently_ordered_objects);
    line("observed:", recently_observed_objects);
}

// The terrain engine's current planet, the planets the view step loaded and the viewer in world axes.
void dump_terrain(std::FILE* out)
{
    const TerrainEngine* e = terrain_engine;
    const PlanetDef* planet = e ? e->current_planet : nullptr;
    const double h = planet ? planet->size * 256.0 * 800.0 * 0.5 : 0.0;
    std::fprintf(out, "terrain planet=%s loads=%d viewer=%.3f,%.3f,%.3f\n", planet ? planet->name : "-", pte_planet_loads,
                 planet ? h - e->viewer_origin_z : 0.0, planet ? e->viewer_origin_x - h : 0.0,
                 planet ? static_cast<double>(e->viewer_y) : 0.0);
}

} // namespace

std::string tacops_dump_line()
{
    const Region* r = command_view_region;
    char text[512];
    std::snprintf(text, sizeof text,
                  "tacops region %s mode %d zoom %.1f camera %.0f %.0f %.0f angles %d %d %d follow %s history %d "
                  "contacts %d marks %d grid %d flags 0x%x filter 0x%x page %d click %d group %d launch %d",
                  r && r->name ? r->name : "-", tacops_view_mode, double(tacops_zoom), tacops_camera.x, tacops_camera.y,
                  tacops_camera.z, chase_angles.yaw, chase_angles.pitch, chase_angles.roll,
                  link_text(tacops_follow_object).c_str(), tacops_history_depth(), contact_count, tacops_mark_count,
                  tacops_grid_lines, static_cast<unsigned>(tacops_display_flags),
                  static_cast<unsigned>(tacops_object_filter), tacops_button_page, tacops_click_mode,
                  tacops_selected_group, tacops_ots_state);
    return text;
}

void world_dump(std::FILE* out)
{
    for (const Region* r = active_regions; r; r = r->next_active) {
        std::fprintf(out, "region %d %s\n", r->index, r->name ? r->name : "");
        for (const DynamicObject* o = r->objects; o; o = next_dynamic(o)) dump_object(out, o);
        dump_shots(out, r);
    }
    dump_player(out);
    dump_keys(out);
    dump_waypoints(out);
    std::fprintf(out, "flags\n");
    for (int i = 0; i < SCRIPT_FLAG_COUNT; ++i)
        if (script_id_flags[i] != 0) std::fprintf(out, "  %d 0x%08x\n", SCRIPT_FLAG_FIRST_ID + i, script_id_flags[i]);
    dump_events(out, "minute_events", minute_events);
    dump_events(out, "ms_events", ms_events);
    dump_commander(out);
    dump_visitors(out);
    dump_chain(out);
    dump_tacops(out);
    dump_contacts(out);
    dump_recent_objects(out);
    dump_terrain(out);
}
