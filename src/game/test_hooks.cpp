#include "game/test_hooks.h"

#include "commands/keyboard.h"
#include "game/game_update.h"
#include "game/window_proc.h"
#include "platform/clock.h"
#include "platform/file_write.h"
#include "world/fleet_records.h"
#include "world/world_dump.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

long frame_limit = 0;      // 0: no limit
long screenshot_frame = 0; // 0: none
long frames = 0;
unsigned fixed_frame_ms = 0; // 0: real time
std::vector<int> keys;       // the codes to give, one per frame
std::size_t next_key_index = 0;

// A whole positive number from the environment, 0 when unset; a malformed value is reported and ignored.
long env_count(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return 0;
    long value = 0;
    const char* end = text + std::strlen(text);
    auto r = std::from_chars(text, end, value);
    if (r.ec != std::errc() || r.ptr != end || value <= 0) {
        std::fprintf(stderr, "%s=%s is not a positive whole number; ignored\n", name, text);
        return 0;
    }
    return value;
}

// A comma-separated list of key codes (whole numbers 0..999); empty when unset. A malformed list is
// reported and ignored as a whole.
std::vector<int> env_keys(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text) return {};
    std::vector<int> out;
    std::string_view rest(text);
    for (;;) {
        std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        int code = -1;
        auto r = std::from_chars(item.data(), item.data() + item.size(), code);
        if (item.empty() || r.ec != std::errc() || r.ptr != item.data() + item.size() || code < 0 || code > 999) {
            std::fprintf(stderr, "%s=%s is not a list of key codes (0..999, separated by commas); ignored\n", name,
                         text);
            return {};
        }
        out.push_back(code);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

} // namespace

void test_hooks_init()
{
    frames = 0;
    frame_limit = env_count("ORVAX_TEST_FRAMES");
    screenshot_frame = env_count("ORVAX_TEST_SCREENSHOT");
    long ms = env_count("ORVAX_TEST_FRAME_MS");
    fixed_frame_ms = ms > 0 && ms <= 60000 ? unsigned(ms) : 0;
    if (ms > 60000) std::fprintf(stderr, "ORVAX_TEST_FRAME_MS=%ld is above 60000; ignored\n", ms);
    if (fixed_frame_ms) platform_clock_set_manual(0);
    keys = env_keys("ORVAX_TEST_KEYS");
    next_key_index = 0;
}

void test_hooks_frame_done()
{
    if (!frame_limit && !fixed_frame_ms && !screenshot_frame && next_key_index >= keys.size()) return;
    ++frames;
    if (fixed_frame_ms) platform_clock_advance(fixed_frame_ms);
    if (screenshot_frame && frames == screenshot_frame) screenshot_request();
    if (next_key_index < keys.size()) {
        int code = keys[next_key_index++];
        if (code != 0) push_key(code);
    }
    if (frame_limit && frames >= frame_limit) request_window_close();
}

long test_hooks_frames()
{
    return frames;
}

std::string fleet_dump_text()
{
    std::string text;
    for (const ShipRecord& r : fleet_records) {
        if (r.state == SLOT_FREE) continue;
        char line[256];
        std::snprintf(line, sizeof line,
                      "slot %d state %d armour %d/%d shield %d/%d power %d %d cloak_fuel %d exposure %d reactor_fuel %d "
                      "shield_energy %d\n",
                      int(&r - fleet_records), r.state, r.armor, r.armor_max, r.shield, r.shield_max, r.power_a,
                      r.power_b, r.cloak_fuel, r.cloak_exposure_ms, r.fuel, r.shield_energy);
        text += line;
    }
    return text;
}

void test_hooks_game_done()
{
    const char* fleet_path = std::getenv("ORVAX_TEST_FLEET_DUMP");
    if (fleet_path && *fleet_path && !write_file_atomic(fleet_path, fleet_dump_text()))
        std::fprintf(stderr, "ORVAX_TEST_FLEET_DUMP=%s cannot be written\n", fleet_path);

    const char* path = std::getenv("ORVAX_TEST_WORLD_DUMP");
    if (!path || !*path) return;
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    if (!out) return;
    world_dump(out);
    std::fclose(out);
    if (!write_file_atomic(path, std::string_view(text, size)))
        std::fprintf(stderr, "ORVAX_TEST_WORLD_DUMP=%s cannot be written\n", path);
    std::free(text);
}
