// The texture atlas: a binary-tree rectangle packer over one device texture.
#include "gfx/texture_atlas.h"

#include "core/fatal_error.h"
#include "gfx/gfx_device.h"
#include "platform/image/pixel_convert.h"

#include <new>
#include <vector>

namespace {

// Level 0 of a texture record's object (with a reference the caller releases), or none.
SurfaceHandle level_zero(RenderDevice& render, const TextureRecord& t)
{
    // GetSurfaceLevel hands out a reference of its own, so the surface branch adds one too; the
    // caller can then release the result the same way in both cases.
    SurfaceHandle s;
    if (t.is_surface) {
        if (t.surface) {
            s = t.surface;
            render.AddRef(s);
        }
    } else if (t.texture) {
        if (render_failed(render.GetSurfaceLevel(t.texture, 0, &s))) s = SurfaceHandle();
    }
    return s;
}

// A copy of the surface in another format, as an off-screen surface; none when it cannot be made.
SurfaceHandle converted_copy(RenderDevice& render, SurfaceHandle src, const SurfaceDesc& desc, int format)
{
    SurfaceHandle out;
    if (!pixel_format_convertible(desc.format) || !pixel_format_convertible(format)) return out;
    if (render_failed(render.CreateOffscreenPlainSurface(desc.width, desc.height, format, kPoolDefault, &out)))
        return SurfaceHandle();
    // Both conversions meet in a buffer of four bytes per pixel, so a 256 x 128 surface needs
    // 131072 bytes here.
    std::vector<std::uint8_t> bgra(std::size_t(desc.width) * desc.height * 4);
    LockedRect ls, ld;
    bool ok = false;
    if (render_ok(render.LockRect(src, nullptr, &ls, kLockReadOnly))) {
        // The source size is the pitch times the format's own row count, which need not equal the
        // height in pixels.
        ok = pixels_to_bgra(desc.format, static_cast<const std::uint8_t*>(ls.bits),
                            std::size_t(ls.pitch) * std::size_t(pixel_row_count(desc.format, int(desc.height))),
                            std::size_t(ls.pitch), int(desc.width), int(desc.height), bgra.data());
        render.UnlockRect(src);
    }
    if (ok && render_ok(render.LockRect(out, nullptr, &ld, 0))) {
        ok = pixels_from_bgra(format, bgra.data(), int(desc.width), int(desc.height),
                              static_cast<std::uint8_t*>(ld.bits), std::size_t(ld.pitch));
        render.UnlockRect(out);
    } else {
        ok = false;
    }
    // From here on the new surface belongs to this function, so a failed lock or conversion has to
    // release it before returning none.
    if (!ok) {
        render.Release(out);
        return SurfaceHandle();
    }
    return out;
}

} // namespace

AtlasNode::~AtlasNode()
{
    // Deleting a child deletes its whole subtree; on a free node both pointers are null and
    // nothing happens.
    delete right_child;
    delete lower_child;
}

namespace {

AtlasNode* new_node()
{
    auto* node = new (std::nothrow) AtlasNode;
    if (!node) out_of_memory("gfx", __LINE__);
    return node;
}

} // namespace

// A free node takes the texture in its top left corner and splits the rest in two. Placing 64 x 32
// in a free 256 x 256 node leaves (64,0)-(256,32) on the right and (0,32)-(256,256) below. An
// exact fit leaves children of zero width or height, which refuse any texture of positive size.
bool AtlasNode::Insert(int id, int w, int h)
{
    if (empty) {
        if (right - left < w || bottom - top < h) return false;
        right_child = new_node();
        right_child->left = left + w;
        right_child->top = top;
        right_child->right = right;
        right_child->bottom = top + h;
        lower_child = new_node();
        lower_child->left = left;
        lower_child->top = top + h;
        lower_child->right = right;
        lower_child->bottom = bottom;
        texture = id;
        empty = false;
        return true;
    }
    // The child with the smaller rectangle is tried first, which saves the larger one for larger
    // textures; a tie goes to the right. For 192 x 32 against 256 x 224 the areas are 6144 and
    // 57344, so the right child comes first. The areas are those of the whole rectangles, whether
    // or not they are already filled.
    long long right_area =
        (long long)(right_child->right - right_child->left) * (right_child->bottom - right_child->top);
    long long lower_area =
        (long long)(lower_child->right - lower_child->left) * (lower_child->bottom - lower_child->top);
    if (lower_area < right_area) return lower_child->Insert(id, w, h) || right_child->Insert(id, w, h);
    return right_child->Insert(id, w, h) || lower_child->Insert(id, w, h);
}

void AtlasNode::CopyInto(int atlas_texture)
{
    // A free node has neither texture nor children, so the recursion ends here.
    if (empty) return;
    GfxDevice* device = gfx_device;
    RenderDevice* render = device ? device->render() : nullptr;
    TextureRecord* t = render ? device->GetTextureRecord(texture) : nullptr;
    TextureRecord* a = render ? device->GetTextureRecord(atlas_texture) : nullptr;
    if (t && a) {
        // The texture may have lost its device object since it was added, so it is read back
        // before its surface is fetched. If that fails, the null surface below skips the copy.
        device->RestoreTexture(*t);
        SurfaceHandle src = level_zero(*render, *t);
        SurfaceHandle dst = level_zero(*render, *a);
        SurfaceDesc sd, dd;
        if (src && dst && render_ok(render->GetSurfaceDesc(src, &sd)) && render_ok(render->GetSurfaceDesc(dst, &dd))) {
            SurfaceHandle from = src;
            bool converted = false;
            if (sd.format != dd.format) {
                from = converted_copy(*render, src, sd, dd.format);
                converted = true;
            }
            if (from) device->CopySurfaceRect(dst, from, left, top, 0, 0, int(sd.width), int(sd.height), 0);
            // Only the converted copy is released here; without a conversion, from is the same
            // handle as src, which is released below.
            if (converted && from) render->Release(from);
        }
        if (src) render->Release(src);
        if (dst) render->Release(dst);
    }
    // The children are visited even when this node's texture could not be copied.
    right_child->CopyInto(atlas_texture);
    lower_child->CopyInto(atlas_texture);
}

bool AtlasNode::Find(int id, float& l, float& t, float& r, float& b) const
{
    if (empty) return false;
    if (texture == id) {
        l = float(left);
        t = float(top);
        // The far edges are not stored but read from the children, whose left and top Insert set
        // to left + w and top + h. If an id was placed twice, the first node met is reported,
        // searching right before below.
        r = float(right_child->left);
        b = float(lower_child->top);
        return true;
    }
    return right_child->Find(id, l, t, r, b) || lower_child->Find(id, l, t, r, b);
}

TextureAtlas::TextureAtlas(int w, int h, int format) : width(w), height(h)
{
    if (gfx_device) texture = gfx_device->CreateTexture(w, h, "packed texture", format, kTexOneLevel | kTexKeepRecord);
}

TextureAtlas::~TextureAtlas()
{
    Reset();
}

bool TextureAtlas::Add(int id)
{
    if (!gfx_device) return false;
    if (!root) {
        // The root is made on demand, so an atlas can be filled again after Reset.
        root = new_node();
        root->left = 0;
        root->top = 0;
        root->right = width;
        root->bottom = height;
    }
    if (!root->Insert(id, gfx_device->GetTextureWidth(id), gfx_device->GetTextureHeight(id))) return false;
    // The reference is taken only after a successful placement, so that Reset gives back exactly
    // one for each occupied node.
    gfx_device->AddTextureRef(id);
    return true;
}

int TextureAtlas::Build()
{
    if (!root) return -1;
    root->CopyInto(texture);
    return texture;
}

void TextureAtlas::GetUV(int id, float& left, float& top, float& right, float& bottom) const
{
    if (root) root->Find(id, left, top, right, bottom);
}

namespace {

void release_placed(const AtlasNode* node)
{
    if (!node || node->empty) return;
    if (gfx_device) gfx_device->ReleaseTexture(node->texture);
    release_placed(node->right_child);
    release_placed(node->lower_child);
}

} // namespace

void TextureAtlas::Reset()
{
    // The references go back before the tree is deleted, because the nodes hold the only list of
    // the placed ids.
    release_placed(root);
    delete root;
    root = nullptr;
}
