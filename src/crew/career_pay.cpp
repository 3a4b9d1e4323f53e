// The commander's career in figures: rank level and salary from the experience, the pay every twelve
// game hours, and the commander's age from the game clock.
#include "crew/gamer.h"

#include <cstdint>

namespace {

constexpr int PAY_PERIOD = 720;          // pay steps (game minutes) between two pays
constexpr std::int64_t YEAR = 527040;    // game minutes in a year
constexpr std::int64_t AGE_EPOCH = 10080; // the clock at which the age count starts

// Experience needed for rank levels 1..4, by career class (ship command, pilots, marines).
constexpr std::int64_t rank_thresholds[3][4] = {
    {25000, 50000, 100000, 200000},
    {15000, 50000, 75000, 100000},
    {15000, 50000, 75000, 100000},
};
constexpr std::int32_t salaries[2][5] = {
    {75000, 125000, 200000, 300000, 500000},
    {90000, 150000, 250000, 375000, 600000}, // a campaign pays more
};

// The career class of a career 0..9; -1 for any other.
int career_class(int career)
{
    if (career == 0) return 0;
    if (career == 1 || career == 2) return 1;
    if (career >= 3 && career <= 9) return 2;
    return -1;
}

// Only these castes hold a rank and draw pay.
bool paid_caste(int caste)
{
    return caste == 0 || caste == 1 || caste == 2 || caste == 6;
}

} // namespace

void Gamer::update_rank_and_salary()
{
    if (status == 1) return; // a court-martialled commander keeps rank and salary
    if (!paid_caste(caste)) {
        rank = 0;
        salary = 0;
        return;
    }
    const int c = career_class(career);
    if (c < 0) return; // no rank table for this career: rank and salary stay
    const std::int64_t xp = experience;
    const auto& t = rank_thresholds[c];
    int level = 1;
    if (xp >= t[3])
        level = 4;
    else if (xp >= t[2])
        level = 3;
    else if (xp >= t[1])
        level = 2;
    else if (xp < t[0])
        level = 0;
    rank = static_cast<std::int16_t>(level);
    salary = salaries[assignment == GAME_MODE_CAMPAIGN ? 1 : 0][level];
}

void Gamer::pay_step()
{
    pay_counter = static_cast<std::int16_t>(pay_counter + 1);
    if (pay_counter < PAY_PERIOD) return;
    pay_counter = static_cast<std::int16_t>(pay_counter - PAY_PERIOD);
    if (status == 1 || experience < 0 || !paid_caste(caste)) return;
    // Half the salary and two and a half times the experience, in 64 bits so that a large experience
    // cannot overflow; the amount is credited as an unsigned 32-bit value.
    const std::int64_t pay =
        static_cast<std::int64_t>(static_cast<std::uint32_t>(salary) / 2) + static_cast<std::int64_t>(experience) * 5 / 2;
    finances += static_cast<std::uint32_t>(pay);
}

int Gamer::commander_age()
{
    const std::int64_t m = static_cast<std::int64_t>(clock) - AGE_EPOCH;
    return 25 + (m > YEAR ? static_cast<int>((m - 1) / YEAR) : 0);
}
