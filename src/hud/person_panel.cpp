// The person status panel: one person's portrait, name and gauges.
#include "hud/bar_gauges.h"
#include "hud/personnel_screen.h"

#include "core/display_state.h"
#include "core/integer_math.h"
#include "crew/crew_classes.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/object_release.h"
#include "gfx/bitmaps.h"
#include "hud/g2d.h"
#include "hud/personnel_screen.h"
#include "onfoot/person_combat.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdio>

// Counts whole powers of ten, so the bar moves in steps: with 4 digits, 2500 has power 3 and gives
// 75, as does 9999, while 10000 gives 100. Zero and negative values are raised to 1 and give 0.
int log_gauge_percent(int value, int maximum, int digits)
{
    const int v = std::clamp(value, 1, std::max(1, maximum));
    int power = 0;
    for (int rest = v; rest >= 10; rest /= 10) ++power;
    return muldiv_saturating(power, 100, digits);
}

// Index 0 is the commander: his own picture if there is one, else a stock one by sex. An index
// outside the roster gives null, which the caller must test.
const char* crew_portrait_file(int index)
{
    if (index == 0) {
        if (const char* own = commander_portrait_file()) return own;
        return gamer && gamer->sex != 0 ? "FCMDR.BMP" : "MCMDR.BMP";
    }
    if (index < 0 || index >= ROSTER_SIZE) return nullptr;
    return speaker_portrait_file(index);
}

namespace {

bool pilot_career(int career) { return career == 1 || career == 2; }
bool marine_career(int career) { return career >= 3 && career <= 9; }

} // namespace

void draw_crew_portrait(int index, int, int slot, int x_offset, int y_offset, int gauge_length, int line_height,
                        int flags, int colour)
{
    CrewMember* person = crew_member_by_index(index);
    if (!person || !person->is_present() || !gamer) return;

    // Slots lie side by side in design units: with a gauge length of 50, slot 2 starts at 296.
    // x_offset is added after scaling, so it is in screen pixels.
    const int panel_x = slot * (gauge_length + 98);
    const int left = design_x(panel_x + 60) + x_offset;
    const int gauge_x = left + design_y(20);
    const int step = design_y(line_height);
    const int font = step >= 12 ? 0 : 2;
    const int career = gamer->career;
    const Pilot* pilot = dynamic_cast<const Pilot*>(person);
    // Roster places 9 to 16 fly, and so does the commander in a pilot career. A true value implies
    // a non-null pilot, which the gauges below rely on.
    const bool flies = pilot && ((index >= 9 && index <= 16) || (index == 0 && pilot_career(career)));

    if (flags & 1) {
        const char* file = index == 0 && pilot_career(career) ? "pilot.bmp" : crew_portrait_file(index);
        if (file) draw_message_portrait(bitmap_load(file, kBitmapKindBmp, 8888, 1), panel_x);
    }

    // The gauges from the bottom line up; a gauge whose value the person lacks takes no line.
    int y = y_offset + design_y(98) - step;
    // Draws one line and moves y up by a step, so the order of the calls is the order from the
    // bottom upward.
    auto gauge = [&](const char* label, int fill, const char* value_text) {
        draw_text(label, left, y, 0, font, colour, false);
        draw_bar_gauge(gauge_x, y + step - 1, gauge_x + design_x(gauge_length), y + 1, fill, fill, 0, 0,
                       value_text ? 1 : 0, value_text, 0);
        y -= step;
    };
    // Bit 0x10 drops the figures on the FF, LF and HF bars; the oxygen time is shown regardless.
    const bool texts = !(flags & 0x10);
    char buffer[32];

    if (flies || (index == 0 && marine_career(career) && pilot))
        gauge("CK", log_gauge_percent(pilot->kills, 10000, 4), nullptr);
    if (flies) {
        gauge("CM", log_gauge_percent(pilot->sorties, 10000, 4), nullptr);
        gauge("BA", pilot->ba, nullptr);
        gauge("DF", pilot->df, nullptr);
    }
    if (index == 0 && (flags & 8)) gauge("EP", log_gauge_percent(gamer->experience, 1000000, 6), nullptr);
    if (flags & 4) gauge("AI", person->ability, nullptr);
    const int fatigue = crew_fatigue_factor(person);
    std::snprintf(buffer, sizeof buffer, "%d", fatigue);
    // The bar shows what is left while the text shows the fatigue itself: 30 gives a bar of 70
    // labelled 30. The hunger line works the same way.
    gauge("FF", 100 - fatigue, texts ? buffer : nullptr);
    const int life = crew_life_factor(person);
    std::snprintf(buffer, sizeof buffer, "%d%%", life);
    gauge("LF", life, texts ? buffer : nullptr);
    const int hunger = std::min(person->hunger_percent(), 100);
    std::snprintf(buffer, sizeof buffer, "%d%%", hunger);
    gauge("HF", 100 - hunger, texts ? buffer : nullptr);
    if (index == 0 && player_object) {
        // Whole seconds: 95000 ms prints 01:35, and against an allowance of 300 seconds fills 31
        // percent.
        const int air = player_object->oxygen_ms / 1000;
        const int allowance = max_oxygen_ms(player_object) / 1000;
        std::snprintf(buffer, sizeof buffer, "%02d:%02d", air / 60, air % 60);
        // The subscript has to be drawn before the gauge call, which moves y to the next line.
        draw_text("2", left + text_width(font, "O"), y + step / 3, 0, font, colour, false);
        gauge("O", allowance > 0 ? air * 100 / allowance : 0, buffer);
    }

    if (flags & 2) {
        char name[80];
        const char* shown = name;
        // The precision limits the read to the size of gamer->name, so the field need not end in a
        // zero byte.
        if (index == 0)
            std::snprintf(name, sizeof name, "%s %.*s", rank_abbreviation(), int(sizeof gamer->name), gamer->name);
        else
            shown = roster_name(name, index);
        draw_text(shown, design_x(panel_x + 1) + x_offset, y_offset + design_y(99), 0, font, colour, false);
    }
    portrait_drawn = true;
}
