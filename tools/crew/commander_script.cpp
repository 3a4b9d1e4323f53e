// commander-script: a fresh commander record driven by a script, one command a line and one result
// line each (a listing prints one line per item), in the game directory of the current folder.
#include "tools/common/tool_commands.h"
#include "tools/crew/commander_craft.h"
#include "tools/crew/commander_gear.h"
#include "tools/crew/commander_logistix.h"
#include "tools/crew/commander_tactical.h"
#include "tools/crew/commander_loadout.h"
#include "tools/crew/commander_loadout_cargo.h"
#include "tools/crew/commander_medibay.h"
#include "tools/crew/commander_tradcom.h"
#include "tools/crew/commander_ship.h"
#include "tools/crew/commander_markets.h"
#include "tools/crew/commander_navcomm.h"
#include "tools/crew/commander_preparation.h"
#include "tools/crew/commander_helpers.h"
#include "tools/crew/commander_roster.h"
#include "tools/crew/commander_save_commands.h"
#include "tools/crew/commander_stores.h"
#include "tools/common/tool_numbers.h"

#include "core/resource_set.h"
#include "crew/crew_classes.h"
#include "crew/crew_life.h"
#include "core/game_calendar.h"
#include "core/game_random.h"
#include "crew/crew_messages.h"
#include "crew/object_info.h"
#include "audio/sound.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/asset_classes.h"
#include "data/crew_reports.h"
#include "data/system_defs.h"
#include "data/language_texts.h"
#include "data/resource_access.h"
#include "core/display_state.h"
#include "core/frame_state.h"
#include "crew/report_queue.h"
#include "platform/file_write.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

const char usage[] = "usage: orvax-tool commander-script FILE   (run in a game directory)\n"
                     "commands, one a line (a line starting with '#' is a comment):\n"
                     "  class MODEL             set the ship's class by model; the 65 systems, the 16 records of\n"
                     "                          each kind of craft in their bays, rooms and links, the new-game\n"
                     "                          power allotments and the bay space\n"
                     "  write-image FILE        write the record's 75,621-byte image\n"
                     "  set FIELD [INDEX] VALUE set a record field (RECORDS.FIELD INDEX VALUE inside a record array)\n"
                     "  rooms                   list the rooms: id, name, capacity, flags, links, systems\n"
                     "  next-hop A B            the neighbour of room A on the way to room B\n"
                     "  find-room A B           room B as the search from room A finds it\n"
                     "  kill-everyone ROOM FROM kill everyone in the room (FROM -1) or spreading from it\n"
                     "  add-demerits N          demerit points; prints demerits and experience\n"
                     "  affinity A B            the affinity of race A toward race B\n"
                     "  career N                the commander's career (0 ship command ... 9); the new game's\n"
                     "                          scenario file follows it\n"
                     "  new-game PROFILE        set the record up for a new career (after class MODEL): crew,\n"
                     "                          stores, power, craft, rooms, clock\n"
                     "  default-gamer           replace the record by a new one as a restart does, keeping the\n"
                     "                          commander and the ship\n"
                     "  record                  the clock, minutes to midnight, scenario file, checklist, power\n"
                     "                          per consumer, weapon, mine and probe slots\n"
                     "  roster                  per roster index (then the ten extra engineers) its class, state,\n"
                     "                          room, target and location code\n"
                     "  seed N                  seed the game's generator\n"
                     "  crew-minutes N          N game minutes of person updates with the walking steps\n"
                     "  person N                roster index N: class, state, life, fatigue, ability, codes,\n"
                     "                          rooms, record size, role code, name, model\n"
                     "  vacate N | kill N       empty the post or kill its person; prints the person\n"
                     "  injure N AMOUNT         injure the person by AMOUNT (0..255); prints the person\n"
                     "  person-record N FILE    write the person's save record\n"
                     "  system N                system N (0..736): state, condition, repair, damaged parts\n"
                     "  damage-system N AMOUNT  a hit of AMOUNT (0..100) on system N; prints the system\n"
                     "  begin-repair N FOUND MISSING  begin a repair with the part units found and missing\n"
                     "  repair-step N           one work step on system N: done or working; prints the system\n"
                     "  fighter-mission K M     fighter K (0..15) takes mission M and its loadout\n"
                     "  fill-text D             how full drone D (0..15) is\n"
                     "  player SLOT             the player flies fleet slot SLOT (0 the capital ship, -1 nothing)\n"
                     "  message SPEAKER TIME PROMPT TEXT  queue a crew message (colour 15, no voice); prints its\n"
                     "                          queue, display time, phase, flags and text, or that it was not queued\n"
                     "  step N [flight|front]   N steps of every queue at 100 ms a frame, as the frame update steps\n"
                     "                          them in the flight screen (flight: drawing the strip 640 x 12 as\n"
                     "                          well; front: in a front-end screen); prints each voice started, then\n"
                     "                          each queue's head: speaker, phase, display_ms, line and portrait slot\n"
                     "  locate N CODE           person N takes location code CODE (744: on station on the bridge)\n"
                     "  answer                  answer the question on display\n"
                     "  report SPEAKER CODE [FORMAT]  queue crew report CODE (with FORMAT: formatted by that entry)\n"
                     "  drain                   hand every queued report to the crew messages, oldest first\n"
                     "  log-day                 write the day header of the record's clock to the captain's log\n"
                     "  log                     the captain's log, each NUL shown as \\0\n"
                     "  history                 the message history, oldest first\n";

// Splits at white space and drops it, so runs of blanks are lost. Commands that take free text
// therefore also get the whole line and cut their text out of it with rest_after or a search of
// their own.
std::vector<std::string> split_words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The text of a line after its first n words, without the blanks before it.
std::string rest_after(const std::string& line, size_t n)
{
    // p moves over one word per turn: first past the blanks, then past the word. For "set name
    // John Doe" and n = 2 it stops at 3, then at 8, and the last search moves it to 10, giving
    // "John Doe" with its inner blanks. A line with no more than n words gives an empty string.
    size_t p = 0;
    for (size_t i = 0; i < n; ++i) {
        p = line.find_first_not_of(" \t", p);
        if (p == std::string::npos) return {};
        p = line.find_first_of(" \t", p);
        if (p == std::string::npos) return {};
    }
    p = line.find_first_not_of(" \t", p);
    return p == std::string::npos ? std::string() : line.substr(p);
}

// The limits of T are the accepted range, so the cast at the end cannot lose anything: 40000 is
// refused for a 16-bit signed field. On a refusal out keeps its old value and the caller supplies
// the error text.
template <class T> bool parse_value(const std::string& text, const std::string& what, T& out)
{
    std::int64_t v = 0;
    if (!tool_parse_int64(text, what.c_str(), std::numeric_limits<T>::min(),
                          static_cast<std::int64_t>(std::numeric_limits<T>::max()), v))
        return false;
    out = static_cast<T>(v);
    return true;
}

// Sets one field of a record found by its name. `words` are the words after the field's name and
// `text` the rest of the line after them (for text fields).
class FieldSetter {
  public:
    // Works as a visitor: Gamer::fields offers it the record's fields by name, and the overload
    // that fits the field's type compares the name and does the setting. words_before counts the
    // words of the line in front of words, 2 for "set FIELD", so text fields can find their start
    // in the line.
    FieldSetter(std::string name, std::vector<std::string> words, std::string line, size_t words_before)
        : name_(std::move(name)), words_(std::move(words)), line_(std::move(line)), words_before_(words_before)
    {
    }

    // A single number. The other fields offered have different names and return at the first test;
    // found is set before the arguments are checked, so a bad value is reported as such and not as
    // an unknown field.
    template <ImageInteger T> void field(const char* n, T& v)
    {
        if (name_ != n) return;
        found = true;
        if (words_.size() != 1) return fail(std::string(n) + " takes one VALUE");
        if (parse_value(words_[0], n, v))
            result = std::string(n) + " " + std::to_string(v);
        else
            fail("");
    }
    // An array of numbers, INDEX VALUE. The element is written only after the index has passed its
    // range check against N, and the result quotes it as stored, for example f[2] 15.
    template <ImageInteger T, size_t N> void field(const char* n, T (&a)[N])
    {
        if (name_ != n) return;
        found = true;
        size_t i;
        if (words_.size() != 2) return fail(std::string(n) + " takes INDEX VALUE");
        if (!index(words_[0], N, i)) return;
        if (parse_value(words_[1], n, a[i]))
            result = std::string(n) + "[" + std::to_string(i) + "] " + std::to_string(a[i]);
        else
            fail("");
    }
    // Takes the text from the raw line and not from the words, so blanks inside it are kept. The
    // result shows the array after set_text, that is, what was really stored.
    template <size_t N> void text(const char* n, char (&s)[N])
    {
        if (name_ != n) return;
        found = true;
        set_text(s, rest_after(line_, words_before_).c_str());
        result = std::string(n) + " \"" + s + "\"";
    }
    template <size_t N, size_t M> void texts(const char* n, char (&s)[N][M])
    {
        if (name_ != n) return;
        found = true;
        size_t i;
        if (words_.empty()) return fail(std::string(n) + " takes INDEX TEXT");
        if (!index(words_[0], N, i)) return;
        // The index is one more word in front of the text, hence the + 1: in "set f 4 Red Fox"
        // words_before is 2, three words are skipped, and "Red Fox" goes into s[4].
        set_text(s[i], rest_after(line_, words_before_ + 1).c_str());
        result = std::string(n) + "[" + std::to_string(i) + "] \"" + s[i] + "\"";
    }
    // Marks the name as found so that the script says why it cannot be set, where silence would
    // lead to the misleading "no field".
    void pointer(const char* n, int)
    {
        if (name_ != n) return;
        found = true;
        fail(std::string(n) + " is a pointer slot, not stored");
    }
    // Handles RECORDS.FIELD by passing the rest of the name to a second setter for the chosen
    // record. For "set r.f 3 7" the prefix is "r.", the index 3, and the inner setter gets the
    // name f, the word 7 and three words before; its result "f 7" becomes "r[3].f 7".
    template <class R, size_t N> void records(const char* n, R (&a)[N])
    {
        const std::string prefix = std::string(n) + ".";
        if (name_.compare(0, prefix.size(), prefix) != 0) return;
        size_t i;
        // Has to come before words_.begin() + 1 is formed below, which would run past the end of
        // an empty list.
        if (words_.empty()) {
            found = true;
            return fail(name_ + " takes INDEX VALUE");
        }
        if (!index(words_[0], N, i)) {
            found = true;
            return;
        }
        FieldSetter inner(name_.substr(prefix.size()), {words_.begin() + 1, words_.end()}, line_, words_before_ + 1);
        R::fields(inner, a[i]);
        // Takes over the inner answer as it is: when the record has no such field, found stays
        // false and Set reports the full name as unknown.
        found = inner.found;
        error = inner.error;
        if (!inner.result.empty()) result = std::string(n) + "[" + std::to_string(i) + "]." + inner.result;
    }

    bool found = false;
    std::string result;
    std::string error;

  private:
    // Accepts 0 to count - 1 and sets the error itself, so callers just return on false and must
    // not use out then.
    bool index(const std::string& text, size_t count, size_t& out)
    {
        std::int64_t v = 0;
        if (!tool_parse_int64(text, "INDEX", 0, static_cast<std::int64_t>(count) - 1, v)) {
            fail("");
            return false;
        }
        out = static_cast<size_t>(v);
        return true;
    }
    // An empty message stands for a number that did not parse or was out of range. It must not
    // leave error empty, because Set takes an empty error as success.
    void fail(const std::string& message) { error = message.empty() ? "bad value" : message; }

    std::string name_;
    std::vector<std::string> words_;
    std::string line_;
    size_t words_before_;
};

class CommanderScript {
  public:
    // Runs one line; false (with the reason) ends the script.
    bool Run(const std::string& line, std::string& error)
    {
        const std::vector<std::string> w = split_words(line);
        // Blank lines and comments succeed without output. The test looks at the first word, so a
        // '#' after leading blanks also starts a comment.
        if (w.empty() || w[0][0] == '#') return true;
        const std::string& c = w[0];
        // Each test includes the word count, so the methods called may index their words without
        // checking again. A known command with a wrong count matches nothing, falls through the
        // other command groups and ends at the message at the bottom.
        if (c == "class" && w.size() == 2) return Class(w[1]);
        if (c == "write-image" && w.size() == 2) return WriteImage(w[1], error);
        if (c == "set" && w.size() >= 2) return Set(w, line, error);
        if (c == "rooms" && w.size() == 1) return Rooms(error);
        if ((c == "next-hop" || c == "find-room") && w.size() == 3) return Search(c, w[1], w[2], error);
        if (c == "kill-everyone" && w.size() == 3) return KillEveryone(w[1], w[2], error);
        if (c == "add-demerits" && w.size() == 2) return AddDemerits(w[1]);
        if (c == "affinity" && w.size() == 3) return Affinity(w[1], w[2]);
        if (c == "career" && w.size() == 2) return Career(w[1], error);
        if (c == "new-game" && w.size() == 2) return NewGame(w[1], error);
        if (c == "default-gamer" && w.size() == 1) return DefaultGamer();
        if (c == "record" && w.size() == 1) return Record();
        if (c == "roster" && w.size() == 1) return Roster();
        if (c == "seed" && w.size() == 2) return Seed(w[1], error);
        if (c == "crew-minutes" && w.size() == 2) return CrewMinutes(w[1], error);
        if ((c == "person" || c == "vacate" || c == "kill") && w.size() == 2) return PersonCommand(c, w[1], error);
        if (c == "injure" && w.size() == 3) return Injure(w[1], w[2], error);
        if (c == "person-record" && w.size() == 3) return PersonRecord(w[1], w[2], error);
        if (c == "system" && w.size() == 2) return SystemCommand(w, error);
        if (c == "damage-system" && w.size() == 3) return SystemCommand(w, error);
        if (c == "begin-repair" && w.size() == 4) return SystemCommand(w, error);
        if (c == "repair-step" && w.size() == 2) return SystemCommand(w, error);
        if (c == "fighter-mission" && w.size() == 3) return FighterMission(w[1], w[2], error);
        if (c == "fill-text" && w.size() == 2) return FillText(w[1], error);
        if (c == "player" && w.size() == 2) return Player(w[1], error);
        if (c == "message" && w.size() >= 4) return Message(w, line, error);
        if (c == "step" && (w.size() == 2 || (w.size() == 3 && (w[2] == "flight" || w[2] == "front"))))
            return Step(w[1], w.size() == 3 ? w[2] : "", error);
        if (c == "locate" && w.size() == 3) return Locate(w[1], w[2], error);
        if (c == "answer" && w.size() == 1) return Answer();
        if (c == "report" && (w.size() == 3 || w.size() == 4)) return Report(w, error);
        if (c == "drain" && w.size() == 1) return Drain();
        if (c == "log-day" && w.size() == 1) return LogDay();
        if (c == "log" && w.size() == 1) return Log();
        if (c == "history" && w.size() == 1) return History();
        // Each group of commands is offered the line in turn until one sets handled. Its return
        // value means something only then: an unhandled line may come back as true or false, so
        // handled has to be tested first. A new group needs its own pair of lines here and its
        // usage text in tool_commander_script.
        bool handled = false;
        const bool ok = commander_stores_command(w, error, handled);
        if (handled) return ok;
        const bool craft_ok = commander_craft_command(w, error, handled);
        if (handled) return craft_ok;
        const bool roster_ok = commander_roster_command(w, error, handled);
        if (handled) return roster_ok;
        const bool ship_ok = commander_ship_command(w, error, handled);
        if (handled) return ship_ok;
        const bool save_ok = commander_save_command(w, line, error, handled);
        if (handled) return save_ok;
        const bool markets_ok = commander_markets_command(w, error, handled);
        if (handled) return markets_ok;
        const bool gear_ok = commander_gear_command(w, error, handled);
        if (handled) return gear_ok;
        const bool logistix_ok = commander_logistix_command(w, error, handled);
        if (handled) return logistix_ok;
        const bool tactical_ok = commander_tactical_command(w, error, handled);
        if (handled) return tactical_ok;
        const bool loadout_ok = commander_loadout_command(w, error, handled);
        if (handled) return loadout_ok;
        const bool tradcom_ok = commander_tradcom_command(w, line, error, handled);
        if (handled) return tradcom_ok;
        const bool navcomm_ok = commander_navcomm_command(w, error, handled);
        if (handled) return navcomm_ok;
        const bool preparation_ok = commander_preparation_command(w, error, handled);
        if (handled) return preparation_ok;
        const bool loadout_cargo_ok = commander_loadout_cargo_command(w, error, handled);
        if (handled) return loadout_cargo_ok;
        const bool medibay_ok = commander_medibay_command(w, error, handled);
        if (handled) return medibay_ok;
        error = "unknown command or wrong number of arguments: " + line;
        return false;
    }

  private:
    bool Class(const std::string& model)
    {
        commander_fit_class(model.c_str());
        // Read after the fitting, so it belongs to the new model. A model without an asset class
        // is not an error: the command prints none and the script goes on.
        const AssetClass* cls = gamer->ship_asset();
        if (cls)
            std::printf("class %s \"%s\" fighters %d shuttles %d other-craft %d\n", gamer->asset_model,
                        asset_name(cls).c_str(), asset_fc_count(cls), asset_sc_count(cls), asset_oc_count(cls));
        else
            std::printf("class %s none (rooms without links)\n", gamer->asset_model);
        return true;
    }

    bool WriteImage(const std::string& file, std::string& error)
    {
        // The image is built whole in memory before the file is touched, and the size printed is
        // the size of that image.
        const std::vector<std::uint8_t> image = gamer->write_image();
        if (!write_file_atomic(file, image)) {
            error = "cannot write " + file;
            return false;
        }
        std::printf("write-image %s %zu bytes\n", file.c_str(), image.size());
        return true;
    }

    bool Set(const std::vector<std::string>& w, const std::string& line, std::string& error)
    {
        // The two words "set FIELD" are taken off here, so the setter sees only INDEX and VALUE.
        // Run has made sure that there are at least two words, which keeps w.begin() + 2 within
        // the list.
        FieldSetter setter(w[1], {w.begin() + 2, w.end()}, line, 2);
        Gamer::fields(setter, *gamer);
        if (!setter.found)
            error = "no field " + w[1];
        else if (!setter.error.empty())
            error = setter.error;
        // Tests the caller's error string, so it must come in empty; the main loop gives every
        // line a fresh one.
        if (!error.empty()) return false;
        std::printf("set %s\n", setter.result.c_str());
        return true;
    }

    bool Rooms(std::string& error)
    {
        if (!gamer->locations) {
            error = "no rooms yet (class MODEL first)";
            return false;
        }
        for (const ShipLocation* room : *gamer->locations) {
            std::printf("room %d \"%s\" capacity %d flags 0x%04x links", room->id, room->name.c_str(), room->capacity,
                        static_cast<std::uint16_t>(const_cast<ShipLocation*>(room)->flags()));
            for (const ShipLocation* n : room->neighbours) std::printf(" %d", n->id);
            std::printf(" systems");
            for (const ShipSystem* s : room->systems) std::printf(" %d", s->system_index);
            std::printf("\n");
        }
        return true;
    }

    // A room by its id, or false with the reason.
    bool RoomArg(const std::string& text, ShipLocation*& room, std::string& error)
    {
        std::int64_t id = 0;
        if (!tool_parse_int64(text, "ROOM", 0, SHIP_LOCATION_COUNT - 1, id)) {
            error = "bad room " + text;
            return false;
        }
        // The id serves as the position in the list, so the rooms must stay in id order. A null
        // answer is reported as rooms not yet made.
        room = list_nth(gamer->locations.get(), static_cast<int>(id));
        if (!room) error = "no rooms yet (class MODEL first)";
        return room != nullptr;
    }

    bool Search(const std::string& command, const std::string& a, const std::string& b, std::string& error)
    {
        ShipLocation* from = nullptr;
        std::int64_t target = 0;
        if (!RoomArg(a, from, error)) return false;
        // The target may be any 16-bit number and need not be a room, unlike the starting room,
        // which has to exist. A search that finds nothing prints none and is still a success.
        if (!tool_parse_int64(b, "B", -32768, 32767, target)) {
            error = "bad room " + b;
            return false;
        }
        const ShipLocation* found = command == "next-hop" ? from->next_hop(static_cast<int>(target))
                                                          : from->find_room(static_cast<int>(target));
        if (found)
            std::printf("%s %s %s %d \"%s\"\n", command.c_str(), a.c_str(), b.c_str(), found->id, found->name.c_str());
        else
            std::printf("%s %s %s none\n", command.c_str(), a.c_str(), b.c_str());
        return true;
    }

    bool KillEveryone(const std::string& r, const std::string& f, std::string& error)
    {
        ShipLocation* room = nullptr;
        std::int64_t from = 0;
        if (!RoomArg(r, room, error)) return false;
        if (!tool_parse_int64(f, "FROM", -32768, 32767, from)) {
            error = "bad FROM " + f;
            return false;
        }
        // RoomArg has succeeded, so the room list exists and PeopleInRooms may go through it. The
        // dead are counted as a difference: 40 people before and 37 after print killed 3.
        const int before = PeopleInRooms();
        room->kill_everyone(static_cast<int>(from));
        std::printf("kill-everyone %s %s killed %d\n", r.c_str(), f.c_str(), before - PeopleInRooms());
        return true;
    }

    static int PeopleInRooms()
    {
        int n = 0;
        for (const ShipLocation* room : *gamer->locations) n += room->people_count();
        return n;
    }

    bool AddDemerits(const std::string& text)
    {
        std::int64_t n = 0;
        // Returns without a reason; the main loop then prints "bad argument" for the empty error.
        // Affinity does the same.
        if (!tool_parse_int64(text, "N", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), n))
            return false;
        gamer->add_demerits(static_cast<int>(n));
        std::printf("add-demerits %s demerits %d experience %d\n", text.c_str(), gamer->demerits, gamer->experience);
        return true;
    }

    bool Affinity(const std::string& a, const std::string& b)
    {
        std::int64_t x = 0, y = 0;
        if (!tool_parse_int64(a, "A", -32768, 32767, x) || !tool_parse_int64(b, "B", -32768, 32767, y)) return false;
        std::printf("affinity %s %s %d\n", a.c_str(), b.c_str(),
                    race_affinity(static_cast<int>(x), static_cast<int>(y)));
        return true;
    }

    bool Career(const std::string& text, std::string& error)
    {
        std::int64_t n = 0;
        if (!tool_parse_int64(text, "N", -32768, 32767, n)) {
            error = "bad career " + text;
            return false;
        }
        // Only stores the number; nothing else in the record is changed until new-game runs, so a
        // career has to be set before it to have an effect on the scenario.
        gamer->career = static_cast<std::int16_t>(n);
        std::printf("career %d\n", gamer->career);
        return true;
    }

    // Goes by roster index, so the ten extra engineers in system_engineers are not looked up here.
    // Empty indices are skipped, which makes the count 0 before there is a crew.
    static int PeopleAboard()
    {
        int n = 0;
        for (int index = 0; index < ROSTER_SIZE; ++index)
            if (const CrewMember* person = gamer->crew_member(index)) n += person->is_aboard() ? 1 : 0;
        return n;
    }

    bool NewGame(const std::string& text, std::string& error)
    {
        std::int64_t profile = 0;
        if (!tool_parse_int64(text, "PROFILE", -32768, 32767, profile)) {
            error = "bad PROFILE " + text;
            return false;
        }
        gamer->new_game(static_cast<int>(profile));
        // The profile, clock and scenario are read back from the record, so the line shows what
        // new_game made of the argument and not the argument itself.
        std::printf("new-game %d clock %d scenario \"%s\" aboard %d\n", gamer->profile_slot, gamer->clock,
                    gamer->scenario_file, PeopleAboard());
        return true;
    }

    bool DefaultGamer()
    {
        // The record may be a different object after this call, so nothing may hold on to the old
        // one: each value below is fetched through gamer afterwards.
        default_gamer();
        std::printf("default-gamer name \"%s\" ship \"%s\" assignment %d craft-class %d craft %d carrier %d "
                    "instant-action %d aboard %d\n",
                    gamer->name, gamer->asset_name, gamer->assignment, gamer->player_craft_class,
                    gamer->player_craft_index, gamer->has_carrier, gamer->instant_action_kind, PeopleAboard());
        return true;
    }

    bool Record()
    {
        std::printf("record clock %d \"%s\" minutes_to_midnight %d scenario \"%s\" profile %d reactor_output %d "
                    "solar_output %d ship_state %d tactical_all_clear %d\n",
                    gamer->clock, minutes_to_date_time_text(gamer->clock), gamer->minutes_to_midnight,
                    gamer->scenario_file, gamer->profile_slot, gamer->reactor_output, gamer->solar_output,
                    gamer->ship_state, gamer->tactical_all_clear);
        std::printf("checklist");
        // A record without a checklist prints the bare word, so the line is there in either case
        // and results of two runs can be compared line by line.
        if (gamer->checklist)
            for (const ChecklistEntry* e : *gamer->checklist) std::printf(" %d,%d,%d", e->a, e->b, e->c);
        std::printf("\n");
        // Lists the consumers of the ship's class, but 19 at most: a class with 25 would print
        // slots 0 to 18. The same slot number picks the name from power_entry_at and the allotment
        // from power.
        const int slots = std::min(asset_consumer_count(gamer->ship_asset()), 19);
        for (int slot = 0; slot < slots; ++slot)
            std::printf("power %d \"%s\" %d\n", slot, gamer->power_entry_at(slot).consumer.c_str(), gamer->power[slot]);
        std::printf("weapons");
        for (std::int16_t item : gamer->weapon_slot_item) std::printf(" %d", item);
        std::printf("\nmines");
        for (std::int16_t item : gamer->mine_bay) std::printf(" %d", item);
        std::printf("\nprobes");
        for (int i = 0; i < 10; ++i) std::printf(" %d/%d", gamer->probe_item[i], gamer->probe_state[i]);
        std::printf("\n");
        return true;
    }

    // Also used for empty places, which print none and keep their line, so the listing has the
    // same number of lines whoever is missing.
    static void PrintPlace(const char* what, int index, CrewMember* person)
    {
        if (!person) {
            std::printf("%s %d none\n", what, index);
            return;
        }
        std::printf("%s %d %s state 0x%04x room %d target %d code %d\n", what, index, ClassName(*person).c_str(),
                    person->state, person->room_id, person->target_room_id, person->location());
    }

    bool Roster()
    {
        for (int index = 0; index < ROSTER_SIZE; ++index) PrintPlace("roster", index, gamer->crew_member(index));
        // These ten are read from system_engineers by post because the loop above covers roster
        // indices only. Their numbers are posts and may equal a roster index of someone else, so
        // they carry the word extra.
        for (int post = 20; post < 30; ++post) PrintPlace("extra", post, gamer->system_engineers[post].get());
        return true;
    }

    bool Seed(const std::string& text, std::string& error)
    {
        std::int64_t seed = 0;
        // The range is that of an unsigned 32-bit number, so the cast below keeps the value, and
        // the print uses long long so that 4294967295 does not come out as -1.
        if (!tool_parse_int64(text, "N", 0, 0xffffffffLL, seed)) {
            error = "bad seed " + text;
            return false;
        }
        game_srand(static_cast<std::uint32_t>(seed));
        std::printf("seed %lld\n", static_cast<long long>(seed));
        return true;
    }

    // Minutes of the crew's life as the minute step runs it: five walking steps a minute, the updates
    // after the second phase's start (the roster's walking skipped in a lone instant action).
    bool CrewMinutes(const std::string& text, std::string& error)
    {
        std::int64_t n = 0;
        if (!tool_parse_int64(text, "N", 0, 100000, n)) {
            error = "bad N " + text;
            return false;
        }
        // All three must hold: an instant action, no carrier, and a kind other than 0. Then the
        // updates are left out altogether, while the walking step still runs and is told to skip
        // the roster.
        const bool lone = gamer->assignment == GAME_MODE_INSTANT_ACTION && gamer->has_carrier != 1 &&
                          gamer->instant_action_kind != 0;
        for (std::int64_t minute = 0; minute < n; ++minute)
            for (int phase = 0; phase < 5; ++phase) {
                // Comes after the walking step of phase 0 and before that of phase 1, and the
                // order matters because both work on the same people. For n = 2 this gives 10
                // walking steps and 2 updates.
                if (phase == 1 && !lone) crew_update_all(*gamer);
                crew_walk_step(*gamer, !lone);
            }
        std::printf("crew-minutes %d aboard %d\n", static_cast<int>(n), PeopleAboard());
        return true;
    }

    static std::string ClassName(const CrewMember& person)
    {
        // CrewMember is polymorphic, so typeid on the reference names the person's real class and
        // not the base.
        const char* mangled = typeid(person).name();
        int status = 0;
        char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string name = status == 0 && plain ? plain : mangled;
        // The demangler allocates its answer with malloc, so it is released with free, and only
        // after the copy into name. On a failure plain is null, free does nothing, and the mangled
        // name is returned.
        std::free(plain);
        return name;
    }

    static void PrintPerson(const char* what, int index, CrewMember& person)
    {
        // The person is saved into memory merely to learn the record's size, so any command that
        // prints a person also runs its save.
        ByteWriter record;
        person.save(record);
        std::printf("%s %d %s state 0x%04x life %d fatigue %d ability %d codes %d %d %d room %d target %d "
                    "roster %d record %zu",
                    what, index, ClassName(person).c_str(), person.state, person.life, person.fatigue, person.ability,
                    person.location(), person.previous_code(), person.older_code(), person.room_id,
                    person.target_room_id, person.roster_index(), record.size());
        // Compares the content, as what is a plain pointer. The role, name and model depend on the
        // roster index, so they belong to roster people alone.
        if (std::string(what) == "person") {
            char name[64];
            std::printf(" role 0x%04x name \"%s\" model %s", crew_role_code(index), roster_name(name, index),
                        crew_model_file(index));
        }
        std::printf("\n");
    }

    // The person of a roster index given as text, or null with the reason.
    static CrewMember* PersonArg(const std::string& text, int& index, std::string& error)
    {
        std::int64_t n = 0;
        // The limits in the message are written out and have to follow ROSTER_SIZE when that
        // changes. index is set before the person is looked up, but callers use it only after a
        // non-null answer.
        if (!tool_parse_int64(text, "N", 0, ROSTER_SIZE - 1, n)) {
            error = "bad roster index " + text + " (0..236)";
            return nullptr;
        }
        index = static_cast<int>(n);
        CrewMember* person = crew_member_by_index(index);
        if (!person) error = "no crew yet (new-game first)";
        return person;
    }

    bool PersonCommand(const std::string& command, const std::string& n, std::string& error)
    {
        int index = 0;
        CrewMember* person = PersonArg(n, index, error);
        if (!person) return false;
        // The word person matches neither branch and goes straight to the print, so the three
        // commands share one path and the same result line.
        if (command == "kill") {
            person->kill();
        } else if (command == "vacate") {
            // Each call is made through the derived type, so an Officer or a Guest gets the
            // make_vacant of its own class even if the method is not virtual. A new class with its
            // own version needs a branch here as well.
            if (auto* officer = dynamic_cast<Officer*>(person))
                officer->make_vacant();
            else if (auto* guest = dynamic_cast<Guest*>(person))
                guest->make_vacant();
            else
                person->make_vacant();
        }
        PrintPerson("person", index, *person);
        return true;
    }

    bool Injure(const std::string& n, const std::string& amount, std::string& error)
    {
        int index = 0;
        std::int64_t a = 0;
        CrewMember* person = PersonArg(n, index, error);
        if (!person) return false;
        if (!tool_parse_int64(amount, "AMOUNT", 0, 255, a)) {
            error = "bad AMOUNT " + amount + " (0..255)";
            return false;
        }
        // The amount was limited to 0..255 above, so the cast to a byte keeps it: without that
        // limit 256 would arrive as 0.
        person->injure(static_cast<std::uint8_t>(a));
        PrintPerson("person", index, *person);
        return true;
    }

    bool PersonRecord(const std::string& n, const std::string& file, std::string& error)
    {
        int index = 0;
        CrewMember* person = PersonArg(n, index, error);
        if (!person) return false;
        ByteWriter record;
        person->save(record);
        // Writes the same bytes whose count PrintPerson shows as record, so the file's size can be
        // checked against the person command.
        if (!write_file_atomic(file, record.buffer())) {
            error = "cannot write " + file;
            return false;
        }
        std::printf("person-record %d %s %zu bytes\n", index, file.c_str(), record.size());
        return true;
    }

    // The system commands: system N, damage-system N AMOUNT, begin-repair N FOUND MISSING, repair-step N.
    bool SystemCommand(const std::vector<std::string>& w, std::string& error)
    {
        std::int64_t n = 0;
        if (!tool_parse_int64(w[1], "N", 0, 736, n)) {
            error = "bad system " + w[1] + " (0..736)";
            return false;
        }
        // The index is valid from here on, and Run has checked the word count for each command, so
        // w[2] and w[3] exist in the branches that read them. A plain system command takes none of
        // the branches and only prints.
        ShipSystem* system = gamer->ship_system(static_cast<int>(n));
        const std::string& c = w[0];
        if (c == "damage-system") {
            std::int64_t amount = 0;
            if (!tool_parse_int64(w[2], "AMOUNT", 0, 100, amount)) {
                error = "bad AMOUNT " + w[2] + " (0..100)";
                return false;
            }
            system->damage_system(static_cast<int>(amount));
        } else if (c == "begin-repair") {
            std::int64_t found = 0, missing = 0;
            if (!tool_parse_int64(w[2], "FOUND", 0, 32767, found) ||
                !tool_parse_int64(w[3], "MISSING", 0, 32767, missing)) {
                error = "bad FOUND or MISSING (0..32767)";
                return false;
            }
            system->begin_repair(static_cast<int>(found), static_cast<int>(missing));
        } else if (c == "repair-step") {
            // The step runs inside the print's argument list, so it has taken place before
            // PrintSystem below shows the system. The command yields two lines, the step's answer
            // and the new state.
            std::printf("repair-step %d %s\n", static_cast<int>(n), system->repair_step() ? "done" : "working");
        }
        PrintSystem(*system);
        return true;
    }

    static void PrintSystem(const ShipSystem& s)
    {
        std::printf("system %d definition %d \"%s\" state %d \"%s\" condition %d start %d target %d from %d "
                    "minutes %d of %d kind %d reorder %d progress %d colour 0x%08x schedule \"%s\" room %d parts",
                    s.system_index, s.definition, std::string(system_display_name(s.definition)).c_str(), s.state,
                    craft_state_text(s.state), s.condition, s.start_condition, s.target_condition, s.from_condition,
                    s.minutes_left(), s.minutes_total, s.repair_kind, s.reorder_parts, s.repair_progress_percent(),
                    s.system_colour(), s.system_schedule_name(), s.room_id);
        const SystemDefinition* def = system_definition_at(s.definition);
        // Never less than 1, so the line ends in a part even for a system without a definition or
        // components: 0 gives damaged_parts[0] alone, 3 gives entries 0 to 2.
        const int parts = std::max(def ? def->components_used() : 0, 1);
        for (int j = 0; j < parts; ++j) std::printf(" %d", s.damaged_parts[j]);
        std::printf("\n");
    }

    // Shared by the fighter and drone commands, hence the parameter what, which names the argument
    // in both the parser and the message. k is written only on success.
    static bool CraftIndex(const std::string& text, const char* what, int& k, std::string& error)
    {
        std::int64_t v = 0;
        if (!tool_parse_int64(text, what, 0, CRAFT_RECORD_COUNT - 1, v)) {
            error = std::string("bad ") + what + " " + text + " (0..15)";
            return false;
        }
        k = static_cast<int>(v);
        return true;
    }

    bool FighterMission(const std::string& k_text, const std::string& m_text, std::string& error)
    {
        int k = 0;
        std::int64_t m = 0;
        if (!CraftIndex(k_text, "K", k, error)) return false;
        if (!tool_parse_int64(m_text, "M", -32768, 32767, m)) {
            error = "bad mission " + m_text;
            return false;
        }
        FighterRecord& fighter = gamer->fighters[k];
        // Changes the mission and the loadout together, so the stores are printed after it. The
        // mission is also read back from the record, and a number the record treats differently
        // would show here.
        fighter.set_fighter_mission(static_cast<int>(m));
        std::printf("fighter-mission %d %d \"%s\" stores", k, fighter.mission, fighter.fighter_mission_name());
        for (std::int16_t item : fighter.stores) std::printf(" %d", item);
        std::printf("\n");
        return true;
    }

    bool Player(const std::string& text, std::string& error)
    {
        std::int64_t slot = 0;
        if (!tool_parse_int64(text, "SLOT", -1, FLEET_RECORD_COUNT - 1, slot)) {
            error = "bad SLOT " + text;
            return false;
        }
        // Points into fleet_records itself and owns nothing. It stays set for the lines that
        // follow until another player command or the end of the script clears it.
        player_object = slot < 0 ? nullptr : &fleet_records[slot];
        std::printf("player %d\n", static_cast<int>(slot));
        return true;
    }

    static void PrintMessage(int q, const CrewMessage& m)
    {
        std::printf("queue %d speaker %d phase %d display_ms %d line %d portrait %d prompt %d flags %d \"%s\"\n", q,
                    m.speaker, m.phase, m.display_ms, m.line_slot, m.portrait_slot, m.prompt, m.flags, m.text);
    }

    // Compares addresses and not texts, so two messages with the same words are told apart. It
    // gives -1 when the message is in none of the queues.
    static int QueueOf(const CrewMessage* wanted)
    {
        for (int q = 0; q < MESSAGE_QUEUE_COUNT; ++q)
            for (const CrewMessage* m = commlink_queues[q].head; m; m = m->next)
                if (m == wanted) return q;
        return -1;
    }

    bool Message(const std::vector<std::string>& w, const std::string& line, std::string& error)
    {
        std::int64_t speaker = 0, time = 0, prompt = 0;
        if (!tool_parse_int64(w[1], "SPEAKER", INT32_MIN, INT32_MAX, speaker) ||
            !tool_parse_int64(w[2], "TIME", 0, 100000, time) || !tool_parse_int64(w[3], "PROMPT", -32768, 32767, prompt)) {
            error = "bad SPEAKER, TIME (0..100000) or PROMPT";
            return false;
        }
        // The lambda below captures nothing, so the pointer it fills has to be static. It is
        // cleared on each call, or a message that was not queued would print the one from the call
        // before.
        static const CrewMessage* queued;
        queued = nullptr;
        message_observer = [](const CrewMessage& m) { queued = &m; };
        crew_message(static_cast<int>(speaker), rest_after(line, 4).c_str(), nullptr, static_cast<int>(time), 15,
                     static_cast<int>(prompt));
        // Taken away again at once, so messages queued by later commands do not go through this
        // observer.
        message_observer = nullptr;
        // Not being queued is a normal result and leaves the script running. If crew_message
        // reported more than one message, the last one is shown.
        if (!queued) {
            std::printf("message not queued\n");
            return true;
        }
        std::printf("message ");
        PrintMessage(QueueOf(queued), *queued);
        return true;
    }

    bool Locate(const std::string& n_text, const std::string& code_text, std::string& error)
    {
        std::int64_t n = 0, code = 0;
        if (!tool_parse_int64(n_text, "N", 0, 236, n) || !tool_parse_int64(code_text, "CODE", -32768, 32767, code)) {
            error = "bad N (0..236) or CODE";
            return false;
        }
        CrewMember* person = gamer->crew_member(static_cast<int>(n));
        if (!person) {
            error = "nobody at " + n_text + " (new-game first)";
            return false;
        }
        // Writes the code alone: the person's room and target room are left as they are, so the
        // three can disagree until the crew's own steps run.
        person->location_code = static_cast<std::int16_t>(code);
        std::printf("locate %d %d\n", static_cast<int>(n), static_cast<int>(code));
        return true;
    }

    bool Step(const std::string& n_text, const std::string& where, std::string& error)
    {
        const bool flight = where == "flight";
        std::int64_t n = 0;
        if (!tool_parse_int64(n_text, "N", 0, 100000, n)) {
            error = "bad N " + n_text;
            return false;
        }
        // Voices are printed in place of being played, so a run needs no sound device for them and
        // the output shows when each one started. The printed lines come during the loop, ahead of
        // the step line.
        message_sound_player = [](const char* wav, const char* follow_up, WorldObject*, float, float volume, float) {
            std::printf("voice %s %s %.3f\n", wav, follow_up ? follow_up : "-", volume);
            return 0;
        };
        const std::int16_t screen = active_screen;
        // Anything but front runs as the flight screen, also when the word is left out. What
        // flight adds is a strip to draw in: without it the corner coordinates passed below are
        // all 0.
        active_screen = where == "front" ? SCREEN_FRONT_MENU : SCREEN_FLIGHT;
        // Drawing needs a screen size, and a script has no window that would set one. A size
        // already set is kept, and this one stays for later commands.
        if (flight && screen_height == 0) {
            screen_width = 640;
            screen_height = 480;
        }
        // A fixed frame time makes the result independent of the machine's speed: step 30 moves
        // the messages on by 3000 ms. It has to be set before the first draw.
        frame_ms = 100;
        for (std::int64_t i = 0; i < n; ++i) draw_crew_messages(0, flight ? 639 : 0, 0, flight ? 12 : 0);
        active_screen = screen;
        // Puts back the normal player and not a saved one, so a player installed before this
        // command would be replaced.
        message_sound_player = &sound_play;
        std::printf("step %d\n", static_cast<int>(n));
        // Shows each queue's current message, the one on display, and skips queues without one.
        // Messages still waiting behind it are not printed.
        for (int q = 0; q < MESSAGE_QUEUE_COUNT; ++q)
            if (const CrewMessage* m = commlink_queues[q].current) PrintMessage(q, *m);
        std::printf("pending_prompt %d\n", pending_prompt);
        return true;
    }

    bool Answer()
    {
        // The pending prompt is printed after the answer, so the line shows what is left of the
        // question.
        answer_pending_prompt();
        std::printf("answer pending_prompt %d\n", pending_prompt);
        return true;
    }

    bool Report(const std::vector<std::string>& w, std::string& error)
    {
        std::int64_t speaker = 0, code = 0, format = -1;
        if (!tool_parse_int64(w[1], "SPEAKER", 0, 255, speaker) || !tool_parse_int64(w[2], "CODE", -32768, 32767, code) ||
            (w.size() == 4 && !tool_parse_int64(w[3], "FORMAT", -32768, 32767, format))) {
            error = "bad SPEAKER (0..255), CODE or FORMAT";
            return false;
        }
        // The word count decides, not the value of format: -1 typed as FORMAT still takes the
        // formatted path. The count printed afterwards shows whether the queue grew.
        if (w.size() == 4)
            gamer->queue_crew_report_fmt(static_cast<int>(speaker), static_cast<int>(code), static_cast<int>(format));
        else
            gamer->queue_crew_report(static_cast<int>(speaker), static_cast<int>(code));
        std::printf("report %d %d queued %d\n", static_cast<int>(speaker), static_cast<int>(code),
                    gamer->crew_report_count());
        return true;
    }

    bool Drain()
    {
        // Taken once before the loop, so there are exactly n turns whatever next does to the
        // count. Null texts print as an empty string and null voices as "-", because %s must not
        // get a null pointer.
        const int n = gamer->crew_report_count();
        for (int i = 0; i < n; ++i) {
            std::printf("drain %d \"%s\" %s %s\n", gamer->crew_report_speaker(),
                        gamer->crew_report_text() ? gamer->crew_report_text() : "",
                        gamer->crew_report_voice1() ? gamer->crew_report_voice1() : "-",
                        gamer->crew_report_voice2() ? gamer->crew_report_voice2() : "-");
            gamer->crew_reports->next();
        }
        // Runs once, after the listing, and the left count is read after it, so the last line
        // tells how many reports the step did not take.
        crew_reports_step();
        std::printf("drained %d left %d\n", n, gamer->crew_report_count());
        return true;
    }

    bool LogDay()
    {
        gamer->write_log_day_header();
        std::printf("log-day %d\n", gamer->clock);
        return true;
    }

    bool Log()
    {
        std::string bytes;
        // No log file is an ordinary state for a new career, so it prints log none and succeeds.
        if (!read_file(captains_log_path(), bytes)) {
            std::printf("log none\n");
            return true;
        }
        std::printf("log %zu bytes ", bytes.size());
        // Written character by character, since a string print would stop at the first NUL. The
        // size printed before counts the file's bytes, where a NUL is one although it shows as two
        // characters.
        for (char ch : bytes) ch ? std::putchar(ch) : std::fputs("\\0", stdout);
        std::printf("\n");
        return true;
    }

    bool History()
    {
        // Empty places are skipped but keep their number, so the indices printed may have gaps and
        // a short history prints few lines.
        for (int i = 0; i < MESSAGE_HISTORY_SIZE; ++i)
            if (message_history[i]) std::printf("history %d \"%s\"\n", i, message_history[i]);
        return true;
    }

    bool FillText(const std::string& d_text, std::string& error)
    {
        int d = 0;
        if (!CraftIndex(d_text, "D", d, error)) return false;
        std::printf("fill-text %d \"%s\"\n", d, gamer->drones[d].drone_fill_text());
        return true;
    }
};

} // namespace

// Lets other code run single lines. It does none of the setup or cleanup of tool_commander_script,
// so the caller must have made gamer and loaded the data the commands use.
bool commander_script_line(const std::string& line, std::string& error)
{
    static CommanderScript script;
    return script.Run(line, error);
}

// Ends with 0 when all lines ran, 1 when the script or the resources cannot be opened or a
// check-save refused its file, and 2 for a wrong argument count or a line that failed. The first
// failing line stops the script.
int tool_commander_script(const ToolArgs& args)
{
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(usage, stdout);
        std::fputs(commander_stores_usage, stdout);
        std::fputs(commander_craft_usage, stdout);
        std::fputs(commander_roster_usage, stdout);
        std::fputs(commander_ship_usage, stdout);
        std::fputs(commander_save_usage, stdout);
        std::fputs(commander_markets_usage, stdout);
        std::fputs(commander_gear_usage, stdout);
        std::fputs(commander_logistix_usage, stdout);
        std::fputs(commander_tactical_usage, stdout);
        std::fputs(commander_loadout_usage, stdout);
        std::fputs(commander_tradcom_usage, stdout);
        std::fputs(commander_navcomm_usage, stdout);
        std::fputs(commander_preparation_usage, stdout);
        std::fputs(commander_loadout_cargo_usage, stdout);
        std::fputs(commander_medibay_usage, stdout);
        return 0;
    }
    if (args.size() != 1) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Opened as binary, so a script with CRLF line ends keeps its '\r' on every platform; the loop
    // takes it off, or it would end up in file names and texts taken from the raw line.
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "orvax-tool commander-script: cannot read %s\n", args[0].c_str());
        return 1;
    }
    // Has to come before the loads below, which rely on the game's resources. Both early returns
    // happen before anything is allocated here, so they need no cleanup.
    if (!resource_setup_read() || !main_resource_open()) {
        std::fprintf(stderr, "orvax-tool commander-script: cannot open the main resource set (run in a game "
                             "directory)\n");
        return 1;
    }
    asset_list.Load("assets.ini");
    message_file_load(language_file_name(0)); // the role texts of names; without them, their keys
    soundfx_load();                           // the crew report table
    load_station_names();
    // One record lives through the whole script and the lines build on each other: class, for
    // instance, has to come before new-game.
    gamer = new Gamer;
    CommanderScript script;
    int status = 0;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string error;
        // Sends out the results so far before the line runs, so that anything the line writes to
        // stderr, or a crash in it, comes after them in the right order.
        std::fflush(stdout);
        if (!script.Run(line, error)) {
            std::fflush(stdout);
            std::fprintf(stderr, "orvax-tool commander-script: %s:%d: %s\n", args[0].c_str(), number,
                         error.empty() ? "bad argument" : error.c_str());
            status = 2;
            break;
        }
    }
    // Only a script that ran to its end gets this status; a failed line keeps its 2 even when an
    // earlier check-save refused a file.
    if (status == 0 && commander_save_refused) status = 1;
    init_message_queue();
    // Cleared along with the record so that no later code finds a player or gamer pointer left
    // over from this run.
    player_object = nullptr;
    delete gamer;
    gamer = nullptr;
    soundfx_free();
    asset_list.Free();
    message_tree_free();
    return status;
}
