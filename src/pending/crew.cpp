// Placeholders of the commander record and the Commlink.
#include "crew/base_markets.h"
#include "crew/commlink.h"
#include "crew/object_info.h"
#include "pending/gamer.h"
#include "pending/pending.h"

Gamer::Gamer()
{
    ORVAX_PENDING();
}
Gamer::~Gamer()
{
    ORVAX_PENDING();
}
void Gamer::new_game(int)
{
    ORVAX_PENDING();
}
std::int16_t Gamer::load_last_game()
{
    ORVAX_PENDING();
    return 1; // nothing loaded
}

void commlink_init()
{
    ORVAX_PENDING();
}

void build_base_trading()
{
    ORVAX_PENDING();
}

void load_race_names()
{
    ORVAX_PENDING();
}
void load_affiliation_names()
{
    ORVAX_PENDING();
}
void load_station_names()
{
    ORVAX_PENDING();
}
const char* race_code(int)
{
    ORVAX_PENDING();
    return "---";
}
const char* race_name(int)
{
    ORVAX_PENDING();
    return "---";
}
