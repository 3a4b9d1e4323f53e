/*
 * Tears down what a dynamic object owns while the record itself stays, and ages the short-lived
 * nodes of a living one. The array and list helpers null the pointer they are given, so a second
 * release of the same record finds nothing left to delete. Work that needs the model comes before
 * the model is deleted, and the counts are zeroed last to match the emptied arrays.
 */
#include "dynamics/object_release.h"

#include "core/debug_log.h"
#include "core/frame_state.h"
#include "core/start_switches.h"
#include "data/alliance.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/timed_node.h"
#include "effects/effect_list.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"

namespace {

template <typename T> void free_array(T*& p)
{
    delete[] p;
    p = nullptr;
}

// The next pointer is read before the delete, since the node is gone afterwards; head ends up
// null.
template <typename Node> void free_list(Node*& head)
{
    while (head) {
        Node* next = head->next;
        delete head;
        head = next;
    }
}

} // namespace

void release_dynamic(DynamicObject* object, bool keep_model)
{
    free_list(object->attached);
    // The shield-hit effect belongs to the effect list.
    if (object->shockwave) {
        effect_list.Remove(object->shockwave);
        object->shockwave = nullptr;
    }
    if (object->model) detach_trail_effects(object);
    if (!keep_model) {
        // The character is deleted with the model as an argument, so the model must still exist
        // here.
        if (object->fp_character) {
            fp_character_delete(object->fp_character, object->model);
            object->fp_character = nullptr;
        }
        delete object->model;
        object->model = nullptr;
    }

    free_array(object->launch_slots);
    free_array(object->missiles);
    free_array(object->missile_tubes);
    free_array(object->turrets);
    free_array(object->tracked);
    free_array(object->pz);
    free_array(object->pr);
    free_array(object->pp);
    free_array(object->pa);
    free_array(object->fighter_slots);
    free_array(object->gun_points);
    free_list(object->timed_nodes);
    relation_memory_free(object);
    free_array(object->pilot_name);
    free_array(object->display_name);
    free_array(object->extra_text_a);
    free_array(object->extra_text_b);
    free_array(object->craft_text);
    free_array(object->script);
    free_array(object->cargo_packed);
    free_array(object->cargo_unpacked);
    free_array(object->crew_block);
    free_array(object->caption_text);
    object->crew_block_kind = 0;

    // Nothing may point into or count what is gone: a released fleet record lives on.
    object->script_order = nullptr;
    object->script_sections = nullptr;
    object->script_length = 0;
    object->n_launch_slots = 0;
    object->n_missiles = 0;
    object->max_tracked = 0;
    object->pz_count = object->pz_index = 0;
    object->pr_count = object->pr_index = 0;
    object->pp_count = object->pp_index = 0;
    object->pa_count = object->pa_index = 0;
    object->cargo_pairs = 0;
}

std::int32_t max_oxygen_ms(const DynamicObject*)
{
    // Active debug-log rules give the long supply just as cheat mode does: 59 x 60000 = 3540000.
    return debug_log_rules_active() || cheat_mode ? 3540000 : 1800000;
}

// link holds the address of the pointer leading to the current node, so the first node unlinks
// like the others. A countdown of 30 with a frame of 40 falls to -10 and the node goes; exactly 0
// goes too.
void expire_timed_nodes(DynamicObject* object)
{
    for (TimedNode** link = &object->timed_nodes; *link;) {
        TimedNode* node = *link;
        node->countdown_ms -= frame_ms;
        if (node->countdown_ms <= 0) {
            *link = node->next;
            delete node;
        } else {
            // Only a kept node moves link on; after an unlink it already leads to the following
            // node.
            link = &node->next;
        }
    }
}
