#pragma once
// The flat primitives a recording device was asked to draw since its log was last cleared, read back
// from the shared vertex buffer of the flat batches.
#include "gfx/gfx_device.h"
#include "hud/screen_batchers.h"
#include "platform/render/recording_device.h"
#include "platform/render/render_codes.h"

#include <cstdio>
#include <string>
#include <vector>

// One primitive: its kind (1 points, 2 lines, 4 triangles) and its vertices as stored (lines and points
// keep their pixel centres at x - 0.5, y - 0.5; triangles their corners as given).
struct FlatPrimitive {
    int type;
    std::vector<ScreenVertex> v;
};

inline std::vector<FlatPrimitive> flat_primitives(RecordingDevice& rec)
{
    std::vector<FlatPrimitive> out;
    const std::vector<std::string> draws = rec.LogLines("DrawPrimitive(");
    if (draws.empty() || !gfx_device) return out;
    auto* base = static_cast<ScreenVertex*>(
        gfx_device->LockVertexBuffer(screen_flat_batch.buffer_id, 0, kBatchVertices, kLockNoOverwrite));
    if (!base) return out;
    for (const std::string& d : draws) {
        int type = 0, start = 0, count = 0;
        if (std::sscanf(d.c_str(), "DrawPrimitive(%d, %d, %d)", &type, &start, &count) != 3) continue;
        const int per = type == 2 ? 2 : type == 4 ? 3 : 1;
        for (int i = 0; i < count; ++i) {
            FlatPrimitive p{type, {}};
            for (int k = 0; k < per; ++k) p.v.push_back(base[start + i * per + k]);
            out.push_back(p);
        }
    }
    gfx_device->UnlockVertexBuffer(screen_flat_batch.buffer_id, 0);
    return out;
}
