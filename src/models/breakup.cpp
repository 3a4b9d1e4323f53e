// A destroyed model falls apart: each part below the root leaves its parent at its own moment, flies
// off, spins, may fall and bounce, and fades out; explosion points from the explosion definitions come
// alive on the break-up clock.
#include "models/breakup.h"

#include "core/game_random.h"
#include "core/render_switches.h"
#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/model_effect_seams.h"
#include "effects/special_fx_manager.h"
#include "models/mesh.h"
#include "models/model_node.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <string>
#include <strings.h>

namespace {

// Subtract works in place, so a copy is changed and the inputs stay as they are.
Vector difference(const Vector& a, const Vector& b)
{
    Vector d = a;
    d.Subtract(b);
    return d;
}

void drop_emitter(ExplosionEmitter*& emitter)
{
    if (!emitter) return;
    // The manager must let go of the emitter before it is deleted. The pointer comes in by
    // reference, so the node's own member ends up null and a second call does nothing.
    SpecialFxManager::Instance()->RemoveEmitter(emitter);
    delete emitter;
    emitter = nullptr;
}

// One line of the stream, at most 255 characters kept (the rest of a longer line is dropped), without
// its line end. False at the end of the text.
bool read_line(std::istream& in, std::string& line)
{
    line.clear();
    int c = in.get();
    if (c == EOF) return false;
    for (; c != EOF && c != '\n'; c = in.get())
        if (line.size() < 255) line.push_back(char(c));
    // Text with CR LF line ends would otherwise keep the CR, and an empty line would no longer
    // count as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// The section name of a header line ("[name]..."), or false when the line is no header.
bool header_name(const std::string& line, std::string& name)
{
    if (line.empty() || line[0] != '[') return false;
    const std::size_t close = line.find(']');
    if (close == std::string::npos) return false;
    // For "[body]x" the bracket closes at 5, and four characters from position 1 give "body".
    name = line.substr(1, close - 1);
    return true;
}

void copy_cut(char* field, const std::string& text)
{
    // At most 31 characters and the terminator are written, so the field must hold 32 bytes.
    // Longer text is cut.
    const std::size_t n = std::min<std::size_t>(text.size(), 31);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

int particle_kind(const std::string& word)
{
    if (strcasecmp(word.c_str(), "shockwave3d") == 0) return 3;
    if (strcasecmp(word.c_str(), "shockwave") == 0) return 2;
    if (strcasecmp(word.c_str(), "smoke") == 0) return 4;
    if (strcasecmp(word.c_str(), "sparks") == 0) return 5;
    return 0;
}

void set_gravity(ModelNode* node, float g)
{
    node->breakup_gravity = g;
    for (int i = 0; i < node->child_count; ++i)
        if (node->children[i]) set_gravity(node->children[i], g);
}

} // namespace

void model_start_breakup(ModelNode* model, float scale, float fall_acceleration)
{
    if (!model) return;
    // Scale and gravity come before StartBreakup, which reads both while it works out the parts'
    // start positions and speeds.
    model->SetScale(scale);
    // Every part falls, not only the root (which never flies): the flight reads each part's own factor.
    set_gravity(model, fall_acceleration);
    model->StartBreakup();
    // Without negative animation delays the lead is 0 and the fresh clock of 1 becomes -1. That is
    // below the lead yet not 0, which AdvanceBreakup takes as not running.
    if (model->breakup_clock >= model->breakup_lead) model->breakup_clock = model->breakup_lead - 1;
    // Frames count from 0, so the last valid one is total_frames - 1.
    if (model->total_frames > 0 && model->frame >= model->total_frames) model->frame = model->total_frames - 1;
}

ModelNode* ModelNode::StartBreakup()
{
    // The root gets no flight values; it stays as the frame the parts leave from.
    if (parent) {
        // 0 to 14999, compared in AdvanceBreakup with the parent's clock: the part comes loose
        // once that clock has passed it.
        breakup_threshold = game_rand() % 15000;
        breakup_spin_rate = float(game_rand() % 100 - 50);
        // Three separate statements fix the order of the draws. Inside one constructor call the
        // compiler could evaluate them in any order, and the same seed could give another axis.
        const int r1 = game_rand();
        const int r2 = game_rand();
        const int r3 = game_rand();
        breakup_spin_axis = Vector(float(r3), float(r2), float(r1));
        breakup_spin_axis.Normalize();
        // The start position is the offset from the parent, and its direction is also the way the
        // part flies off: outward.
        breakup_position = difference(world_corners[9], parent->world_corners[9]);
        breakup_velocity = breakup_position;
        breakup_velocity.Normalize();
        // Speed grows with the part's own box diagonal and with the model's scale.
        breakup_velocity.Scale(difference(box_max, box_min).Length() * scale);
        // When parts fall, BreakupFlight treats y = 0 as the ground. An offset below it is
        // mirrored upward, or the part would land at once.
        if (breakup_gravity != 0.0f && breakup_position.y < 0.0f) breakup_position.y = -breakup_position.y;
        breakup_segment_start = 0;
        DropAttachedEffect();
    }
    breakup_emitters_done = 0;
    // Finds the most negative delay among the node's picture tags; positive delays leave it at 0.
    // A delay of -3 gives a lead of 3000.
    std::int32_t lead = 0;
    for (ModelNodeTag* t = tags; t; t = t->next)
        if (t->kind == TAG_ANIMATE) lead = std::min(lead, t->anim_delay);
    // Any value but 0 marks the break-up as running.
    breakup_clock = 1;
    breakup_lead = -1000 * lead;
    breakup_base = breakup_lead + 1;
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->StartBreakup();
    return this;
}

void ModelNode::AdvanceBreakup(float amount)
{
    // A part waits for its parent's clock, which the parent has already advanced in this same
    // pass. While it waits, the return below also holds back its children, so a subtree stays
    // together until its top part comes loose.
    const bool active = (!parent || breakup_threshold < parent->breakup_clock) && breakup_clock != 0;
    if (!active) return;
    // Emitters are made on a part's first active step. The flag is set below even with the switch
    // off, so turning it on later in the break-up makes none for this part.
    if (render_switches[SWITCH_EXPLODING_CHILD_PARTICLE_FX] && parent && !breakup_emitters_done) {
        const char* mesh_name = GetMeshName();
        if (mesh_name && strncasecmp(mesh_name, "body", 4) == 0 && !breakup_emitter) {
            breakup_emitter = make_breakup_fireball(this);
            if (breakup_emitter) SpecialFxManager::Instance()->AddEmitter(breakup_emitter);
        }
        // The node keeps the pointer after registering the emitter, as drop_emitter later has to
        // unregister and delete it.
        if (!node_emitter) {
            node_emitter = make_node_emitter(this, 25, 1);
            if (node_emitter) SpecialFxManager::Instance()->AddEmitter(node_emitter);
        }
    }
    breakup_emitters_done = 1;
    // The fraction is cut off: an amount of 16.7 moves the clock by 16.
    breakup_clock += std::int32_t(amount);
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->AdvanceBreakup(amount);
}

Matrix ModelNode::BreakupFlight()
{
    // t counts from the start of the current flight segment, in thousands of clock units. Path,
    // spin angle and fade all use it, so they start from zero again after a landing.
    const float t = float(breakup_clock - breakup_segment_start) * 0.001f;
    Vector p = breakup_velocity;
    // A tenth of the stored speed is used: a speed of 50 covers 10 units by t = 2.
    p.Scale(t * 0.1f);
    p.Add(breakup_position);
    if (breakup_gravity != 0.0f) {
        // The fall grows with the square of t: a gravity of 10 at t = 5 lowers the part by 10 * 25
        // * 0.01 = 2.5.
        p.y -= breakup_gravity * t * t * 0.01f;
        if (!(p.y > 0.0f)) {
            // On landing the part is put just above the ground and a new segment starts from
            // there, with half the speed and half the spin. The matrix for this call still uses
            // the old t with the new spin rate.
            p.y = 0.00001f;
            breakup_position = p;
            breakup_segment_start = breakup_clock;
            breakup_velocity.Scale(0.5f);
            breakup_spin_rate *= 0.5f;
        }
    }
    Matrix flight;
    flight.RotateAxis(breakup_spin_axis, t * breakup_spin_rate);
    flight.SetTranslation(p);
    // The part fades linearly: t = 15 gives an alpha of 0.5, and from t = 30 on the clamp holds it
    // at 0.
    SetAlpha(std::clamp(1.0f - t / 30.0f, 0.0f, 1.0f), false);
    return flight;
}

void ModelNode::ResetEffects()
{
    // A clock of 0 stops AdvanceBreakup for this node. breakup_emitters_done is left alone, as
    // StartBreakup clears it.
    breakup_clock = breakup_threshold = breakup_base = breakup_segment_start = breakup_lead = 0;
    breakup_spin_rate = breakup_gravity = 0.0f;
    breakup_position = Vector(0.0f, 0.0f, 0.0f);
    breakup_velocity = Vector(0.0f, 0.0f, 0.0f);
    breakup_spin_axis = Vector(0.0f, 1.0f, 0.0f);
    DropAttachedEffect();
    alpha = 1.0f;
    for (ModelNodeTag* t = tags; t; t = t->next) t->spawned = 0;
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->ResetEffects();
    drop_emitter(breakup_emitter);
    drop_emitter(node_emitter);
}

int ModelNode::RemoveExplosionPoints()
{
    // Walking by the address of each link lets the first tag be removed like any other, with no
    // separate previous pointer.
    ModelNodeTag** link = &tags;
    while (*link) {
        ModelNodeTag* t = *link;
        // The match runs on the tag's text form, in all lower or all upper case. This node's tags
        // alone are searched.
        const std::string text = t->Format();
        if (t->kind == TAG_ANIMATE &&
            (text.find("xpl") != std::string::npos || text.find("XPL") != std::string::npos)) {
            *link = t->next;
            delete t;
            --tag_count;
        } else {
            link = &t->next;
        }
    }
    return 0;
}

int ModelNode::ReadExplosionPoints(std::istream& stream, const char* section, bool remove_first)
{
    // A read that reached the end leaves flags that would block further reading. Each node,
    // children included, scans the text again from the top.
    stream.clear();
    stream.seekg(0);
    std::string line, name;
    bool found = false;
    while (read_line(stream, line))
        if (header_name(line, name) && section && strcasecmp(name.c_str(), section) == 0) {
            found = true;
            break;
        }
    if (!found) return 1;
    // Old points go just once the section is known to exist, so a missing section returns 1 and
    // leaves the tags as they were. The bounds below are taken after the removal.
    if (remove_first) RemoveExplosionPoints();

    Vector tag_lo, tag_hi;
    GetTagWorldBounds(tag_lo, tag_hi);
    const Vector tag_extent = difference(tag_hi, tag_lo);
    // The mean of the three extents: 30, 60 and 90 give 60. It stands in for an empty size field.
    const float default_size = (std::fabs(tag_extent.x) + std::fabs(tag_extent.y) + std::fabs(tag_extent.z)) / 3.0f;

    while (read_line(stream, line)) {
        // An empty line, a new header or a leading space ends the section; a line starting with
        // ";" is a comment and is skipped.
        if (line.empty() || line[0] == '[' || line[0] == ' ') break;
        if (line[0] == ';') continue;
        std::size_t commas[4];
        std::size_t from = 0;
        int n = 0;
        // Four commas split the line into five fields. The fifth runs to the line's end, so the
        // tag text may hold commas of its own.
        for (; n < 4; ++n) {
            commas[n] = line.find(',', from);
            if (commas[n] == std::string::npos) break;
            from = commas[n] + 1;
        }
        if (n < 4) continue;
        const std::string mesh_field = line.substr(0, commas[0]);
        const std::string size_field = line.substr(commas[0] + 1, commas[1] - commas[0] - 1);
        const std::string effect_field = line.substr(commas[1] + 1, commas[2] - commas[1] - 1);
        const std::string centring = line.substr(commas[2] + 1, commas[3] - commas[2] - 1);
        const std::string tag_text = line.substr(commas[3] + 1);

        Vector lo = tag_lo, hi = tag_hi, o(0.0f, 0.0f, 0.0f);
        // A line without a mesh name belongs to the root, so the other nodes pass over it. A named
        // line applies to each node whose mesh name matches, ignoring case.
        if (mesh_field.empty()) {
            if (parent) continue;
        } else {
            const char* mesh_name = GetMeshName();
            if (!mesh_name || strcasecmp(mesh_name, mesh_field.c_str()) != 0) continue;
            GetMeshBounds(lo, hi);
            o = Vector::Lerp(lo, hi, 0.5f);
        }
        // x is left as it is: 0 for a root line, and already the middle of the box for a named
        // mesh.
        if (centring == "1") {
            o.y = (lo.y + hi.y) * 0.5f;
            o.z = (lo.z + hi.z) * 0.5f;
        }
        const float size = size_field.empty() ? default_size : float(std::atof(size_field.c_str()));
        const float h = size / 2.0f;

        ModelNodeTag tag;
        // The text is read as the parameters of a picture unless it names another kind.
        if (!tag.Parse(tag_text.c_str())) tag.Parse(("ANIMATE" + tag_text).c_str());
        tag.vector_count = 4;
        // The corners form a square of the given size, flat in the xz plane around o: a size of 10
        // at the origin puts them at x and z of plus or minus 5.
        tag.vectors[0] = Vector(o.x + h, o.y, o.z + h);
        tag.vectors[1] = Vector(o.x - h, o.y, o.z + h);
        tag.vectors[2] = Vector(o.x - h, o.y, o.z - h);
        tag.vectors[3] = Vector(o.x + h, o.y, o.z - h);
        tag.value = 0xFFFCFC54u;
        tag.size = 0.0f;
        // With two dots the field splits in three: "a.smoke.b" stores "a" in text2, "b" in text
        // and 4 in size. With fewer dots size stays 0 and both texts stay as parsed.
        const std::size_t dot1 = effect_field.find('.');
        const std::size_t dot2 = dot1 == std::string::npos ? dot1 : effect_field.find('.', dot1 + 1);
        if (dot2 != std::string::npos) {
            copy_cut(tag.text2, effect_field.substr(0, dot1));
            copy_cut(tag.text, effect_field.substr(dot2 + 1));
            tag.size = float(particle_kind(effect_field.substr(dot1 + 1, dot2 - dot1 - 1)));
        }
        AddTag(tag);
    }
    // Children read the same section from the same stream. Their results are not passed on.
    for (int i = 0; i < child_count; ++i)
        if (children[i]) children[i]->ReadExplosionPoints(stream, section, remove_first);
    return 0;
}
