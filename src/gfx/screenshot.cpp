// Screenshots: the back buffer saved as a PNG file.
#include "gfx/gfx_device.h"
#include "gfx/null_message_sink.h"
#include "platform/file_write.h"
#include "platform/image/pixel_convert.h"
#include "platform/image/png_codec.h"
#include "platform/paths.h"

#include <filesystem>
#include <system_error>

// Copies the locked back buffer into a tightly packed BGRA array, encodes that and writes it,
// giving 1 only once the file is written. The back buffer handle is released on success and
// failure alike, before any early return that follows it.
int GfxDevice::SaveScreenshot(const char* file_name)
{
    SurfaceHandle back;
    if (!render_ || render_failed(render_->GetBackBuffer(&back))) {
        NullMessageSink::Log("Can't get render target");
        return 0;
    }
    SurfaceDesc desc;
    LockedRect locked;
    std::vector<std::uint8_t> bgra;
    bool ok = render_ok(render_->GetSurfaceDesc(back, &desc)) &&
              render_ok(render_->LockRect(back, nullptr, &locked, kLockReadOnly));
    if (ok) {
        // Four bytes a pixel with no row padding, so 1280 x 720 needs 3,686,400 bytes. The source
        // rows lie `pitch` bytes apart, which may be more than the width needs, so the pitch goes
        // to the converter separately.
        bgra.resize(std::size_t(desc.width) * desc.height * 4);
        ok = pixels_to_bgra(desc.format, static_cast<const std::uint8_t*>(locked.bits),
                            std::size_t(locked.pitch) * desc.height, std::size_t(locked.pitch), int(desc.width),
                            int(desc.height), bgra.data());
        render_->UnlockRect(back);
    }
    render_->Release(back);
    if (!ok) {
        NullMessageSink::Log("Can't get render target");
        return 0;
    }
    // PNG whatever the name says; a picture that cannot be written is reported, not counted as saved.
    std::vector<std::uint8_t> png = png_encode(bgra.data(), int(desc.width), int(desc.height), 0, false);
    if (png.empty() || !file_name || !*file_name) return 0;
    std::filesystem::path target = path_resolve(file_name);
    // With the error code, a failed directory creation does not throw; it shows up as a failed
    // write below.
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (!write_file_atomic(file_name, png)) {
        NullMessageSink::LogWithText("Can't save screenshot: ", file_name);
        return 0;
    }
    return 1;
}
