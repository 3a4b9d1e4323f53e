/*
 * Moves a chain of timed mission records from phase to phase on the game's minute clock.
 * mission_log_step compares the clock with acm_next_minute: before that minute it waits and counts
 * down to the next reminder, and from then on it advances acm_state, sets the next deadline and
 * signals an event. The script actions and mission_chain_skip do their work by lowering this
 * shared deadline or changing the state, which the step then acts on. acm_current points into
 * acm_records, so the vector must not be resized while the chain runs.
 */
#include "world/mission_chain.h"

#include "core/frame_state.h"
#include "core/game_calendar.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "platform/file_write.h"
#include "world/events.h"
#include "world/fleet_records.h"
#include "world/mission_files.h"
#include "world/script_code.h"
#include "world/script_signals.h"

#include <string>

namespace {

constexpr int reminder_period_ms = 5000;

bool last_record(const AcmRecord* record)
{
    return record == &acm_records.back();
}

// A record begins: phase 1, its orders into the captain's log, the headquarters' voice, its event.
void start_record(int now)
{
    const AcmRecord& record = *acm_current;
    acm_state = 1;
    // Permission to skip does not carry over from the record before.
    acm_skip_enabled = 0;
    acm_reminder_ms = reminder_period_ms;
    acm_next_minute = now + record.phase1_minutes;
    const std::int16_t* texts = record.texts.empty() ? nullptr : record.texts.data();
    const int count = static_cast<int>(record.texts.size());
    // A missing log is created by the first attempt; the second then writes.
    if (mission_log_write(texts, count) == 0) mission_log_write(texts, count);
    const char* const voice[] = {"JXV24.WAV", nullptr};
    crew_message(0, message_text("JXV24"), voice, 1000, 15, 4);
    script_signal_user_event(static_cast<std::int16_t>(record.start_event));
}

// Jumps to the last record in phase 3 with its time already passed, where the step holds without
// further signals. A byte of 1 sets state 4 instead, in which the step returns at once.
void action_acm_off(ScriptRun&, const std::uint8_t* record)
{
    if (acm_records.empty()) return;
    acm_current = &acm_records.back();
    acm_state = 3;
    acm_next_minute = 0;
    if (script_u8(record, 1) == 1) acm_state = 4;
}

void action_acm_next(ScriptRun&, const std::uint8_t*)
{
    // A clock of 1 or more has reached this deadline, so the next step ends phase 2.
    if (acm_state == 2) acm_next_minute = 1;
}

void action_acm_skip_enable(ScriptRun&, const std::uint8_t* record)
{
    acm_skip_enabled = script_u8(record, 1) != 0 ? 1 : 0;
}

constexpr ScriptActionEntry chain_actions[] = {
    {106, action_acm_off},
    {107, action_acm_next},
    {108, action_acm_skip_enable},
};

} // namespace

std::span<const ScriptActionEntry> script_chain_actions()
{
    return chain_actions;
}

void mission_log_step()
{
    if (acm_count == 0 || acm_records.empty() || acm_state == 4) return;
    const int now = game_minutes();
    if (acm_state == 0) {
        acm_current = &acm_records.front();
        if (acm_next_minute == 0) acm_next_minute = now + 1;
    }
    if (!acm_current) return;
    if (now < acm_next_minute) {
        // Being in the record's region ends phase 1 early: with the deadline at 0 the next step
        // enters phase 2.
        if (player_object && player_object->region && player_object->region->index == acm_current->region &&
            acm_state == 1)
            acm_next_minute = 0;
        if (acm_state != 2 && acm_state != 3) acm_reminder_ms = reminder_period_ms;
        acm_reminder_ms -= frame_ms;
        // From 5000 with frames of 16 ms, 8 is left after 312 steps and step 313 signals.
        if (acm_reminder_ms < 0 || acm_reminder_ms > reminder_period_ms) {
            script_signal_user_event(acm_current->reminder_event);
            acm_reminder_ms = reminder_period_ms;
        }
        return;
    }
    switch (acm_state) {
    case 1:
        acm_state = 2;
        acm_next_minute = now + acm_current->phase2_minutes;
        script_signal_user_event(acm_current->phase1_event);
        return;
    case 2:
        acm_state = 3;
        acm_next_minute = now + acm_current->phase3_minutes;
        events_mark_sounds(minute_events);
        events_mark_sounds(ms_events);
        script_signal_user_event(acm_current->phase2_event);
        return;
    case 3:
        // The last record holds with its time passed.
        if (last_record(acm_current)) return;
        ++acm_current;
        start_record(now);
        return;
    default:
        start_record(now);
        return;
    }
}

int mission_log_write(const std::int16_t* texts, int count)
{
    const std::string path = captains_log_path();
    // The log is kept whole: what it held and the new lines go to a new file that replaces it.
    std::string log;
    if (!read_file(path, log)) {
        if (gamer) gamer->write_log_day_header();
        return 0;
    }
    const auto line = [&log](const std::string& text) {
        log += "    ";
        log += text;
        log += '\0';
    };
    line(std::string(minutes_to_time_text(game_minutes())) + " - " + message_text("SCRIPT_LOG_HQ"));
    for (int i = 0; i < count; ++i) line(mission_text(texts[i]));
    log += ' ';
    log += '\0';
    return write_file_atomic(path, log) ? 1 : 0;
}

void mission_chain_skip()
{
    if (acm_skip_enabled) {
        // Cleared before the step, so one permission serves one skip.
        acm_skip_enabled = 0;
        acm_next_minute = 0;
        mission_log_step();
        return;
    }
    const char* const voice[] = {"BEEP01.WAV", nullptr};
    crew_message(0, "YOU ARE NOT YET AUTHORISED TO SKIP THIS SCENARIO", voice, 1000, 15, 0);
}
