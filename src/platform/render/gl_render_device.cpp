/*
 * Carries out the render device's operations with OpenGL on an SDL window. Resources become GL
 * objects, while device state is translated only when a draw needs it: the draw syncs the
 * framebuffer, applies states and textures, finds or builds a program, uploads changed uniforms,
 * binds vertices and then issues the call. Much of the GL state is mirrored in members such as
 * applied_, attached_ and bound_texture_, so that unchanged state costs no GL call. Code that
 * changes GL state behind a mirror must therefore reset it, as clears, blits and fills do with
 * applied_.valid and draw_fbo_bound_. Images are kept with their top row first, and presenting
 * turns them over for the window.
 */
#include "platform/render/gl_render_device.h"

#include "platform/image/dxt.h"
#include "platform/image/pixel_format.h"

#include <new>
#include <SDL.h>

#ifndef GL_FRAGMENT_SHADER_INVOCATIONS_ARB
#define GL_FRAGMENT_SHADER_INVOCATIONS_ARB 0x82F4
#endif

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr GLenum kTextureMaxAnisotropy = 0x84FE;
// The ring sizes are also the limit for one draw from the caller's memory, which BindVertices
// refuses above them: 8388608 bytes of vertices, and 1048576 bytes of indices, which is 524288
// indices of 16 bits.
constexpr std::uint32_t kRingVertexBytes = 8u << 20;
constexpr std::uint32_t kRingIndexBytes = 1u << 20;

// The defaults describe 32-bit B, G, R, A pixels, so gl_format writes only what differs. The
// swizzle says which stored channel each channel of a sample comes from. Formats that are not
// renderable make copies and fills take the base class's path.
struct GlFormat {
    GLenum internal = GL_RGBA8, format = GL_BGRA, type = GL_UNSIGNED_INT_8_8_8_8_REV;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool renderable = true;
};

// How each pixel format is stored; the X formats read their alpha as one.
GlFormat gl_format(int format)
{
    GlFormat f;
    switch (format) {
    case kFormatA8R8G8B8:
        break;
    case kFormatX8R8G8B8:
        f.swizzle[3] = GL_ONE;
        break;
    case kFormatR5G6B5:
        f.internal = GL_RGB565;
        f.format = GL_RGB;
        f.type = GL_UNSIGNED_SHORT_5_6_5;
        break;
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
        // The format stays GL_BGRA from the defaults. The reversed type puts the first component,
        // blue, in the lowest bits and alpha in the top bit.
        f.internal = GL_RGB5_A1;
        f.type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        if (format == kFormatX1R5G5B5) f.swizzle[3] = GL_ONE;
        break;
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4:
        f.internal = GL_RGBA4;
        f.type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
        if (format == kFormatX4R4G4B4) f.swizzle[3] = GL_ONE;
        break;
    case kFormatA8:
        // One byte per pixel is stored as red. The swizzle hands it back as alpha and makes the
        // colour black, so a stored 255 samples as (0, 0, 0, 1).
        f.internal = GL_R8;
        f.format = GL_RED;
        f.type = GL_UNSIGNED_BYTE;
        f.swizzle[0] = f.swizzle[1] = f.swizzle[2] = GL_ZERO;
        f.swizzle[3] = GL_RED;
        f.renderable = false;
        break;
    case kFormatR8G8B8:
        f.internal = GL_RGB8;
        f.format = GL_BGR;
        f.type = GL_UNSIGNED_BYTE;
        f.renderable = false;
        break;
    default: // DXT: decoded to B, G, R, A on the CPU
        f.renderable = false;
        break;
    }
    return f;
}

// The state value is the index into the table. Index 0 and values above 8 pass always, so an unset
// or odd state does not make geometry vanish.
GLenum gl_compare(std::uint32_t f)
{
    static const GLenum k[] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                               GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return f < 9 ? k[f] : GL_ALWAYS;
}

// Indexed by the state value like gl_compare, with GL_ONE for 0 and for values from 16 on. It
// translates one factor at a time, so the modes that set source and destination together are
// completed in ApplyRenderStates.
GLenum gl_blend(std::uint32_t b)
{
    static const GLenum k[] = {GL_ONE,
                               GL_ZERO,
                               GL_ONE,
                               GL_SRC_COLOR,
                               GL_ONE_MINUS_SRC_COLOR,
                               GL_SRC_ALPHA,
                               GL_ONE_MINUS_SRC_ALPHA,
                               GL_DST_ALPHA,
                               GL_ONE_MINUS_DST_ALPHA,
                               GL_DST_COLOR,
                               GL_ONE_MINUS_DST_COLOR,
                               GL_SRC_ALPHA_SATURATE,
                               GL_SRC_ALPHA,
                               GL_ONE_MINUS_SRC_ALPHA,
                               GL_CONSTANT_COLOR,
                               GL_ONE_MINUS_CONSTANT_COLOR};
    return b < 16 ? k[b] : GL_ONE;
}

GLenum gl_blend_op(std::uint32_t op)
{
    switch (op) {
    case kBlendOpSubtract:
        return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin:
        return GL_MIN;
    case kBlendOpMax:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// Index 0 and values above 8 leave the stencil buffer as it is.
GLenum gl_stencil_op(std::uint32_t op)
{
    static const GLenum k[] = {GL_KEEP, GL_KEEP,   GL_ZERO,      GL_REPLACE,  GL_INCR,
                               GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < 9 ? k[op] : GL_KEEP;
}

GLenum gl_primitive(std::uint32_t type)
{
    switch (type) {
    case kPrimPointList:
        return GL_POINTS;
    case kPrimLineList:
        return GL_LINES;
    case kPrimLineStrip:
        return GL_LINE_STRIP;
    case kPrimTriangleStrip:
        return GL_TRIANGLE_STRIP;
    case kPrimTriangleFan:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

GLenum gl_address(std::uint32_t a)
{
    switch (a) {
    case kAddressMirror:
        return GL_MIRRORED_REPEAT;
    case kAddressClamp:
        return GL_CLAMP_TO_EDGE;
    case kAddressBorder:
        return GL_CLAMP_TO_BORDER;
    case kAddressMirrorOnce:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// Float states travel as the bits of the float in a 32-bit integer: 0x3F800000 is 1.0, where a
// cast would give 1065353216. The copy avoids reading the integer through a float pointer, which
// the language does not allow.
float bits_float(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The packed order is alpha, red, green, blue from the top byte down, while the result is red
// first: 0x80FF0000 becomes (1, 0, 0, 0.502).
void argb_to_float(std::uint32_t c, float out[4])
{
    out[0] = ((c >> 16) & 0xff) / 255.0f;
    out[1] = ((c >> 8) & 0xff) / 255.0f;
    out[2] = (c & 0xff) / 255.0f;
    out[3] = (c >> 24) / 255.0f;
}

// Attribute location of a declaration element (see gl_program.h), or -1 when the device has none.
int attribute_location(const VertexElement& e)
{
    // The numbers must agree with the layout(location) lines of the vertex interface. Colours
    // start at 5 and coordinates at 7, so coordinate set 3 lands on 10. An element answered with
    // -1 is passed over when the vertex array is set up.
    switch (e.usage) {
    case kDeclUsagePosition:
    case kDeclUsagePositionT:
        return e.usage_index == 0 ? 0 : -1;
    case kDeclUsageBlendWeight:
        return e.usage_index == 0 ? 1 : -1;
    case kDeclUsageBlendIndices:
        return e.usage_index == 0 ? 2 : -1;
    case kDeclUsageNormal:
        return e.usage_index == 0 ? 3 : -1;
    case kDeclUsagePSize:
        return e.usage_index == 0 ? 4 : -1;
    case kDeclUsageColor:
        return e.usage_index < 2 ? 5 + e.usage_index : -1;
    case kDeclUsageTexCoord:
        return e.usage_index < 8 ? 7 + e.usage_index : -1;
    case kDeclUsageTangent:
        return e.usage_index == 0 ? 15 : -1;
    default:
        return -1;
    }
}

// Size, type and normalisation of a declaration type as a GL attribute.
void attribute_format(std::uint8_t type, GLint* size, GLenum* gltype, GLboolean* norm)
{
    *norm = GL_FALSE;
    // The float cases compute their size from the code itself, so kDeclFloat1 to kDeclFloat4 have
    // to be consecutive: kDeclFloat3 gives 3.
    switch (type) {
    case kDeclFloat1:
    case kDeclFloat2:
    case kDeclFloat3:
    case kDeclFloat4:
        *size = type - kDeclFloat1 + 1;
        *gltype = GL_FLOAT;
        break;
    // GL_BGRA in place of a size tells GL that the bytes lie as blue, green, red, alpha. GL
    // accepts it only together with normalisation.
    case kDeclColor:
        *size = GL_BGRA;
        *gltype = GL_UNSIGNED_BYTE;
        *norm = GL_TRUE;
        break;
    // The two codes share their storage and differ in what the shader reads: a byte of 200 arrives
    // as 200.0 from the plain type and as 200 / 255 from the normalised one. The short types below
    // work the same way.
    case kDeclUByte4:
    case kDeclUByte4N:
        *size = 4;
        *gltype = GL_UNSIGNED_BYTE;
        *norm = type == kDeclUByte4N;
        break;
    case kDeclShort2:
    case kDeclShort2N:
        *size = 2;
        *gltype = GL_SHORT;
        *norm = type == kDeclShort2N;
        break;
    case kDeclShort4:
    case kDeclShort4N:
        *size = 4;
        *gltype = GL_SHORT;
        *norm = type == kDeclShort4N;
        break;
    case kDeclUShort2N:
    case kDeclUShort4N:
        *size = type == kDeclUShort2N ? 2 : 4;
        *gltype = GL_UNSIGNED_SHORT;
        *norm = GL_TRUE;
        break;
    // The packed 10-10-10-2 types must be declared with size 4, although only three components are
    // of interest.
    case kDeclUDec3:
        *size = 4;
        *gltype = GL_UNSIGNED_INT_2_10_10_10_REV;
        break;
    case kDeclDec3N:
        *size = 4;
        *gltype = GL_INT_2_10_10_10_REV;
        *norm = GL_TRUE;
        break;
    case kDeclFloat16x2:
    case kDeclFloat16x4:
        *size = type == kDeclFloat16x2 ? 2 : 4;
        *gltype = GL_HALF_FLOAT;
        break;
    default:
        *size = 4;
        *gltype = GL_FLOAT;
        break;
    }
}

// The GL names behind one resource. Names its kind does not use stay 0, and BackendDestroy tests
// that before deleting. A multisampled colour surface has rb and resolve but no tex, which lets
// BackendStretchRect tell a resolved copy from a surface's own texture.
struct GlObject : BackendObject {
    GLenum target = 0;
    GLuint tex = 0;              // texture, or the colour texture of a surface
    GLuint rb = 0;               // depth-stencil or multisampled colour renderbuffer
    GLuint resolve = 0;          // single-sample copy of a multisampled colour surface
    GLuint buffer = 0;           // vertex or index buffer
    bool stage_samplers = false; // a pixel program that samples through orvax_sample<n>
};

// The cast relies on BackendCreate being what fills r.backend, with a GlObject. The answer is null
// for a resource that has no backend object.
GlObject* object_of(Resource& r)
{
    return static_cast<GlObject*>(r.backend.get());
}

// Texture work outside draws uses a unit that no texture stage uses, so stage bindings stay put.
constexpr GLenum kScratchUnit = GL_TEXTURE0 + 15;

bool is_depth(const Resource& r)
{
    return (r.usage & kUsageDepthStencil) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Creation

std::unique_ptr<GlRenderDevice> GlRenderDevice::Create(SDL_Window* window, const PresentParams& params,
                                                       std::string* error)
{
    // If Init fails, the device goes out of scope and its destructor releases whatever had been
    // made by then, so Init can return from any step without tidying up.
    std::unique_ptr<GlRenderDevice> dev(new (std::nothrow) GlRenderDevice());
    if (!dev) {
        if (error) *error = "out of memory";
        return nullptr;
    }
    // Init writes its message without testing the pointer, so it gets a local string and the
    // caller's pointer stays optional.
    std::string why;
    if (!dev->Init(window, params, &why)) {
        if (error) *error = why;
        return nullptr;
    }
    return dev;
}

bool GlRenderDevice::Init(SDL_Window* window, const PresentParams& params, std::string* error)
{
    // Video is started only when nobody has done so, and own_video_ remembers it, so the
    // destructor does not shut down video that the application is using.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *error = std::string("no video: ") + SDL_GetError();
            return false;
        }
        own_video_ = true;
    }
    // SDL reads these attributes when a window and its context are created, so they have to be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    window_ = window;
    // Without a window from the caller a hidden one is made, at least 1 by 1 in size. own_window_
    // also tells BackendCursor and BackendGamma to leave the system alone.
    if (!window_) {
        window_ = SDL_CreateWindow("render device", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                   static_cast<int>(std::max(1u, params.back_buffer_width)),
                                   static_cast<int>(std::max(1u, params.back_buffer_height)),
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) {
            *error = std::string("no window: ") + SDL_GetError();
            return false;
        }
        own_window_ = true;
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        *error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The entry points can be loaded only with a current context, and every gl call below depends
    // on them.
    if (!gl.Load(error)) return false;
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3)) {
        *error = "OpenGL 3.3 is needed";
        return false;
    }
    // Clip control became core in 4.5, so an older context needs the extension: 4.3 gives 43,
    // which is below 45.
    if (major * 10 + minor < 45 && !gl.HasExtension("GL_ARB_clip_control")) {
        *error = "OpenGL clip control (GL_ARB_clip_control) is needed";
        return false;
    }
    SDL_GL_SetSwapInterval(0);
    // Puts row 0 at the top and maps depth from 0 to 1, not from -1 to 1. Viewport, scissor and
    // clear rectangles can then be passed on without turning them over.
    gl.ClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    gl.FrontFace(GL_CCW);
    gl.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION); // flat shading takes the first vertex's colours
    // Without this GL ignores the gl_PointSize that the vertex interface writes.
    gl.Enable(GL_PROGRAM_POINT_SIZE);
    // Rows in memory are packed without gaps. The default alignment of 4 would misplace them: five
    // pixels of 3 bytes take 15 bytes, and GL would look for the next row at 16.
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // What shaders read for inputs the vertex layout lacks.
    gl.VertexAttrib4f(5, 1, 1, 1, 1);
    // These values belong to the context and not to a vertex array, so setting them once serves
    // every layout. They count only at locations whose array is not enabled.
    gl.VertexAttrib4f(6, 0, 0, 0, 0);
    for (GLuint i = 7; i < 15; ++i) gl.VertexAttrib4f(i, 0, 0, 0, 1);

    count_shading_ = major * 10 + minor >= 46 || gl.HasExtension("GL_ARB_pipeline_statistics_query");
    anisotropy_ = major * 10 + minor >= 46 || gl.HasExtension("GL_ARB_texture_filter_anisotropic") ||
                  gl.HasExtension("GL_EXT_texture_filter_anisotropic");
    gl.GetIntegerv(GL_MAX_SAMPLES, &max_samples_);
    GLint max_tex = 0, max_3d = 0;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &max_tex);
    gl.GetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &max_3d);
    // The caps stop at 8192 even where GL allows more: a driver limit of 16384 is reported as
    // 8192, one of 4096 as 4096. Volumes are limited to 2048 in the same way.
    caps_.max_texture_width = caps_.max_texture_height =
        std::min<std::uint32_t>(8192, static_cast<std::uint32_t>(max_tex));
    caps_.max_volume_extent = std::min<std::uint32_t>(2048, static_cast<std::uint32_t>(max_3d));
    if (anisotropy_) {
        float a = 1;
        gl.GetFloatv(0x84FF, &a); // maximum anisotropy
        caps_.max_anisotropy = static_cast<std::uint32_t>(a);
    } else {
        // With a maximum of 1 and the caps bit cleared, the device says the same in both places.
        // BindTextures then leaves the sampler parameter alone.
        caps_.max_anisotropy = 1;
        caps_.raster_caps &= ~kRasterCapsAnisotropy;
    }
    Describe(std::string("OpenGL ") + reinterpret_cast<const char*>(gl.GetString(GL_VERSION)) + ": " +
             reinterpret_cast<const char*>(gl.GetString(GL_RENDERER)));

    // Each framebuffer has its own part. draw_fbo_ keeps the render targets attached from draw to
    // draw, read_fbo_ is the source of copies and downloads, and blit_fbo_ is the destination of
    // resolves, copies and fills. Copies therefore do not disturb the attachments recorded in
    // attached_.
    gl.GenFramebuffers(1, &draw_fbo_);
    gl.GenFramebuffers(1, &read_fbo_);
    gl.GenFramebuffers(1, &blit_fbo_);
    gl.GenBuffers(1, &ring_vertices_);
    gl.BindBuffer(GL_ARRAY_BUFFER, ring_vertices_);
    gl.BufferData(GL_ARRAY_BUFFER, kRingVertexBytes, nullptr, GL_STREAM_DRAW);
    gl.GenBuffers(1, &ring_indices_);
    // The element array binding is part of a vertex array, and none is bound yet. The copy target
    // gives the buffer its storage without one.
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, ring_indices_);
    gl.BufferData(GL_COPY_WRITE_BUFFER, kRingIndexBytes, nullptr, GL_STREAM_DRAW);

    // Comes last because it makes the back buffer, which needs the context, the caps and the
    // framebuffers set up above.
    RenderResult r = InitDevice(params);
    if (render_failed(r)) {
        *error = "cannot make the back buffer: " + GetLastErrorText();
        return false;
    }
    return true;
}

// The order matters: GL names can be deleted only while the context is current, the context goes
// before its window, and the video subsystem goes last. A null context_ skips the GL part, as
// after an Init that failed before making one.
GlRenderDevice::~GlRenderDevice()
{
    if (context_) {
        MakeCurrent();
        DestroyAll();
        // A null entry marks a key whose build failed, so it has no GL program to delete.
        for (auto& [key, p] : programs_)
            if (p) gl.DeleteProgram(p->name);
        for (auto& shaders : shader_cache_.shaders)
            for (auto& [text, shader] : shaders) gl.DeleteShader(shader);
        for (auto& [key, va] : vertex_arrays_) gl.DeleteVertexArrays(1, &va.vao);
        for (auto& [key, s] : samplers_) gl.DeleteSamplers(1, &s);
        // A query is either waiting for its result or free for reuse, so these four lists together
        // cover them all.
        for (const auto* queries : {&coverage_pending_, &coverage_free_, &shading_pending_, &shading_free_})
            if (!queries->empty()) gl.DeleteQueries(static_cast<GLsizei>(queries->size()), queries->data());
        gl.DeleteFramebuffers(1, &draw_fbo_);
        gl.DeleteFramebuffers(1, &read_fbo_);
        gl.DeleteFramebuffers(1, &blit_fbo_);
        gl.DeleteBuffers(1, &ring_vertices_);
        gl.DeleteBuffers(1, &ring_indices_);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (sdl_cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(sdl_cursor_));
    if (own_window_ && window_) SDL_DestroyWindow(window_);
    if (own_video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Asking for the current context first makes the usual case, where ours is already current, cost
// no switch.
void GlRenderDevice::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void GlRenderDevice::Finish()
{
    MakeCurrent();
    gl.Finish();
}

// Affects only draws issued from now on. Queries already waiting when counting is switched off are
// still added up at the next collection.
void GlRenderDevice::CountCoveredPixels(bool on)
{
    count_coverage_ = on;
}

// Reads the results of all waiting queries, adds them to the totals and returns the queries to
// their free lists. Asking for GL_QUERY_RESULT waits until the GPU has finished, so this can
// stall. The context must be current, which the callers see to.
void GlRenderDevice::CollectCoverage()
{
    for (std::size_t i = 0; i < coverage_pending_.size(); ++i) {
        GLuint64 samples = 0;
        gl.GetQueryObjectui64v(coverage_pending_[i], GL_QUERY_RESULT, &samples);
        covered_pixels_ += samples;
        // coverage_anisotropic_ runs parallel to coverage_pending_: entry i says whether the draw
        // of query i sampled with anisotropy. Both lists have to be extended and cleared together.
        if (coverage_anisotropic_[i]) anisotropic_pixels_ += samples;
        coverage_free_.push_back(coverage_pending_[i]);
    }
    coverage_pending_.clear();
    coverage_anisotropic_.clear();
    for (GLuint q : shading_pending_) {
        GLuint64 fragments = 0;
        gl.GetQueryObjectui64v(q, GL_QUERY_RESULT, &fragments);
        shaded_pixels_ += fragments;
        shading_free_.push_back(q);
    }
    shading_pending_.clear();
}

// Collects first, so draws issued just before are included. The queries count samples that passed
// the tests, so on a multisampled target one pixel can count several times.
std::uint64_t GlRenderDevice::CoveredPixels()
{
    MakeCurrent();
    CollectCoverage();
    return covered_pixels_;
}

std::uint64_t GlRenderDevice::ShadedPixels()
{
    MakeCurrent();
    CollectCoverage();
    return shaded_pixels_;
}

// A part of what CoveredPixels counts: the samples of draws for which BindTextures found an
// anisotropic stage.
std::uint64_t GlRenderDevice::AnisotropicPixels()
{
    MakeCurrent();
    CollectCoverage();
    return anisotropic_pixels_;
}

// The type is the sample count itself. With a driver limit of 8, type 8 is accepted and 16 is
// answered with kErrNotAvailable.
RenderResult GlRenderDevice::CheckMultisample(std::uint32_t type) const
{
    if (type == kMultisampleNone) return kRenderOk;
    return type >= 2 && type <= 16 && static_cast<GLint>(type) <= max_samples_ ? kRenderOk : kErrNotAvailable;
}

bool GlRenderDevice::IsRenderable(int format) const
{
    return gl_format(format).renderable;
}

// ---------------------------------------------------------------------------------------------
// Resources

RenderResult GlRenderDevice::BackendCreate(Resource& r)
{
    MakeCurrent();
    // The object is handed to the resource only at the end, so a program that fails to build
    // leaves r.backend as it was.
    auto obj = std::make_unique<GlObject>();
    switch (r.kind) {
    case ResourceKind::Texture:
    case ResourceKind::CubeTexture:
    case ResourceKind::VolumeTexture: {
        GlFormat f = gl_format(r.format);
        obj->target = r.kind == ResourceKind::Texture       ? GL_TEXTURE_2D
                      : r.kind == ResourceKind::CubeTexture ? GL_TEXTURE_CUBE_MAP
                                                            : GL_TEXTURE_3D;
        gl.GenTextures(1, &obj->tex);
        gl.ActiveTexture(kScratchUnit);
        gl.BindTexture(obj->target, obj->tex);
        gl.TexParameteri(obj->target, GL_TEXTURE_BASE_LEVEL, 0);
        // GL assumes a full chain of levels by default and treats a texture with fewer as
        // incomplete. Naming the last level makes a short chain usable: 3 levels give a maximum of
        // 2.
        gl.TexParameteri(obj->target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(r.levels) - 1);
        gl.TexParameteriv(obj->target, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
        std::vector<std::uint8_t> zeros;
        for (const SurfaceData& sd : r.subs) {
            // Four bytes per pixel is the largest size any gl_format entry needs, so one block of
            // zeros serves every format. It grows only when a level is larger than those before. A
            // 256 by 256 level takes 262144 bytes.
            std::size_t bytes = std::size_t{sd.width} * sd.height * sd.depth * 4;
            if (zeros.size() < bytes) zeros.assign(bytes, 0);
            GLenum target =
                r.kind == ResourceKind::CubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + sd.face : obj->target;
            if (r.kind == ResourceKind::VolumeTexture)
                gl.TexImage3D(target, static_cast<GLint>(sd.level), static_cast<GLint>(f.internal),
                              static_cast<GLsizei>(sd.width), static_cast<GLsizei>(sd.height),
                              static_cast<GLsizei>(sd.depth), 0, f.format, f.type, zeros.data());
            else
                gl.TexImage2D(target, static_cast<GLint>(sd.level), static_cast<GLint>(f.internal),
                              static_cast<GLsizei>(sd.width), static_cast<GLsizei>(sd.height), 0, f.format, f.type,
                              zeros.data());
        }
        break;
    }
    case ResourceKind::Surface: {
        // The format asked for is not consulted: depth surfaces get 24 bits of depth and 8 of
        // stencil. The depth bias in ApplyRenderStates is scaled for exactly these 24 bits, so the
        // two have to change together.
        if (is_depth(r)) {
            gl.GenRenderbuffers(1, &obj->rb);
            gl.BindRenderbuffer(GL_RENDERBUFFER, obj->rb);
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(r.multisample), GL_DEPTH24_STENCIL8,
                                              static_cast<GLsizei>(r.width), static_cast<GLsizei>(r.height));
            break;
        }
        GlFormat f = gl_format(r.format);
        obj->target = GL_TEXTURE_2D;
        // Points at the name to fill below. A plain surface gets its own texture. A multisampled
        // one draws into the renderbuffer, and the texture becomes the single-sample copy that
        // ResolvedTexture fills.
        GLuint* tex = &obj->tex;
        if (r.multisample != kMultisampleNone) {
            gl.GenRenderbuffers(1, &obj->rb);
            gl.BindRenderbuffer(GL_RENDERBUFFER, obj->rb);
            gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, static_cast<GLsizei>(r.multisample), f.internal,
                                              static_cast<GLsizei>(r.width), static_cast<GLsizei>(r.height));
            tex = &obj->resolve;
        }
        gl.GenTextures(1, tex);
        gl.ActiveTexture(kScratchUnit);
        gl.BindTexture(GL_TEXTURE_2D, *tex);
        // The surface has a single level, and without this limit GL would treat the texture as
        // incomplete when it is sampled.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        gl.TexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle);
        gl.TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(f.internal), static_cast<GLsizei>(r.width),
                      static_cast<GLsizei>(r.height), 0, f.format, f.type, r.subs[0].pixels.data());
        break;
    }
    case ResourceKind::VertexBuffer:
    case ResourceKind::IndexBuffer:
        gl.GenBuffers(1, &obj->buffer);
        // The copy target is used for buffer work because it is not read by draws and is not part
        // of a vertex array, so the bindings of BindVertices stay as they are.
        gl.BindBuffer(GL_COPY_WRITE_BUFFER, obj->buffer);
        gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(r.bytes.size()), r.bytes.data(),
                      (r.usage & kUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        break;
    case ResourceKind::VertexProgram:
    case ResourceKind::PixelProgram: {
        // Check the text now, paired with a generated stage, so that a bad program fails at creation.
        std::string err;
        // A throwaway program, built from the text and the generated stage of a default key. Its
        // shaders stay in shader_cache_, so the first draw finds a vertex text there already. A
        // pixel text is found only if the draw needs the same switches and sampler macros.
        GlProgram probe;
        FfVertexKey fv;
        FfPixelKey fp;
        bool vertex = r.kind == ResourceKind::VertexProgram;
        if (!gl_build_program(vertex ? r.source : ff_vertex_text(fv), vertex ? ff_pixel_text(fp) : r.source,
                              ProgramKey(), &probe, &err, &shader_cache_)) {
            program_error_ = err;
            return kErrInvalidCall;
        }
        gl.DeleteProgram(probe.name);
        // gl_build_program left the probe in use, and it has just been deleted. Forgetting it
        // makes the next draw select its own program.
        current_program_ = 0;
        // Found by searching the text, so a mere mention counts too. UseProgram puts texture kinds
        // into the key only for these programs; the others are not linked again for each mix of
        // texture kinds.
        obj->stage_samplers = !vertex && r.source.find("orvax_sample") != std::string::npos;
        break;
    }
    default:
        break;
    }
    r.backend = std::move(obj);
    return kRenderOk;
}

// Deletes the GL names of a resource and removes each trace of them from the mirrors. GL may hand
// out a deleted name again, and a mirror that still held it would take the new object for the old
// one and skip a binding.
void GlRenderDevice::BackendDestroy(Resource& r)
{
    GlObject* o = object_of(r);
    if (!o) return;
    MakeCurrent();
    for (GLuint& t : bound_texture_)
        if (t == o->tex) t = 0;
    if (o->tex) gl.DeleteTextures(1, &o->tex);
    if (o->resolve) gl.DeleteTextures(1, &o->resolve);
    if (o->rb) gl.DeleteRenderbuffers(1, &o->rb);
    if (o->buffer) {
        gl.DeleteBuffers(1, &o->buffer);
        // Vertex arrays that pointed at it must set their pointers again.
        for (auto& [key, va] : vertex_arrays_) {
            // BindVertices compares buffer, offset and stride. If the entry stayed, a new buffer
            // with the reused name would look as if it were already set up.
            for (auto& s : va.streams)
                if (s.buffer == o->buffer) s = VertexArray::Stream();
            if (va.element_buffer == o->buffer) va.element_buffer = 0;
        }
    }
    if (r.kind == ResourceKind::VertexProgram || r.kind == ResourceKind::PixelProgram) {
        // Drops every linked program that used this stage, null entries of failed builds included,
        // so that the key can be built afresh.
        for (auto it = programs_.begin(); it != programs_.end();) {
            bool uses = r.kind == ResourceKind::VertexProgram ? it->first.vertex_program == r.id
                                                              : it->first.pixel_program == r.id;
            if (uses) {
                if (it->second) {
                    if (current_program_ == it->second->name) current_program_ = 0;
                    gl.DeleteProgram(it->second->name);
                }
                it = programs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::uint32_t i = 0; i <= kMaxRenderTargets; ++i) attached_[i] = 0; // re-attach on the next draw
    r.backend.reset();
}

// Makes the GL objects of the back buffer and the depth buffer again under the same ids. Either
// may be absent. The first failure ends the work and is passed on.
RenderResult GlRenderDevice::BackendResetBackBuffer()
{
    for (std::uint32_t id : {back_buffer(), depth_stencil()}) {
        Resource* r = Find(id);
        if (!r) continue;
        if (r->backend) BackendDestroy(*r);
        if (RenderResult res = BackendCreate(*r); render_failed(res)) return res;
    }
    // The ids stay while the GL objects behind them change, so a comparison by id alone would miss
    // it. Zeroed entries make the next draw attach again.
    applied_.valid = false;
    for (auto& a : attached_) a = 0;
    return kRenderOk;
}

void GlRenderDevice::BackendUpload(Resource& owner, SurfaceData& sd)
{
    GlObject* o = object_of(owner);
    if (!o || sd.pixels.empty()) return;
    MakeCurrent();
    if (owner.kind == ResourceKind::Surface && owner.multisample != kMultisampleNone) {
        // Multisampled surfaces cannot be written from memory; the only such writes are blanking.
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_fbo_);
        gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o->rb);
        // A clear obeys both the scissor and the colour mask, so the test is switched off and the
        // mask opened to reach every pixel. Both belong to the mirrored state, hence the reset of
        // applied_.valid.
        gl.Disable(GL_SCISSOR_TEST);
        gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        gl.ClearColor(0, 0, 0, 0);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        applied_.valid = false;
        draw_fbo_bound_ = false;
        return;
    }
    GlFormat f = gl_format(sd.format);
    const void* data = sd.pixels.data();
    std::vector<std::uint8_t> decoded;
    if (pixel_format_is_dxt(sd.format)) {
        // DXT data is unpacked slice by slice to 4 bytes per pixel, the layout that gl_format
        // names for it. In a volume of 4 by 4 by 2 the second slice is read at slice_pitch and
        // written at byte 64.
        decoded.assign(std::size_t{sd.width} * sd.height * sd.depth * 4, 0);
        for (std::uint32_t z = 0; z < sd.depth; ++z)
            dxt_decode(sd.format, sd.pixels.data() + std::size_t{z} * sd.slice_pitch, sd.slice_pitch,
                       static_cast<int>(sd.width), static_cast<int>(sd.height),
                       decoded.data() + std::size_t{z} * sd.width * sd.height * 4);
        data = decoded.data();
    }
    // A cube map is bound as a whole but written one face at a time, so the target for writing
    // differs from the one for binding. The faces are consecutive in GL: face 2 is the third
    // constant.
    GLenum target = owner.kind == ResourceKind::CubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + sd.face : o->target;
    gl.ActiveTexture(kScratchUnit);
    gl.BindTexture(o->target, o->tex);
    if (owner.kind == ResourceKind::VolumeTexture)
        gl.TexSubImage3D(target, static_cast<GLint>(sd.level), 0, 0, 0, static_cast<GLsizei>(sd.width),
                         static_cast<GLsizei>(sd.height), static_cast<GLsizei>(sd.depth), f.format, f.type, data);
    else
        gl.TexSubImage2D(target, static_cast<GLint>(sd.level), 0, 0, static_cast<GLsizei>(sd.width),
                         static_cast<GLsizei>(sd.height), f.format, f.type, data);
}

// Gives a texture with the surface's current contents. Unless it is a multisampled surface, that
// is its own texture and nothing is touched. Otherwise the samples are blitted into the resolve
// copy, which leaves read_fbo_ and blit_fbo_ bound, so callers must bind what they need
// afterwards.
GLuint GlRenderDevice::ResolvedTexture(Resource& owner, SurfaceData&)
{
    GlObject* o = object_of(owner);
    if (owner.kind != ResourceKind::Surface || owner.multisample == kMultisampleNone) return o->tex;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
    gl.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, o->rb);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_fbo_);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, o->resolve, 0);
    // The scissor would cut off part of the blit.
    gl.Disable(GL_SCISSOR_TEST);
    applied_.valid = false;
    draw_fbo_bound_ = false;
    GLint w = static_cast<GLint>(owner.width), h = static_cast<GLint>(owner.height);
    // GL resolves samples only between rectangles of equal size, so the whole surface is copied
    // without scaling. Callers do any scaling from the copy in a second step.
    gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    return o->resolve;
}

// Attaches whatever holds the drawn pixels: the renderbuffer of a multisampled surface, the only
// level of a plain one, or the level, and for cube maps the face, that sd names. The framebuffer
// must already be bound to `target`.
void GlRenderDevice::AttachColor(GLenum target, GLenum attachment, Resource& owner, SurfaceData& sd)
{
    GlObject* o = object_of(owner);
    if (owner.kind == ResourceKind::Surface) {
        if (owner.multisample != kMultisampleNone)
            gl.FramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, o->rb);
        else
            gl.FramebufferTexture2D(target, attachment, GL_TEXTURE_2D, o->tex, 0);
    } else {
        GLenum tt = owner.kind == ResourceKind::CubeTexture ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + sd.face : GL_TEXTURE_2D;
        gl.FramebufferTexture2D(target, attachment, tt, o->tex, static_cast<GLint>(sd.level));
    }
}

void GlRenderDevice::BackendDownload(Resource& owner, SurfaceData& sd)
{
    GlObject* o = object_of(owner);
    if (!o || sd.pixels.empty()) return;
    MakeCurrent();
    GlFormat f = gl_format(sd.format);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
    if (owner.kind == ResourceKind::Surface && owner.multisample != kMultisampleNone) {
        // ResolvedTexture leaves the multisampled renderbuffer attached to read_fbo_, and GL
        // cannot read pixels from that. The attachment is therefore replaced with the
        // single-sample copy.
        GLuint tex = ResolvedTexture(owner, sd);
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    } else {
        AttachColor(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, owner, sd);
    }
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    // Writes straight into sd.pixels, with rows packed without gaps because Init set the pack
    // alignment to 1. The top row comes first, in the order in which it was drawn.
    gl.ReadPixels(0, 0, static_cast<GLsizei>(sd.width), static_cast<GLsizei>(sd.height), f.format, f.type,
                  sd.pixels.data());
}

// r.bytes already holds the new contents, and this carries one range of them to GL. The lock flags
// decide how: discarding gives fresh storage, no-overwrite writes without waiting, and a plain
// lock uses BufferSubData, which keeps the order with earlier draws.
void GlRenderDevice::BackendBufferUpdate(Resource& r, std::uint32_t offset, std::uint32_t size,
                                         std::uint32_t lock_flags)
{
    GlObject* o = object_of(r);
    if (!o || size == 0) return;
    MakeCurrent();
    gl.BindBuffer(GL_COPY_WRITE_BUFFER, o->buffer);
    GLenum usage = (r.usage & kUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    if ((lock_flags & kLockDiscard) && offset == 0) {
        // Fresh storage: draws still reading the old contents keep them.
        if (size == r.bytes.size()) {
            gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), r.bytes.data(), usage);
            return;
        }
        // Only fresh storage is made here. The range itself is written by the BufferSubData at the
        // end, since this branch does not return.
        gl.BufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(r.bytes.size()), nullptr, usage);
    } else if (lock_flags & (kLockNoOverwrite | kLockDiscard)) {
        // Only the range is replaced. Under a no-overwrite lock the caller promises that no pending
        // draw reads it, so it is written without waiting.
        GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
        // A discard that does not start at offset 0 also comes this way but without this flag, so
        // GL may still wait for pending draws.
        if (lock_flags & kLockNoOverwrite) access |= GL_MAP_UNSYNCHRONIZED_BIT;
        // When mapping fails, control falls through to BufferSubData, which does the same job with
        // GL keeping the order.
        if (void* p = gl.MapBufferRange(GL_COPY_WRITE_BUFFER, offset, size, access)) {
            std::memcpy(p, r.bytes.data() + offset, size);
            gl.UnmapBuffer(GL_COPY_WRITE_BUFFER);
            return;
        }
    }
    gl.BufferSubData(GL_COPY_WRITE_BUFFER, offset, size, r.bytes.data() + offset);
}

// ---------------------------------------------------------------------------------------------
// Targets, clears and copies

void GlRenderDevice::AttachSurface(GLenum target, GLenum attachment, std::uint32_t surface_id)
{
    // Id 0 clears the attachment point, so a target that was unset is not drawn to any longer.
    if (!surface_id) {
        gl.FramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, 0);
        gl.FramebufferTexture2D(target, attachment, GL_TEXTURE_2D, 0, 0);
        return;
    }
    Resource* owner = nullptr;
    SurfaceData* sd = FindSurface(surface_id, &owner);
    if (!sd) return;
    if (is_depth(*owner)) {
        gl.FramebufferTexture2D(target, attachment, GL_TEXTURE_2D, 0, 0);
        gl.FramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, object_of(*owner)->rb);
    } else {
        AttachColor(target, attachment, *owner, *sd);
    }
}

// Brings the attachments of draw_fbo_ in line with the render targets and the depth buffer, and
// answers whether they form a usable framebuffer. Draws and clears start with it, because copies
// leave another framebuffer bound.
bool GlRenderDevice::SyncDrawFramebuffer()
{
    MakeCurrent();
    bool changed = false;
    if (!draw_fbo_bound_) {
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, draw_fbo_);
        draw_fbo_bound_ = true;
    }
    // The extra slot after the last render target is the depth-stencil surface. The serial of the
    // owner is compared besides the id, so the same id with another serial is attached again.
    for (std::uint32_t i = 0; i <= kMaxRenderTargets; ++i) {
        std::uint32_t want = i < kMaxRenderTargets ? render_target(i) : depth_stencil();
        Resource* owner = nullptr;
        if (want) FindSurface(want, &owner);
        std::uint64_t serial = owner ? owner->serial : 0;
        if (attached_[i] == want && attached_serial_[i] == serial) continue;
        attached_[i] = want;
        attached_serial_[i] = serial;
        changed = true;
        if (i < kMaxRenderTargets) {
            AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, want);
        } else {
            AttachSurface(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, want);
        }
    }
    // The list of draw buffers and the completeness check depend only on the attachments, so the
    // answer is kept in fbo_complete_ for later draws. Unset targets get GL_NONE, which drops the
    // output meant for them.
    if (changed) {
        GLenum bufs[kMaxRenderTargets];
        for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i)
            bufs[i] = render_target(i) ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
        gl.DrawBuffers(kMaxRenderTargets, bufs);
        fbo_complete_ = gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    return fbo_complete_;
}

void GlRenderDevice::MarkTargetsWritten()
{
    for (std::uint32_t i = 0; i < kMaxRenderTargets; ++i)
        if (SurfaceData* sd = FindSurface(render_target(i))) MarkGpuWritten(*sd);
}

// Clears the given rectangles, or with none the whole area, where the area is the viewport cut by
// the scissor if that is on. With a viewport from 0 to 640 and a scissor from 100 to 300, a
// rectangle from 50 to 200 is cleared from 100 to 200.
RenderResult GlRenderDevice::BackendClear(std::uint32_t rect_count, const RenderRect* rects, std::uint32_t flags,
                                          std::uint32_t color, float z, std::uint32_t stencil)
{
    if (!SyncDrawFramebuffer()) return Fail(kErrInvalidCall, "Clear: render target and depth buffer do not fit");
    // Without rasterising no GL clear is issued, but colour targets are still marked as written,
    // just as BackendDraw does.
    if (!Rasterising()) {
        if (flags & kClearTarget) MarkTargetsWritten();
        return kRenderOk;
    }
    const RenderViewport& vp = state().viewport;
    RenderRect area{static_cast<std::int32_t>(vp.x), static_cast<std::int32_t>(vp.y),
                    static_cast<std::int32_t>(vp.x + vp.width), static_cast<std::int32_t>(vp.y + vp.height)};
    if (state().rs[kRsScissorTestEnable]) {
        const RenderRect& s = state().scissor;
        area = RenderRect{std::max(area.left, s.left), std::max(area.top, s.top), std::min(area.right, s.right),
                          std::min(area.bottom, s.bottom)};
    }
    float c[4];
    argb_to_float(color, c);
    gl.ClearColor(c[0], c[1], c[2], c[3]);
    gl.ClearDepth(z);
    gl.ClearStencil(static_cast<GLint>(stencil & 0xff));
    // GL clears obey the write masks for colour, depth and stencil, so they are opened here;
    // otherwise a clear after a draw with depth writes off would leave the depth as it was. The
    // next draw sets its own again because applied_ is marked stale.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.DepthMask(GL_TRUE);
    gl.StencilMaskSeparate(GL_FRONT_AND_BACK, 0xFF);
    gl.Enable(GL_SCISSOR_TEST);
    applied_.valid = false;
    GLbitfield bits = ((flags & kClearTarget) ? GL_COLOR_BUFFER_BIT : 0) |
                      ((flags & kClearZBuffer) ? GL_DEPTH_BUFFER_BIT : 0) |
                      ((flags & kClearStencil) ? GL_STENCIL_BUFFER_BIT : 0);
    auto clear = [&](RenderRect r) {
        r.left = std::max(r.left, area.left);
        r.top = std::max(r.top, area.top);
        r.right = std::min(r.right, area.right);
        r.bottom = std::min(r.bottom, area.bottom);
        // An empty or inverted rectangle has to stop here, since GL rejects a negative scissor
        // width.
        if (r.left >= r.right || r.top >= r.bottom) return;
        gl.Scissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        gl.Clear(bits);
    };
    if (rect_count == 0)
        clear(area);
    else
        for (std::uint32_t i = 0; i < rect_count; ++i) clear(rects[i]);
    if (flags & kClearTarget) MarkTargetsWritten();
    return kRenderOk;
}

// Copies with a GL blit when both formats can be attached to a framebuffer, and leaves other pairs
// to the base class.
RenderResult GlRenderDevice::BackendStretchRect(Resource& src_owner, SurfaceData& src, const RenderRect& sr,
                                                Resource& dst_owner, SurfaceData& dst, const RenderRect& dr,
                                                std::uint32_t filter)
{
    if (!IsRenderable(src.format) || !IsRenderable(dst.format))
        return RenderDeviceCore::BackendStretchRect(src_owner, src, sr, dst_owner, dst, dr, filter);
    MakeCurrent();
    // Has to come before the bindings below, because resolving binds both framebuffers for its own
    // blit.
    GLuint src_tex = ResolvedTexture(src_owner, src);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
    if (src_tex != object_of(src_owner)->tex)
        gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, src_tex, 0);
    else
        AttachColor(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, src_owner, src);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_fbo_);
    AttachColor(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, dst_owner, dst);
    GLenum buf = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &buf);
    // The draw target is now blit_fbo_, so SyncDrawFramebuffer must bind draw_fbo_ again. Its
    // attachments are untouched and stay recorded.
    draw_fbo_bound_ = false;
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applied_.valid = false;
    // A copy without scaling uses GL_NEAREST whatever filter was asked for, so pixels arrive
    // unchanged: 64 by 64 to 64 by 64 is exact, while 64 by 64 to 32 by 32 may be filtered.
    bool same_size = sr.right - sr.left == dr.right - dr.left && sr.bottom - sr.top == dr.bottom - dr.top;
    gl.BlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom, GL_COLOR_BUFFER_BIT,
                       filter >= kFilterLinear && !same_size ? GL_LINEAR : GL_NEAREST);
    MarkGpuWritten(dst);
    return kRenderOk;
}

// Fills the rectangle by clearing under a scissor of the same size, which needs no program or
// vertices. Formats that cannot be attached go to the base class.
RenderResult GlRenderDevice::BackendColorFill(Resource& owner, SurfaceData& sd, const RenderRect& r,
                                              std::uint32_t color)
{
    if (!IsRenderable(sd.format)) return RenderDeviceCore::BackendColorFill(owner, sd, r, color);
    MakeCurrent();
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, blit_fbo_);
    AttachColor(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, owner, sd);
    GLenum buf = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &buf);
    draw_fbo_bound_ = false;
    float c[4];
    argb_to_float(color, c);
    gl.ClearColor(c[0], c[1], c[2], c[3]);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    applied_.valid = false;
    gl.Clear(GL_COLOR_BUFFER_BIT);
    MarkGpuWritten(sd);
    return kRenderOk;
}

RenderResult GlRenderDevice::BackendPresent()
{
    MakeCurrent();
    Resource* bb = Find(back_buffer());
    if (!bb) return kErrInvalidCall;
    // With rasterising off there is nothing new to show, so the swap is skipped too.
    if (!Rasterising()) return kRenderOk;
    // A multisampled back buffer is resolved first. The step to the window turns the image over
    // and may scale it, which GL does not allow in a multisample blit.
    GLuint tex = ResolvedTexture(*bb, bb->subs[0]);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, read_fbo_);
    gl.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    gl.ReadBuffer(GL_COLOR_ATTACHMENT0);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    draw_fbo_bound_ = false;
    int w = 0, h = 0;
    // The drawable area is measured in pixels and can differ from the back buffer. A buffer of
    // 1024 by 768 in a window of 1280 by 960 is stretched with linear filtering; equal sizes are
    // copied exactly.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    applied_.valid = false;
    GLint bw = static_cast<GLint>(bb->width), bh = static_cast<GLint>(bb->height);
    // Row 0 of the back buffer is its top row; the window's row 0 is its bottom row.
    gl.BlitFramebuffer(0, 0, bw, bh, 0, h, w, 0, GL_COLOR_BUFFER_BIT, (bw == w && bh == h) ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window_);
    return kRenderOk;
}

void GlRenderDevice::BackendCursor()
{
    if (own_window_) return; // tests: leave the system cursor alone
    // Pixels are present only after a new image was set. They are turned into a cursor once and
    // then dropped, so later calls change only the visibility. If SDL cannot make the cursor, the
    // previous one stays.
    if (!cursor_pixels_.empty()) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            cursor_pixels_.data(), static_cast<int>(cursor_width_), static_cast<int>(cursor_height_), 32,
            static_cast<int>(cursor_width_ * 4), SDL_PIXELFORMAT_ARGB8888);
        if (s) {
            SDL_Cursor* c = SDL_CreateColorCursor(s, static_cast<int>(cursor_hot_x_), static_cast<int>(cursor_hot_y_));
            // The surface only borrows cursor_pixels_, so it is freed before the pixels are
            // cleared.
            SDL_FreeSurface(s);
            if (c) {
                // The new cursor is set before the old one is freed, since SDL falls back to its
                // default cursor when the active one is freed.
                SDL_SetCursor(c);
                if (sdl_cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(sdl_cursor_));
                sdl_cursor_ = c;
            }
        }
        cursor_pixels_.clear();
    }
    SDL_ShowCursor(cursor_visible_ ? SDL_ENABLE : SDL_DISABLE);
}

void GlRenderDevice::BackendGamma()
{
    // The ramp acts on the display that shows the window and not just on the window, so a device
    // with its own hidden window leaves it alone.
    if (own_window_) return;
    SDL_SetWindowGammaRamp(window_, gamma_.red, gamma_.green, gamma_.blue);
}

// ---------------------------------------------------------------------------------------------
// Drawing

std::size_t GlRenderDevice::LayoutHash::operator()(const std::vector<VertexElement>& v) const
{
    std::size_t h = 1469598103934665603ull;
    for (const auto& e : v) {
        // Packs the fields of an element side by side in one number: stream from bit 0, offset
        // from 16, type from 32, usage from 40 and usage index from 48. Mixing element by element
        // makes the order count as well.
        std::uint64_t bits = std::uint64_t{e.stream} | std::uint64_t{e.offset} << 16 | std::uint64_t{e.type} << 32 |
                             std::uint64_t{e.usage} << 40 | std::uint64_t{e.usage_index} << 48;
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

bool GlRenderDevice::LayoutEqual::operator()(const std::vector<VertexElement>& a,
                                             const std::vector<VertexElement>& b) const
{
    // The sizes are compared first, so the byte comparison cannot run past the shorter list.
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(VertexElement)) == 0;
}

bool GlRenderDevice::SamplerKey::operator==(const SamplerKey& o) const
{
    // Bytes decide equality, so states that do not matter to GL have to be zeroed before a lookup,
    // as BindTextures does.
    return std::memcmp(v, o.v, sizeof v) == 0;
}

std::size_t GlRenderDevice::SamplerKeyHash::operator()(const SamplerKey& k) const
{
    std::size_t h = 1469598103934665603ull;
    for (std::uint32_t x : k.v) h = (h ^ x) * 1099511628211ull;
    return h;
}

// Keeps its own comparison because the viewport is not part of the render states. It runs from
// ApplyRenderStates when everything is stale and again from BackendDraw, where the second call
// finds nothing to do.
void GlRenderDevice::ApplyViewport()
{
    const RenderViewport& vp = state().viewport;
    if (applied_.valid && std::memcmp(&vp, &applied_.viewport, sizeof vp) == 0) return;
    gl.Viewport(static_cast<GLint>(vp.x), static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.width),
                static_cast<GLsizei>(vp.height));
    gl.DepthRange(vp.min_z, vp.max_z);
    applied_.viewport = vp;
}

// Sends only the groups of states that differ from what applied_ records, or all of them when
// applied_ is stale. Each group is sent as a whole, because GL sets several of its values with one
// call.
void GlRenderDevice::ApplyRenderStates()
{
    const std::uint32_t* rs = state().rs;
    bool all = !applied_.valid;
    // A block runs only if a state in its list changed. Any state that a block reads must
    // therefore be listed, or a change to it alone would go unnoticed.
    auto changed = [&](std::initializer_list<std::uint32_t> states) {
        if (all) return true;
        for (std::uint32_t s : states)
            if (rs[s] != applied_.rs[s]) return true;
        return false;
    };
    // The function is not sent while the test is off. Switching the test on changes kRsZEnable,
    // which runs this block again and sends it then.
    if (changed({kRsZEnable, kRsZFunc, kRsZWriteEnable})) {
        if (rs[kRsZEnable]) {
            gl.Enable(GL_DEPTH_TEST);
            gl.DepthFunc(gl_compare(rs[kRsZFunc]));
        } else {
            gl.Disable(GL_DEPTH_TEST);
        }
        gl.DepthMask(rs[kRsZWriteEnable] ? GL_TRUE : GL_FALSE);
    }
    if (changed({kRsAlphaBlendEnable, kRsSrcBlend, kRsDestBlend, kRsBlendOp, kRsSeparateAlphaBlendEnable,
                 kRsSrcBlendAlpha, kRsDestBlendAlpha, kRsBlendOpAlpha, kRsBlendFactor})) {
        if (rs[kRsAlphaBlendEnable]) {
            gl.Enable(GL_BLEND);
            auto factors = [](std::uint32_t src, std::uint32_t dst, GLenum* s, GLenum* d) {
                *s = gl_blend(src);
                *d = gl_blend(dst);
                // The "both" factors set the destination from the source.
                if (src == kBlendBothSrcAlpha) *s = GL_SRC_ALPHA, *d = GL_ONE_MINUS_SRC_ALPHA;
                if (src == kBlendBothInvSrcAlpha) *s = GL_ONE_MINUS_SRC_ALPHA, *d = GL_SRC_ALPHA;
            };
            GLenum s, d, sa, da;
            factors(rs[kRsSrcBlend], rs[kRsDestBlend], &s, &d);
            GLenum op = gl_blend_op(rs[kRsBlendOp]), opa = op;
            // With separate alpha blending off, alpha follows the colour factors and the colour
            // operation, since GL wants both halves set each time.
            if (rs[kRsSeparateAlphaBlendEnable]) {
                factors(rs[kRsSrcBlendAlpha], rs[kRsDestBlendAlpha], &sa, &da);
                opa = gl_blend_op(rs[kRsBlendOpAlpha]);
            } else {
                sa = s;
                da = d;
            }
            gl.BlendFuncSeparate(s, d, sa, da);
            gl.BlendEquationSeparate(op, opa);
            float c[4];
            argb_to_float(rs[kRsBlendFactor], c);
            gl.BlendColor(c[0], c[1], c[2], c[3]);
        } else {
            gl.Disable(GL_BLEND);
        }
    }
    if (changed({kRsCullMode})) {
        // Clockwise on the screen is a back face here, counter-clockwise a front face.
        if (rs[kRsCullMode] == kCullCw) {
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(GL_BACK);
        } else if (rs[kRsCullMode] == kCullCcw) {
            gl.Enable(GL_CULL_FACE);
            gl.CullFace(GL_FRONT);
        } else {
            gl.Disable(GL_CULL_FACE);
        }
    }
    if (changed({kRsFillMode}))
        gl.PolygonMode(GL_FRONT_AND_BACK, rs[kRsFillMode] == kFillPoint       ? GL_POINT
                                          : rs[kRsFillMode] == kFillWireframe ? GL_LINE
                                                                              : GL_FILL);
    // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: a mask of 7 writes the colour and
    // keeps the alpha of the target.
    if (changed({kRsColorWriteEnable})) {
        std::uint32_t m = rs[kRsColorWriteEnable];
        gl.ColorMask(m & 1 ? GL_TRUE : GL_FALSE, m & 2 ? GL_TRUE : GL_FALSE, m & 4 ? GL_TRUE : GL_FALSE,
                     m & 8 ? GL_TRUE : GL_FALSE);
    }
    if (changed({kRsStencilEnable, kRsStencilFunc, kRsStencilRef, kRsStencilMask, kRsStencilWriteMask, kRsStencilFail,
                 kRsStencilZFail, kRsStencilPass, kRsTwoSidedStencilMode, kRsCcwStencilFunc, kRsCcwStencilFail,
                 kRsCcwStencilZFail, kRsCcwStencilPass})) {
        if (rs[kRsStencilEnable]) {
            gl.Enable(GL_STENCIL_TEST);
            GLint ref = static_cast<GLint>(rs[kRsStencilRef] & 0xff);
            // Clockwise triangles take the plain stencil states; counter-clockwise ones the "ccw"
            // states when two-sided stencil is on.
            gl.StencilFuncSeparate(GL_BACK, gl_compare(rs[kRsStencilFunc]), ref, rs[kRsStencilMask]);
            gl.StencilOpSeparate(GL_BACK, gl_stencil_op(rs[kRsStencilFail]), gl_stencil_op(rs[kRsStencilZFail]),
                                 gl_stencil_op(rs[kRsStencilPass]));
            // GL keeps separate stencil states for the two faces, so with two-sided stencil off
            // the front face is given the plain states as well. The reference and the masks are
            // shared by both.
            bool two = rs[kRsTwoSidedStencilMode] != 0;
            gl.StencilFuncSeparate(GL_FRONT, gl_compare(rs[two ? kRsCcwStencilFunc : kRsStencilFunc]), ref,
                                   rs[kRsStencilMask]);
            gl.StencilOpSeparate(GL_FRONT, gl_stencil_op(rs[two ? kRsCcwStencilFail : kRsStencilFail]),
                                 gl_stencil_op(rs[two ? kRsCcwStencilZFail : kRsStencilZFail]),
                                 gl_stencil_op(rs[two ? kRsCcwStencilPass : kRsStencilPass]));
            gl.StencilMaskSeparate(GL_FRONT_AND_BACK, rs[kRsStencilWriteMask]);
        } else {
            gl.Disable(GL_STENCIL_TEST);
        }
    }
    if (changed({kRsDepthBias, kRsSlopeScaleDepthBias})) {
        // Both states hold float bits. A bias of 0.0001 becomes 0.0001 * 16777215, about 1678
        // steps, while the slope factor is passed on as it is. Offsetting is enabled for lines
        // too, so that wireframe triangles get the same bias.
        float bias = bits_float(rs[kRsDepthBias]), slope = bits_float(rs[kRsSlopeScaleDepthBias]);
        if (bias != 0.0f || slope != 0.0f) {
            gl.Enable(GL_POLYGON_OFFSET_FILL);
            gl.Enable(GL_POLYGON_OFFSET_LINE);
            // The bias is in depth units; GL counts steps of the 24-bit depth buffer.
            gl.PolygonOffset(slope, bias * 16777215.0f);
        } else {
            gl.Disable(GL_POLYGON_OFFSET_FILL);
            gl.Disable(GL_POLYGON_OFFSET_LINE);
        }
    }
    // The rectangle is not a render state, so it is compared separately, and only while the test
    // is on. A rectangle set while it is off goes out when the test is enabled. No turning over is
    // needed, since row 0 is the top row here too.
    if (changed({kRsScissorTestEnable}) ||
        (rs[kRsScissorTestEnable] &&
         (!applied_.valid || std::memcmp(&state().scissor, &applied_.scissor, sizeof applied_.scissor) != 0))) {
        if (rs[kRsScissorTestEnable]) {
            const RenderRect& s = state().scissor;
            gl.Enable(GL_SCISSOR_TEST);
            gl.Scissor(s.left, s.top, s.right - s.left, s.bottom - s.top);
        } else {
            gl.Disable(GL_SCISSOR_TEST);
        }
        applied_.scissor = state().scissor;
    }
    if (changed({kRsMultisampleAntialias})) {
        if (rs[kRsMultisampleAntialias])
            gl.Enable(GL_MULTISAMPLE);
        else
            gl.Disable(GL_MULTISAMPLE);
    }
    std::memcpy(applied_.rs, rs, sizeof applied_.rs);
    if (all) {
        // If it were still valid, ApplyViewport could compare with an old record and skip the
        // call. It is set to true only after everything has been sent.
        applied_.valid = false; // the viewport is applied on its own
        ApplyViewport();
    }
    applied_.valid = true;
}

// Gives each texture stage its texture and a sampler object made from the stage's sampler states.
// Sampler objects are shared through samplers_, so a texture used with two filters needs no change
// to its own parameters.
void GlRenderDevice::BindTextures()
{
    // Describes the current draw only, and is set again below when a stage qualifies.
    draw_anisotropic_ = false;
    for (std::uint32_t s = 0; s < kMaxTextureStages; ++s) {
        Resource* r = Find(state().textures[s]);
        GlObject* o = r ? object_of(*r) : nullptr;
        GLuint tex = o ? o->tex : 0;
        GLenum target = o ? o->target : GL_TEXTURE_2D;
        if (tex != bound_texture_[s] || target != bound_target_[s]) {
            gl.ActiveTexture(GL_TEXTURE0 + s);
            // A unit has a separate binding for each target. Without unbinding, a 2D texture would
            // stay behind a cube map that replaced it.
            if (bound_target_[s] && bound_target_[s] != target) gl.BindTexture(bound_target_[s], 0);
            gl.BindTexture(target, tex);
            bound_texture_[s] = tex;
            bound_target_[s] = target;
        }
        if (!tex) continue;
        SamplerKey key;
        std::memcpy(key.v, state().samp[s], sizeof key.v);
        // These states have no effect on the GL sampler. Zeroing them keeps stages that differ
        // only there on the same object.
        key.v[kSampElementIndex] = key.v[kSampDMapOffset] = key.v[kSampSrgbTexture] = 0;
        auto it = samplers_.find(key);
        if (it == samplers_.end()) {
            GLuint smp;
            gl.GenSamplers(1, &smp);
            const std::uint32_t* v = key.v;
            gl.SamplerParameteri(smp, GL_TEXTURE_WRAP_S, static_cast<GLint>(gl_address(v[kSampAddressU])));
            gl.SamplerParameteri(smp, GL_TEXTURE_WRAP_T, static_cast<GLint>(gl_address(v[kSampAddressV])));
            gl.SamplerParameteri(smp, GL_TEXTURE_WRAP_R, static_cast<GLint>(gl_address(v[kSampAddressW])));
            bool mag_linear = v[kSampMagFilter] >= kFilterLinear, min_linear = v[kSampMinFilter] >= kFilterLinear;
            // Without a mip filter only the largest level is used. Otherwise the mip filter
            // chooses between the nearest level and a mix of two, and the min filter works within
            // a level: linear with point mips gives GL_LINEAR_MIPMAP_NEAREST.
            GLint min = min_linear ? GL_LINEAR : GL_NEAREST;
            if (v[kSampMipFilter] == kFilterPoint)
                min = min_linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            if (v[kSampMipFilter] >= kFilterLinear)
                min = min_linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            gl.SamplerParameteri(smp, GL_TEXTURE_MAG_FILTER, mag_linear ? GL_LINEAR : GL_NEAREST);
            gl.SamplerParameteri(smp, GL_TEXTURE_MIN_FILTER, min);
            gl.SamplerParameterf(smp, GL_TEXTURE_LOD_BIAS, bits_float(v[kSampMipMapLodBias]));
            // The state names the most detailed level that may be used, which in GL is the lowest
            // level of detail: 2 keeps levels 0 and 1 from being sampled.
            gl.SamplerParameterf(smp, GL_TEXTURE_MIN_LOD, static_cast<float>(v[kSampMaxMipLevel]));
            float border[4];
            argb_to_float(v[kSampBorderColor], border);
            gl.SamplerParameterfv(smp, GL_TEXTURE_BORDER_COLOR, border);
            if (anisotropy_) {
                // The degree is kept between 1 and the driver's limit, so 16 on hardware with a
                // limit of 8 becomes 8. Stages without the anisotropic filter get 1, which
                // switches it off.
                bool aniso = v[kSampMinFilter] == kFilterAnisotropic || v[kSampMagFilter] == kFilterAnisotropic;
                float a =
                    aniso
                        ? static_cast<float>(std::clamp<std::uint32_t>(v[kSampMaxAnisotropy], 1, caps_.max_anisotropy))
                        : 1.0f;
                gl.SamplerParameterf(smp, kTextureMaxAnisotropy, a);
            }
            it = samplers_.emplace(key, smp).first;
        }
        // Counts a draw as anisotropic only if the degree is above 1 in the state and in the caps,
        // since a degree of 1 filters like plain linear sampling.
        if (anisotropy_ && (key.v[kSampMinFilter] == kFilterAnisotropic || key.v[kSampMagFilter] == kFilterAnisotropic) &&
            key.v[kSampMaxAnisotropy] > 1 && caps_.max_anisotropy > 1)
            draw_anisotropic_ = true;
        if (bound_sampler_[s] != it->second) {
            gl.BindSampler(s, it->second);
            bound_sampler_[s] = it->second;
        }
    }
}

// Finds the program for the current state, or builds it on first use, and makes it current. The
// key starts as all zeros and takes up only what the program depends on, so state that has no
// influence does not lead to more programs.
GlProgram* GlRenderDevice::UseProgram(const DrawCall& call)
{
    const DeviceState& st = state();
    ProgramKey key;
    key.vertex_program = st.vertex_program;
    key.pixel_program = st.pixel_program;
    std::uint8_t kinds[kMaxTextureStages] = {};
    for (std::uint32_t s = 0; s < kMaxTextureStages; ++s)
        if (Resource* r = Find(st.textures[s]))
            kinds[s] = r->kind == ResourceKind::Texture ? 1 : r->kind == ResourceKind::CubeTexture ? 2 : 3;
    // The generated keys are filled only when no program of the game is set. With one set the part
    // stays zero, and changes to lighting or stage states do not create new entries.
    if (!key.vertex_program) key.ff_vertex = ff_vertex_key(st, *call.layout);
    if (!key.pixel_program) {
        key.ff_pixel = ff_pixel_key(st, kinds, key.vertex_program == 0);
    } else if (Resource* pp = Find(key.pixel_program); pp && pp->backend && object_of(*pp)->stage_samplers) {
        std::memcpy(key.sampler_kind, kinds, sizeof kinds);
    }
    key.flat = st.rs[kRsShadeMode] == kShadeFlat ? 1 : 0;
    // Point sprites matter only when points are drawn. Leaving the state on while drawing
    // triangles uses the ordinary program.
    key.sprite = st.rs[kRsPointSpriteEnable] && call.type == kPrimPointList ? 1 : 0;
    auto it = programs_.find(key);
    if (it == programs_.end()) {
        Resource* vp = Find(key.vertex_program);
        Resource* pp = Find(key.pixel_program);
        std::string vs = vp ? vp->source : ff_vertex_text(key.ff_vertex);
        std::string ps = pp ? pp->source : ff_pixel_text(key.ff_pixel);
        auto prog = std::make_unique<GlProgram>();
        std::string err;
        ++program_builds_;
        if (!gl_build_program(vs, ps, key, prog.get(), &err, &shader_cache_)) {
            // Failures are remembered as a null entry, so later draws with the same state are
            // refused at once and do not compile again. The entry goes when BackendDestroy removes
            // one of its programs.
            programs_.emplace(key, nullptr);
            Fail(kErrInvalidCall, err.c_str());
            return nullptr;
        }
        current_program_ = prog->name; // gl_build_program leaves it in use
        it = programs_.emplace(key, std::move(prog)).first;
    }
    GlProgram* p = it->second.get();
    if (!p) {
        Fail(kErrInvalidCall, "Draw: the programs did not link");
        return nullptr;
    }
    if (current_program_ != p->name) {
        gl.UseProgram(p->name);
        current_program_ = p->name;
    }
    return p;
}

// GL keeps uniform values in each program, so what was sent is recorded in `p` and not in the
// device: a program that sat idle catches up when it is used again. The program has to be current
// before this runs.
void GlRenderDevice::UploadUniforms(GlProgram& p, std::uint32_t primitive_type)
{
    const DeviceState& s = state();
    if (p.pixel_offset >= 0) {
        // Half a pixel moves the original's pixel centres onto ours. Ties are then settled the
        // original's way whatever rule the GL rasterizer has: a triangle keeps pixel centres exactly on
        // its left edges and on its top (horizontal) edges, so it moves a little left and half as much
        // up, which decides a tie by the edge's horizontal side first. That matches exactly for
        // horizontal and vertical edges and for edges steeper than 1:2; a centre closer than 1/128 of
        // a pixel to an edge may fall the other way. A line exactly between two pixels lights the
        // right or lower one.
        bool line = primitive_type == kPrimLineList || primitive_type == kPrimLineStrip ||
                    (primitive_type >= kPrimTriangleList && s.rs[kRsFillMode] == kFillWireframe);
        bool point = primitive_type == kPrimPointList || s.rs[kRsFillMode] == kFillPoint;
        // Points keep the plain half pixel. Lines get 0.50390625 both ways, and filled triangles
        // get 0.4921875 across and 0.49609375 down. The record in `p` is per program, so drawing
        // lines and triangles in turn with one program sends this each time.
        float off[2] = {0.5f, 0.5f};
        if (line)
            off[0] = off[1] = 0.5f + 1.0f / 256;
        else if (!point)
            off[0] = 0.5f - 1.0f / 128, off[1] = 0.5f - 1.0f / 256;
        if (p.pixel_offset_value[0] != off[0] || p.pixel_offset_value[1] != off[1]) {
            p.pixel_offset_value[0] = off[0];
            p.pixel_offset_value[1] = off[1];
            gl.Uniform2fv(p.pixel_offset, 1, p.pixel_offset_value);
        }
    }
    // The viewport and the depth range go out under the same version as the matrices, so a change
    // to either has to raise transforms_version() as well.
    if (p.transforms_version != transforms_version()) {
        p.transforms_version = transforms_version();
        // The game's matrices apply to row vectors; sent transposed, GLSL sees the same matrix.
        if (p.world >= 0) gl.UniformMatrix4fv(p.world, 1, GL_TRUE, s.transforms[0].m);
        if (p.view >= 0) gl.UniformMatrix4fv(p.view, 1, GL_TRUE, s.transforms[1].m);
        if (p.proj >= 0) gl.UniformMatrix4fv(p.proj, 1, GL_TRUE, s.transforms[2].m);
        // Sends eight matrices in one call, so the texture transforms must lie one after another
        // from index 3 to 10.
        if (p.texm >= 0) gl.UniformMatrix4fv(p.texm, 8, GL_TRUE, s.transforms[3].m);
        // The vertex interface divides by the width and height to place the pixel offset, so an
        // empty viewport is sent as 1 by 1.
        float vp[4] = {static_cast<float>(s.viewport.x), static_cast<float>(s.viewport.y),
                       static_cast<float>(std::max(1u, s.viewport.width)),
                       static_cast<float>(std::max(1u, s.viewport.height))};
        if (p.viewport >= 0) gl.Uniform4fv(p.viewport, 1, vp);
        float dr[2] = {s.viewport.min_z, s.viewport.max_z};
        if (p.depth_range >= 0) gl.Uniform2fv(p.depth_range, 1, dr);
    }
    // A new program starts with tfactor_value 0, and GL starts its uniforms at zero too, so the
    // record is right even before the first upload.
    if (p.tfactor >= 0 && p.tfactor_value != s.rs[kRsTextureFactor]) {
        p.tfactor_value = s.rs[kRsTextureFactor];
        float c[4];
        argb_to_float(p.tfactor_value, c);
        gl.Uniform4fv(p.tfactor, 1, c);
    }
    if (p.stage_constant >= 0) {
        // stage_constants_set forces the first upload. After that one changed constant sends the
        // whole array, since it is a single uniform.
        bool same = p.stage_constants_set;
        for (std::uint32_t i = 0; i < kMaxTextureStages && same; ++i)
            same = p.stage_constant_values[i] == s.tss[i][kTssConstant];
        if (!same) {
            float c[kMaxTextureStages][4];
            for (std::uint32_t i = 0; i < kMaxTextureStages; ++i) {
                p.stage_constant_values[i] = s.tss[i][kTssConstant];
                argb_to_float(s.tss[i][kTssConstant], c[i]);
            }
            gl.Uniform4fv(p.stage_constant, kMaxTextureStages, c[0]);
            p.stage_constants_set = true;
        }
    }
    if (p.point_size >= 0 && p.point_size_bits != s.rs[kRsPointSize]) {
        p.point_size_bits = s.rs[kRsPointSize];
        float size = std::clamp(bits_float(p.point_size_bits), bits_float(s.rs[kRsPointSizeMin]),
                                std::max(1.0f, bits_float(s.rs[kRsPointSizeMax])));
        // The test is written the other way round so that NaN, which fails every comparison,
        // becomes 1 too. Sizes below one pixel are raised to 1, so 0.5 is drawn as 1.
        if (!(size >= 1.0f)) size = 1.0f;
        gl.Uniform1fv(p.point_size, 1, &size);
    }
    // The shader takes 0 as no alpha test, so the enable state and the function travel in one
    // value. The record starts at 0xFFFFFFFF, which no function equals, so the first value is sent
    // whatever it is.
    std::uint32_t func = s.rs[kRsAlphaTestEnable] ? s.rs[kRsAlphaFunc] : 0;
    if (func > kCmpAlways) func = kCmpAlways;
    if (p.alpha_func >= 0 && p.alpha_func_value != func) {
        p.alpha_func_value = func;
        gl.Uniform1i(p.alpha_func, static_cast<GLint>(func));
    }
    // The reference stays on the scale from 0 to 255, as the pixel interface scales its alpha to
    // that range before it compares.
    if (p.alpha_ref >= 0 && p.alpha_ref_value != (s.rs[kRsAlphaRef] & 0xff)) {
        p.alpha_ref_value = s.rs[kRsAlphaRef] & 0xff;
        float ref = static_cast<float>(p.alpha_ref_value);
        gl.Uniform1fv(p.alpha_ref, 1, &ref);
    }
    // The constant registers have one version for the whole set, so changing a single register
    // sends all of them.
    if (p.vs_c >= 0 && p.vs_const_version != vs_const_version()) {
        p.vs_const_version = vs_const_version();
        gl.Uniform4fv(p.vs_c, kVertexConstantCount, s.vs_const[0]);
    }
    if (p.ps_c >= 0 && p.ps_const_version != ps_const_version()) {
        p.ps_const_version = ps_const_version();
        gl.Uniform4fv(p.ps_c, kPixelConstantCount, s.ps_const[0]);
    }
    // These values are worked out again at each draw, because no version covers them. gl_upload
    // compares them with the last ones and leaves out repeats. The same holds for the blocks down
    // to the bump values.
    if (p.fog.location >= 0 || p.fog_mode.location >= 0) {
        float fog[4], mode[4], color[4];
        ff_fog_uniforms(s, s.vertex_program == 0, fog, mode);
        argb_to_float(s.rs[kRsFogColor], color);
        gl_upload(p.fog, fog, 4);
        gl_upload(p.fog_mode, mode, 4);
        gl_upload(p.fog_color, color, 4);
    }
    if (p.normal_matrix.location >= 0) {
        float m[9];
        ff_normal_matrix(s.transforms[0], s.transforms[1], m);
        gl_upload(p.normal_matrix, m, 9);
    }
    if (p.material.location >= 0) {
        float m[5][4];
        ff_pack_material(s.material, m);
        gl_upload(p.material, m[0], 20);
    }
    if (p.ambient.location >= 0) {
        float c[4];
        argb_to_float(s.rs[kRsAmbient], c);
        gl_upload(p.ambient, c, 4);
    }
    if (p.light.location >= 0) {
        float l[kFfMaxLights * kFfLightVectors][4];
        ff_pack_lights(s, l);
        gl_upload(p.light, l[0], kFfMaxLights * kFfLightVectors * 4);
    }
    if (p.point_scale.location >= 0) {
        float v[4] = {bits_float(s.rs[kRsPointScaleA]), bits_float(s.rs[kRsPointScaleB]),
                      bits_float(s.rs[kRsPointScaleC]), bits_float(s.rs[kRsPointSize])};
        gl_upload(p.point_scale, v, 4);
        float range[2] = {bits_float(s.rs[kRsPointSizeMin]), bits_float(s.rs[kRsPointSizeMax])};
        gl_upload(p.point_range, range, 2);
    }
    if (p.bump.location >= 0) {
        float b[2 * kMaxTextureStages][4];
        ff_pack_bump(s, b);
        gl_upload(p.bump, b[0], 2 * kMaxTextureStages * 4);
    }
    for (int stage = 0; stage < 2; ++stage) {
        Resource* r = Find(stage == 0 ? s.vertex_program : s.pixel_program);
        std::uint64_t& seen = stage == 0 ? p.vertex_named_version : p.pixel_named_version;
        if (!r || seen == r->constants_version) continue;
        // Only the constants set since this program last took them.
        std::vector<GlProgram::Named>& slots = stage == 0 ? p.vertex_named : p.pixel_named;
        // Slots go by the position of a constant in named_constants, so positions must not change
        // during the life of a program. The list only grows here, which keeps the lookups already
        // made.
        if (slots.size() < r->named_constants.size()) slots.resize(r->named_constants.size());
        // If this program last saw version 5, a constant set at version 3 is skipped and one set
        // at 7 is sent. Each linked program has its own `seen`, so one constant can be sent to
        // several programs at different times.
        for (std::size_t i = 0; i < r->named_constants.size(); ++i) {
            const Resource::NamedConstant& c = r->named_constants[i];
            if (c.version > seen)
                gl_set_named_uniform(p, slots[i], c.name, c.values.data(), static_cast<std::uint32_t>(c.values.size()));
        }
        seen = r->constants_version;
    }
}

// Copies data behind what was written before and answers its byte offset. The alignment need not
// be a power of two: head 100 with alignment 24 gives (100 + 23) / 24 * 24 = 120. `bytes` must not
// exceed `size`, which BindVertices checks before it calls.
std::uintptr_t GlRenderDevice::RingWrite(GLuint buffer, GLenum target, std::uint32_t& head, std::uint32_t size,
                                         const void* data, std::uint32_t bytes, std::uint32_t align)
{
    std::uint32_t start = (head + align - 1) / align * align;
    gl.BindBuffer(target, buffer);
    // Writing without waiting works because the ring moves only forward: the range was not handed
    // out since the storage was last renewed, so no pending draw reads it.
    GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT;
    if (start + bytes > size) {
        // Start over in fresh storage; draws still using the old contents keep them.
        start = 0;
        access = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT;
    }
    void* p = gl.MapBufferRange(target, start, bytes, access);
    if (p) {
        std::memcpy(p, data, bytes);
        gl.UnmapBuffer(target);
    } else {
        gl.BufferSubData(target, start, bytes, data);
    }
    head = start + bytes;
    return start;
}

// Prepares the vertex array, the streams and the indices of a draw. *first_vertex becomes the
// first vertex of a plain draw or the base vertex of an indexed one, and *index_offset is a byte
// offset into the index buffer. It answers false when data does not fit the rings or the base
// vertex does not fit 32 bits.
bool GlRenderDevice::BindVertices(const DrawCall& call, std::uint32_t* first_vertex, GLintptr* index_offset)
{
    auto it = vertex_arrays_.find(*call.layout);
    if (it == vertex_arrays_.end()) {
        VertexArray va;
        gl.GenVertexArrays(1, &va.vao);
        gl.BindVertexArray(va.vao);
        // Only the enabling happens here, as it depends on the layout alone. The pointers are set
        // further down, where the buffers are known. Stream 0xFF marks the end of a declaration.
        for (const VertexElement& e : *call.layout) {
            if (e.stream == 0xFF) break;
            int loc = attribute_location(e);
            if (loc >= 0) gl.EnableVertexAttribArray(static_cast<GLuint>(loc));
        }
        it = vertex_arrays_.emplace(*call.layout, va).first;
        bound_vao_ = va.vao;
    }
    VertexArray& va = it->second;
    if (bound_vao_ != va.vao) {
        gl.BindVertexArray(va.vao);
        bound_vao_ = va.vao;
    }

    // Where each stream's vertices are: a buffer, or the caller's memory copied into the ring.
    GLuint buffers[kMaxStreams] = {};
    std::uintptr_t offsets[kMaxStreams] = {};
    std::uint32_t strides[kMaxStreams] = {};
    *first_vertex = call.indexed ? 0 : call.start_vertex;
    std::int64_t base = call.base_vertex;
    if (call.up_vertices) {
        std::uint32_t bytes = call.up_vertex_bytes;
        if (bytes > kRingVertexBytes) return false;
        // Aligned to the stride so that the divisions below leave no remainder: data at byte 120
        // with stride 24 starts at vertex 5.
        std::uintptr_t at = RingWrite(ring_vertices_, GL_ARRAY_BUFFER, ring_vertex_head_, kRingVertexBytes,
                                      call.up_vertices, bytes, call.up_stride);
        buffers[0] = ring_vertices_;
        strides[0] = call.up_stride;
        // Keep the pointer at the start of the ring (one layout per stride) and start further in.
        *first_vertex = static_cast<std::uint32_t>(at / call.up_stride);
        base = static_cast<std::int64_t>(at / call.up_stride);
    } else {
        // A stream without a buffer keeps zeros in all three arrays, which the loop below records
        // without setting pointers.
        for (std::uint32_t s = 0; s < kMaxStreams; ++s) {
            const StreamBinding& b = state().streams[s];
            Resource* vb = Find(b.vb);
            if (!vb) continue;
            buffers[s] = object_of(*vb)->buffer;
            offsets[s] = b.offset;
            strides[s] = b.stride;
        }
    }
    for (std::uint32_t s = 0; s < kMaxStreams; ++s) {
        VertexArray::Stream& cur = va.streams[s];
        // A vertex array remembers its pointers, so a stream is set again only if its buffer,
        // offset or stride changed since this layout was last used.
        if (cur.buffer == buffers[s] && cur.offset == offsets[s] && cur.stride == strides[s]) continue;
        cur = VertexArray::Stream{buffers[s], offsets[s], strides[s]};
        if (!buffers[s]) continue;
        // VertexAttribPointer takes over the buffer bound at the time of the call, so the binding
        // has to come first. Its last argument is then a byte offset into that buffer, passed as a
        // pointer.
        gl.BindBuffer(GL_ARRAY_BUFFER, buffers[s]);
        for (const VertexElement& e : *call.layout) {
            if (e.stream == 0xFF) break;
            if (e.stream != s) continue;
            int loc = attribute_location(e);
            if (loc < 0) continue;
            GLint size;
            GLenum type;
            GLboolean norm;
            attribute_format(e.type, &size, &type, &norm);
            gl.VertexAttribPointer(static_cast<GLuint>(loc), size, type, norm, static_cast<GLsizei>(strides[s]),
                                   reinterpret_cast<const void*>(offsets[s] + e.offset));
        }
    }

    if (call.indexed) {
        GLuint ib;
        if (call.up_indices) {
            std::uint32_t isize = call.up_index_format == kFormatIndex16 ? 2 : 4;
            // In indexed draws vertex_count is the number of indices: 300 indices of 16 bits take
            // 600 bytes.
            std::uint32_t bytes = call.vertex_count * isize;
            if (bytes > kRingIndexBytes) return false;
            // The index buffer binding belongs to the vertex array, so it is recorded in `va` and
            // not in the device.
            if (va.element_buffer != ring_indices_) {
                gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ring_indices_);
                va.element_buffer = ring_indices_;
            }
            *index_offset = static_cast<GLintptr>(RingWrite(ring_indices_, GL_ELEMENT_ARRAY_BUFFER, ring_index_head_,
                                                            kRingIndexBytes, call.up_indices, bytes, 4));
        } else {
            Resource* r = Find(state().indices);
            ib = object_of(*r)->buffer;
            if (va.element_buffer != ib) {
                gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib);
                va.element_buffer = ib;
            }
            *index_offset = static_cast<GLintptr>(call.start_index) * (r->format == kFormatIndex16 ? 2 : 4);
        }
        // The base vertex may be negative. It is stored in the unsigned result bit for bit, and
        // BackendDraw turns it back into a signed value, so it has to fit 32 bits.
        if (base < INT32_MIN || base > INT32_MAX) return false;
        *first_vertex = static_cast<std::uint32_t>(base); // used as the base vertex
    }
    return true;
}

// Runs the steps in the order they depend on each other: uniforms go to the program in use, so
// UseProgram comes before UploadUniforms, and the query brackets only the draw call itself. A step
// that fails refuses the draw before anything is drawn.
RenderResult GlRenderDevice::BackendDraw(const DrawCall& call)
{
    if (!SyncDrawFramebuffer()) return RefuseDraw(kErrInvalidCall, "Draw: render target and depth buffer do not fit");
    ApplyRenderStates();
    ApplyViewport();
    BindTextures();
    GlProgram* p = UseProgram(call);
    // UseProgram has already reported the reason, so the refusal is only counted here. The other
    // failures give their own message.
    if (!p) return CountRefusal(kErrInvalidCall);
    UploadUniforms(*p, call.type);
    std::uint32_t first = 0;
    GLintptr index_offset = 0;
    if (!BindVertices(call, &first, &index_offset)) return RefuseDraw(kErrInvalidCall, "Draw: too much data");
    // Checked only after all the state work, so bad programs and oversized data are reported even
    // when nothing is rasterised.
    if (!Rasterising()) {
        MarkTargetsWritten();
        return kRenderOk;
    }
    GLenum mode = gl_primitive(call.type);
    GLsizei count = static_cast<GLsizei>(call.vertex_count);
    // A query of the pool given (a new one when it is empty), begun on `target`.
    const auto begin_query = [](std::vector<GLuint>& free, GLenum target) {
        if (free.empty()) {
            free.push_back(0);
            gl.GenQueries(1, &free.back());
        }
        const GLuint q = free.back();
        free.pop_back();
        gl.BeginQuery(target, q);
        return q;
    };
    // GL does not use 0 as a query name, so 0 can stand for no query in the tests after the draw.
    const GLuint query = count_coverage_ ? begin_query(coverage_free_, GL_SAMPLES_PASSED) : 0;
    const GLuint shading =
        count_coverage_ && count_shading_ ? begin_query(shading_free_, GL_FRAGMENT_SHADER_INVOCATIONS_ARB) : 0;
    if (call.indexed) {
        int format = call.up_indices ? call.up_index_format : Find(state().indices)->format;
        // `first` holds the base vertex here, which GL adds to each index, and index_offset is
        // again a byte offset passed as a pointer.
        gl.DrawElementsBaseVertex(mode, count, format == kFormatIndex16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                  reinterpret_cast<const void*>(index_offset), static_cast<GLint>(first));
    } else {
        gl.DrawArrays(mode, static_cast<GLint>(first), count);
    }
    if (shading) {
        gl.EndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        shading_pending_.push_back(shading);
    }
    if (query) {
        gl.EndQuery(GL_SAMPLES_PASSED);
        coverage_pending_.push_back(query);
        // Has to go along with the push above, because CollectCoverage reads both lists with the
        // same index.
        coverage_anisotropic_.push_back(draw_anisotropic_);
        // Results are read a frame's worth at a time, not after every draw.
        if (coverage_pending_.size() >= 512) CollectCoverage();
    }
    MarkTargetsWritten();
    return kRenderOk;
}
