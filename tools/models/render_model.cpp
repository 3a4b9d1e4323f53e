/*
 * Draws a model into an off-screen picture and records, as text lines, which programs, glow steps
 * and particle effects the drawing used. Open makes the device, loads the model and derives the
 * view matrix and depth range; Frame then draws with those and reads the pixels back; Close undoes
 * the global changes to the light and the clock. While Frame draws, hooks in the drawing code call
 * the trace functions here, which append to the frame that `tracing` points at. The shader
 * manager, scene light, clock and `gfx_device` are shared by the whole process, so two open
 * renderers would disturb each other.
 */
#include "tools/models/render_model.h"

#include "core/frame_state.h"
#include "core/game_random.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "effects/scene_lighting.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "gfx/shader_program.h"
#include "gfx/sky_cube.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "models/skinned_mesh_renderer.h"
#include "models/tag_effects.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "platform/image/pixel_format.h"
#include "platform/image/png_codec.h"
#include "platform/render/render_codes.h"
#include "platform/render/render_pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The frame whose materials the mesh drawing reports to.
RenderModelFrame* tracing = nullptr;

// The pointer is borrowed from the manager. It is null for an empty program slot or a role outside
// the switch, and trace_material then prints "none".
const ShaderProgram* role_program(const ShaderManager& m, MeshRole role)
{
    switch (role) {
    case MeshRole::Pos:
        return m.pos.get();
    case MeshRole::Dlight:
        return m.dlight.get();
    case MeshRole::DlightSpec:
        return m.dlight_spec.get();
    case MeshRole::EnvmapBase:
        return m.envmap.get();
    case MeshRole::EnvmapSpec:
        return m.envmap_spec.get();
    case MeshRole::Planet:
        return m.planet.get();
    case MeshRole::SpecularAdd:
        return m.specular_add.get();
    case MeshRole::SpecularAddSpec:
        return m.specular_add_spec.get();
    }
    return nullptr;
}

void trace_material(const MeshDrawTrace& t)
{
    if (!tracing) return;
    const ShaderProgram* p = role_program(*ShaderManager::Instance(), t.role);
    const char* glow = t.glow == MeshGlow::Queued ? "queued" : t.glow == MeshGlow::DrawnAtOnce ? "at-once" : "none";
    // The specular-add roles are an extra pass over a material, so this label replaces whatever
    // glow state the trace carries.
    if (t.role == MeshRole::SpecularAdd || t.role == MeshRole::SpecularAddSpec) glow = "specular-add pass";
    tracing->materials.push_back(
        render_model_material_line(t.mesh->name, t.material, p ? p->file_name : std::string("none"), glow));
}

// Written by trace_constant during a dissolve draw and read by Frame when it prints the dissolve
// line. If the constant is set several times, the last value stays.
float traced_entropy = 0.0f;

void trace_constant(ShaderTable, const char* name, const float* values, int count)
{
    if (count >= 1 && std::string(name) == "entropy") traced_entropy = values[0];
}

// Every node of the tree in the pose the options ask for.
void set_fraction(ModelNode& node, float fraction)
{
    node.frame_fraction = fraction;
    for (int i = 0; i < node.ChildCount(); ++i)
        if (ModelNode* child = node.GetChild(i)) set_fraction(*child, fraction);
}

void trace_glow(const ShaderManager::GlowPassRecord& r)
{
    if (!tracing) return;
    // Indexed directly by the record's pass, so the pass must be 0, 1 or 2.
    static const char* const passes[] = {"none", "standard", "high quality"};
    tracing->glow.push_back(std::string("glow pass ") + passes[r.pass]);
    if (r.pass == 0) return;
    tracing->glow.push_back("first blur " + r.first_blur);
    tracing->glow.push_back("second blur " + r.second_blur);
    // The 2.5 is fixed text chosen by the flag, not a number read from the record.
    tracing->glow.push_back(std::string("BlurIntensity ") + (r.blur_intensity_set ? "set 2.5" : "not set"));
    std::string stages = "glow target on stages";
    for (int s : r.glow_target_stages) stages += " " + std::to_string(s);
    tracing->glow.push_back(stages);
}

Vector min_of(const Vector& a, const Vector& b)
{
    return Vector(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}
Vector max_of(const Vector& a, const Vector& b)
{
    return Vector(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

} // namespace

// Built for row vectors: the axes stand in the columns and the translation in the last row. The
// fourth column stays as the Matrix constructor leaves it. `eye` and `at` must differ and `up`
// must not be parallel to the view direction, since otherwise a zero vector would be normalized.
Matrix look_at_lh(const Vector& eye, const Vector& at, const Vector& up)
{
    Vector z = at.Minus(eye);
    z.Normalize();
    Vector x = up.Cross(z);
    x.Normalize();
    const Vector y = z.Cross(x);
    Matrix m;
    m.m[0][0] = x.x, m.m[0][1] = y.x, m.m[0][2] = z.x;
    m.m[1][0] = x.y, m.m[1][1] = y.y, m.m[1][2] = z.y;
    m.m[2][0] = x.z, m.m[2][1] = y.z, m.m[2][2] = z.z;
    // Moves the eye to the origin of view space. With the eye at (0,0,-5) looking at the origin, z
    // is (0,0,1) and this row's third entry is 5, so the target lands 5 units ahead.
    m.m[3][0] = -x.Dot(eye);
    m.m[3][1] = -y.Dot(eye);
    m.m[3][2] = -z.Dot(eye);
    return m;
}

std::string render_model_material_line(const std::string& node, int material, const std::string& program,
                                       const char* glow)
{
    // Longer lines are cut at 511 characters; snprintf still terminates them.
    char line[512];
    std::snprintf(line, sizeof line, "%s material %d %s glow %s", node.c_str(), material, program.c_str(), glow);
    return line;
}

bool write_png_file(const std::string& path, const std::vector<std::uint8_t>& bgra, int width, int height)
{
    // The sizes are widened before multiplying so the product is not computed in int. A 320x240
    // picture needs 307200 bytes, and extra bytes are accepted. A frame whose read-back failed has
    // width 0 and is refused here.
    if (width <= 0 || height <= 0 || bgra.size() < std::size_t(width) * std::size_t(height) * 4) return false;
    const std::vector<std::uint8_t> png = png_encode(bgra.data(), width, height, 0, false);
    return !png.empty() && write_file_atomic(path, png);
}

ModelRenderer::ModelRenderer() = default;

ModelRenderer::~ModelRenderer()
{
    Close();
}

bool ModelRenderer::Open(const char* model_name, const RenderModelOptions& options, std::string& error)
{
    // A repeated Open must close first: Close puts the earlier light back and sets the real clock,
    // so doing it later would undo the next lines and save the wrong light.
    Close();
    options_ = options;
    platform_clock_set_manual(options.time_ms);
    saved_light_ = SceneLighting::Instance()->light_direction;

    device_ = std::make_unique<GfxDevice>(0);
    gfx_device = device_.get();
    ShaderManager::RegisterDeviceClient();
    device_->SetDisplaySettings(1, options.width, options.height, 32, 2, 0);
    // From here on a failure goes through Close, which restores the light and clock because
    // `device_` is already set.
    if (device_->Create(nullptr) != 1 || !device_->render()) {
        const char* why = device_->GetLastErrorText();
        error = std::string("no graphics device: ") + (why && *why ? why : "unknown");
        Close();
        return false;
    }

    device_->default_texture_format = kFormatA8R8G8B8;
    ShaderManager::Instance()->SetTextureFiltering(options.texture_filtering);
    if (options.quality >= 0) ShaderManager::Instance()->SetQuality(options.quality);
    ShaderManager::Instance()->SetEnvironmentMapping(options.environment_mapping);

    model_.reset(ModelNode::CreateFromFile(model_name, nullptr, false));
    if (!model_ || !model_->GetMesh()) {
        error = std::string("model ") + model_name + " not found or not readable";
        Close();
        return false;
    }

    // The camera: the given one, or the root's box framed from in front, to the left and above.
    const Vector lo = min_of(model_->box_min, model_->box_max), hi = max_of(model_->box_min, model_->box_max);
    const Vector centre = Vector::Lerp(lo, hi, 0.5f);
    // Half the box diagonal, the radius of a sphere around the box. The floor keeps the distances
    // and the depth range above zero for a box that is a single point.
    const float radius = std::max(hi.Minus(lo).Length() * 0.5f, 0.001f);
    Vector eye = options.eye, at = options.at;
    if (!options.camera_given) {
        // Back along the view direction until every corner of the box is inside the picture.
        Vector direction(-1.0f, 0.7f, 1.3f);
        direction.Normalize();
        at = centre;
        // Only the rotation part is used below, so the eye's provisional distance of one unit does
        // not matter.
        const Matrix turn = look_at_lh(centre.Plus(direction), centre, options.up);
        // The factor turns degrees into radians. At 60 degrees tan_y is about 0.577, and for
        // 320x240 tan_x is about 0.770.
        const float tan_y = std::tan(options.fov * 0.5f * 0.017453292f);
        const float tan_x = tan_y * float(options.width) / float(std::max(options.height, 1));
        float distance = 0.0f;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of `i` pick the low or high side of each axis: i = 5 gives hi.x,
            // lo.y, hi.z.
            const Vector corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            const Vector d = corner.Minus(centre);
            // The corner in view axes, relative to the centre.
            const float x = d.x * turn.m[0][0] + d.y * turn.m[1][0] + d.z * turn.m[2][0];
            const float y = d.x * turn.m[0][1] + d.y * turn.m[1][1] + d.z * turn.m[2][1];
            const float z = d.x * turn.m[0][2] + d.y * turn.m[1][2] + d.z * turn.m[2][2];
            // From distance d the corner has depth d + z and fits when |x| <= (d + z) * tan_x, so
            // d must be at least |x| / tan_x - z; y works alike. With tan_x 0.77, x = 1.54 and z =
            // -1 need d = 3. The largest need of the eight corners wins.
            distance = std::max({distance, std::fabs(x) / tan_x - z, std::fabs(y) / tan_y - z});
        }
        // The 8 percent leaves a margin around the model, and the lower limit keeps the eye off
        // the centre.
        eye = centre.Plus(direction.Times(std::max(distance * 1.08f, radius * 0.1f)));
    }
    view_ = look_at_lh(eye, at, options.up);
    const float distance = eye.Minus(centre).Length();
    // Depth range fitted around the sphere, to spend depth precision on the model. Distance 10 and
    // radius 2 give 7.6 to 13. With the eye inside the sphere the first term can go negative, so
    // the floor takes over: distance 1 and radius 2 give 0.01 to 4.
    near_ = std::max(distance - radius * 1.2f, std::max(distance * 0.01f, 0.01f));
    far_ = distance + radius * 1.5f;

    if (options.light_given) {
        SceneLighting::Instance()->SetDirection(options.light);
    } else {
        SceneLighting::Instance()->SetDirection(Vector(0.5f, -1.0f, -0.7f));
    }

    if (!options.sky.empty()) {
        sky_ = std::make_unique<SkyCube>(10.0f, 0xffffffu);
        sky_->Load(options.sky.c_str(), ".tga", kFormatA8R8G8B8);
        sky_->SetMatrix(view_);
    }
    return true;
}

// An unknown sequence name leaves the model as it is, without an error; the caller has to check
// the name if it matters.
void ModelRenderer::pose(ModelNode& model)
{
    const int index = model.FindSequence(options_.sequence.c_str());
    if (index < 0) return;
    model.PlaySequence(index, 1);
    model.SetSequenceFrame(options_.frame);
    // Each node holds its own fraction, so it has to reach the whole tree before the matrices are
    // updated.
    set_fraction(model, options_.blend);
    // The children take their keyframes; a step of no time keeps the pose.
    model.UpdateMatrices(0.0f);
}

// Returns an empty frame when nothing is open. Global hooks are set and cleared along the way, so
// no return may be added between setting `tracing` and clearing it.
RenderModelFrame ModelRenderer::Frame()
{
    RenderModelFrame frame;
    if (!device_ || !model_) return frame;
    GfxDevice& g = *device_;
    ShaderManager& shaders = *ShaderManager::Instance();

    Viewport v;
    v.width = options_.width;
    v.height = options_.height;
    v.field_of_view = options_.fov;
    v.near_distance = near_;
    v.far_distance = far_;
    g.SetViewport(0, v);
    g.SelectViewport(0);
    g.BeginScene();
    const std::uint32_t black = 0xff000000u;
    g.SetClearValue(1, &black);
    g.Clear(kClearTarget | kClearZBuffer | kClearStencil);
    g.SetState(kStateFogEnable, 0);
    g.SetState(kStateLighting, 0);
    g.SetState(kStateZEnable, 1);
    g.SetState(kStateZWrite, 1);
    g.SetState(kStateZFunc, kCmpLessEqual);

    if (sky_) {
        // The sky's own depth range, whatever the model's size.
        g.PushPM();
        g.SetPerspective(options_.fov, 1.0f, 100.0f);
        // With depth test and depth writes off, the sky leaves the depth buffer cleared and the
        // model drawn afterwards covers it.
        g.PushState(kStateZEnable, 0);
        g.PushState(kStateZWrite, 0);
        sky_->Draw();
        g.PopState(kStateZWrite);
        g.PopState(kStateZEnable);
        g.PopPM();
    }

    // Entries left from earlier drawing would otherwise be counted in this frame.
    shaders.ClearQueues();
    g.LoadIdentityMWM();
    g.SetWVM(view_);
    if (options_.prepare) options_.prepare(*model_);
    if (options_.tick >= 0) tick_count = options_.tick;
    // The arc is seeded and switched on only while it is off, so a later frame lets it run on. The
    // electricity below reseeds on every frame, and with both options its seed replaces the arc's.
    if (options_.arc && !model_->bolt_arc_on) {
        game_srand(options_.arc_seed);
        model_->SetBoltArc(true);
    }
    if (options_.electricity) {
        game_srand(options_.electricity_seed);
        model_->SetElectricity(true);
    }
    // Marks where this frame's own effects begin; the listing loop starts at this index so that
    // older effects are left out.
    const std::size_t effects_before = effect_list.Count();
    if (!options_.sequence.empty()) pose(*model_);
    tracing = &frame;
    mesh_draw_trace = trace_material;
    const int lighting = model_lighting;
    model_lighting = options_.model_lighting;
    Mesh* root_mesh = model_->GetMesh();
    // A dissolve asked for on a root that is not skinned is ignored and the model is drawn
    // normally.
    const bool dissolving = options_.dissolve >= 0.0f && root_mesh && root_mesh->skinned;
    if (dissolving) {
        ShaderManager::constant_trace = trace_constant;
        g.PushMWM();
        // This path bypasses the model's own Draw, so the world matrix and the vertex animation
        // have to be applied here before the mesh is drawn.
        g.MultMWM(model_->world_tm);
        root_mesh->AnimateVertices(model_->frame, model_->next_frame, model_->frame_fraction);
        root_mesh->DrawSkinnedDissolve(options_.dissolve);
        g.PopMWM();
        ShaderManager::constant_trace = nullptr;
    } else {
        model_->Draw(true, true, 0.0f, options_.opaque);
    }
    if (options_.tick >= 0)
        g.DrawQueuedQuads();
    else
        g.ForgetQueuedQuads();
    for (std::size_t i = effects_before; i < effect_list.Count(); ++i) {
        const ParticleEffect& e = *effect_list.Effects()[i];
        char line[160];
        std::snprintf(line, sizeof line, "effect kind %d texture %s at %.2f,%.2f,%.2f", e.kind,
                      e.texture_name.c_str(), double(e.transform.offset.x), double(e.transform.offset.y),
                      double(e.transform.offset.z));
        frame.effects.push_back(line);
    }
    model_lighting = lighting;
    mesh_draw_trace = nullptr;
    if (root_mesh && root_mesh->skinned) {
        const SkinnedMeshRenderer& r = *SkinnedMeshRenderer::Instance();
        char line[160];
        std::snprintf(line, sizeof line, "skinned program %s bones %d%s",
                      r.last_program ? r.last_program->file_name.c_str() : "none", r.last_bone_count,
                      r.palette ? " palette" : "");
        frame.skinned.push_back(line);
        if (dissolving) {
            // Both references come from the same dissolve amount and differ only in the scale
            // passed in, 255 or 2048.
            std::snprintf(line, sizeof line, "dissolve %.3f entropy %.3f alpha-ref renderer %u mesh %u",
                          double(options_.dissolve), double(traced_entropy),
                          SkinnedMeshRenderer::alpha_reference(options_.dissolve, 255.0f),
                          SkinnedMeshRenderer::alpha_reference(options_.dissolve, 2048.0f));
            frame.skinned.push_back(line);
        }
    }
    // Runs after the model, whose drawing fills the queues, and before they are cleared. `tracing`
    // must still be set, or trace_glow drops its lines.
    if (options_.glow) {
        ShaderManager::glow_observer = trace_glow;
        shaders.DrawFullScreenGlow();
        ShaderManager::glow_observer = nullptr;
    }
    // `frame` is a local object, so the pointer must not outlive this call.
    tracing = nullptr;
    g.EndScene();

    // The counts must be taken before ClearQueues empties the queues.
    frame.occluders = shaders.occluder_items.size();
    frame.glow_materials = shaders.glow_material_items.size();
    frame.glow_callbacks = shaders.glow_callback_items.size();
    frame.beam_nodes = shaders.beam_node_items.size();
    shaders.ClearQueues();

    RenderDevice& r = *g.render();
    read_back_buffer_bgra(r, frame.width, frame.height, frame.bgra);
    return frame;
}

void read_back_buffer_bgra(RenderDevice& r, int& width, int& height, std::vector<std::uint8_t>& bgra)
{
    SurfaceHandle back;
    // No surface was obtained on this path, so there is nothing to release.
    if (render_failed(r.GetBackBuffer(&back))) return;
    SurfaceDesc desc;
    r.GetSurfaceDesc(back, &desc);
    LockedRect locked;
    if (render_ok(r.LockRect(back, nullptr, &locked, kLockReadOnly))) {
        const auto bpp = std::size_t(pixel_format_bytes_per_pixel(desc.format));
        width = int(desc.width);
        height = int(desc.height);
        bgra.resize(std::size_t(desc.width) * desc.height * 4);
        for (std::uint32_t y = 0; y < desc.height; ++y)
            for (std::uint32_t x = 0; x < desc.width; ++x) {
                // Rows are stepped by the surface's pitch, which can exceed width times pixel
                // size, while the output is packed without gaps.
                const std::uint32_t argb = render_unpack_pixel(
                    desc.format, static_cast<const std::uint8_t*>(locked.bits) + y * locked.pitch + x * bpp);
                std::uint8_t* out = &bgra[(std::size_t(y) * desc.width + x) * 4];
                // Lowest byte first turns ARGB into B, G, R, A: 0xff102030 is stored as 30, 20,
                // 10, ff.
                for (int c = 0; c < 4; ++c) out[c] = std::uint8_t(argb >> (8 * c));
            }
        r.UnlockRect(back);
    }
    // Reached after a failed lock too, so the surface is released on both paths.
    r.Release(back);
}

// Can be called repeatedly: without a device the globals are left alone. The model and sky go
// first, while the device still exists.
void ModelRenderer::Close()
{
    model_.reset();
    sky_.reset();
    if (device_) {
        free_tag_picture_tables();
        ShaderManager& m = *ShaderManager::Instance();
        m.ClearQueues();
        m.ReleaseShaders();
        m.Release();
        device_->Shutdown();
        device_.reset();
        gfx_device = nullptr;
        SceneLighting::Instance()->SetDirection(saved_light_);
        platform_clock_set_real();
    }
}
