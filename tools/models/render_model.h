#pragma once
// Draws a model file as the game draws it, into a picture: a graphics device of its own (OpenGL through
// SDL, headless with SDL_VIDEODRIVER=offscreen), the shader manager as its client, the model loaded from
// the model sets of the resource sets already set up (a game directory's qxsetup.ini, or a test's
// folders), a camera written in model units and axes. orvax-tool render-model and the reference
// pictures of the tests both draw through it.
#include "core/matrix.h"
#include "core/vector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GfxDevice;
class RenderDevice;
class ModelNode;
class SkyCube;

// Reads the device's back buffer as B, G, R, A bytes, rows top down; leaves the outputs as they are when
// the buffer cannot be had or locked.
void read_back_buffer_bgra(RenderDevice& r, int& width, int& height, std::vector<std::uint8_t>& bgra);

struct RenderModelOptions {
    int width = 320;
    int height = 240;
    // The camera, in model units and axes; without one the root box is framed from front-left-above.
    bool camera_given = false;
    Vector eye{0.0f, 0.0f, 0.0f};
    Vector at{0.0f, 0.0f, 0.0f};
    Vector up{0.0f, 1.0f, 0.0f};
    float fov = 60.0f; // vertical, degrees
    std::uint8_t opaque = 1;
    // A sky cube drawn behind the model and registered as the environment map; empty: none.
    std::string sky;
    // The millisecond clock while drawing.
    std::uint32_t time_ms = 0;
    // Where the scene light travels; without one, down and away from the default eye.
    bool light_given = false;
    Vector light{0.0f, 0.0f, 0.0f};
    // The graphics options the game takes from its settings.
    int texture_filtering = 0;
    bool environment_mapping = true;
    // The shader manager's quality level 0..2; -1 keeps the one it has.
    int quality = -1;
    // The full-screen glow over the model, from what its drawing queued.
    bool glow = false;
    // Called with the loaded model before each frame (debug boxes and the like).
    std::function<void(ModelNode&)> prepare;
    // The pose: a sequence by name, placed at a frame of it, `blend` of the way to the next one.
    std::string sequence;
    int frame = 0;
    float blend = 0.0f;
    // 0 draws every material with the plain position program and skinned meshes unlit.
    int model_lighting = 1;
    // Below 0: a normal draw; else a skinned root is drawn dissolving by this amount.
    float dissolve = -1.0f;
    // 0 or more: the animation tick the tags' pictures follow, and their quads are drawn; below 0 the
    // quads the tags queue are dropped.
    int tick = -1;
    // The bolt arc over the model, with the game generator seeded first; the discharges likewise.
    bool arc = false;
    std::uint32_t arc_seed = 0;
    bool electricity = false;
    std::uint32_t electricity_seed = 0;
};

// What one frame drew: each material's program and glow (one line each, in drawing order), the four
// glow queue counts, and the picture (B, G, R, A bytes, rows top down).
struct RenderModelFrame {
    std::vector<std::string> materials;
    std::size_t occluders = 0, glow_materials = 0, glow_callbacks = 0, beam_nodes = 0;
    // The glow call's lines (the pass, each blur's program, the blur intensity, the stages of the glow
    // target in the first blur); empty without --glow.
    std::vector<std::string> glow;
    // A skinned root's program file and bone count, and with a dissolve its constants and references.
    std::vector<std::string> skinned;
    // The particle effects the frame added (the discharges among them), one line each.
    std::vector<std::string> effects;
    int width = 0, height = 0;
    std::vector<std::uint8_t> bgra;
};

class ModelRenderer {
  public:
    ModelRenderer();
    ~ModelRenderer();
    ModelRenderer(const ModelRenderer&) = delete;
    ModelRenderer& operator=(const ModelRenderer&) = delete;

    // Makes the graphics device of the options' size and loads the model and the sky: false with the
    // reason in `error` when the device cannot be made or the model has nothing to draw.
    bool Open(const char* model_name, const RenderModelOptions& options, std::string& error);
    // One frame of the model.
    RenderModelFrame Frame();
    // The device, for tests that act on it between frames.
    GfxDevice* device() const { return device_.get(); }
    ModelNode* model() const { return model_.get(); }
    // Everything goes in the right order: the model, the sky, the manager's objects, the device.
    void Close();

  private:
    void pose(ModelNode& model);

    RenderModelOptions options_;
    std::unique_ptr<GfxDevice> device_;
    std::unique_ptr<ModelNode> model_;
    std::unique_ptr<SkyCube> sky_;
    Matrix view_;
    float near_ = 1.0f, far_ = 1000.0f;
    Vector saved_light_;
};

// A left-handed look-at: the view's +z runs from the eye toward the target, +y toward `up`.
Matrix look_at_lh(const Vector& eye, const Vector& at, const Vector& up);

// The line of a traced material: node (its mesh name), material index, program file, glow.
std::string render_model_material_line(const std::string& node, int material, const std::string& program,
                                       const char* glow);

// Writes B, G, R, A rows as a PNG file (through a temporary file); false when it cannot be written.
bool write_png_file(const std::string& path, const std::vector<std::uint8_t>& bgra, int width, int height);
