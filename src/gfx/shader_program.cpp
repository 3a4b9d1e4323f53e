/*
 * Builds a vertex stage and an optional pixel stage from one program file, then binds or frees
 * them together with a vertex declaration. The constructor fills device_, the handles and the
 * constant tables only after the load has succeeded, so an object is either built or empty. Later
 * calls first ask live_device() whether the render device that made the handles is still the
 * current one, and leave the device alone if it is not. CreateVertexDeclaration belongs before
 * Activate, which binds whatever declaration is held at that moment.
 */
#include "gfx/shader_program.h"

#include "data/load_failure.h"
#include "gfx/archive_textures.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/render/program_files.h"

// Each offset is the sum of the sizes before it: two three-float fields of 12 bytes put the first
// texture pair at 24, and its 8 bytes put the second at 32.
const VertexElement mesh_vertex_layout[5] = {
    {0, 0, kDeclFloat3, kDeclMethodDefault, kDeclUsagePosition, 0},
    {0, 12, kDeclFloat3, kDeclMethodDefault, kDeclUsageNormal, 0},
    {0, 24, kDeclFloat2, kDeclMethodDefault, kDeclUsageTexCoord, 0},
    {0, 32, kDeclFloat2, kDeclMethodDefault, kDeclUsageTexCoord, 1},
    render_decl_end(),
};

const VertexElement full_screen_vertex_layout[2] = {
    {0, 0, kDeclFloat4, kDeclMethodDefault, kDeclUsagePosition, 0},
    render_decl_end(),
};

// Null strings become empty ones here, and pixel_profile stays empty when has_pixel_shader is
// false. An early return leaves device_ null, so live_device() then yields null as well.
ShaderProgram::ShaderProgram(const char*, const char* file_name_, const char* vertex_entry, const char* vertex_profile_,
                             bool has_pixel_shader, const char* pixel_entry, const char* pixel_profile_)
    : file_name(file_name_ ? file_name_ : ""), vertex_profile(vertex_profile_ ? vertex_profile_ : ""),
      pixel_profile(has_pixel_shader && pixel_profile_ ? pixel_profile_ : "")
{
    std::vector<std::uint8_t> bytes;
    if (!gfx_read_archive_file(file_name.c_str(), bytes)) {
        NullMessageSink::LogFormat("Shader %s not found!", file_name.c_str());
        return;
    }
    RenderDevice* device = gfx_device ? gfx_device->render() : nullptr;
    if (!device) return;

    ProgramEntry entry;
    entry.vertex_entry = vertex_entry ? vertex_entry : "";
    entry.vertex_profile = vertex_profile;
    entry.has_pixel = has_pixel_shader;
    entry.pixel_entry = pixel_entry ? pixel_entry : "";
    entry.pixel_profile = pixel_profile;

    // A stage the device cannot run is the end of the game, as a card without the programs' shader
    // model would be; a text that does not build only leaves the program empty.
    if (!render_profile_supported(device->GetCaps(), entry.vertex_profile)) {
        NullMessageSink::LogFormat("Failed to create vertex shader %s\n", entry.vertex_entry.c_str());
        data_load_fatal("FATAL ERROR! Failed to create vertex shader", 1);
    }
    // The pixel profile is tested only for a program with a pixel stage, since it is an empty
    // string otherwise.
    if (entry.has_pixel && !render_profile_supported(device->GetCaps(), entry.pixel_profile)) {
        NullMessageSink::LogFormat("Failed to create pixel shader %s\n", entry.pixel_entry.c_str());
        data_load_fatal("FATAL ERROR! Failed to create pixel shader", 1);
    }
    // The stages are loaded into a local, so a failed build leaves the members at their null
    // defaults.
    LoadedProgram loaded;
    std::string error;
    if (render_failed(load_program_file(*device, std::string(bytes.begin(), bytes.end()), entry, &loaded, &error))) {
        NullMessageSink::LogFormat("Couldn't compile shader %s", entry.vertex_entry.c_str());
        return;
    }
    device_ = device;
    vertex_shader = loaded.vertex;
    pixel_shader = loaded.pixel;
    vertex_constants = loaded.vertex_constants;
    pixel_constants = loaded.pixel_constants;
}

ShaderProgram::~ShaderProgram()
{
    Release();
}

// Only the addresses are compared; device_ is not dereferenced here, because the object it points
// to may have been destroyed.
RenderDevice* ShaderProgram::live_device() const
{
    if (!device_ || !gfx_device || gfx_device->render() != device_) return nullptr;
    return device_;
}

RenderResult ShaderProgram::CreateVertexDeclaration(const VertexElement* elements)
{
    RenderDevice* device = live_device();
    if (!device || IsEmpty() || !elements) return kErrInvalidCall;
    // The old declaration goes before the new one is made, so a failure below leaves the program
    // with no declaration and an empty layout, not with the previous one.
    if (vertex_declaration) {
        device->Release(vertex_declaration);
        vertex_declaration = VertexDeclHandle();
        layout.clear();
    }
    RenderResult r = device->CreateVertexDeclaration(elements, &vertex_declaration);
    if (render_failed(r)) {
        NullMessageSink::Log("jxGFX2: Unable to create vertex declaration!\n");
        vertex_declaration = VertexDeclHandle();
        return r;
    }
    // The end marker is recognised by stream 0xFF; an array without it would be read past its end.
    for (const VertexElement* e = elements; e->stream != 0xFF; ++e) layout.push_back(*e);
    return r;
}

void ShaderProgram::Activate()
{
    RenderDevice* device = live_device();
    if (!device || IsEmpty()) return;
    device->SetVertexDeclaration(vertex_declaration);
    device->SetVertexProgram(vertex_shader);
    // A program without a pixel stage passes a null handle here, which unbinds the pixel stage of
    // the program drawn before it.
    device->SetPixelProgram(pixel_shader);
}

void ShaderProgram::EndPixelShader()
{
    RenderDevice* device = live_device();
    if (device && pixel_shader) device->SetPixelProgram(PixelProgramHandle());
}

void ShaderProgram::Release()
{
    // Objects of a render device that is gone went with it; only the handles are forgotten then.
    if (RenderDevice* device = live_device()) {
        if (vertex_shader) device->Release(vertex_shader);
        if (pixel_shader) device->Release(pixel_shader);
        if (vertex_declaration) device->Release(vertex_declaration);
    }
    // Clearing the handles in every case makes a second Release harmless, such as the destructor's
    // after an explicit call.
    vertex_shader = VertexProgramHandle();
    pixel_shader = PixelProgramHandle();
    vertex_declaration = VertexDeclHandle();
    vertex_constants = ConstantTable();
    pixel_constants = ConstantTable();
    layout.clear();
    device_ = nullptr;
}
