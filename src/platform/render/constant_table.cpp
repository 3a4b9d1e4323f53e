/*
 * Brings each typed setter down to a name and a run of floats, which Set passes to the device for
 * this program. Counts are in floats by then, so three vectors arrive as 12.
 */
#include "platform/render/constant_table.h"

RenderResult ConstantTable::Set(std::string_view name, const float* data, std::uint32_t count)
{
    if (!*this || name.empty()) return kErrInvalidCall;
    return device_->SetProgramConstant(program_, name, data, count);
}

RenderResult ConstantTable::SetMatrix(std::string_view name, const RenderMatrix& m)
{
    // The device takes matrices column by column.
    float columns[16];
    // Element (r, c) goes to index c * 4 + r: row 0, column 3 lands at 12.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) columns[c * 4 + r] = m.at(r, c);
    return Set(name, columns, 16);
}

RenderResult ConstantTable::SetVector(std::string_view name, const float v[4])
{
    return Set(name, v, 4);
}

RenderResult ConstantTable::SetVectorArray(std::string_view name, const float* v, std::uint32_t count)
{
    if (count == 0 || !v) return kErrInvalidCall;
    return Set(name, v, 4 * count);
}

RenderResult ConstantTable::SetFloat(std::string_view name, float v)
{
    return Set(name, &v, 1);
}

RenderResult ConstantTable::SetBool(std::string_view name, bool v)
{
    float f = v ? 1.0f : 0.0f;
    return Set(name, &f, 1);
}
