// What a node's tags show at the end of its draw: pictures (textures, picture series, videos) on quads,
// explosion points during a break-up, contrail emitters, blinking lamps and flares, spot light flares;
// and the node's discharges and spark stream.
#include "models/tag_effects.h"

#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/resource_set.h"
#include "core/working_dir.h"
#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/particle_effects.h"
#include "effects/special_fx_manager.h"
#include "gfx/animated_textures.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/render/render_codes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace {

// The videos and picture series by picture name, shared by every tag that shows them.
std::map<std::string, std::unique_ptr<AviTexture>>& avi_textures()
{
    // Both tables are built on first use and hold their entries until free_tag_picture_tables
    // empties them, which has to happen while the graphics device still runs.
    static std::map<std::string, std::unique_ptr<AviTexture>> table;
    return table;
}
std::map<std::string, std::unique_ptr<TextureSequence>>& texture_sequences()
{
    static std::map<std::string, std::unique_ptr<TextureSequence>> table;
    return table;
}

constexpr int kFormatArgb = 21;

Vector middle(const Vector& a, const Vector& b)
{
    return a.Plus(b).Times(0.5f);
}

// Normalize works in place, so the argument is taken by value and the caller's vector keeps its
// length.
Vector unit(Vector v)
{
    v.Normalize();
    return v;
}

// The centre of the node's box: its own box below a root, the mesh box on a root.
Vector box_middle(const ModelNode& node)
{
    // A root without a mesh has no mesh box to use and falls back on its node box.
    if (node.parent || !node.mesh) return middle(node.box_min, node.box_max);
    return middle(Vector(node.mesh->box_min[0], node.mesh->box_min[1], node.mesh->box_min[2]),
                  Vector(node.mesh->box_max[0], node.mesh->box_max[1], node.mesh->box_max[2]));
}

// A lamp's blinking at `now`: lit for anim_delay ms, dark for anim_period ms, the phase following the
// clock from 0. Negative times count as 0, and a tag first seen late catches up by whole cycles.
void step_blink(ModelNodeTag& tag, std::uint32_t now)
{
    if (tag.anim_delay < 0) tag.anim_delay = 0;
    if (tag.anim_period < 0) tag.anim_period = 0;
    // A period of 0 means a steady lamp: DrawAviTexture does not look at anim_frame then. Leaving
    // here also keeps the cycle above 0, since it is a divisor below.
    if (tag.anim_period == 0) return;
    const std::int64_t cycle = std::int64_t(tag.anim_delay) + tag.anim_period;
    // For a lamp anim_first is the time of the next switch, not a frame number. With delay 200,
    // period 800, anim_first 0, a dark lamp and a clock of 2500, the skip moves next to 2000; the
    // loop then lights the lamp until 2200 and darkens it until 3000, where it stops.
    std::int64_t next = tag.anim_first;
    const std::int64_t clock = now;
    if (clock - next >= cycle) next += (clock - next) / cycle * cycle;
    // After the skip less than one cycle is left, and two passes add a whole cycle, so the loop
    // ends after a few passes.
    while (clock >= next) {
        if (tag.anim_frame) {
            next += tag.anim_period;
            tag.anim_frame = 0;
        } else {
            next += tag.anim_delay;
            tag.anim_frame = 1;
        }
    }
    tag.anim_first = std::int32_t(next);
}

// Decides once where the tag's picture comes from: a .tga, a picture series, a video, or nothing.
void resolve_source(ModelNodeTag& tag)
{
    // source_state is -1 while undecided, 0 for a .tga, 1 for a video, 2 for a picture series and
    // -2 when nothing was found. The sources are tried in the order .tga, series, video, and the
    // first hit wins.
    GfxDevice* g = gfx_device;
    const std::string name = tag.anim_name;
    const std::string tga = name + ".tga";
    if (ModelNode::FindModelFile(tga.c_str())) {
        // The handle is not kept; DrawAviTexture asks for the texture by the same name at every
        // draw.
        if (g) g->LoadTexture(tga.c_str(), kFormatArgb, 1, 0, 0);
        tag.source_state = 0;
        return;
    }
    auto& sequences = texture_sequences();
    if (sequences.count(name)) {
        tag.source_state = 2;
        return;
    }
    // The series is loaded outside the table and moved in on success. An entry made before a
    // failed load would be found by the count test above and pass for a usable series.
    auto scratch = std::make_unique<TextureSequence>();
    if (scratch->Load(name.c_str(), 30) == 0) {
        sequences[name] = std::move(scratch);
        tag.source_state = 2;
        return;
    }
    const std::string path = std::string(saved_working_dir ? saved_working_dir : ".") + "/gfx/avi/" + name + ".avi";
    // Videos are plain files of the game directory; names in model files are upper case.
    const std::string found = path_resolve_existing(path).string();
    // The file is opened just to learn whether it can be read; the video itself is opened below by
    // its name, not by this path.
    if (std::FILE* f = found.empty() ? nullptr : std::fopen(found.c_str(), "rb")) {
        std::fclose(f);
        // The entry stays in the table even when Open fails. That is why is_open is tested here
        // and again in DrawAviTexture, and why the next tag with this name tries to open it once
        // more.
        std::unique_ptr<AviTexture>& video = avi_textures()[name];
        if (!video) video = std::make_unique<AviTexture>();
        if (!video->is_open() && video->Open(name.c_str()) != 0) NullMessageSink::Log("Error initializing AVI");
        if (video->is_open()) {
            // The decoder is shared by name, but each tag keeps its own texture handle, made in
            // the size and format of the video. Without a device the handle is -1 and the tag ends
            // up without a picture.
            tag.avi_texture = g ? g->CreateTexture(video->width, video->height, tag.anim_name, video->texture_format, 1) : -1;
            if (tag.avi_texture < 0) {
                NullMessageSink::Log("Error creating AVI texture");
            } else {
                NullMessageSink::LogWithText("File opened", path.c_str());
                tag.source_state = 1;
            }
        }
    } else {
        NullMessageSink::LogWithText("Can't open file", name.c_str());
    }
    // Marks the search as done, so that a missing picture is not looked for again at every draw.
    if (tag.source_state == -1) tag.source_state = -2;
}

// Corners Q0..Q3 of the tag's quad in node space.
void quad_corners(const ModelNodeTag& tag, const Matrix& mv, Vector q[4])
{
    // Shape 0 takes the four stored corners as they are, but starts from the third, so the
    // texture's origin lies at vectors[2].
    const Vector* c = tag.vectors;
    if (tag.shape == 0) {
        q[0] = c[2], q[1] = c[3], q[2] = c[0], q[3] = c[1];
    } else if (tag.shape == 2) {
        // Shape 2 stands along the normal of the stored rectangle and turns about it towards the
        // viewer. The side from corner 0 to 3 gives its length along the normal, the side from 0
        // to 1 its width: sides of 4 and 2 put the corners 2 away along the normal and 1 across
        // it.
        const float a = c[3].Minus(c[0]).Length();
        const float b = c[1].Minus(c[0]).Length();
        const Vector centre = middle(c[0], c[2]);
        Matrix inverse;
        inverse.Inverse(mv);
        // The viewer sits at the origin of view space, so the inverse model-view matrix gives its
        // place in node space, where the corners are.
        const Vector eye = Vector(0.0f, 0.0f, 0.0f).TransformedBy(inverse);
        Vector n = c[1].Minus(c[0]).Cross(c[3].Minus(c[0]));
        // The width runs at right angles to both the normal and the line of sight, which turns the
        // broad side to the viewer.
        Vector w = n.Cross(centre.Minus(eye));
        n = unit(n).Times(a / 2.0f);
        w = unit(w).Times(b / 2.0f);
        q[0] = centre.Minus(n).Minus(w);
        q[1] = centre.Minus(n).Plus(w);
        q[2] = centre.Plus(n).Plus(w);
        q[3] = centre.Plus(n).Minus(w);
    } else {
        // The remaining shapes face the viewer squarely. A flare is centred on its first vector
        // and reaches tag.size to each side, so its edge is twice the size; other kinds take
        // centre and extent from the stored rectangle.
        Vector centre;
        float h;
        if (tag.kind == TAG_FLARE) {
            centre = c[0];
            h = tag.size;
        } else {
            centre = middle(c[0], c[2]);
            h = c[0].Minus(centre).Length() / 1.14142f;
        }
        // The first two columns of the model-view matrix are the screen's right and up directions
        // seen from node space. Scaling them to unit length first keeps a scaled model from
        // changing the size of the quad.
        const Vector r = unit(Vector(mv.m[0][0], mv.m[1][0], mv.m[2][0])).Times(h);
        const Vector u = unit(Vector(mv.m[0][1], mv.m[1][1], mv.m[2][1])).Times(h);
        q[0] = centre.Plus(u).Plus(r);
        q[1] = centre.Plus(u).Minus(r);
        q[2] = centre.Minus(u).Minus(r);
        q[3] = centre.Minus(u).Plus(r);
    }
}

// Sizes outside 2 to 5 give no effect, and a failed allocation returns null in the same way, so
// the caller has one case to handle. The new effect is in no list yet; the caller must add it.
ParticleEffect* make_explosion_effect(int size, const Vector& at)
{
    switch (size) {
    case 2:
        return new (std::nothrow) ShockWaveEffect(at, nullptr, 0, "shock7.tga", 7);
    case 3:
        return new (std::nothrow) ShockWave3DEffect(at, nullptr, 0, "shock7.tga", 11);
    case 4:
        return new (std::nothrow) SmokeEffect(1, at, nullptr, 0, "particle_smoke1.tga", 2);
    case 5:
        return new (std::nothrow) SparksEffect(1, at, nullptr, 0, "particle_fire1.tga", 1);
    default:
        return nullptr;
    }
}

} // namespace

// Tags are not told: one that was resolved to a series or a video finds no entry afterwards and
// draws no picture.
void free_tag_picture_tables()
{
    for (auto& [name, sequence] : texture_sequences())
        if (sequence) sequence->Release();
    texture_sequences().clear();
    avi_textures().clear();
}

bool ModelNode::FindModelFile(const char* file_name)
{
    // The main archive is asked first and the fallback archive when the main one has no such file.
    // A null or empty name counts as not found.
    if (!file_name || !*file_name) return false;
    return resource_find_load(archive_main, file_name) || resource_find_load(archive_fallback, file_name);
}

// The node's world and view matrices must be current on the device when this is called, since they
// are read from there for all tags. The effects argument holds back just the one-time effects of
// explosion points.
int ModelNode::SpawnEffect(bool effects)
{
    if (!gfx_device) return 0;
    GfxDevice& g = *gfx_device;
    g.PushState(kStateLighting, 0);
    g.PushState(kStateCullMode, kCullNone);
    // Pushing a state with its present value saves it, so whatever drawing the tags changes is
    // undone by the pops at the end, which run in reverse order.
    g.PushState(kStateAlphaBlend, g.GetState(kStateAlphaBlend));
    g.PushState(kStateSrcBlend, g.GetState(kStateSrcBlend));
    g.PushState(kStateDestBlend, g.GetState(kStateDestBlend));
    g.PushState(kStateZWrite, g.GetState(kStateZWrite));
    Matrix mwm, wvm;
    g.GetMWM(mwm);
    g.GetWVM(wvm);
    const Matrix mv = gfx_matrix_multiply(mwm, wvm);

    for (ModelNodeTag* tag = tags; tag; tag = tag->next) {
        switch (tag->kind) {
        case TAG_ANIMATE:
        case TAG_SINGLEFRAME: {
            if (tag->anim_repeat == -1) {
                // A repeat of -1 runs without end on the shared tick count, so tags with equal
                // ranges stay in step. The last frame is exclusive: with first 10, last 14 and
                // tick 7 the frame is 7 % 4 + 10 = 13. An empty range would divide by zero and
                // shows its first frame.
                const std::uint32_t span = std::uint32_t(tag->anim_last - tag->anim_first);
                tag->anim_frame = span == 0 ? tag->anim_first
                                            : std::int32_t(std::uint32_t(tick_count) % span + std::uint32_t(tag->anim_first));
                DrawAviTexture(tag, mv, true);
                break;
            }
            // An explosion point: it shows only in its window of the node's break-up.
            if (breakup_clock == 0) break;
            // The window is counted in whole thousands of the break-up clock. With delay 2, a
            // range of 0 to 3 and repeat 2 the tag shows while s is 2 to 8, both ends included; a
            // repeat of 0 or less counts as 1.
            const std::int32_t s = (breakup_clock - breakup_base) / 1000;
            if (s < tag->anim_delay) break;
            const std::int32_t n = tag->anim_repeat > 0 ? tag->anim_repeat : 1;
            if (s > (tag->anim_last - tag->anim_first) * n + tag->anim_delay) break;
            // The tag makes one emitter at most, because finished, set when the emitter has died,
            // stops a second. The manager gets it as well and is later asked to retire it.
            if (!tag->emitter && !tag->finished) {
                tag->emitter = ORVAX_CHECK_ALLOC(new (std::nothrow) FireballEmitter(this, tag, 1));
                SpecialFxManager::Instance()->AddEmitter(tag->emitter);
            }
            bool picture = true;
            // The tag is marked as spawned when its effect is due, even if its size yields none. A
            // draw without effects leaves the mark alone, so a later draw can still spawn it.
            if (tag->size != 0.0f && !tag->spawned && effects) {
                tag->spawned = 1;
                const int size = int(tag->size);
                if (ParticleEffect* effect = make_explosion_effect(size, box_middle(*this))) {
                    effect_list.Add(effect);
                    effect->ReadDefinition(tag->text2, tag->text);
                    effect->transform.SetParentNode(this);
                    tag->effect = effect;
                    effect->SetHolder(tag->effect);
                }
                if (tag->size > 3.0f) picture = false;
            }
            if (picture) DrawAviTexture(tag, mv, true);
            break;
        }
        case TAG_CONTRAIL:
            QueueEffect(tag, mv);
            break;
        case TAG_STROBE:
        case TAG_FLARE:
            DrawAviTexture(tag, mv, true);
            break;
        case TAG_SPOTLIGHT:
            if (tag_effects_on) {
                // The light is made at the first draw with tag effects on and kept by the tag. It
                // sits at the first vector and points towards the second.
                if (!tag->effect) {
                    LightSettings s;
                    s.light_direction = tag->vectors[1].Minus(tag->vectors[0]);
                    s.cone_angle = tag->cone_angle;
                    s.light_range = tag->spot_value;
                    s.light_colour = tag->value;
                    s.make_light = tag->spot_flag != 0;
                    auto* light =
                        ORVAX_CHECK_ALLOC(new (std::nothrow) LightEffect(tag->vectors[0], &s, 0, "flare3.bmp", 9));
                    effect_list.Add(light);
                    light->transform.SetParentNode(this);
                    tag->effect = light;
                    light->SetHolder(tag->effect);
                }
            } else if (tag->effect) {
                effect_list.Remove(tag->effect);
                // Without clearing the pointer, switching tag effects on again would take the
                // removed light for a live one and make no new one.
                tag->effect = nullptr;
            }
            break;
        default:
            break;
        }
    }

    if (electricity_on) SpawnElectricity();
    if (stream_on) EmitStream();

    g.PopState(kStateZWrite);
    g.PopState(kStateDestBlend);
    g.PopState(kStateSrcBlend);
    g.PopState(kStateAlphaBlend);
    g.PopState(kStateCullMode);
    g.PopState(kStateLighting);
    return 0;
}

int ModelNode::QueueEffect(ModelNodeTag* tag, const Matrix& model_view)
{
    // A contrail tag whose emitter has not been made yet draws nothing; this function does not
    // make one.
    if (!tag || !tag->emitter || !gfx_device) return 0;
    gfx_device->QueueViewportEffect(gfx_device->current_viewport, model_view, tag->emitter);
    if (!tag->emitter->IsAlive()) {
        SpecialFxManager::Instance()->RetireEmitter(tag->emitter);
        tag->finished = 1;
    }
    return 0;
}

int ModelNode::DrawAviTexture(ModelNodeTag* tag, const Matrix& model_view, bool)
{
    if (!tag || !gfx_device) return 0;
    GfxDevice& g = *gfx_device;

    // A tag with an emitter shows the emitter instead of its picture.
    if (ExplosionEmitter* e = tag->emitter) {
        // In viewport 1 the emitter is drawn at once, with its skip flag lowered just for this
        // call. In other viewports its matrix is captured and its vertices are built, without a
        // draw here.
        if (g.current_viewport == 1) {
            e->skip_next_draw = false;
            e->Draw();
            e->skip_next_draw = true;
        } else {
            e->CaptureWorldMatrix();
            e->BuildVertices();
        }
        if (!e->IsAlive()) {
            SpecialFxManager::Instance()->RetireEmitter(e);
            tag->finished = 1;
        }
        return 0;
    }

    if (tag->source_state == -1) resolve_source(*tag);

    const bool lamp = tag->kind == TAG_STROBE || tag->kind == TAG_FLARE;
    int texture = -1;
    if (lamp) {
        // A lamp's texture is named by tag->text, while the other kinds go by anim_name. Its
        // blinking follows the millisecond clock, not the tick count.
        texture = g.LoadTexture(tag->text, kFormatArgb, 0, 0, 0);
        step_blink(*tag, platform_clock_ms());
        if (tag->anim_period != 0 && !tag->anim_frame) return 0; // dark
    } else if (tag->source_state == 0) {
        texture = g.LoadTexture((std::string(tag->anim_name) + ".tga").c_str(), kFormatArgb, 1, 0, 0);
    } else if (tag->source_state == 2) {
        const auto it = texture_sequences().find(tag->anim_name);
        // Frame is asked for one more than anim_frame, so frame 0 of the tag is number 1 of the
        // series.
        if (it != texture_sequences().end() && it->second) texture = it->second->Frame(tag->anim_frame + 1, false);
    } else if (tag->source_state == 1 && tag->avi_texture >= 0) {
        const auto it = avi_textures().find(tag->anim_name);
        if (it != avi_textures().end() && it->second && it->second->is_open()) {
            // The current frame is copied into the tag's own texture, so tags sharing a video can
            // show different frames of it.
            it->second->CopyFrame(tag->avi_texture, tag->anim_frame, false);
            tag->avi_frame_shown = tag->anim_frame;
            texture = tag->avi_texture;
        } else {
            NullMessageSink::Log("Attempt to use uninitalized AVI texture");
        }
    }

    // A negative source_state also stops a lamp, even when its texture was loaded.
    if (texture < 0 || tag->source_state < 0) {
        // The cycle ends before the frame that gave no picture.
        if (tag->anim_frame != 0) {
            // If frame 12 of a range 0 to 20 fails, the last frame becomes 11 and the next cycle
            // runs over 0 to 10. The end is held at least one above the start, so that the span in
            // SpawnEffect stays positive.
            tag->anim_last = tag->anim_frame - 1;
            tag->anim_frame = 0;
            if (tag->anim_last <= tag->anim_first) tag->anim_last = tag->anim_first + 1;
        }
        return 0;
    }

    g.SetTexture(texture, 0);
    if (lamp) {
        g.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
        g.SetTextureStageState(0, kTssAlphaOp, kTopSelectArg2);
        g.SetTextureStageState(0, kTssAlphaArg1, kTaTexture);
    }

    Vector q[4];
    quad_corners(*tag, model_view, q);

    // An opaque tag writes depth and is not blended, a lamp that is not opaque does both, and
    // other pictures blend without writing depth, so they do not hide what is drawn behind them
    // later.
    const bool depth_write = tag->opaque || lamp;
    const bool blend = !tag->opaque;

    float uv[8] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    if (tag->source_state == 0 && tag->kind == TAG_ANIMATE) {
        // A .tga of an animated tag is a sheet of 4 by 4 cells, read row by row. Frame 6 starts at
        // u 0.5, v 0.25, and frame 16 is back at the first cell. A single-frame tag shows the
        // whole picture.
        const float a = float(tag->anim_frame % 4) * 0.25f;
        const float b = float((tag->anim_frame / 4) % 4) * 0.25f;
        const float s = 0.25f;
        const float cell[8] = {a, b, a + s, b, a + s, b + s, a, b + s};
        std::copy(cell, cell + 8, uv);
    }

    // The corners are in node space, so the quad is queued with the world matrix; the model-view
    // matrix served just to turn it.
    Matrix mwm;
    g.GetMWM(mwm);
    g.QueueQuad(mwm, texture, blend, depth_write, q, uv);
    return 0;
}
