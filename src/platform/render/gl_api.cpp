/*
 * Fills the table of OpenGL entry points by name through SDL, then answers extension queries
 * through the loaded pointers, so Load must succeed on a current context first.
 */
#include "platform/render/gl_api.h"

#include <SDL.h>

#include <cstring>

GlApi gl;

bool GlApi::Load(std::string* error)
{
// The return leaves Load itself at the first null pointer, with the entries before it already set.
#define ORVAX_GL_LOAD(name, upper)                                                                                     \
    name = reinterpret_cast<PFNGL##upper##PROC>(SDL_GL_GetProcAddress("gl" #name));                                    \
    if (!name) {                                                                                                       \
        if (error) *error = "missing OpenGL function gl" #name;                                                        \
        return false;                                                                                                  \
    }
    ORVAX_GL_FUNCTIONS(ORVAX_GL_LOAD)
#undef ORVAX_GL_LOAD
    return true;
}

bool GlApi::HasExtension(const char* name) const
{
    // Stays 0 if the query below fails, so the answer is then false.
    GLint n = 0;
    GetIntegerv(GL_NUM_EXTENSIONS, &n);
    for (GLint i = 0; i < n; ++i) {
        const char* e = reinterpret_cast<const char*>(GetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (e && std::strcmp(e, name) == 0) return true;
    }
    return false;
}
