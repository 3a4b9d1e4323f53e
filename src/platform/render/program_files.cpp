/*
 * Turns one program text holding both shader stages into device programs. A profile name such as
 * "ps_1_4" is parsed into stage and version, which drives both the defines put before the text and
 * the check against the device's caps. Loading builds both stage texts first, then checks the
 * profiles, then creates the vertex program and, if the entry has one, the pixel program, so a bad
 * entry is refused before the device is asked to create anything. A loaded program is given back
 * through the release function with the same device.
 */
#include "platform/render/program_files.h"

#include <cctype>
#include <cstring>

namespace {

// Entry names are pasted into the shader source as a call, so only letters, digits and underscores
// pass, with no leading digit and at most 64 characters. The casts keep negative char values out
// of the ctype functions, where they would be undefined.
bool is_identifier(const std::string& s)
{
    if (s.empty() || s.size() > 64 || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

std::string upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::uint32_t version_word(bool vertex, int major, int minor)
{
    return vertex ? make_vertex_shader_version(major, minor) : make_pixel_shader_version(major, minor);
}

// The text of one stage: the prelude, the file, and a forwarding main entry when the entry point
// has another name.
std::string stage_text(const std::string& text, bool vertex, const std::string& profile, const std::string& entry)
{
    bool v = false;
    int major = 0, minor = 0;
    render_profile_version(profile, &v, &major, &minor);
    std::string s = vertex ? "#define ORVAX_VERTEX_STAGE 1\n" : "#define ORVAX_PIXEL_STAGE 1\n";
    s += "#define ORVAX_" + upper(profile) + " 1\n";
    // The model is one number that the text can compare in #if: "ps_1_4" gives 14, "vs_2_0" gives
    // 20.
    s += "#define ORVAX_SHADER_MODEL " + std::to_string(major * 10 + minor) + "\n";
    // Restarts line numbering after the prelude, so compile messages count lines in the file's own
    // text.
    s += "#line 1\n";
    s += text;
    const char* main_name = vertex ? "vs_main" : "ps_main";
    // The wrapper calls the entry without arguments. It is left out when the entry already has the
    // main name, since it would then define that function twice.
    if (entry != main_name) s += "\nvoid " + std::string(main_name) + "()\n{\n    " + entry + "();\n}\n";
    return s;
}

} // namespace

bool render_profile_version(const std::string& profile, bool* vertex, int* major, int* minor)
{
    static const char* kProfiles[] = {"vs_1_1", "vs_2_0", "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0"};
    for (const char* p : kProfiles) {
        // Only listed names match, so the fixed character positions read below are always in range
        // and hold single digits.
        if (profile != p) continue;
        *vertex = p[0] == 'v';
        *major = p[3] - '0';
        *minor = p[5] - '0';
        return true;
    }
    return false;
}

bool render_profile_supported(const DeviceCaps& caps, const std::string& profile)
{
    bool vertex = false;
    int major = 0, minor = 0;
    if (!render_profile_version(profile, &vertex, &major, &minor)) return false;
    std::uint32_t have = vertex ? caps.vertex_shader_version : caps.pixel_shader_version;
    // Only the low 16 bits, taken from both words, are compared.
    return (have & 0xFFFF) >= (version_word(vertex, major, minor) & 0xFFFF);
}

// A null or unlisted setting leaves the caps as they were. "1.4" raises only the pixel version;
// the vertex version is then 1.1.
void render_apply_shader_model(const char* setting, DeviceCaps* caps)
{
    if (!setting) return;
    if (std::strcmp(setting, "1.1") == 0) {
        caps->vertex_shader_version = make_vertex_shader_version(1, 1);
        caps->pixel_shader_version = make_pixel_shader_version(1, 1);
    } else if (std::strcmp(setting, "1.4") == 0) {
        caps->vertex_shader_version = make_vertex_shader_version(1, 1);
        caps->pixel_shader_version = make_pixel_shader_version(1, 4);
    } else if (std::strcmp(setting, "2.0") == 0) {
        caps->vertex_shader_version = make_vertex_shader_version(2, 0);
        caps->pixel_shader_version = make_pixel_shader_version(2, 0);
    }
}

// Both outputs stay untouched on failure. `error` must not be null here; load_program_file
// supplies a scratch string when its caller passes none.
bool program_file_stages(const std::string& text, const ProgramEntry& entry, std::string* vertex, std::string* pixel,
                         std::string* error)
{
    bool is_vertex = false;
    int major = 0, minor = 0;
    if (!render_profile_version(entry.vertex_profile, &is_vertex, &major, &minor) || !is_vertex) {
        *error = "unknown vertex profile \"" + entry.vertex_profile + "\"";
        return false;
    }
    if (!is_identifier(entry.vertex_entry)) {
        *error = "bad entry point \"" + entry.vertex_entry + "\"";
        return false;
    }
    if (entry.has_pixel) {
        if (!render_profile_version(entry.pixel_profile, &is_vertex, &major, &minor) || is_vertex) {
            *error = "unknown pixel profile \"" + entry.pixel_profile + "\"";
            return false;
        }
        if (!is_identifier(entry.pixel_entry)) {
            *error = "bad entry point \"" + entry.pixel_entry + "\"";
            return false;
        }
    }
    *vertex = stage_text(text, true, entry.vertex_profile, entry.vertex_entry);
    // An entry without a pixel stage yields an empty pixel text, whatever the string held before.
    pixel->clear();
    if (entry.has_pixel) *pixel = stage_text(text, false, entry.pixel_profile, entry.pixel_entry);
    return true;
}

RenderResult load_program_file(RenderDevice& device, const std::string& text, const ProgramEntry& entry,
                               LoadedProgram* out, std::string* error)
{
    std::string scratch;
    if (!error) error = &scratch;
    *out = LoadedProgram();
    std::string vs, ps;
    if (!program_file_stages(text, entry, &vs, &ps, error)) return kErrInvalidCall;
    // The null stands for a missing pixel stage and is skipped in the loop.
    for (const std::string* profile : {&entry.vertex_profile, entry.has_pixel ? &entry.pixel_profile : nullptr}) {
        if (profile && !render_profile_supported(device.GetCaps(), *profile)) {
            *error = "the device does not reach profile " + *profile;
            return kErrNotAvailable;
        }
    }
    LoadedProgram p;
    RenderResult r = device.CreateVertexProgram(vs, &p.vertex);
    if (render_failed(r)) {
        *error = device.GetLastErrorText();
        return r;
    }
    if (entry.has_pixel) {
        r = device.CreatePixelProgram(ps, &p.pixel);
        if (render_failed(r)) {
            *error = device.GetLastErrorText();
            // The vertex program is so far held only by the local `p`, so it must be released here
            // or its handle is lost. The error text is fetched first, while it still describes the
            // pixel failure.
            device.Release(p.vertex);
            return r;
        }
        p.pixel_constants = ConstantTable(&device, p.pixel);
    }
    p.vertex_constants = ConstantTable(&device, p.vertex);
    *out = p;
    return kRenderOk;
}

void release_program(RenderDevice& device, LoadedProgram* program)
{
    if (program->vertex) device.Release(program->vertex);
    if (program->pixel) device.Release(program->pixel);
    *program = LoadedProgram();
}
