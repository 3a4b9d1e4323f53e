/*
 * Fixes the numbers that game code and the render device exchange: result codes, state indices and
 * their values, and the bit layouts of vertex formats, locks, usages and capabilities. Nearly all
 * of it is unscoped enums with a fixed underlying type, so the names convert to plain integers
 * wherever the device takes one. Separate groups reuse the same small numbers, and the compiler
 * does not notice a value taken from the wrong group. Small constexpr helpers classify results and
 * pack the composite codes, while the count constants sit one past the highest index of their
 * group.
 */
#pragma once
#include <cstdint>

// The numeric codes of the render device. Game code was written against these values and passes them
// as literals (render state 27 is alpha blending, blend factor 5 is source alpha, primitive type 4 is a
// triangle list), so every code keeps its number; only the names are ours. Pixel formats live in
// platform/image/pixel_format.h.

// Result codes. Negative values are failures.
using RenderResult = std::int32_t;
constexpr RenderResult kRenderOk = 0;
// The literal has its top bit set and does not fit a positive int32_t, so the cast turns it
// negative: 0x8876086C becomes -2005530516. render_failed depends on that sign.
constexpr RenderResult kErrInvalidCall = static_cast<RenderResult>(0x8876086Cu);
constexpr RenderResult kErrDeviceLost = static_cast<RenderResult>(0x88760868u);
constexpr RenderResult kErrDeviceNotReset = static_cast<RenderResult>(0x88760869u);
constexpr RenderResult kErrNotAvailable = static_cast<RenderResult>(0x8876086Au);
constexpr RenderResult kErrOutOfVideoMemory = static_cast<RenderResult>(0x8876017Cu);
constexpr RenderResult kErrWasStillDrawing = static_cast<RenderResult>(0x8876021Cu);
constexpr RenderResult kErrDriverInternal = static_cast<RenderResult>(0x88760827u);
constexpr RenderResult kErrNotFound = static_cast<RenderResult>(0x88760866u);
constexpr RenderResult kErrWrongTextureFormat = static_cast<RenderResult>(0x88760818u);
// This code and kErrFail are the general Windows out-of-memory and failure results, without the
// 0x8876 upper half of the codes above. A test on that upper half would miss them, so test the
// sign.
constexpr RenderResult kErrOutOfMemory = static_cast<RenderResult>(0x8007000Eu);
constexpr RenderResult kErrFail = static_cast<RenderResult>(0x80004005u);

// Looks at the sign alone, so a negative code that has no name here still counts as a failure.
constexpr bool render_failed(RenderResult r)
{
    return r < 0;
}
// The exact complement of render_failed. Positive codes count as success too, which makes this
// wider than a comparison with kRenderOk.
constexpr bool render_ok(RenderResult r)
{
    return r >= 0;
}
// A short text for a result code ("device lost", ...); the device's last error text.
const char* render_result_text(RenderResult r);

// Render states.
enum : std::uint32_t {
    kRsZEnable = 7,
    kRsFillMode = 8,
    kRsShadeMode = 9,
    kRsZWriteEnable = 14,
    kRsAlphaTestEnable = 15,
    kRsLastPixel = 16,
    kRsSrcBlend = 19,
    kRsDestBlend = 20,
    kRsCullMode = 22,
    kRsZFunc = 23,
    kRsAlphaRef = 24,
    kRsAlphaFunc = 25,
    kRsDitherEnable = 26,
    kRsAlphaBlendEnable = 27,
    kRsFogEnable = 28,
    kRsSpecularEnable = 29,
    kRsFogColor = 34,
    kRsFogTableMode = 35,
    // SetRenderState takes a uint32_t for every state, so fractional settings such as this one
    // travel as the bit pattern of a float, as in Direct3D 9. A numeric cast would turn 0.5 into
    // 0.
    kRsFogStart = 36,
    kRsFogEnd = 37,
    kRsFogDensity = 38,
    kRsRangeFogEnable = 48,
    kRsStencilEnable = 52,
    kRsStencilFail = 53,
    kRsStencilZFail = 54,
    kRsStencilPass = 55,
    kRsStencilFunc = 56,
    kRsStencilRef = 57,
    kRsStencilMask = 58,
    kRsStencilWriteMask = 59,
    kRsTextureFactor = 60,
    kRsWrap0 = 128, // .. kRsWrap0 + 7
    kRsClipping = 136,
    kRsLighting = 137,
    kRsAmbient = 139,
    kRsFogVertexMode = 140,
    kRsColorVertex = 141,
    kRsLocalViewer = 142,
    kRsNormalizeNormals = 143,
    kRsDiffuseMaterialSource = 145,
    kRsSpecularMaterialSource = 146,
    kRsAmbientMaterialSource = 147,
    kRsEmissiveMaterialSource = 148,
    kRsVertexBlend = 151,
    kRsClipPlaneEnable = 152,
    kRsPointSize = 154,
    kRsPointSizeMin = 155,
    kRsPointSpriteEnable = 156,
    kRsPointScaleEnable = 157,
    kRsPointScaleA = 158,
    kRsPointScaleB = 159,
    kRsPointScaleC = 160,
    kRsMultisampleAntialias = 161,
    kRsMultisampleMask = 162,
    kRsPatchEdgeStyle = 163,
    kRsDebugMonitorToken = 165,
    kRsPointSizeMax = 166,
    kRsIndexedVertexBlendEnable = 167,
    kRsColorWriteEnable = 168,
    kRsTweenFactor = 170,
    kRsBlendOp = 171,
    kRsPositionDegree = 172,
    kRsNormalDegree = 173,
    kRsScissorTestEnable = 174,
    kRsSlopeScaleDepthBias = 175,
    kRsAntialiasedLineEnable = 176,
    kRsMinTessellationLevel = 178,
    kRsMaxTessellationLevel = 179,
    kRsAdaptiveTessX = 180,
    kRsAdaptiveTessY = 181,
    kRsAdaptiveTessZ = 182,
    kRsAdaptiveTessW = 183,
    kRsEnableAdaptiveTessellation = 184,
    kRsTwoSidedStencilMode = 185,
    kRsCcwStencilFail = 186,
    kRsCcwStencilZFail = 187,
    kRsCcwStencilPass = 188,
    kRsCcwStencilFunc = 189,
    // The masks for targets 1 to 3 are 189 + index and do not continue from kRsColorWriteEnable
    // (168). Target 0 needs its own case, because 189 + 0 is kRsCcwStencilFunc.
    kRsColorWriteEnable1 = 190,
    kRsColorWriteEnable2 = 191,
    kRsColorWriteEnable3 = 192,
    kRsBlendFactor = 193,
    kRsSrgbWriteEnable = 194,
    kRsDepthBias = 195,
    // The second bank of wrap states is not contiguous with the first: kRsWrap0 + 8 is 136, which
    // is kRsClipping. Set i from 8 up is therefore kRsWrap8 + (i - 8).
    kRsWrap8 = 198, // .. kRsWrap8 + 7
    kRsSeparateAlphaBlendEnable = 206,
    kRsSrcBlendAlpha = 207,
    kRsDestBlendAlpha = 208,
    kRsBlendOpAlpha = 209,
};
// One past kRsBlendOpAlpha (209), so a table of this size has a slot for each state above. The
// numbering has gaps, such as 10 to 13, so a number below the limit need not be a named state.
constexpr std::uint32_t kRenderStateCount = 210; // valid states are below this

// Values of the render states.
enum : std::uint32_t {
    // Each blank-line group belongs to its own states and restarts its numbering: 1 is kFillPoint,
    // kCullNone, kBlendZero and kCmpNever alike. The fill, shade, cull, blend, compare and stencil
    // groups have no 0, so a zero-filled state table does not hold named values for them.
    kZBufferFalse = 0,
    kZBufferTrue = 1,
    kZBufferUseW = 2,

    kFillPoint = 1,
    kFillWireframe = 2,
    kFillSolid = 3,

    kShadeFlat = 1,
    kShadeGouraud = 2,
    kShadePhong = 3,

    kCullNone = 1,
    // The name gives the winding that is thrown away, not the one that is kept.
    kCullCw = 2,
    kCullCcw = 3,

    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcColor = 3,
    kBlendInvSrcColor = 4,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendDestAlpha = 7,
    kBlendInvDestAlpha = 8,
    kBlendDestColor = 9,
    kBlendInvDestColor = 10,
    // The colour factor is the smaller of source alpha and one minus destination alpha; the alpha
    // factor is 1.
    kBlendSrcAlphaSat = 11,
    // As a source blend, this and the next value choose both factors at once, so the separate
    // destination blend is overridden.
    kBlendBothSrcAlpha = 12,
    kBlendBothInvSrcAlpha = 13,
    kBlendBlendFactor = 14,
    kBlendInvBlendFactor = 15,

    kBlendOpAdd = 1,
    // Source minus destination; kBlendOpRevSubtract is destination minus source.
    kBlendOpSubtract = 2,
    kBlendOpRevSubtract = 3,
    kBlendOpMin = 4,
    kBlendOpMax = 5,

    // The new value stands on the left of the comparison, so kCmpLess passes a depth smaller than
    // the stored one. Code minus one is a set of bits, 1 for less, 2 for equal and 4 for greater:
    // kCmpLessEqual is 4, and 4 - 1 = 3 = 1 | 2.
    kCmpNever = 1,
    kCmpLess = 2,
    kCmpEqual = 3,
    kCmpLessEqual = 4,
    kCmpGreater = 5,
    kCmpNotEqual = 6,
    kCmpGreaterEqual = 7,
    kCmpAlways = 8,

    kStencilOpKeep = 1,
    kStencilOpZero = 2,
    kStencilOpReplace = 3,
    // The Sat forms stop at the ends of the stencil range; kStencilOpIncr and kStencilOpDecr wrap
    // around.
    kStencilOpIncrSat = 4,
    kStencilOpDecrSat = 5,
    kStencilOpInvert = 6,
    kStencilOpIncr = 7,
    kStencilOpDecr = 8,

    kFogNone = 0,
    kFogExp = 1,
    kFogExp2 = 2,
    kFogLinear = 3,

    kMaterialSourceMaterial = 0,
    kMaterialSourceColor1 = 1,
    kMaterialSourceColor2 = 2,
};

// Texture stage states.
enum : std::uint32_t {
    kTssColorOp = 1,
    kTssColorArg1 = 2,
    kTssColorArg2 = 3,
    kTssAlphaOp = 4,
    kTssAlphaArg1 = 5,
    kTssAlphaArg2 = 6,
    kTssBumpEnvMat00 = 7,
    kTssBumpEnvMat01 = 8,
    kTssBumpEnvMat10 = 9,
    kTssBumpEnvMat11 = 10,
    kTssTexCoordIndex = 11,
    kTssBumpEnvLScale = 22,
    kTssBumpEnvLOffset = 23,
    kTssTextureTransformFlags = 24,
    // The third operand of a stage, needed by kTopMultiplyAdd and kTopLerp. It is numbered away
    // from arguments 1 and 2, so argument numbers cannot be computed from one base.
    kTssColorArg0 = 26,
    kTssAlphaArg0 = 27,
    kTssResultArg = 28,
    kTssConstant = 32,
};
// One past kTssConstant (32), with unnamed gaps below it.
constexpr std::uint32_t kTextureStageStateCount = 33;
constexpr std::uint32_t kMaxTextureStages = 8;

// Texture operations.
enum : std::uint32_t {
    // As a colour operation this ends the cascade: the stage and those after it contribute
    // nothing.
    kTopDisable = 1,
    kTopSelectArg1 = 2,
    kTopSelectArg2 = 3,
    kTopModulate = 4,
    kTopModulate2x = 5,
    kTopModulate4x = 6,
    kTopAdd = 7,
    // Adds with a bias of -0.5, so an argument above one half brightens and one below darkens:
    // 0.75 + 0.5 gives 0.75.
    kTopAddSigned = 8,
    kTopAddSigned2x = 9,
    kTopSubtract = 10,
    // The sum less the product, which cannot exceed 1 for inputs from 0 to 1: 0.5 and 0.5 give
    // 0.75.
    kTopAddSmooth = 11,
    kTopBlendDiffuseAlpha = 12,
    kTopBlendTextureAlpha = 13,
    kTopBlendFactorAlpha = 14,
    kTopBlendTextureAlphaPm = 15,
    kTopBlendCurrentAlpha = 16,
    kTopPremodulate = 17,
    kTopModulateAlphaAddColor = 18,
    kTopModulateColorAddAlpha = 19,
    kTopModulateInvAlphaAddColor = 20,
    kTopModulateInvColorAddAlpha = 21,
    kTopBumpEnvMap = 22,
    kTopBumpEnvMapLuminance = 23,
    kTopDotProduct3 = 24,
    kTopMultiplyAdd = 25,
    // Argument 0 is the weight: 1 yields argument 1 and 0 yields argument 2.
    kTopLerp = 26,
};

// Texture arguments (a selector in the low bits plus modifier bits).
enum : std::uint32_t {
    // Strip the modifiers with this mask before comparing selectors. 0x12 is kTaComplement |
    // kTaTexture: the mask leaves 2, and the texture value is used as one minus itself.
    kTaSelectMask = 0x0f,
    kTaDiffuse = 0,
    kTaCurrent = 1,
    kTaTexture = 2,
    kTaTFactor = 3,
    kTaSpecular = 4,
    kTaTemp = 5,
    kTaConstant = 6,
    kTaComplement = 0x10,
    kTaAlphaReplicate = 0x20,
};

// Texture coordinate index flags (high bits of kTssTexCoordIndex) and texture transform flags.
enum : std::uint32_t {
    kTciPassThru = 0,
    // The upper half is a number, not separate flags: 0x30000 is the reflection vector although it
    // equals 0x10000 | 0x20000. Compare the whole upper half and keep the low 16 bits as the set
    // index, so 0x20001 is camera-space position with index 1.
    kTciCameraSpaceNormal = 0x10000,
    kTciCameraSpacePosition = 0x20000,
    kTciCameraSpaceReflectionVector = 0x30000,
    kTciSphereMap = 0x40000,

    kTtfDisable = 0,
    kTtfCount1 = 1,
    kTtfCount2 = 2,
    kTtfCount3 = 3,
    kTtfCount4 = 4,
    // A flag added to a count: 256 + 3 = 259 means three coordinates with the last one dividing
    // the others.
    kTtfProjected = 256,
};

// Sampler states and their values.
enum : std::uint32_t {
    kSampAddressU = 1,
    kSampAddressV = 2,
    kSampAddressW = 3,
    kSampBorderColor = 4,
    kSampMagFilter = 5,
    kSampMinFilter = 6,
    kSampMipFilter = 7,
    kSampMipMapLodBias = 8,
    kSampMaxMipLevel = 9,
    kSampMaxAnisotropy = 10,
    kSampSrgbTexture = 11,
    kSampElementIndex = 12,
    kSampDMapOffset = 13,

    kAddressWrap = 1,
    kAddressMirror = 2,
    kAddressClamp = 3,
    kAddressBorder = 4,
    kAddressMirrorOnce = 5,

    kFilterNone = 0,
    kFilterPoint = 1,
    kFilterLinear = 2,
    kFilterAnisotropic = 3,
    kFilterPyramidalQuad = 6,
    kFilterGaussianQuad = 7,
};
// One past kSampDMapOffset (13); slot 0 has no named state.
constexpr std::uint32_t kSamplerStateCount = 14;
constexpr std::uint32_t kMaxSamplers = 16;

// Flexible vertex format bits.
enum : std::uint32_t {
    // Covers bits 1 to 3 and bit 14. The masked result is one code to compare as a whole, because
    // the codes share bits: kFvfXyzB1 (6) contains both kFvfXyz (2) and kFvfXyzRhw (4).
    kFvfPositionMask = 0x400E,
    kFvfXyz = 0x002,
    kFvfXyzRhw = 0x004,
    kFvfXyzB1 = 0x006,
    kFvfXyzB2 = 0x008,
    kFvfXyzB3 = 0x00a,
    kFvfXyzB4 = 0x00c,
    kFvfXyzB5 = 0x00e,
    kFvfXyzW = 0x4002,
    kFvfNormal = 0x010,
    kFvfPSize = 0x020,
    kFvfDiffuse = 0x040,
    kFvfSpecular = 0x080,
    kFvfTexCountMask = 0xf00,
    // The set count is a number in bits 8 to 11: 0x300 >> 8 is 3. The field can hold up to 15,
    // though only 0 to 8 have names.
    kFvfTexCountShift = 8,
    kFvfTex0 = 0x000,
    kFvfTex1 = 0x100,
    kFvfTex2 = 0x200,
    kFvfTex3 = 0x300,
    kFvfTex4 = 0x400,
    kFvfTex5 = 0x500,
    kFvfTex6 = 0x600,
    kFvfTex7 = 0x700,
    kFvfTex8 = 0x800,
    kFvfLastBetaUByte4 = 0x1000,
    kFvfLastBetaColor = 0x8000,
};
// Size code of texture coordinate set i sits in bits 16 + 2i: 0 two floats, 1 three, 2 four, 3 one.
constexpr std::uint32_t fvf_texcoord_size(int set, int floats)
{
    // Two floats must map to 0 so that formats without size bits get plain 2D coordinates; an
    // unlisted count falls there too. For set 1 with three floats the result is 1 << 18 = 0x40000.
    // The set must be 0 to 7, since set 8 would shift by the full 32 bits. render_fvf_to_decl
    // reads the code back.
    std::uint32_t code = floats == 1 ? 3u : floats == 3 ? 1u : floats == 4 ? 2u : 0u;
    return code << (16 + 2 * set);
}

// Primitive types.
enum : std::uint32_t {
    kPrimPointList = 1,
    kPrimLineList = 2,
    kPrimLineStrip = 3,
    kPrimTriangleList = 4,
    kPrimTriangleStrip = 5,
    kPrimTriangleFan = 6,
};

// Lock flags.
enum : std::uint32_t {
    kLockReadOnly = 0x10,
    kLockNoSysLock = 0x800,
    // A promise by the caller to leave alone any data that earlier draws may still be reading;
    // kLockDiscard instead gives up the old contents.
    kLockNoOverwrite = 0x1000,
    kLockDiscard = 0x2000,
    kLockDoNotWait = 0x4000,
    kLockNoDirtyUpdate = 0x8000,
};
// An unlock that sends the whole locked range on.
constexpr std::uint32_t kWholeLock = 0xffffffffu;

// Memory pools.
enum : std::uint32_t {
    kPoolDefault = 0,
    kPoolManaged = 1,
    kPoolSystemMem = 2,
    kPoolScratch = 3,
};

// Usage flags.
enum : std::uint32_t {
    kUsageRenderTarget = 0x1,
    kUsageDepthStencil = 0x2,
    kUsageWriteOnly = 0x8,
    kUsageSoftwareProcessing = 0x10,
    kUsageDoNotClip = 0x20,
    kUsagePoints = 0x40,
    kUsageDynamic = 0x200,
    kUsageAutoGenMipMap = 0x400,
};

// Clear flags.
enum : std::uint32_t {
    kClearTarget = 1,
    kClearZBuffer = 2,
    kClearStencil = 4,
};

// Transform slots.
enum : std::uint32_t {
    kTransformView = 2,
    kTransformProjection = 3,
    // Stage i uses 16 + i, which gives one slot to each of the kMaxTextureStages stages.
    kTransformTexture0 = 16, // .. 23
    kTransformWorld = 256,
};

// Light types.
enum : std::uint32_t {
    kLightPoint = 1,
    kLightSpot = 2,
    kLightDirectional = 3,
};

// Depth-stencil and index formats (colour formats: pixel_format.h).
enum : int {
    // These are int, unlike the neighbouring groups, to match the int format parameters of the
    // device.
    kFormatD16Lockable = 70,
    kFormatD32 = 71,
    kFormatD15S1 = 73,
    kFormatD24S8 = 75,
    kFormatD24X8 = 77,
    kFormatD24X4S4 = 79,
    kFormatD16 = 80,
    kFormatVertexData = 100,
    kFormatIndex16 = 101,
    kFormatIndex32 = 102,
};

// Vertex declaration element types, methods and usages.
enum : std::uint8_t {
    // The float types must stay consecutive, because render_fvf_to_decl computes one from a weight
    // count.
    kDeclFloat1 = 0,
    kDeclFloat2 = 1,
    kDeclFloat3 = 2,
    kDeclFloat4 = 3,
    kDeclColor = 4,
    kDeclUByte4 = 5,
    kDeclShort2 = 6,
    kDeclShort4 = 7,
    kDeclUByte4N = 8,
    kDeclShort2N = 9,
    kDeclShort4N = 10,
    kDeclUShort2N = 11,
    kDeclUShort4N = 12,
    kDeclUDec3 = 13,
    kDeclDec3N = 14,
    kDeclFloat16x2 = 15,
    kDeclFloat16x4 = 16,
    kDeclUnused = 17,

    kDeclMethodDefault = 0,

    kDeclUsagePosition = 0,
    kDeclUsageBlendWeight = 1,
    kDeclUsageBlendIndices = 2,
    kDeclUsageNormal = 3,
    kDeclUsagePSize = 4,
    kDeclUsageTexCoord = 5,
    kDeclUsageTangent = 6,
    kDeclUsageBinormal = 7,
    kDeclUsageTessFactor = 8,
    kDeclUsagePositionT = 9,
    kDeclUsageColor = 10,
    kDeclUsageFog = 11,
    kDeclUsageDepth = 12,
    kDeclUsageSample = 13,
};

// Resource types (for format checks).
enum : std::uint32_t {
    kResourceSurface = 1,
    kResourceVolume = 2,
    kResourceTexture = 3,
    kResourceVolumeTexture = 4,
    kResourceCubeTexture = 5,
    kResourceVertexBuffer = 6,
    kResourceIndexBuffer = 7,
};

// Cube map faces.
enum : std::uint32_t {
    // Faces come in axis pairs: face / 2 is the axis and an odd number is the negative side, so 3
    // is negative Y.
    kCubeFacePositiveX = 0,
    kCubeFaceNegativeX = 1,
    kCubeFacePositiveY = 2,
    kCubeFaceNegativeY = 3,
    kCubeFacePositiveZ = 4,
    kCubeFaceNegativeZ = 5,
};

// Device types and multisample types.
enum : std::uint32_t {
    kDeviceTypeHal = 1,
    kDeviceTypeRef = 2,
    kDeviceTypeSw = 3,

    kMultisampleNone = 0,
    kMultisampleNonMaskable = 1, // 2..16: that many samples
};

// Vertex-processing flags given at device creation.
enum : std::uint32_t {
    kCreateSoftwareVertexProcessing = 0x20,
    kCreateHardwareVertexProcessing = 0x40,
    kCreateMixedVertexProcessing = 0x80,
    kCreatePureDevice = 0x10,
};

// State block kinds.
enum : std::uint32_t {
    kStateBlockAll = 1,
    kStateBlockPixelState = 2,
    kStateBlockVertexState = 3,
};

// Capability bits.
enum : std::uint32_t {
    // The three groups here belong to separate capability words and overlap: 0x10000 is also
    // kRasterCapsFogRange and kTextureCapsMipCubeMap.
    kDevCapsHwTransformAndLight = 0x10000,
    kDevCapsPureDevice = 0x100000,

    kRasterCapsDither = 0x1,
    kRasterCapsZTest = 0x10,
    kRasterCapsFogVertex = 0x80,
    kRasterCapsFogTable = 0x100,
    kRasterCapsMipMapLodBias = 0x2000,
    kRasterCapsFogRange = 0x10000,
    kRasterCapsAnisotropy = 0x20000,
    kRasterCapsWBuffer = 0x40000,
    kRasterCapsWFog = 0x100000,
    kRasterCapsScissorTest = 0x1000000,
    kRasterCapsSlopeScaleDepthBias = 0x2000000,
    kRasterCapsDepthBias = 0x4000000,

    kTextureCapsPerspective = 0x1,
    kTextureCapsAlpha = 0x4,
    kTextureCapsProjected = 0x400,
    kTextureCapsCubeMap = 0x800,
    kTextureCapsVolumeMap = 0x2000,
    kTextureCapsMipMap = 0x4000,
    kTextureCapsMipVolumeMap = 0x8000,
    kTextureCapsMipCubeMap = 0x10000,
};

// Shader version words: 0xFFFF0000 | major << 8 | minor for pixel, 0xFFFE0000 | ... for vertex.
constexpr std::uint32_t make_pixel_shader_version(int major, int minor)
{
    // Version 2.0 gives 0xFFFF0200. Neither part is masked, so minor must stay within 0 to 255 or
    // it spills into major.
    return 0xFFFF0000u | static_cast<std::uint32_t>(major) << 8 | static_cast<std::uint32_t>(minor);
}
constexpr std::uint32_t make_vertex_shader_version(int major, int minor)
{
    // Version 3.0 gives 0xFFFE0300. Order comparisons make sense only between words of the same
    // kind, because the prefix puts pixel versions above vertex versions.
    return 0xFFFE0000u | static_cast<std::uint32_t>(major) << 8 | static_cast<std::uint32_t>(minor);
}
