#pragma once
#include "core/matrix.h"
#include "gfx/shader_program.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class ModelNode;
class SkyCube;

// What a glow callback item calls before the glow pass draws its material: it sets up the effect
// program for the mesh.
using GlowCallback = void (*)(float argument, Mesh* mesh, Matrix model_view);

// One draw queued for the glow passes; the queues keep copies.
struct GlowQueueItem {
    Mesh* mesh = nullptr;
    ModelNode* node = nullptr; // beam nodes and animated meshes
    std::int32_t material = 0;
    Matrix matrix; // model to view space at queuing time
    // The pose to draw the mesh in; -1, -1, -1.0: the pose it has.
    std::int32_t pose_a = -1;
    std::int32_t pose_b = -1;
    float pose_blend = -1.0f;
    float callback_argument = 0.0f;
    GlowCallback callback = nullptr;
};

// The planet cloud layer's program, kept beside the manager; the manager makes and deletes it.
extern std::unique_ptr<ShaderProgram> planet_cloud_shader;

// Which constant table of a program a value goes to.
enum class ShaderTable { Vertex, Pixel };

// The one shader manager: it makes the shader model 2.0 or 1.1 program set that the device can run,
// and per drawing role binds the program with the matrices of the device's stacks, the scene light and
// the role's textures. It owns the normaliser cube, the planet cloud map and the glow targets, and keeps
// the quality, filtering and environment-map switches.
//
// A drawer calls one Apply, draws, then the matching End; each Apply reads the matrix stacks as they
// are at the call. The textures an Apply does not bind are the caller's.
class ShaderManager {
  public:
    // Made on first use; lives until the process ends.
    static ShaderManager* Instance();
    // Makes the manager the graphics device's shader-manager client: its programs and glow targets are
    // made when the device is created, and the targets are freed and made again around a device reset.
    static void RegisterDeviceClient();

    // The program set, then the glow targets; once, when the device is created.
    void InitRenderTargets();
    // The program set of the device's shader model, its declarations, the rim colour, the normaliser
    // cube and the cloud map.
    void CreateShaders();
    // Deletes both textures and every program.
    void ReleaseShaders();
    // Stores the level (0..2) and makes the programs and textures again.
    void SetQuality(int level);
    int GetQuality() const { return quality; }
    // The shader model 1.1 set was made.
    bool IsFallbackPath() const { return shader_path == 0; }
    // Quality above 0 on the shader model 2.0 set.
    bool IsHighQualityPath() const { return quality != 0 && shader_path == 2; }
    void SetEnvironmentMapping(bool on) { environment_mapping = on; }
    // Registers (or, with null, clears) the environment map; the sky cube calls it itself.
    void SetEnvironmentMap(SkyCube* cube) { environment_map = cube; }
    // A sky cube is registered and has its cube texture.
    bool HasEnvironmentMap() const;
    // 0 linear, 1 anisotropic at half the device's maximum, 2 anisotropic at the maximum.
    void SetTextureFiltering(int mode) { filter_mode = mode; }
    // Sets a sampler's filters from the filtering mode, on the render device directly.
    void ApplyTextureFiltering(int sampler);
    void SetRimColor(float red, float green, float blue);

    // Binds a program with the matrices and, when it has a pixel stage, the scene light.
    void ApplyShader(ShaderProgram* program);
    // The drawing roles.
    void ApplyPosShader();
    void EndPosShader() {}
    void ApplyDlightShader();
    void ApplyDlightSpecShader();
    void EndDlightShader();
    void ApplyEnvmapBase();
    void ApplyEnvmapShader();
    void ApplySpecularAddShader(bool with_specular_texture);
    void EndSpecularAddShader();
    void ApplyPlanetShader();
    // `tile`: the planet map's tile drawn (0..3 the northern row west to east, 4..7 the southern).
    void ApplyPlanetCloudShader(int tile = 0);
    void EndPlanetShader();
    void ApplyPlanetGlowShader();
    void EndPlanetGlowShader();

    // The glow queues, filled while models are drawn. Occluders: meshes that may hide glowing parts;
    // the material queues skip a glow map that TextureDB.ini gives the glow flag.
    void QueueMesh(Mesh* mesh, const Matrix& model_view);
    void QueueAnimatedMesh(Mesh* mesh, ModelNode* node, const Matrix& model_view);
    void QueueMeshWithParams(Mesh* mesh, const Matrix& model_view, int pose_a, int pose_b, float pose_blend);
    void QueueMaterial(Mesh* mesh, int material, const Matrix& model_view);
    void QueueGlowMaterial(Mesh* mesh, int material, const Matrix& model_view, GlowCallback callback,
                           float argument);
    void QueueNode(ModelNode* node, const Matrix& model_view);
    // Empties the four queues, then the special-effects manager's beams.
    void ClearQueues();
    // The full-screen glow over the finished 3D scene, from the queues.
    void DrawFullScreenGlow();
    // The high-quality pass when IsHighQualityPath, else the standard pass; nothing without glow_target.
    void FullScreenGlow();
    // The high-quality pass: the callback items too, no blur intensity.
    void GlowPass();
    // The standard pass: "BlurIntensity" 2.5, no callback items.
    void StandardGlowPass();

    // Device loss: the glow targets go (and the skinned-mesh and effect programs with them); the
    // programs and managed textures of the manager stay.
    void Release();
    // After the reset: the missing glow targets, made black, and the skinned-mesh and effect programs.
    void Restore();

    // The normaliser cube's file for a quality level.
    static const char* NormaliserFileName(int quality);
    // The normaliser cube of the quality, read from its file on the first call after CreateShaders.
    TextureHandle NormaliserCube();

    // A program slot by name.
    struct Slot {
        const char* name;
        std::unique_ptr<ShaderProgram>* program;
    };
    // Every slot: those of the set in use in their order of creation, then the ones it leaves empty.
    std::vector<Slot> Slots();

    // Sees every constant the manager sets (for the tools' dumps); null when nobody watches.
    using ConstantTrace = void (*)(ShaderTable table, const char* name, const float* values, int count);
    static ConstantTrace constant_trace;

    std::vector<GlowQueueItem> glow_callback_items, glow_material_items, beam_node_items, occluder_items;

    // What a glow call did, for the tools' dumps: the pass (0 none, 1 standard, 2 high quality), the
    // program file of each blur, whether "BlurIntensity" was set, and the texture stages holding
    // glow_target during the first blur, and whether anything glowed, so that the blurs were drawn.
    struct GlowPassRecord {
        int pass = 0;
        bool blurred = false;
        std::string first_blur, second_blur;
        bool blur_intensity_set = false;
        std::vector<int> glow_target_stages;
    };
    // Sees every glow call when set (tools and tests); null when nobody watches.
    static void (*glow_observer)(const GlowPassRecord& record);
    // 2 when the shader model 2.0 set was made, 0 for the shader model 1.1 set.
    int shader_path = 0;
    std::unique_ptr<ShaderProgram> pos, full_screen_glow, dlight, dlight_spec, envmap, envmap_spec, planet, planet_glow,
        full_screen_glow2, specular_add, specular_add_spec;
    TextureHandle normaliser_cube; // none until NormaliserCube reads it
    bool normaliser_wanted = false; // its file exists and has not been read yet
    TextureHandle cloud_map;
    TextureHandle glow_target, blur_target;
    SurfaceHandle glow_depth;
    int quality = 2;
    bool targets_ready = false;
    int filter_mode = 0;
    SkyCube* environment_map = nullptr;
    float rim_color[3] = {0.0f, 0.0f, 0.0f};
    bool environment_mapping = true;

  private:
    // The render device that owns the textures and targets, while it is the graphics device's.
    RenderDevice* live_device() const;
    void CreateProgramSet();
    void CreateTargets(RenderDevice& device, bool fill_black);
    void ReleaseTextures();
    // Binds the program with the three matrices: false when there is nothing to bind.
    bool Begin(ShaderProgram* program);
    void SetLightDirection(ShaderProgram& program, ShaderTable table);
    void SetVector(ShaderProgram& program, ShaderTable table, const char* name, const float* v);
    void SetFloat(ShaderProgram& program, ShaderTable table, const char* name, float v);
    void SetMatrix(ShaderProgram& program, const char* name, const RenderMatrix& m);
    void SetLightColour(ShaderProgram& program);
    void SetSceneAmbient(ShaderProgram& program, float w);
    void BindTexture(int stage, TextureHandle texture);
    // Both glow passes: the standard one unless `high_quality`.
    void DrawGlowPasses(bool high_quality, GlowPassRecord& record);

    RenderDevice* device_ = nullptr;
};

// The smallest power of two not below n for 1..65536; 0 for 0 and for anything above 65536.
std::uint32_t NextPowerOfTwo(std::uint32_t n);
