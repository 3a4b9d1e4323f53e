// dump-shaders: the program set the shader manager makes on this machine's graphics device, and what
// one drawing role sets.
#include "tools/common/tool_commands.h"

#include "core/resource_set.h"
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "tools/common/tool_numbers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The words --apply accepts. apply_role tests for the same ten, so a word added here alone would
// pass the argument check and then set nothing.
const char* const kRoles[] = {"pos",          "dlight",       "dlight_spec",       "envmap_base",
                              "envmap",       "specular_add", "specular_add_spec", "planet",
                              "planet_cloud", "planet_glow"};

// The words differ, so at most one of these calls is made, and an unlisted word sets nothing. The
// two specular_add roles share one method and differ only in its flag.
void apply_role(ShaderManager& m, const std::string& role)
{
    if (role == "pos") m.ApplyPosShader();
    if (role == "dlight") m.ApplyDlightShader();
    if (role == "dlight_spec") m.ApplyDlightSpecShader();
    if (role == "envmap_base") m.ApplyEnvmapBase();
    if (role == "envmap") m.ApplyEnvmapShader();
    if (role == "specular_add") m.ApplySpecularAddShader(false);
    if (role == "specular_add_spec") m.ApplySpecularAddShader(true);
    if (role == "planet") m.ApplyPlanetShader();
    if (role == "planet_cloud") m.ApplyPlanetCloudShader();
    if (role == "planet_glow") m.ApplyPlanetGlowShader();
}

const char* layout_name(const ShaderProgram& p)
{
    // A layout is told by its shape: four elements with the last at byte 32, or a single
    // four-float element. Any other shape also reads "none", for example four elements with the
    // last at byte 24.
    if (p.layout.size() == 4 && p.layout[3].offset == 32) return "mesh";
    if (p.layout.size() == 1 && p.layout[0].type == kDeclFloat4) return "full-screen";
    return "none";
}

// Has the form the manager's constant_trace hook takes. Values print to six significant digits, so
// 0.33333334 shows as 0.333333.
void print_constant(ShaderTable table, const char* name, const float* values, int count)
{
    std::printf("set %s %s", table == ShaderTable::Vertex ? "vertex" : "pixel", name);
    for (int i = 0; i < count; ++i) std::printf(" %.6g", double(values[i]));
    std::printf("\n");
}

// The name of a texture of the manager, or of none.
std::string texture_name(const ShaderManager& m, TextureHandle t)
{
    // An empty handle is answered first, because the manager's own cloud map may be unset and the
    // comparisons below look at ids alone.
    if (!t) return "none";
    if (t.id == m.normaliser_cube.id) return "normaliser";
    if (t.id == m.cloud_map.id) return "cloud map";
    return "texture #" + std::to_string(t.id);
}

} // namespace

int tool_dump_shaders(const ToolArgs& args)
{
    // -1 leaves the manager's own quality alone; --quality accepts 0 to 1000, so it cannot give
    // this value.
    int quality = -1;
    std::string role;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An option given as the last word, without its value, fails this test and ends in the
        // usage branch.
        if (args[i] == "--quality" && i + 1 < args.size()) {
            std::int64_t q = 0;
            if (!tool_parse_int64(args[++i], "quality", 0, 1000, q)) return 2;
            quality = int(q);
        } else if (args[i] == "--apply" && i + 1 < args.size()) {
            role = args[++i];
            bool known = false;
            for (const char* r : kRoles) known = known || role == r;
            if (!known) {
                std::fprintf(stderr, "orvax-tool dump-shaders: unknown role \"%s\"\n", role.c_str());
                return 2;
            }
        } else {
            std::fprintf(stderr, "usage: orvax-tool dump-shaders [--quality N] [--apply ROLE]\n");
            return 2;
        }
    }
    // Read before the device and the manager are touched, so this return has nothing to take down.
    if (!resource_setup_read()) {
        std::fprintf(stderr, "orvax-tool: cannot read qxsetup.ini (run in a game directory)\n");
        return 1;
    }

    int status = 0;
    {
        GfxDevice device(0);
        gfx_device = &device;
        ShaderManager& m = *ShaderManager::Instance();
        // The quality and the client registration come before Create. Nothing after Create asks
        // for the programs; the loop below just lists what the slots hold by then.
        if (quality >= 0) m.quality = quality;
        ShaderManager::RegisterDeviceClient();
        device.SetDisplaySettings(1, 320, 240, 32, 2, 0);
        if (device.Create(nullptr) != 1) {
            const char* why = device.GetLastErrorText();
            std::fprintf(stderr, "orvax-tool: no graphics device: %s\n", why ? why : "unknown");
            status = 1;
        } else {
            std::printf("shader_path %d\n", m.shader_path);
            for (const ShaderManager::Slot& slot : m.Slots()) {
                const ShaderProgram* p = slot.program->get();
                if (!p) {
                    std::printf("%s none\n", slot.name);
                    continue;
                }
                // A program without a pixel profile prints "-" in that place, so the layout name
                // stays the fifth word of the line.
                std::printf("%s %s %s %s %s%s\n", slot.name, p->file_name.c_str(), p->vertex_profile.c_str(),
                            p->pixel_profile.empty() ? "-" : p->pixel_profile.c_str(), layout_name(*p),
                            p->IsEmpty() ? " empty" : "");
            }
            SurfaceDesc desc;
            // The size is printed only when the manager has the cube and the device can describe
            // its top level; a failure of either prints "none".
            if (const TextureHandle cube = m.NormaliserCube(); cube && render_ok(device.render()->GetLevelDesc(cube, 0, &desc)))
                std::printf("normaliser %s %ux%u\n", ShaderManager::NormaliserFileName(m.quality), desc.width,
                            desc.height);
            else
                std::printf("normaliser none\n");
            std::printf("cloud_map %s\n", m.cloud_map ? "loaded" : "none");
            if (!role.empty()) {
                std::printf("apply %s\n", role.c_str());
                // The hook is set only around apply_role, so the "set" lines are the constants of
                // that role. They appear between the "apply" line and the stages, which are read
                // back from the device.
                ShaderManager::constant_trace = print_constant;
                apply_role(m, role);
                ShaderManager::constant_trace = nullptr;
                for (std::uint32_t stage = 0; stage < 4; ++stage)
                    std::printf("stage %u %s\n", stage, texture_name(m, device.render()->GetTexture(stage)).c_str());
            }
        }
        // Reached after a failed Create as well. The manager lets go of its shaders while the
        // device still exists, and the global pointer is cleared before the device leaves its
        // scope.
        m.ReleaseShaders();
        m.Release();
        device.Shutdown();
        gfx_device = nullptr;
    }
    resource_close_all();
    return status;
}
