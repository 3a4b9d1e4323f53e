// Placeholders of the planet map bitmap and the weather table that the information panel reads.
#include "pending/info_panel_services.h"

#include "pending/pending.h"

void draw_planet_map_window(int x0, int, int, int)
{
    ORVAX_PENDING();
    pending_record("draw_planet_map_window", nullptr, nullptr, x0);
}

namespace {
struct Condition {
    const char* name;
    int level;
};
constexpr Condition conditions[kWeatherConditionCount] = {
    {"boiling", 0}, {"hot", 80}, {"normal", 128}, {"overcast", 150}, {"rain", 160}, {"snow", 200}, {"storm", 255},
};
} // namespace

const char* weather_condition_name(int index)
{
    return index >= 0 && index < kWeatherConditionCount ? conditions[index].name : "";
}
int weather_condition_level(int index)
{
    return index >= 0 && index < kWeatherConditionCount ? conditions[index].level : 0;
}
