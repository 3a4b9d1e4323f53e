#pragma once
// Temporary: the shape of the graphics device that start-up, the frame scope and the window procedure
// use, until the graphics device area is built. Its operations are placeholders in pending/gfx.cpp.

class GfxDevice {
  public:
    explicit GfxDevice(int adapter);
    ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    void BeginScene();
    void EndScene();
    void Clear(int bits);
    void LoadIdentityMWM();
    void SetState(int index, int value);
    void FlushText();
    void Flip(int texture, int x_offset, int y_offset);
    void Reset();
    void ReloadTextures();
    void EndRenderToTexture();
    bool IsDirect3D();
    void SetDeviceLost(bool lost);
    bool DeviceLost();
    void SetDisplaySettings(int windowed, int width, int height, int depth, int a, int b);
    void SetHardwareTL(bool on);
    void SetCompressedTextures(bool on);
    void SetSpecularLighting(bool on);
    // The two resource sets searched for textures.
    void SetTextureSources(int main_set, int texture_set);
    void SetCursorImage(const char* file_name, int hot_x, int hot_y);
    void ShowCursor(int flag);
    void SetCursorPosition(int x, int y);
    // A texture from a resource set (0: the device's own), by base name: its id, -1 when it cannot be
    // found or decoded.
    int LoadTexture(const char* file_name, int resource_set, int flags, int a, int b);
    // 0 for an unknown id.
    int GetTextureWidth(int texture);
    int GetTextureHeight(int texture);
    void ReleaseTexture(int texture);
};
