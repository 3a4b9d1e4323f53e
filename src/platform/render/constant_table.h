#pragma once
#include "platform/render/render_device.h"

#include <cstdint>
#include <string_view>

// The named constants of one stage of a program (a vertex or a pixel program of the device), set the
// way the game set them through its constant tables: always by name, never by register. A name the
// program does not have is accepted and changes nothing. Values are kept by the device with the
// program and reach it at the next draw that uses it.
//
// Matrices keep their mathematical meaning: the program sees the matrix as given, so a program that
// receives a transposed row-vector matrix (as the game passes "view_proj_matrix") applies it as
// matrix x column vector (`view_proj_matrix * position`), and one that receives a row-vector matrix
// as it is (as "boneMats[%d]") applies it as row vector x matrix (`position * boneMats[i]`).
class ConstantTable {
  public:
    ConstantTable() = default;
    ConstantTable(RenderDevice* device, RenderHandle program) : device_(device), program_(program) {}

    // Whether the table belongs to a program.
    explicit operator bool() const { return device_ != nullptr && program_.id != 0; }
    RenderHandle program() const { return program_; }

    RenderResult SetMatrix(std::string_view name, const RenderMatrix& m);
    RenderResult SetVector(std::string_view name, const float v[4]);
    // `count` vectors of four floats, from element 0 of the array `name` on.
    RenderResult SetVectorArray(std::string_view name, const float* v, std::uint32_t count);
    RenderResult SetFloat(std::string_view name, float v);
    RenderResult SetBool(std::string_view name, bool v);

  private:
    RenderResult Set(std::string_view name, const float* data, std::uint32_t count);

    RenderDevice* device_ = nullptr;
    RenderHandle program_;
};
