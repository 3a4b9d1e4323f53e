// The commander save file: writing it whole or not at all, and reading it into a fresh record that
// replaces the live one only once every part has been read and checked.
#include "crew/commander_save.h"
#include "crew/base_markets.h"

#include "core/error_log.h"
#include "core/file_digest.h"
#include "core/frame_state.h"
#include "core/game_config.h"
#include "core/working_dir.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "crew/report_queue.h"
#include "data/asset_classes.h"
#include "data/nav_chart.h"
#include "platform/byte_reader.h"
#include "platform/file_write.h"
#include "platform/paths.h"
#include "screens/save_slot_tag.h"
#include "world/saved_game.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

namespace {

constexpr char LOG_END[] = "<END OF LOG>";
constexpr std::size_t LABEL_SIZE = 32;
// Read where a room id could stand, like ROOMS_END: load_lists tells a link, the end or a room
// apart by this one 16-bit value.
constexpr std::int16_t LINK_CODE = 9998;
constexpr std::int16_t ROOMS_END = 9999;
constexpr int EXTRA_ENGINEER_FIRST = 20;
constexpr int SYSTEM_TOTAL = 737;
constexpr const char* SAVE_FILE = "player.sav"; // the world's saved game

std::string last_refusal;

// The reason a part of the file was refused; set once, by the first check that fails.
struct Refusal {
    std::string reason;
    // Returns false in every case, so a check can note its reason and leave in one statement.
    bool fail(std::string text)
    {
        if (reason.empty()) reason = std::move(text);
        return false;
    }
};

// Where Gamer::load_lists and load_from_stream leave their reason; they keep the one-number answer.
Refusal* active_refusal = nullptr;
// Non-null only while commander_save_parse runs. load_from_stream takes it as the sign of a trial
// parse: the live markets are then left alone and the record's current market stays null.
CommanderSaveContents* active_contents = nullptr;

// Without a parse running the text is dropped and only the false reaches the caller.
bool refuse(std::string text)
{
    if (active_refusal) return active_refusal->fail(std::move(text));
    return false;
}

// One length byte, then the characters without a NUL. The byte cannot count past 255, so a text of
// 300 characters is stored as its first 255.
void write_short_text(ByteWriter& out, const std::string& text)
{
    const std::size_t n = text.size() < 255 ? text.size() : 255;
    out.u8(static_cast<std::uint8_t>(n));
    out.bytes(text.data(), n);
}

// Counterpart of write_short_text. It does not report a short read itself: the caller checks
// in.ok() after a run of fields and discards the entry then.
std::string read_short_text(ByteReader& in)
{
    const std::size_t n = in.u8();
    const std::span<const std::uint8_t> s = in.view(n);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

bool stored_item_valid(int kind)
{
    return (kind >= 0 && kind < ITEM_KIND_COUNT) || kind == EMPTY_ITEM;
}

// The indices inside the raw record that later code uses without a check of its own.
bool validate_record(Gamer& g)
{
    // Indices 0 to 15 pass, and 255 is the one value outside that range let through; the carried
    // craft below use 99 in the same way.
    for (int bay = 0; bay < 16; ++bay)
        if (g.bay_fighter[bay] > 15 && g.bay_fighter[bay] != 255)
            return refuse("bay_fighter " + std::to_string(g.bay_fighter[bay]));
    for (const ShuttleRecord& s : g.shuttles) {
        if (s.carried_drone > 15 && s.carried_drone != 99) return refuse("carried drone " + std::to_string(s.carried_drone));
        if (s.carried_oc > 15 && s.carried_oc != 99) return refuse("carried other craft " + std::to_string(s.carried_oc));
    }
    auto items = [](std::span<const std::int16_t> kinds) {
        for (const std::int16_t kind : kinds)
            if (!stored_item_valid(kind)) return refuse("item " + std::to_string(kind));
        return true;
    };
    if (!items(g.weapon_slot_item) || !items(g.probe_item) || !items(g.mine_bay)) return false;
    for (int k = 0; k < CRAFT_RECORD_COUNT; ++k)
        if (!items(g.fighters[k].stores) || !items(g.other_craft[k].gun_ammo) || !items(g.drones[k].held_items))
            return false;
    // The permitted count depends on the list and on the ship's class, so the class is taken from
    // the record just read. A value equal to the count still passes.
    const AssetClass* cls = g.ship_asset();
    for (int list = 0; list < 4; ++list)
        if (g.upgrades[list] > asset_upgrade_count(cls, list))
            return refuse("upgrade " + std::to_string(g.upgrades[list]) + " of list " + std::to_string(list));
    if (g.player_craft_class < 0 || g.player_craft_class > 4)
        return refuse("player craft class " + std::to_string(g.player_craft_class));
    if (g.player_craft_index < 0 || g.player_craft_index > 16)
        return refuse("player craft index " + std::to_string(g.player_craft_index));
    return true;
}

// The log lines of the file, whole, up to "<END OF LOG>"; a line the file cuts off is left out.
void read_log(ByteReader& in, CommanderSaveContents& contents)
{
    // Running out of bytes before the end mark is not a refusal here: log_ended stays false, the
    // lines read so far are kept, and the caller decides whether that will do.
    while (in.remaining() > 0) {
        const std::string line = in.c_string();
        if (!in.ok()) return;
        if (line == LOG_END) {
            contents.log_ended = true;
            return;
        }
        contents.log_lines.push_back(line);
    }
}

bool write_or_delete(const std::string& path, std::span<const std::uint8_t> bytes, bool keep, std::string& cause)
{
    // With keep false the file is to be absent, so a missing file and a failed removal both count
    // as done. Only a write can return false and fill cause.
    if (!keep) {
        std::error_code ec;
        const std::filesystem::path existing = path_resolve_existing(path);
        if (!existing.empty()) std::filesystem::remove(existing, ec);
        return true;
    }
    return write_file_atomic(path, bytes, cause);
}

void ensure_save_folder()
{
    // The error is dropped because the file write that needs the folder reports its own failure
    // with a cause.
    std::error_code ec;
    std::filesystem::create_directories(path_resolve(save_path("")), ec);
}

} // namespace

std::string commander_save_path(int profile)
{
    return save_path(("player" + std::to_string(profile) + ".sgd").c_str());
}

const std::string& commander_load_refusal()
{
    return last_refusal;
}

// Makes only the two empty lists; rooms and crew come from load_from_stream, once the record has
// passed its checks.
Gamer::Gamer(Staging)
    : crew_reports(std::make_unique<PtrList<CrewReport>>()), checklist(std::make_unique<PtrList<ChecklistEntry>>())
{
}

// --- Writing ---

void Gamer::write_record(ByteWriter& out) const
{
    // No length goes ahead of the image. load_from_stream takes exactly GAMER_IMAGE_SIZE bytes, so
    // write_image has to give that many or the parts behind it are misread.
    const std::vector<std::uint8_t> image = write_image();
    out.bytes(image.data(), image.size());
}

// The order of the parts is the format: reports, checklist, rooms, links, people. load_lists reads
// the same fields in the same sequence, so a change here needs its match there.
void Gamer::save_lists(ByteWriter& out) const
{
    if (crew_reports)
        for (const CrewReport* r : *crew_reports) {
            // Such entries are not stored, so the queue can come back shorter than it was saved.
            if (r->code == EMPTY_REPORT_CODE || r->speaker == NO_SPEAKER || r->text.empty()) continue;
            out.u8('~');
            out.i16(r->code);
            out.u8(r->speaker);
            write_short_text(out, r->text);
            write_short_text(out, r->voice1);
            write_short_text(out, r->voice2);
        }
    // Written even when there is no list, since load_lists waits for one '#' per list.
    out.u8('#');
    if (checklist)
        for (const ChecklistEntry* e : *checklist) {
            out.u8('~');
            out.i16(e->a);
            out.i16(e->b);
            out.i16(e->c);
        }
    out.u8('#');
    if (locations) {
        for (const ShipLocation* room : *locations) {
            out.i16(room->id);
            room->save(out);
        }
        // A second pass, because load_lists looks up both ends of a link as soon as it reads one,
        // and both rooms must be in its list by then.
        for (const ShipLocation* room : *locations) room->save_links(out);
    }
    out.i16(ROOMS_END);
    // People are stored by position, without an index: load_lists reads them back in this order,
    // the roster first and then engineers 20 to 29.
    for (int i = 0; i < ROSTER_SIZE; ++i)
        if (const CrewMember* person = const_cast<Gamer*>(this)->crew_member(i)) person->save(out);
    for (int l = EXTRA_ENGINEER_FIRST; l < 30; ++l)
        if (system_engineers[l]) system_engineers[l]->save(out);
}

std::int16_t Gamer::save_to_stream(ByteWriter& out)
{
    // A save lands between whole minutes: the phases left of the cycle run first.
    for (int guard = 0; guard < 5 && minute_step_phase != 0; ++guard) minute_step();
    // Set before the record is written so that the screen to resume goes into the image;
    // commander_file_load hands it back to computer_resume_screen.
    frontend_state = computer_resume_screen;
    write_record(out);
    save_lists(out);
    save_markets(out);
    return 0;
}

std::string commander_file_bytes(Gamer& g, std::string_view label)
{
    ByteWriter body;
    body.u32(save_slot_tag());
    // The label always ends inside its 32 bytes.
    body.fixed_string(label.substr(0, LABEL_SIZE - 1), LABEL_SIZE);
    // save_to_stream comes before save_game because it may still run the rest of a minute cycle,
    // which the world's saved game should follow. The world file is read back further down, after
    // its renewal.
    g.save_to_stream(body);
    save_game();

    std::string log;
    // An unreadable log adds no lines, and the end mark below is still written.
    if (read_file(captains_log_path(), log)) {
        // Whole lines only: the part after the last NUL is a line still being written.
        std::size_t start = 0;
        // For a log of AB, NUL, CD, NUL, EF the first pass copies 3 bytes from 0, the second 3
        // bytes from 3, and EF is left out. Each NUL goes along because read_log reads NUL-ended
        // strings.
        for (std::size_t end; (end = log.find('\0', start)) != std::string::npos; start = end + 1)
            body.bytes(log.data() + start, end - start + 1);
    }
    // Separates the log from the world: read_log stops at this line and what follows is taken as
    // world data up to the file's end, so neither part needs a stored length.
    body.c_string(LOG_END);
    std::string world;
    if (read_file(save_path(SAVE_FILE), world)) body.bytes(world.data(), world.size());

    const std::vector<std::uint8_t>& bytes = body.buffer();
    // The digest is taken over the finished body, tag and label included, and stands ahead of it
    // on a line of its own. Anything added to the body has to go in before this point.
    std::string file(md5_digest_of_body(bytes.data(), bytes.size()));
    file += '\n';
    file.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return file;
}

bool commander_file_write(Gamer& g, const std::string& path, std::string_view label, std::string& cause)
{
    const std::string file = commander_file_bytes(g, label);
    ensure_save_folder();
    return write_file_atomic(path, std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), cause);
}

std::int16_t Gamer::save_game_file(int profile)
{
    // Profile 99 has no file: the call answers 1, as for a failure, but writes and logs nothing.
    if (profile == 99) return 1;
    const std::string path = commander_save_path(profile);
    std::string cause;
    if (!commander_file_write(*this, path, "AUTOSAVE", cause)) {
        append_debug_log("Error saving commander file " + path + ": " + cause);
        return 1;
    }
    return 0;
}

std::int16_t Gamer::save_current_slot()
{
    // The answer is 1 whatever save_game_file returned; a failed write shows in the debug log.
    save_game_file(game_config.GetPlayerProfile());
    return 1;
}

// --- Reading ---

std::int16_t Gamer::load_from_stream(ByteReader& in)
{
    if (!in.ok()) return 1;
    // The image is taken whole before anything is freed, so a file too short for it leaves the
    // record as it was. From free_owned on, a refusal leaves the record partly replaced, which is
    // why commander_file_load tries a file on a staged Gamer first.
    const std::span<const std::uint8_t> image = in.view(GAMER_IMAGE_SIZE);
    if (!in.ok()) {
        refuse("file ends inside the record");
        return 1;
    }
    // Everything the record owns goes; the rooms first, since they name the people.
    free_owned();
    read_image(image);
    // Neither pointer can be kept across a new image. asset_cache is cleared before
    // validate_record asks for the ship's class, and market is found again at the end from
    // dock_location.
    asset_cache = nullptr;
    market = nullptr;
    // The systems' rooms are gone with the old rooms; the loaded room ids link them again.
    for (int n = 0; n < SYSTEM_TOTAL; ++n)
        if (ShipSystem* s = ship_system(n)) {
            s->room = nullptr;
            s->power_link = nullptr;
        }
    if (!validate_record(*this)) return 1;

    crew_reports = std::make_unique<PtrList<CrewReport>>();
    checklist = std::make_unique<PtrList<ChecklistEntry>>();
    locations = std::make_unique<PtrList<ShipLocation>>();
    // load_lists fills existing people in place, so they have to be made first; a null crew member
    // or engineer there refuses the file.
    create_crew();
    if (load_lists(in) != 0) return 1;
    // The markets. A parse only checks them (into blank records: no draws, the live markets unchanged);
    // the load of a whole file makes every market fresh and then reads the stored ones over them.
    int records = 0;
    std::string reason;
    bool markets_ok;
    if (active_contents) {
        std::vector<LocationStock> scratch(static_cast<std::size_t>(location_markets.size()));
        markets_ok = load_markets(in, scratch, records, reason);
        active_contents->markets = records;
    } else {
        build_base_markets();
        markets_ok = load_markets(in, location_markets, records, reason);
    }
    // The comma drops the false of refuse and returns 1, the failure answer of the stream loaders,
    // where 0 means success.
    if (!markets_ok) return refuse(reason), 1;
    // Docked at a base, its market is the current one again just as it was stored: its prices and the
    // record's price level are not worked out anew, so the career goes on trading where it left off.
    if (!active_contents && dock_location[0] != 0) {
        // The length is bounded by the array's size, so a name that fills dock_location without a
        // NUL is still read within it. A location index outside the market table leaves market
        // null.
        const int location =
            location_index_by_name(std::string_view(dock_location, strnlen(dock_location, sizeof dock_location)));
        if (location >= 0 && location < static_cast<int>(location_markets.size()))
            market = &location_markets[static_cast<std::size_t>(location)];
    }
    return 0;
}

std::int16_t Gamer::load_lists(ByteReader& in)
{
    // Report queue and checklist, each in the order it was saved in.
    // A stray byte is logged once a list: a damaged file can hold thousands of them.
    for (int part = 0; part < 2; ++part) {
        bool stray_logged = false;
        for (;;) {
            // '~' opens an entry and '#' ends the list; any other byte is skipped until one of
            // them turns up.
            const std::uint8_t c = in.u8();
            // Tested before c is used, because a cut-off file has no '#' left to end the loop.
            if (!in.ok()) return refuse(part == 0 ? "file ends inside the report queue" : "file ends inside the checklist"), 1;
            if (c == '#') break;
            if (c != '~') {
                if (!stray_logged) append_debug_log(part == 0 ? "error loading COMLST" : "error loading CHKLST");
                stray_logged = true;
                continue;
            }
            if (part == 0) {
                auto report = std::make_unique<CrewReport>();
                report->code = in.i16();
                report->speaker = in.u8();
                report->text = read_short_text(in);
                report->voice1 = read_short_text(in);
                report->voice2 = read_short_text(in);
                // One check covers the five fields above. A report cut off by the file's end is
                // freed with its unique_ptr, and only a whole one is released to the queue.
                if (!in.ok()) return refuse("file ends inside the report queue"), 1;
                crew_reports->append(report.release());
                if (active_contents) ++active_contents->reports;
            } else {
                auto entry = std::make_unique<ChecklistEntry>();
                entry->a = in.i16();
                entry->b = in.i16();
                entry->c = in.i16();
                if (!in.ok()) return refuse("file ends inside the checklist"), 1;
                checklist->append(entry.release());
                if (active_contents) ++active_contents->checklist;
            }
        }
    }

    // Rooms and their links. A room's position in the list is its id, so every id comes once, in order.
    for (;;) {
        const std::int16_t code = in.i16();
        if (!in.ok()) return refuse("file ends inside the rooms"), 1;
        if (code == ROOMS_END) break;
        if (code == LINK_CODE) {
            const std::int16_t a = in.i16();
            const std::int16_t b = in.i16();
            if (!in.ok()) return refuse("file ends inside the rooms"), 1;
            // Links name rooms by list position, and nth gives null for one not read yet, so a
            // link can only join rooms that stand before it in the file.
            ShipLocation* room_a = locations->nth(a);
            ShipLocation* room_b = locations->nth(b);
            if (!room_a) return refuse("link from " + std::to_string(a)), 1;
            if (!room_b) return refuse("link to " + std::to_string(b)), 1;
            room_a->link(room_b);
            if (active_contents) ++active_contents->links;
            continue;
        }
        // With 5 rooms read, only code 5 is accepted: a repeated, skipped or negative id is
        // refused. This is what lets the lookups below use an id as a list position.
        if (code != locations->count()) return refuse("room id " + std::to_string(code)), 1;
        if (code >= SHIP_LOCATION_COUNT) return refuse("room id " + std::to_string(code)), 1;
        std::unique_ptr<ShipLocation> room(make_ship_location(code));
        if (!room->load(in)) return refuse(in.ok() ? "room name without its end" : "file ends inside the rooms"), 1;
        // Compared again because load fills the room from the file, and its id must still match
        // the position it is about to take.
        if (room->id != code) return refuse("room id " + std::to_string(room->id)), 1;
        locations->append(room.release());
    }
    // The end mark can come early, so the total is checked before systems and people are put into
    // rooms.
    if (locations->count() != SHIP_LOCATION_COUNT)
        return refuse("rooms " + std::to_string(locations->count()) + " of " + std::to_string(SHIP_LOCATION_COUNT)), 1;
    if (active_contents) active_contents->rooms = locations->count();

    // load_from_stream cleared the systems' power links; these two are set again from fixed
    // consumer slots, not from the file.
    systems[5].set_power_link(&power[ship_consumer_slot(2)]);
    systems[14].set_power_link(&power[ship_consumer_slot(1)]);
    for (int n = 0; n < SYSTEM_TOTAL; ++n) {
        ShipSystem* s = ship_system(n);
        // A room_id of -1 means no room. Otherwise the id from the record has to name a loaded
        // room, which then takes the system in.
        if (s->room_id == -1) continue;
        ShipLocation* room = locations->nth(s->room_id);
        if (!room) return refuse("system " + std::to_string(n) + " room id " + std::to_string(s->room_id)), 1;
        room->attach_system(s);
    }

    for (int i = 0; i < ROSTER_SIZE; ++i) {
        CrewMember* person = crew_member(i);
        if (!person || !person->load(in)) return refuse("file ends inside the people"), 1;
        if (active_contents) ++active_contents->people;
        // Copied before clear_room, add_person and go_to_room act on the person, so the stored id
        // decides the room and appears in a refusal.
        const std::int16_t room_id = person->room_id;
        if (room_id == -1) {
            person->clear_room();
            continue;
        }
        ShipLocation* room = locations->nth(room_id);
        if (!room) return refuse("person " + std::to_string(i) + " room id " + std::to_string(room_id)), 1;
        room->add_person(person);
        person->go_to_room(-1);
    }
    for (int l = EXTRA_ENGINEER_FIRST; l < 30; ++l) {
        if (!system_engineers[l] || !system_engineers[l]->load(in)) return refuse("file ends inside the people"), 1;
        // These engineers are put in no room here, whatever room id the file held for them.
        system_engineers[l]->clear_room();
        if (active_contents) ++active_contents->people;
    }
    return 0;
}

bool commander_save_parse(std::span<const std::uint8_t> file, Gamer& into, CommanderSaveContents& contents,
                          std::string& reason)
{
    // The result is the offset of the first byte behind the digest line, or negative when the
    // digest does not hold. The tag, label and record are read from that offset.
    const int body = md5_verify_buffer(file.data(), file.size());
    if (body < 0) {
        reason = "authenticity verification failed";
        return false;
    }
    ByteReader in(file.subspan(static_cast<std::size_t>(body)));
    const std::uint32_t tag = in.u32();
    if (!in.ok() || tag != save_slot_tag()) {
        reason = "wrong check tag";
        return false;
    }
    contents.label = in.fixed_string(LABEL_SIZE);
    if (!in.ok()) {
        reason = "file ends inside the label";
        return false;
    }
    Refusal refusal;
    // load_from_stream takes no argument for these, so it finds them through the two globals. They
    // point at objects of this call and are cleared before the answer is looked at, so no return
    // can leave them set.
    active_refusal = &refusal;
    active_contents = &contents;
    const std::int16_t answer = into.load_from_stream(in);
    active_refusal = nullptr;
    active_contents = nullptr;
    if (answer != 0) {
        reason = refusal.reason.empty() ? "unreadable record" : refusal.reason;
        return false;
    }
    read_log(in, contents);
    // Without the end mark there is no telling where the log stops, so world stays empty.
    if (contents.log_ended) {
        const std::span<const std::uint8_t> rest = in.view(in.remaining());
        contents.world.assign(rest.begin(), rest.end());
    }
    return true;
}

bool commander_file_label(std::span<const std::uint8_t> file, std::string& label)
{
    // The digest is checked over the file's bytes, so the caller has to pass the whole file and
    // not just its head, though only the label is wanted.
    const int body = md5_verify_buffer(file.data(), file.size());
    if (body < 0) return false;
    ByteReader in(file.subspan(static_cast<std::size_t>(body)));
    const std::uint32_t tag = in.u32();
    if (!in.ok() || tag != save_slot_tag()) return false;
    // The 32nd byte ends a label that lacks its NUL.
    label = in.fixed_string(LABEL_SIZE - 1);
    return in.ok();
}

bool commander_file_load(Gamer& g, const std::string& path, bool whole_log, std::string& reason)
{
    std::string data;
    if (!read_file(path, data)) {
        reason = "cannot read the file";
        return false;
    }
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());

    // A trial run: the staged record is dropped whatever the outcome, and only contents is used
    // further. Until the parse has succeeded, neither g nor the files on disk are touched.
    auto staged = std::make_unique<Gamer>(Gamer::Staging{});
    CommanderSaveContents contents;
    const bool parsed = commander_save_parse(file, *staged, contents, reason);
    staged.reset();
    if (!parsed) return false;
    if (whole_log && !contents.log_ended) {
        reason = "file ends inside the log";
        return false;
    }

    // The files first: a failure here still leaves the running career as it was.
    std::string old_log;
    // Kept for the way back: if the world file cannot be written, had_log decides whether the old
    // log is restored or the new one deleted.
    const bool had_log = read_file(captains_log_path(), old_log);
    std::string log_bytes;
    // The extra byte is the NUL that c_str guarantees behind the text, so a line AB adds 3 bytes
    // and the log file gets its NUL-ended lines back.
    for (const std::string& line : contents.log_lines) log_bytes.append(line.c_str(), line.size() + 1);
    std::string cause;
    if (!write_or_delete(captains_log_path(), std::span(reinterpret_cast<const std::uint8_t*>(log_bytes.data()), log_bytes.size()),
                         !contents.log_lines.empty(), cause)) {
        reason = "cannot write " + captains_log_path() + ": " + cause;
        return false;
    }
    ensure_save_folder();
    // Fewer than 2 bytes of world data count as none, and the existing world file is then removed
    // so that it does not stay on beside another career.
    if (!write_or_delete(save_path(SAVE_FILE), contents.world, contents.world.size() >= 2, cause)) {
        // The log goes back to what it was, so the refused file leaves no trace.
        std::string ignored;
        write_or_delete(captains_log_path(), std::span(reinterpret_cast<const std::uint8_t*>(old_log.data()), old_log.size()),
                        had_log, ignored);
        reason = "cannot write " + save_path(SAVE_FILE) + ": " + cause;
        return false;
    }

    // The same bytes over the live record: they were read whole once, so they read again.
    ByteReader in(file.subspan(static_cast<std::size_t>(md5_verify_buffer(file.data(), file.size()))));
    // Skips the tag and label, 4 + 32 = 36 bytes, since load_from_stream starts at the record.
    in.skip(4 + LABEL_SIZE);
    // active_contents is null by now, so unlike the trial this pass rebuilds the live markets and
    // picks the current one from the dock.
    g.load_from_stream(in);
    computer_resume_screen = g.frontend_state;
    return true;
}

std::int16_t Gamer::load_game_file(int profile)
{
    const std::string path = commander_save_path(profile);
    std::string reason;
    if (commander_file_load(*this, path, false, reason)) {
        last_refusal.clear();
        return 0;
    }
    last_refusal = reason;
    // The digest failure is recognised by its text, so this string has to stay the same as the one
    // commander_save_parse sets.
    if (reason == "authenticity verification failed")
        append_debug_log("Savegame authenticity verification failed");
    else
        append_debug_log("Savegame " + path + " refused: " + reason);
    return 1;
}

std::int16_t Gamer::load_last_game()
{
    int profile = game_config.GetPlayerProfile();
    // A profile above 9 is replaced by 0 in the stored settings too, so 12 loads player0.sgd and
    // save_current_slot then writes to the same file.
    if (profile > 9) {
        profile = 0;
        game_config.SetInt("PlayerProfile", 0);
        game_config.Write();
    }
    if (load_game_file(profile) == 0) return 0;
    // Reached only when the load was refused; the option is written out at once, so it is in the
    // stored settings before the caller sees the 1.
    game_config.SetInt("ExitOption", 0x4000);
    game_config.Write();
    return 1;
}
