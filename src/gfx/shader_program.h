#pragma once
#include "platform/render/constant_table.h"
#include "platform/render/render_device.h"

#include <string>
#include <vector>

// Four values handed to a constant table as one vector.
struct Vec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;

    void Set(float x_, float y_, float z_, float w_)
    {
        x = x_;
        y = y_;
        z = z_;
        w = w_;
    }
    const float* data() const { return &x; }
};

// The vertex layouts of the programs, each ending with render_decl_end(): the mesh layout (position,
// normal and two texture-coordinate pairs, 40 bytes) and the full-screen layout (one FLOAT4 position,
// 16 bytes).
extern const VertexElement mesh_vertex_layout[5];
extern const VertexElement full_screen_vertex_layout[2];

// One program of the game: a vertex stage and, for most, a pixel stage built from one program file of
// the graphics sets, with the constant table of each stage and the vertex declaration it draws with.
//
// A program whose file is missing or does not compile stays empty: activating, ending, setting its
// constants and releasing it do nothing. A profile the device refuses ends the process.
class ShaderProgram {
  public:
    // Finds the file (archive_main, then archive_fallback) and builds both stages on the graphics
    // device's render device. The description is taken and not used.
    ShaderProgram(const char* description, const char* file_name, const char* vertex_entry, const char* vertex_profile,
                  bool has_pixel_shader, const char* pixel_entry, const char* pixel_profile);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // The declaration the program draws with (`elements` ends with render_decl_end()).
    RenderResult CreateVertexDeclaration(const VertexElement* elements);
    // Sets the declaration, the vertex stage and the pixel stage (or none) on the render device.
    void Activate();
    // Unbinds the pixel stage when the program has one.
    void EndPixelShader();
    // The vertex stage's constants (an empty table when the program is empty).
    ConstantTable* GetConstantTable() { return &vertex_constants; }
    // The pixel stage's constants; null when the program has no pixel stage.
    ConstantTable* GetPixelConstantTable() { return pixel_shader ? &pixel_constants : nullptr; }
    // Releases the stages, their tables and the declaration.
    void Release();

    bool IsEmpty() const { return !vertex_shader; }
    bool HasPixelShader() const { return pixel_shader.id != 0; }

    VertexProgramHandle vertex_shader;
    PixelProgramHandle pixel_shader;
    VertexDeclHandle vertex_declaration;
    ConstantTable vertex_constants;
    ConstantTable pixel_constants;

    // What it was made from, for dumps.
    std::string file_name, vertex_profile, pixel_profile;
    // The elements of its declaration (without the end marker); empty until one is made.
    std::vector<VertexElement> layout;

  private:
    // The render device that made the objects, while it is still the graphics device's.
    RenderDevice* live_device() const;

    RenderDevice* device_ = nullptr;
};
