#pragma once

// Several small textures packed into one texture of the graphics device, so that geometry with
// several materials can be drawn with one texture. Textures are placed in the order they are added
// by a binary-tree rectangle packer, copied into the atlas texture at once by Build, and looked up as
// texel rectangles.
struct AtlasNode {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool empty = true;
    int texture = -1;
    AtlasNode* right_child = nullptr; // the strip beside the texture, as tall as it
    AtlasNode* lower_child = nullptr; // the full-width strip below the texture

    AtlasNode() = default;
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;
    ~AtlasNode();

    // Places a w x h texture in this subtree; false when it fits nowhere.
    bool Insert(int id, int w, int h);
    // Copies every placed texture of the subtree into the atlas texture.
    void CopyInto(int atlas_texture);
    // The texel rectangle of a placed texture; false when it is not in the subtree.
    bool Find(int id, float& left, float& top, float& right, float& bottom) const;
};

class TextureAtlas {
  public:
    // Creates the atlas texture ("packed texture", one level, kept registered at zero references).
    TextureAtlas(int width, int height, int format);
    // Deletes the tree (the atlas texture stays).
    ~TextureAtlas();
    TextureAtlas(const TextureAtlas&) = delete;
    TextureAtlas& operator=(const TextureAtlas&) = delete;

    // Places the texture; true when it fits. The atlas holds a reference to each placed texture until
    // Reset, so that none is freed before Build has copied it.
    bool Add(int texture);
    // Copies the placed textures into the atlas texture: its id, or -1 when nothing was placed.
    int Build();
    // The texel rectangle (not normalised) of a placed texture; the outputs stay as they were when
    // the texture was not placed.
    void GetUV(int texture, float& left, float& top, float& right, float& bottom) const;
    // Deletes the packing tree and gives back the references to the placed textures.
    void Reset();

    AtlasNode* root = nullptr;
    int width = 0, height = 0;
    int texture = -1;
};
