/*
 * Holds the device-independent helpers of the render layer: result texts, matrix products, a check
 * for software renderers, and the arithmetic of primitives and vertex layouts. The layout
 * functions build on one another: fvf_position decodes the position bits, render_fvf_to_decl turns
 * a whole format into elements with running offsets, and render_fvf_vertex_size sums the sizes of
 * those elements. render_decl_type_size supplies the byte counts for both steps, so offsets and
 * vertex size agree. The functions keep no state between calls.
 */
#include "platform/render/render_device.h"

#include <cctype>
#include <string>

// Answers string literals, so the pointer is never null and the caller must not free it.
const char* render_result_text(RenderResult r)
{
    switch (r) {
    case kRenderOk:
        return "no error";
    case kErrInvalidCall:
        return "invalid call";
    case kErrDeviceLost:
        return "device lost";
    case kErrDeviceNotReset:
        return "device not reset";
    case kErrNotAvailable:
        return "not available";
    case kErrOutOfVideoMemory:
        return "out of video memory";
    case kErrWasStillDrawing:
        return "was still drawing";
    case kErrDriverInternal:
        return "driver internal error";
    case kErrNotFound:
        return "not found";
    case kErrWrongTextureFormat:
        return "wrong texture format";
    case kErrOutOfMemory:
        return "out of memory";
    case kErrFail:
        return "failure";
    default:
        // Codes without a name are split by sign, in line with render_failed.
        return r < 0 ? "unknown error" : "success";
    }
}

// Row-by-column product. With row vectors, a acts on a point before b. The result is built in a
// separate matrix, so a caller may assign it back to either input.
RenderMatrix render_matrix_multiply(const RenderMatrix& a, const RenderMatrix& b)
{
    RenderMatrix out;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.at(r, k) * b.at(k, c);
            out.at(r, c) = sum;
        }
    }
    return out;
}

bool render_is_software_rasterizer(const RenderDevice& device)
{
    std::string text = device.GetDescription();
    // The names searched for are lower case, so the copy is lowered first. The cast to unsigned
    // char is needed because tolower is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"llvmpipe", "softpipe", "lavapipe", "swiftshader", "software rasterizer",
                             "software renderer", "gdi generic"})
        if (text.find(name) != std::string::npos) return true;
    return false;
}

// n counts primitives. Lists use fresh vertices for each one, while strips and fans share them: 4
// triangles take 12 vertices as a list and 6 as a strip.
std::uint32_t render_vertex_count(std::uint32_t type, std::uint32_t n)
{
    switch (type) {
    case kPrimPointList:
        return n;
    case kPrimLineList:
        return n * 2;
    case kPrimLineStrip:
        return n + 1;
    case kPrimTriangleList:
        return n * 3;
    case kPrimTriangleStrip:
    case kPrimTriangleFan:
        return n + 2;
    default:
        return 0;
    }
}

std::uint32_t render_decl_type_size(std::uint8_t type)
{
    switch (type) {
    case kDeclFloat1:
    case kDeclColor:
    case kDeclUByte4:
    case kDeclShort2:
    case kDeclUByte4N:
    case kDeclShort2N:
    case kDeclUShort2N:
    case kDeclUDec3:
    case kDeclDec3N:
    case kDeclFloat16x2:
        return 4;
    case kDeclFloat2:
    case kDeclShort4:
    case kDeclShort4N:
    case kDeclUShort4N:
    case kDeclFloat16x4:
        return 8;
    case kDeclFloat3:
        return 12;
    case kDeclFloat4:
        return 16;
    default:
        return 0;
    }
}

namespace {

// Position part of a vertex format: its declaration type and the number of blend weights after it.
bool fvf_position(std::uint32_t fvf, std::uint8_t* type, std::uint8_t* usage, int* weights)
{
    *weights = 0;
    *usage = kDeclUsagePosition;
    // Compares the whole masked code, since testing single bits would confuse formats that share
    // them.
    switch (fvf & kFvfPositionMask) {
    case kFvfXyz:
        *type = kDeclFloat3;
        return true;
    case kFvfXyzRhw:
        *type = kDeclFloat4;
        *usage = kDeclUsagePositionT;
        return true;
    case kFvfXyzW:
        *type = kDeclFloat4;
        return true;
    // Blend formats step by 2 from kFvfXyzB1, so the weight count comes from the distance:
    // kFvfXyzB3 gives (0xa - 0x6) / 2 + 1 = 3.
    case kFvfXyzB1:
    case kFvfXyzB2:
    case kFvfXyzB3:
    case kFvfXyzB4:
    case kFvfXyzB5:
        *type = kDeclFloat3;
        *weights = static_cast<int>(((fvf & kFvfPositionMask) - kFvfXyzB1) / 2 + 1);
        return true;
    default:
        // The type is left unset here, so the caller must not read it after a false result.
        return false;
    }
}

} // namespace

// Adds elements in the order the format stores them in memory; moving a step would shift the
// offsets of those after it.
std::vector<VertexElement> render_fvf_to_decl(std::uint32_t fvf)
{
    std::vector<VertexElement> out;
    std::uint8_t pos_type, pos_usage;
    int weights;
    if (!fvf_position(fvf, &pos_type, &pos_usage, &weights)) return out;
    std::uint16_t offset = 0;
    // Records the current offset, then advances it by the element's size. Position, normal and one
    // 2D texture set land at 0, 12 and 24.
    auto add = [&](std::uint8_t type, std::uint8_t usage, std::uint8_t index) {
        out.push_back(VertexElement{0, offset, type, kDeclMethodDefault, usage, index});
        offset = static_cast<std::uint16_t>(offset + render_decl_type_size(type));
    };
    add(pos_type, pos_usage, 0);
    if (weights > 0) {
        // The last beta can hold packed blend indices instead of a weight.
        bool last_is_indices = (fvf & (kFvfLastBetaUByte4 | kFvfLastBetaColor)) != 0;
        // Four betas with a packed last one leave three weights; a single packed beta leaves none,
        // and no weight element is added.
        int plain = last_is_indices ? weights - 1 : weights;
        if (plain > 0) add(static_cast<std::uint8_t>(kDeclFloat1 + (plain - 1)), kDeclUsageBlendWeight, 0);
        // The colour flag wins when both flags are set.
        if (last_is_indices) add((fvf & kFvfLastBetaColor) ? kDeclColor : kDeclUByte4, kDeclUsageBlendIndices, 0);
    }
    if (fvf & kFvfNormal) add(kDeclFloat3, kDeclUsageNormal, 0);
    if (fvf & kFvfPSize) add(kDeclFloat1, kDeclUsagePSize, 0);
    if (fvf & kFvfDiffuse) add(kDeclColor, kDeclUsageColor, 0);
    // Shares its usage with diffuse; index 1 tells them apart.
    if (fvf & kFvfSpecular) add(kDeclColor, kDeclUsageColor, 1);
    std::uint32_t sets = (fvf & kFvfTexCountMask) >> kFvfTexCountShift;
    // The count field can reach 15, but size codes exist for 8 sets, and a ninth would shift by
    // 32.
    if (sets > 8) sets = 8;
    for (std::uint32_t i = 0; i < sets; ++i) {
        std::uint32_t code = (fvf >> (16 + 2 * i)) & 3;
        // Indexed by the two-bit size code, the inverse of fvf_texcoord_size: code 3 is one float.
        static const std::uint8_t kTypes[4] = {kDeclFloat2, kDeclFloat3, kDeclFloat4, kDeclFloat1};
        add(kTypes[code], kDeclUsageTexCoord, static_cast<std::uint8_t>(i));
    }
    out.push_back(render_decl_end());
    return out;
}

// Position, diffuse and one 2D texture set give 12 + 4 + 8 = 24. A format without a position
// yields no elements and so 0.
std::uint32_t render_fvf_vertex_size(std::uint32_t fvf)
{
    auto decl = render_fvf_to_decl(fvf);
    std::uint32_t size = 0;
    for (const auto& e : decl) size += render_decl_type_size(e.type);
    return size;
}
