#pragma once
#include <span>

// The stages of the player's timed self-care actions. A stage lasts its duration; its sound, caption and
// effects apply once, in the frame in which its start time is reached.
struct CareStage {
    int ms;
    const char* sound;   // null: none
    const char* caption; // null: the caption stays
    int effects;         // 1 surgery (raises life), 2 radiation, 4 infection, 8 boosters (lower fatigue)
    int life;            // target of a surgery stage
    int fatigue;         // target of a booster stage
};

enum : int { CARE_SURGERY = 1, CARE_RADIATION = 2, CARE_INFECTION = 4, CARE_BOOSTERS = 8 };
enum : int { CARE_HEAL = 0, CARE_RESUPPLY = 1, CARE_ARMOR = 2 };
// Item kinds of self-care.
constexpr int ITEM_ARMOR_REPAIR_UNIT = 96;

std::span<const CareStage> heal_stages();
std::span<const CareStage> armor_stages();
// The sum of the stages' durations.
int care_sequence_ms(std::span<const CareStage> stages);
