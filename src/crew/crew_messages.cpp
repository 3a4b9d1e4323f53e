/*
 * Queues spoken lines from the crew and from mission script speakers, then voices, shows and logs
 * them. crew_message turns a line into a heap-allocated CrewMessage and links it into one of
 * commlink_queues; draw_crew_messages drives step_message_queue, which plays the voice, counts the
 * display time down and passes the finished text to message_history. A question holds its queue
 * through pending_prompt until answer_pending_prompt releases it. One speaker number, a roster
 * index or a negative script speaker, selects the queue, name and portrait.
 */
#include "crew/crew_messages.h"

#include "audio/sound.h"
#include "core/fatal_error.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/display_state.h"
#include "crew/craft_weapons.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/ship_location.h"
#include "data/asset_classes.h"
#include "data/language_texts.h"
#include "effects/palette.h"
#include "gfx/bitmaps.h"
#include "gfx/gfx_device.h"
#include "hud/crew_pages.h"
#include "hud/g2d.h"
#include "hud/screen_batchers.h"
#include "hud/view_state.h"
#include "flight/view_sequences.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>

// Queue 0 takes general traffic, 1 to 8 belong to the officers, and 9 + k to fighter k. A queue
// owns its messages, and only the current one, which is also the head, ages.
MessageQueue commlink_queues[MESSAGE_QUEUE_COUNT];
char* message_history[MESSAGE_HISTORY_SIZE];
// The prompt of the question now waiting for an answer, 0 for none.
int pending_prompt = 0;
// Display times are multiplied by this value plus one, so 0 gives the shortest display, not none.
int commlink_delay = 5;
int commlink_lines = 8;
int commlink_icons = 8;
bool message_strip_backdrop = false;
bool portrait_drawn = false;
const char* external_speaker_name = nullptr;
char* commlink_speaker_texts[15] = {};
// Null silences the voices; the messages still run through their phases.
MessageSoundPlayer message_sound_player = &sound_play;
// Called once a message is linked. The queue keeps ownership and deletes the message when it
// finishes, so an observer must not hold on to the reference.
MessageObserver message_observer = nullptr;

namespace {

constexpr int LOCATION_ON_BRIDGE = 744;
// The pilot number that stands for the commander in fighter assignments. It lies outside 0..7, so
// range tests on pilots have to name it separately.
constexpr int COMMANDER_PILOT = 253;

// Indexed by the speaker itself for 1..8. Entry 0 serves portrait_index_by_name only, since
// speaker_portrait_file answers speaker 0 with a different picture.
const char* const officer_portraits[9] = {"MCMDR.BMP",        "OFFICER_CE.BMP", "OFFICER_FLO.BMP",
                                          "OFFICER_CMO.BMP",  "OFFICER_NO.BMP", "OFFICER_CO.BMP",
                                          "OFFICER_MO.BMP",   "OFFICER_RE.BMP", "OFFICER_TO.BMP"};
const char* const pilot_call_signs[8] = {"Scorpion", "Nightwing", "Hellraiser", "Roamer",
                                         "Lace",     "Rogue",     "Shadow",     "Starfire"};
const char* const pilot_portraits[8] = {"PILOT_SCORPION.BMP", "PILOT_NIGHTWING.BMP", "PILOT_HELLRAISER.BMP",
                                        "PILOT_ROAMER.BMP",   "PILOT_LACE.BMP",      "PILOT_ROGUE.BMP",
                                        "PILOT_SHADOW.BMP",   "PILOT_STARFIRE.BMP"};
// Voice file suffixes in the order of pilot_call_signs. Rogue is RG because Roamer already has RO;
// two equal codes would make two pilots share recordings.
const char* const pilot_call_sign_codes[8] = {"SC", "NI", "HE", "RO", "LA", "RG", "SH", "ST"};

// The named speakers of the mission scripts, -1..-33: the people of the story first, then the kinds of
// crew a script may have speak.
const char* const speaker_names[SPEAKER_TABLE_SIZE] = {
    "Admiral Hale",   "Captain Orin",   "Commander Vask", "Dr. Ilsa Marr",  "Governor Teel",  "Ambassador Quell",
    "Major Brandt",   "Lt. Sera Voss",  "Chief Dallow",   "Professor Ky",   "Envoy Taran",    "Colonel Rusk",
    "Senator Abell",  "Agent Corwin",   "Trader Mosk",    "Warlord Zhan",   "Pilot Reyes",    "Engineer Pell",
    "Operator Nyx",   "Pilot",          "MI Marine",      "EF Marine",      "SF Marine",      "AF Marine",
    "RF Marine",      "EC Marine",      "MC Marine",      "Flight Engineer", "Sys Engineer",  "Medic",
    "Guest",          "Male Cmdr",      "Female Cmdr"};
// Parallel to speaker_names: speaker -n is entry n - 1 in both, so -8 is VOSS.BMP and "Lt. Sera
// Voss". A new entry must go into both tables at the same place.
const char* const speaker_portraits[SPEAKER_TABLE_SIZE] = {
    "HALE.BMP",          "ORIN.BMP",            "VASK.BMP",          "MARR.BMP",          "TEEL.BMP",
    "QUELL.BMP",         "BRANDT.BMP",          "VOSS.BMP",          "DALLOW.BMP",        "KY.BMP",
    "TARAN.BMP",         "RUSK.BMP",            "ABELL.BMP",         "CORWIN.BMP",        "MOSK.BMP",
    "ZHAN.BMP",          "REYES.BMP",           "PELL.BMP",          "NYX.BMP",           "PILOT.BMP",
    "MARINE_INFANTRY.BMP", "MARINE_EFORCE.BMP", "MARINE_SFORCE.BMP", "MARINE_AFORCE.BMP", "MARINE_RFORCE.BMP",
    "MARINE_ECORPS.BMP", "MARINE_MCORPS.BMP",   "FENGINEER.BMP",     "SENGINEER.BMP",     "MEDIC.BMP",
    "OFFICER_GUEST.BMP", "OFFICER_M.BMP",       "OFFICER_F.BMP"};

// The length excludes the terminator. The copy comes from malloc, so it has to be released with
// std::free, as free_message and the history do.
char* heap_copy(const char* text, std::size_t length)
{
    char* copy = static_cast<char*>(std::malloc(length + 1));
    ORVAX_CHECK_ALLOC(copy);
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A voice file name as it is queued: up to its first '.', then ".WAV"; null for none, an empty name
// or one of 40 characters or more.
char* voice_copy(const char* voice)
{
    if (!voice || !voice[0]) return nullptr;
    const std::size_t length = std::strlen(voice);
    if (length >= 40) return nullptr;
    const char* dot = std::strchr(voice, '.');
    const std::size_t stem = dot ? static_cast<std::size_t>(dot - voice) : length;
    // Five bytes beyond the stem hold ".WAV" and its terminator.
    char* copy = static_cast<char*>(std::malloc(stem + 5));
    ORVAX_CHECK_ALLOC(copy);
    std::memcpy(copy, voice, stem);
    std::memcpy(copy + stem, ".WAV", 5);
    return copy;
}

// The text without its control characters and without the bytes from 0x80 up.
char* printable_copy(const char* text)
{
    std::string kept;
    // A null text becomes an empty string. Line breaks are dropped with nothing put in their
    // place, so the words on either side join.
    for (const char* p = text ? text : ""; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x80) kept += *p;
    }
    return heap_copy(kept.data(), kept.size());
}

// The strings come from malloc and the message from new, hence the two ways of releasing them. The
// message is not unlinked here; the caller must already have moved the queue past it.
void free_message(CrewMessage* m)
{
    std::free(m->voice1);
    std::free(m->voice2);
    std::free(m->name);
    std::free(m->text);
    delete m;
}

// The text joins the history (which takes it over): the first empty entry, else the oldest goes.
void add_to_history(char* text)
{
    for (char*& entry : message_history) {
        if (!entry) {
            entry = text;
            return;
        }
    }
    std::free(message_history[0]);
    for (int i = 1; i < MESSAGE_HISTORY_SIZE; ++i) message_history[i - 1] = message_history[i];
    message_history[MESSAGE_HISTORY_SIZE - 1] = text;
}

bool officer_on_bridge(int speaker)
{
    const CrewMember* officer = crew_member_by_index(speaker);
    return officer && officer->is_aboard() && officer->location() == LOCATION_ON_BRIDGE;
}

// The queue of a message and its flags.
int message_queue_for(int speaker, std::uint16_t& flags)
{
    flags = 0;
    if (speaker >= 1 && speaker <= 8) {
        flags = MESSAGE_FROM_BRIDGE;
        return speaker;
    }
    if (speaker >= 9 && speaker <= 16 && gamer) {
        const int pilot = speaker - 9;
        // The cap of 16 keeps the highest fighter queue at 9 + 15 = 24. Speaker 11 is pilot 2; if
        // that pilot flies or co-flies fighter 3, the message goes to queue 12.
        const int fighters = std::min(asset_fc_count(player_asset_record()), 16);
        for (int k = 0; k < fighters; ++k) {
            if (gamer->assigned_fighter_pilot(k) == pilot || gamer->assigned_fighter_copilot(k) == pilot) {
                flags = MESSAGE_FROM_FIGHTER;
                return 9 + k;
            }
        }
    }
    // Everyone else shares queue 0, including a pilot assigned to no fighter.
    return 0;
}

void link_message(int q, CrewMessage* m)
{
    MessageQueue& queue = commlink_queues[q];
    // An untimed message with a prompt is a question, and in queue 0 it overtakes waiting messages
    // but never the head. With speakers A, B, C queued, a question from B lands between B and C,
    // and one from C lands directly behind A.
    const bool question = m->display_ms == 0 && m->prompt != 0;
    if (!queue.head) {
        queue.head = m;
    } else if (q == 0 && question) {
        // Next after the head and the run of the same speaker's messages behind it.
        CrewMessage* after = queue.head;
        while (after->next && after->next->speaker == m->speaker) after = after->next;
        m->next = after->next;
        after->next = m;
    } else {
        CrewMessage* tail = queue.head;
        while (tail->next) tail = tail->next;
        tail->next = m;
    }
    if (!queue.current) queue.current = queue.head;
}

// A voice key's text "n,m": the message number and the number of variants; false unless both are given
// and non-zero.
bool read_voice_code(const char* code, int& number, int& variants)
{
    // Zero variants must be refused here because variant_letter divides by that number.
    number = variants = 0;
    if (!code || std::sscanf(code, "%d,%d", &number, &variants) != 2) return false;
    return number != 0 && variants != 0;
}

char variant_letter(int variants)
{
    return static_cast<char>('A' + game_rand() % variants);
}

int pilot_life(int pilot)
{
    return crew_life_factor(crew_pilot(pilot));
}

// The group letter of the marine voice scheme, 0 for a speaker outside the groups.
char marine_group_letter(int speaker)
{
    if (is_marine_index(speaker)) return 'M';
    if (is_medic_index(speaker)) return 'P';
    if (is_flight_engineer_index(speaker)) return 'F';
    if (is_system_engineer_index(speaker)) return 'S';
    if (is_intruder_index(speaker)) return 'I';
    if (is_prisoner_index(speaker)) return 'C';
    if (is_guest_index(speaker)) return 'G';
    return 0;
}

// Only four zeros count as empty. Callers pass them to step a queue without drawing it.
bool rectangle_empty(int left, int right, int top, int bottom)
{
    return left == 0 && right == 0 && top == 0 && bottom == 0;
}

// Expects m to be the head of the queue. The text passes to the history, so it is cleared before
// free_message, which would otherwise free memory the history now owns.
void finish_message(MessageQueue& queue, CrewMessage* m)
{
    if (gamer) gamer->write_captains_log(m->name, m->text);
    queue.head = queue.current = m->next;
    add_to_history(m->text);
    m->text = nullptr;
    free_message(m);
}

void draw_portrait(CrewMessage* m)
{
    // A slot is taken on first drawing and kept for the message's life. The value commlink_icons
    // means that none was free, and the message then goes without a portrait.
    if (m->portrait_slot < 0) m->portrait_slot = static_cast<std::int16_t>(assign_portrait_slot());
    if (m->portrait_slot >= commlink_icons) return;
    const char* file = speaker_portrait_file(m->speaker);
    if (!file) return;
    draw_message_portrait(bitmap_load(file, kBitmapKindBmp, 8888, 1), m->portrait_slot * 63);
}

void draw_message_text(CrewMessage* m, int left, int right, int top, int bottom)
{
    if (m->line_slot < 0) m->line_slot = static_cast<std::int16_t>(assign_message_line());
    if (m->line_slot >= commlink_lines) return;
    // Lines are 12 units apart on a 480-unit screen: line slot 3 at a height of 960 moves down 72
    // pixels.
    const int offset = m->line_slot * 12 * screen_height / 480;
    set_clip_window(left, top + offset, right, bottom + offset);
    const int flags = m->prompt != 0 ? 0x109 : 9;
    // Only the low byte is the text colour; step_message_queue tests MESSAGE_BLINK in the full
    // value.
    draw_text(m->text, (left + right) / 2, (top + bottom) / 2 + offset, flags, 0, m->colour & 0xff, true);
}

} // namespace

void crew_message(int speaker, const char* text, const char* const* voices, int time_ms, int colour, int prompt)
{
    const bool officer = speaker >= 1 && speaker <= 8;
    // Officers speak only from the bridge and only in career 0; otherwise the line is dropped
    // without a log entry. Passing this test also guarantees that gamer is set for the log call
    // below.
    if (officer && (!officer_on_bridge(speaker) || !gamer || gamer->career != 0)) return;
    const char* name = speaker_name(speaker);
    // While the player is away from the capital ship, an officer's line goes straight to the log,
    // with no voice, queue or observer call.
    if (officer && player_object != &fleet_records[FLEET_CAPITAL_SHIP]) {
        gamer->write_captains_log(name, text ? text : "");
        return;
    }

    CrewMessage* m = new (std::nothrow) CrewMessage;
    ORVAX_CHECK_ALLOC(m);
    // A voices array must have two entries, since both are read; either may be null.
    if (voices) {
        m->voice1 = voice_copy(voices[0]);
        m->voice2 = voice_copy(voices[1]);
    }
    // With the default delay, 500 becomes (500 + 125) * 6 = 3750 ms. Zero stays zero, which marks
    // the message as untimed.
    m->display_ms = time_ms == 0 ? 0 : (time_ms + 125) * (commlink_delay + 1);
    m->speaker = speaker;
    // Phase 4 makes the first step play the voice; four steps then bring the phase to 0, where the
    // display time starts to run.
    m->phase = 4;
    m->colour = static_cast<std::int16_t>(colour);
    m->prompt = static_cast<std::int16_t>(prompt);
    m->text = printable_copy(text);
    m->name = heap_copy(name, std::strlen(name));
    const int q = message_queue_for(speaker, m->flags);
    link_message(q, m);
    if (message_observer) message_observer(*m);
}

// Answers 0 only for a slot outside 1..16, and 1 in every other case, even when nobody is able to
// speak.
int pilot_voice_message(int slot, const char* voice_code)
{
    if (slot < 1 || slot > 16) return 0;
    if (fleet_records[slot].state != SLOT_IN_USE || !gamer) return 1;
    int number, variants;
    if (!read_voice_code(voice_code, number, variants)) return 1;
    const int pilot = gamer->assigned_fighter_pilot(slot - 1);
    const int copilot = gamer->assigned_fighter_copilot(slot - 1);
    const bool pilot_speaks = ((pilot >= 0 && pilot < 8) || pilot == COMMANDER_PILOT) && pilot_life(pilot) > 0;
    // The commander is accepted as pilot but not as copilot.
    const bool copilot_speaks = copilot >= 0 && copilot < 8 && pilot_life(copilot) > 0;
    int speaker;
    if (pilot_speaks && copilot_speaks)
        speaker = game_rand() % 2 == 0 ? pilot : copilot;
    else if (pilot_speaks)
        speaker = pilot;
    else if (copilot_speaks)
        speaker = copilot;
    else
        return 1;

    // Drawn once so that text and voice match: "7,3" with letter B and pilot 2 gives PILOT_MSG07B
    // and JXV07BHE.WAV.
    const char letter = variant_letter(variants);
    char key[48];
    std::snprintf(key, sizeof key, "PILOT_MSG%02d%c", number, letter);
    const char* text = message_text(key);
    if (speaker == COMMANDER_PILOT) {
        crew_message(0, text, nullptr, 500, 15, 0);
        return 1;
    }
    char voice[64];
    std::snprintf(voice, sizeof voice, "JXV%02d%c%s.WAV", number, letter, pilot_call_sign_code(speaker));
    const char* const voices[2] = {voice, nullptr};
    crew_message(9 + speaker, text, voices, 500, 15, 0);
    return 1;
}

void marine_voice_message(int slot, const char* voice_code)
{
    if (slot < 0 || slot >= FLEET_RECORD_COUNT || fleet_records[slot].state != SLOT_IN_USE) return;
    int number, variants;
    if (!read_voice_code(voice_code, number, variants)) return;
    // The speaker has to be found before the file name is built, because the name's last letter
    // depends on the speaker's group: "12,2" with letter A and a marine gives JXV012AMM.WAV.
    const int speaker = marine_speaker_for_slot(slot);
    if (speaker < 0) return;
    const char letter = variant_letter(variants);
    char key[48];
    std::snprintf(key, sizeof key, "MARINE_MSG%03d%c", number, letter);
    // Without a group letter the name ends after the "M", and queuing gives it its ".WAV".
    char voice[64];
    const char group = marine_group_letter(speaker);
    if (group)
        std::snprintf(voice, sizeof voice, "JXV%03d%cM%c.WAV", number, letter, group);
    else
        std::snprintf(voice, sizeof voice, "JXV%03d%cM", number, letter);
    const char* const voices[2] = {voice, nullptr};
    crew_message(speaker, message_text(key), voices, 500, 15, 0);
}

int marine_speaker_for_slot(int slot)
{
    if (!gamer) return -1;
    // Being assigned to a craft is not enough: the person's room id must be the craft's slot plus
    // 58, so the occupants of slot 18 count only when they are in room 76.
    const auto aboard = [slot](int roster) {
        const CrewMember* person = crew_member_by_index(roster);
        return person && ship_location_id(person->location_record()) == slot + 58;
    };
    if (slot >= 17 && slot <= 32) {
        for (int n = 0; n < 20; ++n) {
            const int roster = gamer->shuttle_occupant(slot - 17, n);
            if (aboard(roster)) return roster;
        }
        return -1;
    }
    if (slot >= 33 && slot <= 48) {
        for (int n = 0; n < 4; ++n) {
            const int roster = gamer->oc_occupant(slot - 33, n);
            if (aboard(roster)) return roster;
        }
        return -1;
    }
    // From slot 49 on, the fleet record names its one crew member, and no location is checked.
    if (slot >= 49 && slot < FLEET_RECORD_COUNT) {
        const int roster = fleet_records[slot].crew_index;
        return roster >= 0 ? roster : -1;
    }
    return -1;
}

// Picks the lowest line that no message in any queue holds, or commlink_lines when all are taken.
// A line becomes free when its message is deleted.
int assign_message_line()
{
    for (int s = 0; s < commlink_lines; ++s) {
        bool taken = false;
        for (const MessageQueue& queue : commlink_queues)
            for (const CrewMessage* m = queue.head; m && !taken; m = m->next) taken = m->line_slot == s;
        if (!taken) return s;
    }
    return commlink_lines;
}

int assign_portrait_slot()
{
    for (int s = 0; s < commlink_icons; ++s) {
        bool taken = false;
        for (const MessageQueue& queue : commlink_queues)
            for (const CrewMessage* m = queue.head; m && !taken; m = m->next) taken = m->portrait_slot == s;
        if (!taken) return s;
    }
    return commlink_icons;
}

void draw_message_portrait(Bitmap* picture, int x)
{
    if (hud_info_timer > 0 || portrait_drawn || !picture) return;
    // Positions are in 640 by 480 units and scaled up: x = 63 on a 1280-wide screen covers 128 to
    // 244.
    const int x0 = (x + 1) * screen_width / 640;
    const int x1 = (x + 1 + 58) * screen_width / 640;
    const int y0 = 40 * screen_height / 480;
    const int y1 = (40 + 58) * screen_height / 480;
    if (gfx_device) gfx_device->PushState(kStateCullMode, 1);
    fill_rect(x0, x1, y0, y1, 0xb0101018u);
    draw_bitmap(y0, y1, x0, x1, picture, 0, 0xffffffu);
    if (gfx_device) gfx_device->PopState(kStateCullMode);
}

void step_message_queue(int q, int left, int right, int top, int bottom)
{
    MessageQueue& queue = commlink_queues[q];
    CrewMessage* m = queue.current;
    const bool flight = active_screen == SCREEN_FLIGHT;
    const bool draw = flight && !rectangle_empty(left, right, top, bottom);
    bool powered = true;
    if (flight) {
        powered = hud_panel_powered(player_object, 5, 2);
        // A pending question takes precedence over the malfunction text, so it can still be read
        // and answered on an unpowered panel.
        if (!powered && pending_prompt == 0) {
            if (draw) draw_text(message_text("MALFUNCTION"), (left + right) / 2, (top + bottom) / 2, 9, 1, 4, true);
        } else if (m && draw) {
            draw_portrait(m);
        }
    }
    if (!m) return;

    if (m->phase != 0) {
        // The phase drops in this same step, so the voice plays once. It plays on any screen, even
        // when nothing is drawn.
        if (m->phase == 4 && m->voice1 && message_sound_player)
            message_sound_player(m->voice1, m->voice2, nullptr, 0.0f, q <= 8 ? 0.935f : 0.925f, 0.0f);
        // Closing starts at -1: five steps lead to -6 and the sixth removes the message.
        if (m->phase < -5) {
            finish_message(queue, m);
            return;
        }
        --m->phase;
    } else if (m->display_ms == 0) {
        // Raised again on every step while the question waits. Without a prompt, the untimed
        // message moves straight on to closing.
        pending_prompt = m->prompt;
        if (m->prompt == 0) m->display_ms = -1;
    } else if (m->display_ms < 0) {
        m->phase = -1;
    } else {
        m->display_ms -= frame_ms;
        // A countdown landing exactly on zero would pass for an untimed message and could raise
        // its prompt, so it becomes -1, which starts the closing.
        if (m->display_ms == 0) m->display_ms = -1;
    }

    if (!draw) return;
    if (!((m->display_ms != 0 && powered) || pending_prompt != 0)) return;
    // Blinking applies only in phase 0; the text is steady while opening and closing.
    if ((m->colour & MESSAGE_BLINK) && m->phase == 0 && !blink_fast) return;
    draw_message_text(m, left, right, top, bottom);
}

void draw_crew_messages(int left, int right, int top, int bottom)
{
    // In any other sequence phase no queue is stepped, so messages keep their remaining time.
    if (view_sequence_phase != 0 && view_sequence_phase != 6) return;
    if (active_screen != SCREEN_FLIGHT) {
        // Queue 0 is left out away from the flight screen, so general messages wait there while
        // officer and fighter messages age unseen.
        for (int q = 1; q < MESSAGE_QUEUE_COUNT; ++q) step_message_queue(q, 0, 0, 0, 0);
        return;
    }
    if (rectangle_empty(left, right, top, bottom)) {
        for (int q = 0; q < MESSAGE_QUEUE_COUNT; ++q) step_message_queue(q, 0, 0, 0, 0);
        return;
    }
    // Drawing a message text sets its own clip window, so the caller's is saved here and put back
    // after the last queue.
    const ClipWindow saved = clip_window;
    reset_clip_window();
    if (!(view_mode == VIEW_EXTERNAL && !hud_hidden)) {
        std::uint32_t colour = 0;
        if (message_strip_backdrop) {
            const PaletteEntry& e = current_palette[1];
            // The shifts multiply each palette component by four, so 63 becomes 252. A component
            // above 63 would spill into the neighbouring channel.
            colour = 0x80000000u | std::uint32_t(e.r) << 18 | std::uint32_t(e.g) << 10 | std::uint32_t(e.b) << 2;
        }
        fill_rect(left, right, top, bottom, colour);
    }
    // Both this request and portrait_drawn last for one drawing pass and must be set again for the
    // next.
    message_strip_backdrop = false;
    for (int q = 0; q < MESSAGE_QUEUE_COUNT; ++q) step_message_queue(q, left, right, top, bottom);
    set_clip_window(saved.x0, saved.y0, saved.x1, saved.y1);
    portrait_drawn = false;
}

void answer_pending_prompt()
{
    if (pending_prompt == 0) return;
    for (MessageQueue& queue : commlink_queues) {
        CrewMessage* m = queue.current;
        if (m && m->phase == 0 && m->display_ms == 0 && m->prompt == pending_prompt) {
            m->prompt = 0;
            // Far below the closing limit, so the next step finishes the message without the usual
            // closing steps. Only the first matching queue is released; another one waiting on the
            // same prompt raises it again when stepped.
            m->phase = -127;
            break;
        }
    }
    pending_prompt = 0;
}

// Drops the pointers without freeing anything, so it suits only queues and a history that own
// nothing yet; init_message_queue is the one that releases them.
void commlink_init()
{
    for (char*& entry : message_history) entry = nullptr;
    for (MessageQueue& queue : commlink_queues) queue = MessageQueue{};
}

void init_message_queue()
{
    for (char*& entry : message_history) {
        std::free(entry);
        entry = nullptr;
    }
    for (MessageQueue& queue : commlink_queues) {
        for (CrewMessage* m = queue.head; m;) {
            CrewMessage* next = m->next;
            free_message(m);
            m = next;
        }
        queue = MessageQueue{};
    }
    pending_prompt = 0;
}

// Roster indices from 17 up have no name here and take the external one. The answer may point to
// text that changes later, which is why crew_message copies it.
const char* speaker_name(int speaker)
{
    if (speaker == 0) return gamer ? gamer->name : "";
    if (speaker >= 1 && speaker <= 8) return station_name(speaker);
    if (speaker >= 9 && speaker <= 16) return pilot_call_signs[speaker - 9];
    if (speaker <= -1 && speaker >= -SPEAKER_TABLE_SIZE) return speaker_names[-speaker - 1];
    return external_speaker_name ? external_speaker_name : message_text("INFO_EXTERNAL");
}

const char* speaker_portrait_file(int speaker)
{
    if (speaker == 0) return "MOTHER.BMP";
    if (speaker >= 1 && speaker <= 8) return officer_portraits[speaker];
    if (speaker >= 9 && speaker <= 16) return pilot_portraits[speaker - 9];
    if (is_system_engineer_index(speaker)) return "SENGINEER.BMP";
    if (is_flight_engineer_index(speaker)) return "FENGINEER.BMP";
    if (is_medic_index(speaker)) return "MEDIC.BMP";
    if (is_marine_index(speaker)) {
        // Subtracting 0x1008 turns the role code into the marine kind 1 to 7: 0x100B gives 3. Kind
        // 2 takes the default picture.
        switch (crew_role_code(speaker) - 0x1008) {
        case 1: return "MARINE_EFORCE.BMP";
        case 3: return "MARINE_SFORCE.BMP";
        case 4: return "MARINE_AFORCE.BMP";
        case 5: return "MARINE_RFORCE.BMP";
        case 6: return "MARINE_ECORPS.BMP";
        case 7: return "MARINE_MCORPS.BMP";
        default: return "MARINE_INFANTRY.BMP";
        }
    }
    if (speaker <= -1 && speaker >= -SPEAKER_TABLE_SIZE) return speaker_portraits[-speaker - 1];
    // Guests, prisoners and intruders end up here; draw_portrait then draws nothing.
    return nullptr;
}

// The reverse of the portrait tables, ignoring case: "VOSS.BMP" gives -8. The answer 0 means the
// commander as well as a null or unknown name, so callers can't tell these apart.
int portrait_index_by_name(const char* name)
{
    if (!name) return 0;
    if (!strcasecmp(name, "FCMDR.BMP") || !strncasecmp(name, "PLAYER_IMG", 10)) return 0;
    for (int i = 0; i < 9; ++i)
        if (!strcasecmp(name, officer_portraits[i])) return i;
    for (int i = 0; i < 8; ++i)
        if (!strcasecmp(name, pilot_portraits[i])) return 9 + i;
    for (int i = 0; i < SPEAKER_TABLE_SIZE; ++i)
        if (!strcasecmp(name, speaker_portraits[i])) return -(i + 1);
    return 0;
}

const char* commander_portrait_file()
{
    return gamer && gamer->portrait[0] ? gamer->portrait : nullptr;
}

// Takes a pilot number 0..7, not the roster index 9..16.
const char* pilot_call_sign_code(int pilot)
{
    return pilot >= 0 && pilot < 8 ? pilot_call_sign_codes[pilot] : "";
}

const char* pilot_call_sign(int pilot)
{
    return pilot >= 0 && pilot < 8 ? pilot_call_signs[pilot] : "";
}
