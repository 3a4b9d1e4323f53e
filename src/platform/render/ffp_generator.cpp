/*
 * Replaces fixed-function vertex and pixel processing with generated GLSL. ff_vertex_key and
 * ff_pixel_key reduce the device state to small keys, and ff_vertex_text and ff_pixel_text write
 * shader text from a key alone, so equal keys give equal text. The packing functions fill the
 * uniforms that text reads, for values that can change without new text. Both halves must agree on
 * slot numbers and on the order of lights, which active_lights sets for both. The text also uses
 * names it does not declare, such as a_position and orvax_world, so it has to be joined with their
 * declarations.
 */
#include "platform/render/ffp_generator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Float states are stored as raw 32-bit patterns: 0x3F800000 comes out as 1.0. The copy avoids
// reading an integer through a float pointer.
float bits_float(std::uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

std::string num(std::uint32_t i)
{
    return std::to_string(i);
}

// The lights that take part, in index order: enabled, of a known type, at most kFfMaxLights.
std::uint32_t active_lights(const DeviceState& s, const RenderLight* out[kFfMaxLights])
{
    std::uint32_t n = 0;
    for (const auto& [index, slot] : s.lights) {
        if (n == kFfMaxLights) break;
        // A skipped light takes no slot: with lights 0, 3 and 7 set and 3 disabled, 0 and 7 land
        // in slots 0 and 1. The pointers refer into the state and hold only while its lights stay
        // unchanged.
        if (!slot.enabled || slot.light.type < kLightPoint || slot.light.type > kLightDirectional) continue;
        out[n++] = &slot.light;
    }
    return n;
}

std::uint8_t byte_of(std::uint32_t v, std::uint32_t max)
{
    // A value out of range becomes 0 instead of being cut to its low byte, which would make 257
    // look like a valid 1.
    return static_cast<std::uint8_t>(v > max ? 0 : v);
}

std::uint8_t decl_floats(std::uint8_t type)
{
    switch (type) {
    case kDeclFloat1:
        return 1;
    case kDeclFloat2:
    case kDeclShort2:
    case kDeclShort2N:
    case kDeclUShort2N:
    case kDeclFloat16x2:
        return 2;
    case kDeclFloat3:
        return 3;
    default:
        return 4;
    }
}

// A material colour from its source: the vertex colours when they are there, else the material.
std::string material_color(const FfVertexKey& k, std::uint8_t source, const std::string& material)
{
    if (k.color_vertex && source == kMaterialSourceColor1 && k.has_diffuse) return "a_color0";
    if (k.color_vertex && source == kMaterialSourceColor2 && k.has_specular) return "a_color1";
    return material;
}

// Returns the GLSL expression for a stage's coordinates before any transform. The generated forms
// use n, eye and to_vertex, locals that ff_vertex_text must have written earlier in the shader.
std::string texcoord_input(const FfVertexKey& k, int stage)
{
    std::uint8_t set = k.tc_index[stage];
    std::string a = "a_texcoord" + num(set);
    bool transformed = k.tc_count[stage] != 0;
    switch (k.tc_gen[stage]) {
    case 1:
        return "vec4(n, 1.0)";
    case 2:
        return "vec4(eye.xyz, 1.0)";
    case 3:
        return "vec4(reflect(to_vertex, n), 1.0)";
    case 4:
        return "sphere_map(reflect(to_vertex, n))";
    default:
        break;
    }
    // Without a transform the attribute passes on whole, whatever its size.
    if (!transformed) return a;
    // A transform takes the set with a one after its last component, so that the row after the
    // used ones translates.
    switch (k.tex_size[set]) {
    case 1:
        return "vec4(" + a + ".x, 1.0, 0.0, 0.0)";
    case 2:
        return "vec4(" + a + ".xy, 1.0, 0.0)";
    case 3:
        return "vec4(" + a + ".xyz, 1.0)";
    default:
        return a;
    }
}

std::string arg_text(std::uint8_t arg, int stage)
{
    std::string base;
    switch (arg & kTaSelectMask) {
    case kTaDiffuse:
        base = "v_color0";
        break;
    case kTaCurrent:
        base = "cur";
        break;
    case kTaTexture:
        base = "tex" + num(static_cast<std::uint32_t>(stage));
        break;
    case kTaTFactor:
        base = "orvax_tfactor";
        break;
    case kTaSpecular:
        base = "v_color1";
        break;
    case kTaTemp:
        base = "tmp";
        break;
    case kTaConstant:
        base = "orvax_stage_constant[" + num(static_cast<std::uint32_t>(stage)) + "]";
        break;
    default:
        base = "vec4(1.0)";
        break;
    }
    // Replicate comes before complement: with both flags, the texture argument of stage 0 becomes
    // (vec4(1.0) - vec4((tex0).a)). The outer brackets matter because op_text pastes arguments
    // straight into products.
    if (arg & kTaAlphaReplicate) base = "vec4((" + base + ").a)";
    if (arg & kTaComplement) base = "(vec4(1.0) - " + base + ")";
    return base;
}

// One texture operation on vec4 arguments; the caller keeps the channels it needs.
std::string op_text(std::uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2, int stage)
{
    std::string tex = "tex" + num(static_cast<std::uint32_t>(stage));
    switch (op) {
    case kTopSelectArg1:
        return a1;
    case kTopSelectArg2:
        return a2;
    case kTopModulate:
        return a1 + " * " + a2;
    case kTopModulate2x:
        return "2.0 * " + a1 + " * " + a2;
    case kTopModulate4x:
        return "4.0 * " + a1 + " * " + a2;
    case kTopAdd:
        return a1 + " + " + a2;
    case kTopAddSigned:
        return a1 + " + " + a2 + " - vec4(0.5)";
    case kTopAddSigned2x:
        return "2.0 * (" + a1 + " + " + a2 + " - vec4(0.5))";
    case kTopSubtract:
        return a1 + " - " + a2;
    case kTopAddSmooth:
        // For inputs from 0 to 1 this cannot pass 1: 0.5 and 0.5 give 0.75.
        return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case kTopBlendDiffuseAlpha:
        // In the blend cases the weight belongs to the first argument: an alpha of 0.25 gives a
        // quarter of a1 and three quarters of a2.
        return "mix(" + a2 + ", " + a1 + ", v_color0.a)";
    case kTopBlendTextureAlpha:
        return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
    case kTopBlendFactorAlpha:
        return "mix(" + a2 + ", " + a1 + ", orvax_tfactor.a)";
    case kTopBlendTextureAlphaPm:
        // The first argument is taken as already multiplied by its alpha, so only the second is
        // scaled.
        return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
    case kTopBlendCurrentAlpha:
        return "mix(" + a2 + ", " + a1 + ", cur.a)";
    case kTopModulateAlphaAddColor:
        return "vec4(" + a1 + ".rgb + " + a1 + ".a * " + a2 + ".rgb, " + a1 + ".a)";
    case kTopModulateColorAddAlpha:
        return "vec4(" + a1 + ".rgb * " + a2 + ".rgb + vec3(" + a1 + ".a), " + a1 + ".a)";
    case kTopModulateInvAlphaAddColor:
        return "vec4((1.0 - " + a1 + ".a) * " + a2 + ".rgb + " + a1 + ".rgb, " + a1 + ".a)";
    case kTopModulateInvColorAddAlpha:
        return "vec4((vec3(1.0) - " + a1 + ".rgb) * " + a2 + ".rgb + vec3(" + a1 + ".a), " + a1 + ".a)";
    case kTopDotProduct3:
        // Channels from 0 to 1 stand for -1 to 1: (0.5, 0.5, 1.0) with itself is the vector (0, 0,
        // 1) squared, which gives 1.
        return "vec4(clamp(dot(" + a1 + ".rgb * 2.0 - 1.0, " + a2 + ".rgb * 2.0 - 1.0), 0.0, 1.0))";
    case kTopMultiplyAdd:
        return a0 + " + " + a1 + " * " + a2;
    case kTopLerp:
        // Here the third operand, a0, is the weight.
        return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
    default: // premodulate passes its first argument on
        return a1;
    }
}

bool is_bump(std::uint8_t op)
{
    // These operations produce an offset, not a colour. ff_pixel_text has to catch them before
    // op_text, whose default would pass the first argument on.
    return op == kTopBumpEnvMap || op == kTopBumpEnvMapLuminance;
}

} // namespace

FfVertexKey ff_vertex_key(const DeviceState& s, const std::vector<VertexElement>& layout)
{
    FfVertexKey k;
    for (const VertexElement& e : layout) {
        // This stream number ends the layout; elements after it are not looked at.
        if (e.stream == 0xFF) break;
        if (e.usage == kDeclUsagePositionT) k.pretransformed = 1;
        if (e.usage == kDeclUsageNormal && e.usage_index == 0) k.has_normal = 1;
        if (e.usage == kDeclUsageColor && e.usage_index == 0) k.has_diffuse = 1;
        if (e.usage == kDeclUsageColor && e.usage_index == 1) k.has_specular = 1;
        if (e.usage == kDeclUsagePSize && e.usage_index == 0) k.has_psize = 1;
        if (e.usage == kDeclUsageTexCoord && e.usage_index < 8) k.tex_size[e.usage_index] = decl_floats(e.type);
    }
    const std::uint32_t* rs = s.rs;
    bool reflection = false;
    for (std::uint32_t i = 0; i < kMaxTextureStages; ++i) {
        // The low bits name the coordinate set and the high half the generation mode: 0x00020001
        // means set 1, mode 2. The set is stored before the pre-transformed case leaves, because
        // that path of the text still needs it.
        std::uint32_t tci = s.tss[i][kTssTexCoordIndex];
        k.tc_index[i] = static_cast<std::uint8_t>(tci & 7);
        if (k.pretransformed) continue; // coordinates of pre-transformed vertices pass as they are
        std::uint32_t gen = tci >> 16;
        k.tc_gen[i] = static_cast<std::uint8_t>(gen <= 4 ? gen : 0);
        // Modes 3 and 4 reflect the view direction, so they depend on the viewer setting even with
        // lighting off.
        reflection |= k.tc_gen[i] >= 3;
        std::uint32_t count = s.tss[i][kTssTextureTransformFlags] & 0xFF;
        k.tc_count[i] = static_cast<std::uint8_t>(count <= 4 ? count : 0);
    }
    // Recorded only where it can affect the result, so states that differ in this flag alone share
    // a key otherwise. The lighting fields below follow the same idea.
    if ((rs[kRsLighting] && !k.pretransformed) || reflection) k.local_viewer = rs[kRsLocalViewer] ? 1 : 0;
    if (rs[kRsLighting] && !k.pretransformed) {
        k.lighting = 1;
        k.specular = rs[kRsSpecularEnable] ? 1 : 0;
        k.normalize = rs[kRsNormalizeNormals] ? 1 : 0;
        k.color_vertex = rs[kRsColorVertex] ? 1 : 0;
        k.diffuse_source = byte_of(rs[kRsDiffuseMaterialSource], 2);
        k.ambient_source = byte_of(rs[kRsAmbientMaterialSource], 2);
        k.specular_source = byte_of(rs[kRsSpecularMaterialSource], 2);
        k.emissive_source = byte_of(rs[kRsEmissiveMaterialSource], 2);
        const RenderLight* lights[kFfMaxLights];
        std::uint32_t n = active_lights(s, lights);
        // The type is part of the key because each type gets different code. Position, colour and
        // the rest travel as uniforms, so moving a light needs no new text.
        for (std::uint32_t i = 0; i < n; ++i) k.lights[i] = static_cast<std::uint8_t>(lights[i]->type);
    }
    k.point_scale = rs[kRsPointScaleEnable] && !k.pretransformed ? 1 : 0;
    return k;
}

FfPixelKey ff_pixel_key(const DeviceState& s, const std::uint8_t texture_kinds[kMaxTextureStages],
                        bool vertex_generated)
{
    FfPixelKey p;
    for (std::uint32_t i = 0; i < kMaxTextureStages; ++i) {
        const std::uint32_t* t = s.tss[i];
        // The first stage that is disabled or has an unknown operation ends the chain; later
        // stages are ignored even if they are set up.
        if (t[kTssColorOp] == kTopDisable || t[kTssColorOp] < kTopDisable || t[kTssColorOp] > kTopLerp) break;
        FfStageKey& st = p.stages[i];
        st.color_op = static_cast<std::uint8_t>(t[kTssColorOp]);
        st.color_arg0 = static_cast<std::uint8_t>(t[kTssColorArg0]);
        st.color_arg1 = static_cast<std::uint8_t>(t[kTssColorArg1]);
        st.color_arg2 = static_cast<std::uint8_t>(t[kTssColorArg2]);
        // An unknown alpha operation becomes 0, which ff_pixel_text treats like a disabled one.
        st.alpha_op = byte_of(t[kTssAlphaOp], kTopLerp);
        st.alpha_arg0 = static_cast<std::uint8_t>(t[kTssAlphaArg0]);
        st.alpha_arg1 = static_cast<std::uint8_t>(t[kTssAlphaArg1]);
        st.alpha_arg2 = static_cast<std::uint8_t>(t[kTssAlphaArg2]);
        st.result_arg = static_cast<std::uint8_t>(t[kTssResultArg]);
        st.texture_kind = texture_kinds[i] <= 3 ? texture_kinds[i] : 0;
        // The generated vertex text has already put the chosen set into the slot of the stage.
        // Stage 1 using set 0 therefore reads slot 1 after it, but slot 0 after a vertex program.
        st.coord = static_cast<std::uint8_t>(vertex_generated ? i : (t[kTssTexCoordIndex] & 7));
        std::uint32_t ttf = t[kTssTextureTransformFlags];
        if (ttf & kTtfProjected) {
            std::uint32_t count = ttf & 0xFF;
            // Names the component to divide by: a count of 3 selects z, and a count of 0 or above
            // 4 falls back to w.
            st.projected = static_cast<std::uint8_t>(count >= 1 && count <= 4 ? count : 4);
        }
        p.stage_count = static_cast<std::uint8_t>(i + 1);
    }
    p.specular_add = s.rs[kRsSpecularEnable] ? 1 : 0;
    return p;
}

std::string ff_vertex_text(const FfVertexKey& k)
{
    std::string s = "uniform mat3 orvax_normal_matrix;\n"
                    "uniform vec4 orvax_material[5];\n"
                    "uniform vec4 orvax_ambient;\n"
                    "uniform vec4 orvax_light[" +
                    num(kFfMaxLights * kFfLightVectors) +
                    "];\n"
                    "uniform vec4 orvax_point_scale; // a, b, c, the point size\n"
                    "uniform vec2 orvax_point_range;\n";
    // The helper is written once, ahead of vs_main, as soon as one stage generates coordinates.
    bool generated = false;
    for (std::uint32_t i = 0; i < kMaxTextureStages; ++i) generated |= k.tc_gen[i] != 0;
    if (generated)
        s += "vec4 sphere_map(vec3 r)\n{\n"
             "    float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z - 1.0) * (r.z - 1.0));\n"
             "    return m > 0.0 ? vec4(r.x / m + 0.5, 0.5 - r.y / m, 0.0, 1.0) : vec4(0.5, 0.5, 0.0, 1.0);\n}\n";
    s += "void vs_main()\n{\n";
    // These vertices skip transforms, lighting and fog modes. In an 800 x 600 viewport at the
    // origin, pixel (400, 300) maps to (0, 0), and y is flipped because pixels count downward. The
    // position is multiplied by w so that the later divide restores it. A zero w or an empty depth
    // span gets a fixed value instead of a division by zero.
    if (k.pretransformed) {
        // Screen pixels to clip space through the current viewport, keeping 1/w for perspective.
        s += "    float w = a_position.w == 0.0 ? 1.0 : 1.0 / a_position.w;\n"
             "    vec2 ndc = vec2((a_position.x - orvax_viewport.x) / orvax_viewport.z * 2.0 - 1.0,\n"
             "                    1.0 - (a_position.y - orvax_viewport.y) / orvax_viewport.w * 2.0);\n"
             "    float span = orvax_depth_range.y - orvax_depth_range.x;\n"
             "    float z = span > 0.0 ? (a_position.z - orvax_depth_range.x) / span : 0.0;\n"
             "    gl_Position = vec4(ndc * w, z * w, w);\n";
        if (k.has_diffuse) s += "    v_color0 = a_color0;\n";
        if (k.has_specular) s += "    v_color1 = a_color1;\n    v_fog = a_color1.a;\n";
        // A set that the layout lacks is skipped and its output not written.
        for (std::uint32_t i = 0; i < kMaxTextureStages; ++i)
            if (k.tex_size[k.tc_index[i]])
                s += "    v_texcoord[" + num(i) + "] = a_texcoord" + num(k.tc_index[i]) + ";\n";
        if (k.has_psize)
            s += "    gl_PointSize = clamp(a_psize.x, max(orvax_point_range.x, 1.0), max(orvax_point_range.y, 1.0));\n";
        s += "}\n";
        return s;
    }

    // Positions are row vectors, so matrices stand on the right and apply from left to right. The
    // eye-space position is kept because lighting, fog, generated coordinates and point size all
    // use it.
    s += "    vec4 eye = vec4(a_position.xyz, 1.0) * orvax_world * orvax_view;\n"
         "    gl_Position = eye * orvax_proj;\n";
    if (k.has_normal) {
        s += "    vec3 n = a_normal.xyz * orvax_normal_matrix;\n";
        // The test keeps a zero normal from being normalized, which GLSL leaves undefined.
        if (k.normalize) s += "    if (dot(n, n) > 0.0) n = normalize(n);\n";
    } else {
        // A zero normal makes each light's dot product 0, so such vertices get ambient and
        // emissive light only.
        s += "    vec3 n = vec3(0.0);\n";
    }
    // From the camera to the vertex: the camera looks along +z.
    s += k.local_viewer
             ? "    vec3 to_vertex = dot(eye.xyz, eye.xyz) > 0.0 ? normalize(eye.xyz) : vec3(0.0, 0.0, 1.0);\n"
             : "    vec3 to_vertex = vec3(0.0, 0.0, 1.0);\n";

    if (k.lighting) {
        s += "    vec4 m_diffuse = " + material_color(k, k.diffuse_source, "orvax_material[0]") + ";\n";
        s += "    vec4 m_ambient = " + material_color(k, k.ambient_source, "orvax_material[1]") + ";\n";
        s += "    vec4 m_specular = " + material_color(k, k.specular_source, "orvax_material[2]") + ";\n";
        s += "    vec4 m_emissive = " + material_color(k, k.emissive_source, "orvax_material[3]") + ";\n";
        s += "    vec3 amb = vec3(0.0), dif = vec3(0.0), spe = vec3(0.0);\n";
        // The first zero type ends the list, which works because ff_vertex_key fills the slots
        // without gaps.
        for (std::uint32_t i = 0; i < kFfMaxLights && k.lights[i]; ++i) {
            // Builds the name of vector o of light i. The numbers match the layout ff_pack_lights
            // writes: colours in 0 to 2, position in 3, direction in 4, range and cone in 5,
            // attenuation in 6. A change to one needs the same change in the other.
            auto at = [&](int o) {
                return "orvax_light[" + num(i * kFfLightVectors + static_cast<std::uint32_t>(o)) + "]";
            };
            s += "    {\n";
            if (k.lights[i] == kLightDirectional) {
                // The stored direction runs from the light outward; the lighting formula wants the
                // way back to the light.
                s += "        vec3 l = -" + at(4) + ".xyz;\n        float att = 1.0;\n";
            } else {
                // Attenuation factors (1, 0, 0.25) at distance 2 give den = 2 and half strength.
                // Beyond the range the light is cut to 0, and a den of 0 counts as full strength.
                s += "        vec3 d = " + at(3) +
                     ".xyz - eye.xyz;\n"
                     "        float dist = length(d);\n"
                     "        vec3 l = dist > 0.0 ? d / dist : vec3(0.0, 0.0, -1.0);\n"
                     "        vec4 a = " +
                     at(6) +
                     ";\n"
                     "        float den = a.x + a.y * dist + a.z * dist * dist;\n"
                     "        float att = dist > " +
                     at(5) + ".x ? 0.0 : den > 0.0 ? 1.0 / den : 1.0;\n";
                if (k.lights[i] == kLightSpot) {
                    // rho is a cosine, so larger means nearer the axis: full light above p.z, none
                    // at or below p.w. With p.z = 0.9, p.w = 0.7 and a falloff of 1, rho = 0.8
                    // gives 0.5. The max keeps equal cones from dividing by zero.
                    s += "        vec4 p = " + at(5) +
                         ";\n"
                         "        float rho = dot(-l, " +
                         at(4) +
                         ".xyz);\n"
                         "        att *= rho > p.z ? 1.0 : rho <= p.w ? 0.0\n"
                         "             : pow((rho - p.w) / max(p.z - p.w, 1e-6), p.y);\n";
                }
            }
            // Added before the facing test, so surfaces turned away from the light still receive
            // its ambient part.
            s += "        amb += att * " + at(2) + ".rgb;\n";
            s += "        float nl = dot(n, l);\n        if (nl > 0.0) {\n";
            s += "            dif += att * nl * " + at(0) + ".rgb;\n";
            // Subtracting to_vertex adds the direction toward the viewer, which makes h the half
            // vector.
            if (k.specular)
                s += "            vec3 h = normalize(l - to_vertex);\n"
                     "            float nh = dot(n, h);\n"
                     "            if (nh > 0.0) spe += att * pow(nh, orvax_material[4].x) * " +
                     at(1) + ".rgb;\n";
            s += "        }\n    }\n";
        }
        // Light sums are multiplied by the material only here, after the loop. Alpha comes from
        // the diffuse colour alone and no light changes it.
        s += "    v_color0 = clamp(vec4(m_emissive.rgb + m_ambient.rgb * (orvax_ambient.rgb + amb) + m_diffuse.rgb * "
             "dif,\n"
             "                          m_diffuse.a), 0.0, 1.0);\n";
        s += k.specular ? "    v_color1 = clamp(vec4(m_specular.rgb * spe, m_specular.a), 0.0, 1.0);\n"
                        : "    v_color1 = vec4(0.0);\n";
    } else {
        if (k.has_diffuse) s += "    v_color0 = a_color0;\n";
        if (k.has_specular) s += "    v_color1 = a_color1;\n";
    }
    // Vertex fog from the distance to the camera; without a vertex fog mode the factor is the
    // specular alpha of the vertex.
    s += "    if (orvax_fog_mode.w > 0.0)\n"
         "        v_fog = orvax_fog_factor(int(orvax_fog_mode.w), orvax_fog.w != 0.0 ? length(eye.xyz) : eye.z);\n";
    // This else belongs to the GLSL if written just above, so nothing may be appended between the
    // two.
    if (k.has_specular) s += "    else\n        v_fog = a_color1.a;\n";

    for (std::uint32_t i = 0; i < kMaxTextureStages; ++i) {
        bool present = k.tc_gen[i] != 0 || k.tex_size[k.tc_index[i]] != 0;
        if (!present && k.tc_count[i] == 0) continue;
        std::string c = texcoord_input(k, static_cast<int>(i));
        // The coordinates are a row vector here too. The count only switches the transform on;
        // dividing by a component is left to the pixel stage.
        if (k.tc_count[i]) c += " * orvax_texm[" + num(i) + "]";
        s += "    v_texcoord[" + num(i) + "] = " + c + ";\n";
    }
    if (k.has_psize || k.point_scale) {
        s += std::string("    float size = ") + (k.has_psize ? "a_psize.x" : "orvax_point_scale.w") + ";\n";
        // The size becomes a fraction of the viewport height: size 0.1, factors (0, 0, 1),
        // distance 3 and height 600 give 600 * 0.1 / 3 = 20 pixels.
        if (k.point_scale)
            s += "    float de = length(eye.xyz);\n"
                 "    float q = orvax_point_scale.x + orvax_point_scale.y * de + orvax_point_scale.z * de * de;\n"
                 "    size = q > 0.0 ? orvax_viewport.w * size * sqrt(1.0 / q) : size;\n";
        // Both limits are raised to at least 1, so no point shrinks below a pixel.
        s += "    gl_PointSize = clamp(size, max(orvax_point_range.x, 1.0), max(orvax_point_range.y, 1.0));\n";
    }
    s += "}\n";
    return s;
}

std::string ff_pixel_text(const FfPixelKey& key)
{
    // The stages work on two registers, cur and tmp. As cur starts as the diffuse colour, a first
    // stage that reads the current value gets that colour.
    std::string s = "uniform vec4 orvax_bump[16];\n"
                    "void ps_main()\n{\n    vec4 cur = v_color0;\n    vec4 tmp = vec4(0.0);\n";
    static const char* kComponent[] = {"x", "y", "z", "w"};
    for (int i = 0; i < key.stage_count; ++i) {
        const FfStageKey& st = key.stages[i];
        std::string n = num(static_cast<std::uint32_t>(i));
        const FfStageKey* prev = i > 0 ? &key.stages[i - 1] : nullptr;
        // A bump stage acts on the stage after it, so each stage looks back at the one before.
        bool bumped = prev && is_bump(prev->color_op);
        if (st.texture_kind) {
            s += "    vec4 tc" + n + " = v_texcoord[" + num(st.coord & 7u) + "];\n";
            // The divide has to come before the bump offset is added, or the offset would be
            // divided as well.
            if (st.projected) s += "    tc" + n + " /= tc" + n + "." + kComponent[(st.projected - 1) & 3] + ";\n";
            if (bumped) s += "    tc" + n + ".xy += bump" + num(static_cast<std::uint32_t>(i - 1)) + ";\n";
        }
        switch (st.texture_kind) {
        case 1:
            s += "    vec4 tex" + n + " = texture(orvax_tex2d" + n + ", tc" + n + ".xy);\n";
            break;
        case 2:
            s += "    vec4 tex" + n + " = texture(orvax_texcube" + n + ", tc" + n + ".xyz);\n";
            break;
        case 3:
            s += "    vec4 tex" + n + " = texture(orvax_tex3d" + n + ", tc" + n + ".xyz);\n";
            break;
        default:
            s += "    vec4 tex" + n + " = vec4(1.0);\n"; // a stage without a texture reads white
            break;
        }
        if (bumped && prev->color_op == kTopBumpEnvMapLuminance)
            s += "    tex" + n + ".rgb *= luminance" + num(static_cast<std::uint32_t>(i - 1)) + ";\n";
        if (is_bump(st.color_op)) {
            // The texture holds (du, dv, luminance); it moves the next stage's coordinates and
            // leaves the colour as it was.
            std::string b = "orvax_bump[" + num(static_cast<std::uint32_t>(2 * i)) + "]";
            // With the matrix packed as (m00, m01, m10, m11), the new u is du * m00 + dv * m10 and
            // the new v is du * m01 + dv * m11.
            s += "    vec2 bump" + n + " = vec2(dot(tex" + n + ".rg, " + b + ".xz), dot(tex" + n + ".rg, " + b +
                 ".yw));\n";
            s += "    float luminance" + n + " = clamp(tex" + n + ".b * orvax_bump[" +
                 num(static_cast<std::uint32_t>(2 * i + 1)) + "].x + orvax_bump[" +
                 num(static_cast<std::uint32_t>(2 * i + 1)) + "].y, 0.0, 1.0);\n";
            // Leaves cur and tmp untouched, so the next stage sees the colour from before the bump
            // stage.
            continue;
        }
        std::string c =
            op_text(st.color_op, arg_text(st.color_arg0, i), arg_text(st.color_arg1, i), arg_text(st.color_arg2, i), i);
        // With no alpha operation the alpha of cur is kept, even when the result goes to tmp.
        std::string a = st.alpha_op == kTopDisable || st.alpha_op == 0 || is_bump(st.alpha_op)
                            ? "cur"
                            : op_text(st.alpha_op, arg_text(st.alpha_arg0, i), arg_text(st.alpha_arg1, i),
                                      arg_text(st.alpha_arg2, i), i);
        // A dot product goes to all four channels.
        if (st.color_op == kTopDotProduct3) a = "c";
        std::string dst = (st.result_arg & kTaSelectMask) == kTaTemp ? "tmp" : "cur";
        // Both halves are computed before the register is written, so an alpha argument that reads
        // cur still sees the old colour. The braces let each stage reuse the names c and a.
        s += "    {\n        vec4 c = clamp(" + c + ", 0.0, 1.0);\n        vec4 a = clamp(" + a +
             ", 0.0, 1.0);\n        " + dst + " = vec4(c.rgb, a.a);\n    }\n";
    }
    // Specular is added after the last stage and leaves alpha alone.
    if (key.specular_add) s += "    cur.rgb = clamp(cur.rgb + v_color1.rgb, 0.0, 1.0);\n";
    s += "    orvax_color = cur;\n}\n";
    return s;
}

std::uint32_t ff_pack_lights(const DeviceState& s, float out[kFfMaxLights * kFfLightVectors][4])
{
    // Clears the slots of missing lights and the components that the loop does not set.
    std::memset(out, 0, sizeof(float) * 4 * kFfMaxLights * kFfLightVectors);
    const RenderLight* lights[kFfMaxLights];
    std::uint32_t n = active_lights(s, lights);
    const RenderMatrix& view = s.transforms[1];
    for (std::uint32_t i = 0; i < n; ++i) {
        const RenderLight& l = *lights[i];
        float(*o)[4] = out + i * kFfLightVectors;
        auto color = [](const RenderColor& c, float* d) { d[0] = c.r, d[1] = c.g, d[2] = c.b, d[3] = c.a; };
        color(l.diffuse, o[0]);
        color(l.specular, o[1]);
        color(l.ambient, o[2]);
        const float p[3] = {l.position.x, l.position.y, l.position.z};
        const float d[3] = {l.direction.x, l.direction.y, l.direction.z};
        for (int c = 0; c < 3; ++c) {
            // A position takes the view's translation row, while a direction does not. Both end up
            // in eye space, where the vertex text does its lighting.
            o[3][c] = p[0] * view.at(0, c) + p[1] * view.at(1, c) + p[2] * view.at(2, c) + view.at(3, c);
            o[4][c] = d[0] * view.at(0, c) + d[1] * view.at(1, c) + d[2] * view.at(2, c);
        }
        o[3][3] = 1;
        float len = std::sqrt(o[4][0] * o[4][0] + o[4][1] * o[4][1] + o[4][2] * o[4][2]);
        // The spot cosine and the diffuse term need a unit vector; a zero direction stays zero.
        if (len > 0)
            for (int c = 0; c < 3; ++c) o[4][c] /= len;
        o[5][0] = l.range;
        o[5][1] = l.falloff;
        // The angles cover the whole cone, so half of each is measured from the axis: a theta of
        // 60 degrees stores cos 30, about 0.866.
        o[5][2] = std::cos(l.theta / 2);
        o[5][3] = std::cos(l.phi / 2);
        o[6][0] = l.attenuation0;
        o[6][1] = l.attenuation1;
        o[6][2] = l.attenuation2;
    }
    return n;
}

void ff_pack_material(const RenderMaterial& m, float out[5][4])
{
    // This order fixes the indices that ff_vertex_text uses: diffuse 0, ambient 1, specular 2,
    // emissive 3, with the power in element 4.
    const RenderColor* c[4] = {&m.diffuse, &m.ambient, &m.specular, &m.emissive};
    for (int i = 0; i < 4; ++i) out[i][0] = c[i]->r, out[i][1] = c[i]->g, out[i][2] = c[i]->b, out[i][3] = c[i]->a;
    out[4][0] = m.power;
    out[4][1] = out[4][2] = out[4][3] = 0;
}

void ff_normal_matrix(const RenderMatrix& world, const RenderMatrix& view, float out[9])
{
    RenderMatrix wv = render_matrix_multiply(world, view);
    double m[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = wv.at(r, c);
    // The inverse transpose is the cofactor matrix over the determinant.
    double cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Taking the next two rows and columns in a circle gives each cofactor its sign
            // without a separate factor: for (0, 1) it is m12 * m20 - m10 * m22.
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1];
        }
    double det = m[0][0] * cof[0][0] + m[0][1] * cof[0][1] + m[0][2] * cof[0][2];
    // Written as a negated comparison so that a NaN determinant counts as singular too. The plain
    // matrix is used then. Otherwise a uniform scale of 2 gives cofactors of 4 over a determinant
    // of 8, so 0.5.
    bool singular = !(std::fabs(det) > 1e-30);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r * 3 + c] = static_cast<float>(singular ? m[r][c] : cof[r][c] / det);
}

void ff_fog_uniforms(const DeviceState& s, bool vertex_generated, float fog[4], float mode[4])
{
    const std::uint32_t* rs = s.rs;
    fog[0] = bits_float(rs[kRsFogStart]);
    fog[1] = bits_float(rs[kRsFogEnd]);
    fog[2] = bits_float(rs[kRsFogDensity]);
    fog[3] = rs[kRsRangeFogEnable] ? 1.0f : 0.0f;
    // The first element selects the method: 0 for no fog, 1 for a factor from the vertex, 2 for
    // fog per pixel. Table fog is checked first and so wins over vertex fog.
    mode[0] = mode[1] = mode[2] = mode[3] = 0;
    if (!rs[kRsFogEnable]) return;
    std::uint32_t table = rs[kRsFogTableMode] <= kFogLinear ? rs[kRsFogTableMode] : kFogNone;
    if (table != kFogNone) {
        // Per pixel: the distance is w under a perspective projection, else the depth.
        mode[0] = 2;
        mode[1] = static_cast<float>(table);
        mode[2] = s.transforms[2].at(2, 3) != 0.0f ? 1.0f : 0.0f;
        return;
    }
    mode[0] = 1;
    std::uint32_t vertex = rs[kRsFogVertexMode] <= kFogLinear ? rs[kRsFogVertexMode] : kFogNone;
    // Only generated vertex text computes this mode; with 0 it uses the specular alpha, if the
    // vertex has one.
    mode[3] = vertex_generated ? static_cast<float>(vertex) : 0.0f;
}

void ff_pack_bump(const DeviceState& s, float out[2 * kMaxTextureStages][4])
{
    for (std::uint32_t i = 0; i < kMaxTextureStages; ++i) {
        const std::uint32_t* t = s.tss[i];
        // Two vectors per stage, so stage 3 fills 6 and 7: the matrix first, then luminance scale
        // and offset, as ff_pixel_text indexes them.
        out[2 * i][0] = bits_float(t[kTssBumpEnvMat00]);
        out[2 * i][1] = bits_float(t[kTssBumpEnvMat01]);
        out[2 * i][2] = bits_float(t[kTssBumpEnvMat10]);
        out[2 * i][3] = bits_float(t[kTssBumpEnvMat11]);
        out[2 * i + 1][0] = bits_float(t[kTssBumpEnvLScale]);
        out[2 * i + 1][1] = bits_float(t[kTssBumpEnvLOffset]);
        out[2 * i + 1][2] = out[2 * i + 1][3] = 0;
    }
}
