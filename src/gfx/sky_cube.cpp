/*
 * Draws a sky as six textured quads around the viewer and keeps a cube texture of the same sky for
 * use as an environment map. Each face is a TiledImage with one tile at most; Load reads the
 * pictures first and Build then lays the corners on them, because BuildTiles does nothing without
 * a tile. Every texture is stored with the render device that made it and is released only while
 * that device is current. Draw sets its matrices and render states by pushing them and pops them
 * when the faces are done.
 */
#include "gfx/sky_cube.h"

#include "gfx/archive_textures.h"
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "gfx/shader_manager.h"

#include <string>

namespace {

RenderDevice* current_render_device()
{
    return gfx_device ? gfx_device->render() : nullptr;
}

// Releases a texture of a render device while that device is still the graphics device's.
void release_texture(RenderDevice* owner, TextureHandle& texture)
{
    // When the owner is no longer current its pointer is not followed; the handle is simply
    // forgotten.
    if (texture && owner && owner == current_render_device()) owner->Release(texture);
    texture = TextureHandle();
}

} // namespace

// The four corners run round the face, with texture corners (0,0), (1,0), (1,1) and (0,1), which
// is the order the index list in DrawTile relies on.
const SkyFaceCorner sky_cube_corners[6][4] = {
    {{1, 1, 1, 0, 0}, {-1, 1, 1, 1, 0}, {-1, -1, 1, 1, 1}, {1, -1, 1, 0, 1}},
    {{-1, 1, -1, 0, 0}, {1, 1, -1, 1, 0}, {1, -1, -1, 1, 1}, {-1, -1, -1, 0, 1}},
    {{1, 1, -1, 0, 0}, {1, 1, 1, 1, 0}, {1, -1, 1, 1, 1}, {1, -1, -1, 0, 1}},
    {{-1, 1, 1, 0, 0}, {-1, 1, -1, 1, 0}, {-1, -1, -1, 1, 1}, {-1, -1, 1, 0, 1}},
    {{-1, -1, -1, 0, 0}, {1, -1, -1, 1, 0}, {1, -1, 1, 1, 1}, {-1, -1, 1, 0, 1}},
    {{1, 1, -1, 0, 0}, {-1, 1, -1, 1, 0}, {-1, 1, 1, 1, 1}, {1, 1, 1, 0, 1}},
};
// The order must match sky_cube_corners, because Load and Build use the same face index for both
// tables.
const char* const sky_cube_face_suffixes[6] = {"_BK", "_FR", "_LF", "_RT", "_DN", "_UP"};

ImageTile::~ImageTile()
{
    release_texture(device, texture);
}

bool TiledImage::Load(const char* file_name, int format)
{
    // Clearing first destroys the previous tile and its texture, so a failed load does not leave
    // the old picture showing.
    tiles.clear();
    if (!gfx_device || !gfx_device->IsDirect3D()) return false;
    RenderHandle object = gfx_device->ReadTextureFile(file_name, format, 0x1, 0, 0);
    if (!object) return false;
    auto tile = std::make_unique<ImageTile>();
    tile->texture.id = object.id;
    tile->device = gfx_device->render();
    tiles.push_back(std::move(tile));
    return true;
}

void TiledImage::BuildTiles(const SkyVertex& c0, const SkyVertex& c1, const SkyVertex& c2, const SkyVertex& c3)
{
    if (tiles.empty()) return;
    const SkyVertex* corners[4] = {&c0, &c1, &c2, &c3};
    for (int i = 0; i < 4; ++i) {
        tiles[0]->corners[i] = *corners[i];
        // The OR sets the alpha byte and keeps the rest: 0x00336699 becomes 0xff336699.
        tiles[0]->corners[i].colour = corners[i]->colour | 0xff000000u;
    }
}

void TiledImage::Draw()
{
    for (auto& tile : tiles) DrawTile(*tile);
}

void TiledImage::DrawTile(ImageTile& tile)
{
    RenderDevice* d = current_render_device();
    if (!d) return;
    d->SetTexture(0, tile.texture);
    // Clamping stops linear filtering at a picture's edge from blending in texels of the opposite
    // edge, which would show as seams between the faces.
    d->SetSamplerState(0, kSampAddressU, kAddressClamp);
    d->SetSamplerState(0, kSampAddressV, kAddressClamp);
    d->SetSamplerState(0, kSampMagFilter, kFilterLinear);
    d->SetSamplerState(0, kSampMinFilter, kFilterLinear);
    d->SetSamplerState(0, kSampMipFilter, kFilterNone);
    // Stage 0 passes the texture colour through unchanged, so the vertex colour has no effect on
    // the result, and the disabled stage 1 ends the chain.
    d->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    d->SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d->SetTextureStageState(1, kTssColorOp, kTopDisable);
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    gfx_device->DrawIndexedPrimitiveUP(tile.corners, 1, 4, indices, 2, kPrimTriangleList);
}

SkyCube::SkyCube(float half_size_, std::uint32_t colour_)
{
    ShaderManager::Instance()->SetEnvironmentMap(this);
    // No face has a tile yet, so this call only records the half-size and colour that Load later
    // passes to Build. A derived class's override is not reached from here.
    SkyCube::Build(half_size_, colour_);
}

SkyCube::~SkyCube()
{
    for (TiledImage& face : faces) face.tiles.clear();
    ReleaseCubeTexture();
    ShaderManager::Instance()->SetEnvironmentMap(nullptr);
}

void SkyCube::ReleaseCubeTexture()
{
    release_texture(cube_device, cube_texture);
    cube_device = nullptr;
}

void SkyCube::Build(float half_size_, std::uint32_t colour_)
{
    const float a = 0.00001f, b = 0.99999f;
    const float s = half_size_;
    for (int f = 0; f < 6; ++f) {
        SkyVertex c[4];
        for (int i = 0; i < 4; ++i) {
            const SkyFaceCorner& k = sky_cube_corners[f][i];
            // With a half-size of 10, corner 1 of face 0, {-1, 1, 1, 1, 0}, becomes position (-10,
            // 10, 10) with u 0.99999 and v 0.00001.
            c[i].Set(Vector(k.x * s, k.y * s, k.z * s), k.u ? b : a, k.v ? b : a, colour_);
        }
        faces[f].BuildTiles(c[0], c[1], c[2], c[3]);
    }
    half_size = half_size_;
    colour = colour_;
}

void SkyCube::SetMatrix(const Matrix& matrix)
{
    orientation = matrix;
    orientation.ClearTranslation();
}

void SkyCube::Draw()
{
    if (!gfx_device) return;
    GfxDevice& d = *gfx_device;
    d.PushMWM();
    d.PushWVM();
    d.LoadIdentityWVM();
    d.SetMWM(orientation);
    d.PushState(kStateFillMode, kFillSolid);
    // The depth comparison always passes and blending is off, so the sky covers whatever was drawn
    // before it; the scene has to be drawn afterwards.
    d.PushState(kStateZFunc, kCmpAlways);
    // The viewer is inside the cube, so the faces are drawn whichever way they wind.
    d.PushState(kStateCullMode, kCullNone);
    d.PushState(kStateAlphaBlend, 0);
    d.PushState(kStateLighting, 0);
    d.SetTextureStageState(0, kTssColorArg1, kTaTexture);
    d.SetTextureStageState(0, kTssColorArg2, kTaDiffuse);
    d.SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
    d.SetTextureStageState(0, kTssAlphaOp, kTopDisable);
    d.FlushStates();
    for (TiledImage& face : faces) face.Draw();
    d.PopState(kStateLighting);
    d.PopState(kStateAlphaBlend);
    d.PopState(kStateCullMode);
    d.PopState(kStateZFunc);
    d.PopState(kStateFillMode);
    d.PopMWM();
    d.PopWVM();
}

bool SkyCube::Load(const char* name, const char* extension, int format)
{
    std::string base = name ? name : "";
    std::string ext = extension ? extension : "";
    for (int f = 0; f < 6; ++f) faces[f].Load((base + sky_cube_face_suffixes[f] + ext).c_str(), format);
    ReleaseCubeTexture();
    // The fresh tiles have all corners at zero, so the quads must be laid again after the faces
    // are loaded.
    Build(half_size, colour);

    // The cube map's extension is fixed: name "sky" with extension ".tga" reads sky_BK.tga and its
    // siblings, but sky.dds here.
    std::string cube_name = base + ".dds";
    std::vector<std::uint8_t> bytes;
    if (!gfx_read_archive_file(cube_name.c_str(), bytes)) {
        NullMessageSink::LogFormat("Cube Map %s not found!", cube_name.c_str());
        return true;
    }
    if (RenderDevice* d = current_render_device()) {
        cube_texture = gfx_texture_from_file(*d, bytes, ImageKind::kCube, 0);
        // The device is recorded only along with a texture, which keeps the pair consistent for
        // ReleaseCubeTexture.
        if (cube_texture) cube_device = d;
    }
    return true;
}
