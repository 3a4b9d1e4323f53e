/*
 * Keeps one list of OpenGL functions and expands it wherever something is needed per function: a
 * pointer member in the struct here and a lookup by name in Load, so declaration and loading
 * cannot drift apart. Callers go through one global table, writing gl.Clear(...) where GL code
 * would normally write glClear(...). The order of calls matters: a context must be current, then
 * Load must return true, and only then may the pointers or HasExtension be used, since the
 * pointers are null until Load fills them. The GL header supplies types and constants, while the
 * function addresses arrive at run time.
 */
#pragma once
// Platform-internal: the OpenGL 3.3 core functions the render device uses, loaded through SDL from
// whatever GL library the system has, so that nothing links against a particular one.
#include <GL/glcorearb.h>

#include <string>

// Each entry spells its name twice because the preprocessor cannot change letter case:
// X(Uniform1i, UNIFORM1I) yields the member Uniform1i, the lookup string "glUniform1i" and the
// type PFNGLUNIFORM1IPROC. To add a function, add one entry and end every line but the last with a
// backslash. A // comment inside the list would swallow the entries after it, because lines are
// joined before comments are removed. Every entry is mandatory, since one null lookup makes Load
// fail. That includes ClipControl, which entered core OpenGL in 4.5 and is otherwise offered
// through ARB_clip_control.
#define ORVAX_GL_FUNCTIONS(X)                                                                                          \
    X(GetString, GETSTRING)                                                                                            \
    X(GetStringi, GETSTRINGI)                                                                                          \
    X(GetIntegerv, GETINTEGERV)                                                                                        \
    X(GetFloatv, GETFLOATV)                                                                                            \
    X(GetError, GETERROR)                                                                                              \
    X(Enable, ENABLE)                                                                                                  \
    X(Disable, DISABLE)                                                                                                \
    X(Viewport, VIEWPORT)                                                                                              \
    X(DepthRange, DEPTHRANGE)                                                                                          \
    X(Scissor, SCISSOR)                                                                                                \
    X(ClearColor, CLEARCOLOR)                                                                                          \
    X(ClearDepth, CLEARDEPTH)                                                                                          \
    X(ClearStencil, CLEARSTENCIL)                                                                                      \
    X(Clear, CLEAR)                                                                                                    \
    X(ColorMask, COLORMASK)                                                                                            \
    X(DepthMask, DEPTHMASK)                                                                                            \
    X(StencilMaskSeparate, STENCILMASKSEPARATE)                                                                        \
    X(DepthFunc, DEPTHFUNC)                                                                                            \
    X(BlendFuncSeparate, BLENDFUNCSEPARATE)                                                                            \
    X(BlendEquationSeparate, BLENDEQUATIONSEPARATE)                                                                    \
    X(BlendColor, BLENDCOLOR)                                                                                          \
    X(CullFace, CULLFACE)                                                                                              \
    X(FrontFace, FRONTFACE)                                                                                            \
    X(ProvokingVertex, PROVOKINGVERTEX)                                                                                \
    X(PolygonMode, POLYGONMODE)                                                                                        \
    X(PolygonOffset, POLYGONOFFSET)                                                                                    \
    X(StencilFuncSeparate, STENCILFUNCSEPARATE)                                                                        \
    X(StencilOpSeparate, STENCILOPSEPARATE)                                                                            \
    X(PixelStorei, PIXELSTOREI)                                                                                        \
    X(ReadPixels, READPIXELS)                                                                                          \
    X(Finish, FINISH)                                                                                                  \
    X(GenQueries, GENQUERIES)                                                                                          \
    X(DeleteQueries, DELETEQUERIES)                                                                                    \
    X(BeginQuery, BEGINQUERY)                                                                                          \
    X(EndQuery, ENDQUERY)                                                                                              \
    X(GetQueryObjectui64v, GETQUERYOBJECTUI64V)                                                                        \
    X(ClipControl, CLIPCONTROL)                                                                                        \
    X(GenTextures, GENTEXTURES)                                                                                        \
    X(DeleteTextures, DELETETEXTURES)                                                                                  \
    X(BindTexture, BINDTEXTURE)                                                                                        \
    X(ActiveTexture, ACTIVETEXTURE)                                                                                    \
    X(TexImage2D, TEXIMAGE2D)                                                                                          \
    X(TexImage3D, TEXIMAGE3D)                                                                                          \
    X(TexSubImage2D, TEXSUBIMAGE2D)                                                                                    \
    X(TexSubImage3D, TEXSUBIMAGE3D)                                                                                    \
    X(TexParameteri, TEXPARAMETERI)                                                                                    \
    X(TexParameteriv, TEXPARAMETERIV)                                                                                  \
    X(GenSamplers, GENSAMPLERS)                                                                                        \
    X(DeleteSamplers, DELETESAMPLERS)                                                                                  \
    X(BindSampler, BINDSAMPLER)                                                                                        \
    X(SamplerParameteri, SAMPLERPARAMETERI)                                                                            \
    X(SamplerParameterf, SAMPLERPARAMETERF)                                                                            \
    X(SamplerParameterfv, SAMPLERPARAMETERFV)                                                                          \
    X(GenBuffers, GENBUFFERS)                                                                                          \
    X(DeleteBuffers, DELETEBUFFERS)                                                                                    \
    X(BindBuffer, BINDBUFFER)                                                                                          \
    X(BufferData, BUFFERDATA)                                                                                          \
    X(BufferSubData, BUFFERSUBDATA)                                                                                    \
    X(MapBufferRange, MAPBUFFERRANGE)                                                                                  \
    X(UnmapBuffer, UNMAPBUFFER)                                                                                        \
    X(GenVertexArrays, GENVERTEXARRAYS)                                                                                \
    X(DeleteVertexArrays, DELETEVERTEXARRAYS)                                                                          \
    X(BindVertexArray, BINDVERTEXARRAY)                                                                                \
    X(EnableVertexAttribArray, ENABLEVERTEXATTRIBARRAY)                                                                \
    X(DisableVertexAttribArray, DISABLEVERTEXATTRIBARRAY)                                                              \
    X(VertexAttribPointer, VERTEXATTRIBPOINTER)                                                                        \
    X(VertexAttrib4f, VERTEXATTRIB4F)                                                                                  \
    X(DrawArrays, DRAWARRAYS)                                                                                          \
    X(DrawElementsBaseVertex, DRAWELEMENTSBASEVERTEX)                                                                  \
    X(GenFramebuffers, GENFRAMEBUFFERS)                                                                                \
    X(DeleteFramebuffers, DELETEFRAMEBUFFERS)                                                                          \
    X(BindFramebuffer, BINDFRAMEBUFFER)                                                                                \
    X(FramebufferTexture2D, FRAMEBUFFERTEXTURE2D)                                                                      \
    X(FramebufferRenderbuffer, FRAMEBUFFERRENDERBUFFER)                                                                \
    X(CheckFramebufferStatus, CHECKFRAMEBUFFERSTATUS)                                                                  \
    X(BlitFramebuffer, BLITFRAMEBUFFER)                                                                                \
    X(DrawBuffers, DRAWBUFFERS)                                                                                        \
    X(ReadBuffer, READBUFFER)                                                                                          \
    X(GenRenderbuffers, GENRENDERBUFFERS)                                                                              \
    X(DeleteRenderbuffers, DELETERENDERBUFFERS)                                                                        \
    X(BindRenderbuffer, BINDRENDERBUFFER)                                                                              \
    X(RenderbufferStorageMultisample, RENDERBUFFERSTORAGEMULTISAMPLE)                                                  \
    X(CreateShader, CREATESHADER)                                                                                      \
    X(DeleteShader, DELETESHADER)                                                                                      \
    X(DetachShader, DETACHSHADER)                                                                                      \
    X(ShaderSource, SHADERSOURCE)                                                                                      \
    X(CompileShader, COMPILESHADER)                                                                                    \
    X(GetShaderiv, GETSHADERIV)                                                                                        \
    X(GetShaderInfoLog, GETSHADERINFOLOG)                                                                              \
    X(CreateProgram, CREATEPROGRAM)                                                                                    \
    X(DeleteProgram, DELETEPROGRAM)                                                                                    \
    X(AttachShader, ATTACHSHADER)                                                                                      \
    X(LinkProgram, LINKPROGRAM)                                                                                        \
    X(GetProgramiv, GETPROGRAMIV)                                                                                      \
    X(GetProgramInfoLog, GETPROGRAMINFOLOG)                                                                            \
    X(UseProgram, USEPROGRAM)                                                                                          \
    X(GetUniformLocation, GETUNIFORMLOCATION)                                                                          \
    X(GetActiveUniform, GETACTIVEUNIFORM)                                                                              \
    X(Uniform1i, UNIFORM1I)                                                                                            \
    X(Uniform1iv, UNIFORM1IV)                                                                                          \
    X(Uniform1fv, UNIFORM1FV)                                                                                          \
    X(Uniform2fv, UNIFORM2FV)                                                                                          \
    X(Uniform3fv, UNIFORM3FV)                                                                                          \
    X(Uniform4fv, UNIFORM4FV)                                                                                          \
    X(UniformMatrix3fv, UNIFORMMATRIX3FV)                                                                              \
    X(UniformMatrix4fv, UNIFORMMATRIX4FV)

// A plain table of function pointers that owns nothing: copying it copies addresses, and there is
// nothing to release. On some platforms the addresses belong to the context that was current when
// they were fetched, so a replacement context needs another Load, which overwrites the entries in
// list order. When Load returns false, the entries before the missing one are set, the missing one
// is null, and those after it keep what they held before, which on a first load is null. Callers
// therefore have to check the result of Load before drawing, not test single pointers afterwards.
struct GlApi {
// Turns one list entry into one member: X(Clear, CLEAR) becomes "PFNGLCLEARPROC Clear = nullptr;".
// The types come from glcorearb.h and carry the parameter list and the calling convention, so
// calls through the table are type-checked like ordinary ones. A misspelt upper-case name stops
// the build here, as no such type exists. Because all members start from a constant, the global
// table already holds nulls before constructors of other static objects run. The semicolon belongs
// to the macro, since the list puts nothing between its entries.
#define ORVAX_GL_MEMBER(name, upper) PFNGL##upper##PROC name = nullptr;
    // The macro's name is handed over without arguments and is expanded only once the list has
    // been substituted, so it must still be defined on this line. Undefining it afterwards keeps
    // it out of the files that include this header. The list macro itself stays defined, because
    // Load expands it again with a macro of its own. Members are laid out in list order, so
    // adding, removing or moving an entry changes the struct, and all code that uses the table has
    // to be rebuilt together.
    ORVAX_GL_FUNCTIONS(ORVAX_GL_MEMBER)
#undef ORVAX_GL_MEMBER
    // Loads every function of the current context; false (naming the first missing one) on failure.
    bool Load(std::string* error);
    // Compares whole names with case, so "GL_ARB_clip_control" can match where "ARB_clip_control"
    // cannot. It asks the current context for the number of extensions and walks them by index,
    // because the core profile no longer offers them as one long string. Nothing is cached: each
    // call repeats the walk up to the match, or over the full list when the name is absent, so
    // callers do better to keep the answer than to ask for every draw. It calls through
    // GetIntegerv and GetStringi, so Load must have filled both. The name must not be null, as it
    // goes straight to strcmp.
    bool HasExtension(const char* name) const;
};

// The functions of the render device's context (one context per process).
extern GlApi gl;
