// orvax-tool gear: one person's gear record on the demo marine, driven step by step.
#include "tools/common/tool_commands.h"

#include "audio/sound.h"
#include "core/resource_set.h"
#include "data/resource_access.h"
#include "gfx/gfx_device_base.h"
#include "data/item_defs.h"
#include "data/weapon_defs.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "platform/byte_reader.h"
#include "world/fleet_records.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Drives one first-person gear record through the steps given on the command line and prints how
// it reacts. Options come first, then the resources and item definitions are loaded, the record is
// equipped and put on the marine body, and the step loop calls one gear function per step. After a
// step, the report gathers the weapon status and changed attachments from GearRun and the sounds
// that the observer has collected since the last print. Observer, sound list and player_object are
// globals, so the end of the run clears or restores them before the locals they point to are gone.
const char* const gear_nodes[] = {"~Headgear", "~wristlaser", "~rholsterhip", "~weaponback", "~itemback", "~rweapon"};

// Points at the running command's local list, and is null outside a run so that hear ignores
// requests.
std::vector<std::string>* gear_sounds_heard = nullptr;

// Keeps only sound_play requests. The text is copied into the list, so nothing of the request is
// held after the call.
void hear(const SoundRequest& r)
{
    if (!gear_sounds_heard || std::string(r.operation) != "sound_play") return;
    char line[96];
    std::snprintf(line, sizeof line, "  sound %s %g", r.name ? r.name : "-", static_cast<double>(r.loudness));
    gear_sounds_heard->push_back(line);
}

// The whole text must be a number: "12x" fails at the x. The empty test is needed because strtol
// also stops at the terminator for "". The output is written only on success, so a caller's
// default survives a failed parse.
bool to_int(const std::string& s, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end) return false;
    out = static_cast<int>(v);
    return true;
}

bool to_float(const std::string& s, float& out)
{
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && !*end;
}

// Holds plain pointers to the record and body, owning neither, so it has to be rebuilt whenever
// the record is replaced. It also remembers what each node last carried, in order to report
// changes only.
class GearRun {
  public:
    GearRun(FpCharacter* c, ModelNode* body) : c_(c), body_(body) { attached_.fill("-"); }

    std::string Status() const
    {
        const int w = c_->weapon;
        const int k = fp_current_fire_mode(c_);
        char line[200];
        const char* anim = c_->animation >= 0 && body_ ? body_->GetSequenceName(c_->animation) : nullptr;
        // Weapon and mode index the round tables, so both are checked first; with either out of
        // range the three counts print as "-".
        if (w >= 0 && w < FP_ITEM_COUNT && k >= 0 && k < 4)
            std::snprintf(line, sizeof line, "  weapon %d drawn %d state %d mode %d loaded %d loose %d available %d anim %s",
                          w, c_->weapon_drawn, c_->handling_state, k, c_->loaded_rounds[w][k], c_->spare_rounds[w][k],
                          fp_rounds_available(c_, w, k), anim ? anim : "-");
        else
            std::snprintf(line, sizeof line, "  weapon %d drawn %d state %d mode %d loaded - loose - available - anim %s", w,
                          c_->weapon_drawn, c_->handling_state, k, anim ? anim : "-");
        return line;
    }

    // The attachment lines of the nodes whose item changed since the last report.
    std::vector<std::string> Attachments()
    {
        std::vector<std::string> out;
        for (std::size_t n = 0; n < std::size(gear_nodes); ++n) {
            ModelNode* node = body_ ? body_->FindNodeByMeshName(gear_nodes[n]) : nullptr;
            ModelNode* child = node ? node->GetChild(0) : nullptr;
            std::string item = "-";
            // The item is found by comparing the node's first child with each item's model
            // pointer. A node without a child, or with a child that is no item's model, counts as
            // "-".
            for (int a = 0; child && a < FP_ITEM_COUNT; ++a)
                if (c_->gear_models[a][1] == child) item = std::to_string(a);
            if (item != attached_[n]) {
                attached_[n] = item;
                out.push_back(std::string("  attach ") + gear_nodes[n] + " " + item);
            }
        }
        return out;
    }

  private:
    FpCharacter* c_;
    ModelNode* body_;
    // One entry per name in gear_nodes, under the same index; a node added there needs this size
    // raised too.
    std::array<std::string, 6> attached_;
};

// Returns the exit code 2, so callers can return it directly or store it as the status.
int usage()
{
    std::fprintf(stderr,
                 "usage: orvax-tool gear [--body-class C] [--commander] [--stock ITEM=N,...] STEP...\n"
                 "steps: select I | fire [MODE] | trigger 0|1 | reload [MODE] [force] | mode M | cycle | posture P |\n"
                 "       gait G | death | add I MODE N | remove I | step DT [COUNT] | save FILE | load FILE\n");
    return 2;
}

} // namespace

int tool_gear(const ToolArgs& args)
{
    int body_class = 0;
    bool commander = false;
    std::vector<std::pair<int, int>> stock_counts;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        if (args[i] == "--body-class" && i + 1 < args.size()) {
            if (!to_int(args[++i], body_class) || body_class < 0 || body_class > 2) return usage();
        } else if (args[i] == "--commander") {
            commander = true;
        } else if (args[i] == "--stock" && i + 1 < args.size()) {
            std::string list = args[++i];
            // The bound includes the end of the text so that a trailing comma is noticed: in
            // "3=20," the second pass starts at 5, gets an empty entry and rejects it for having
            // no "=".
            for (std::size_t p = 0; p <= list.size();) {
                const std::size_t comma = list.find(',', p);
                const std::string entry = list.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
                const std::size_t eq = entry.find('=');
                int item = 0, n = 0;
                // Counts are limited to the 16-bit range because the stock table stores them as
                // int16_t.
                if (eq == std::string::npos || !to_int(entry.substr(0, eq), item) || !to_int(entry.substr(eq + 1), n) ||
                    item < 0 || item >= FP_STOCK_COUNT || n < -32768 || n > 32767) {
                    std::fprintf(stderr, "orvax-tool gear: bad stock entry \"%s\" (ITEM 0..461 = count)\n", entry.c_str());
                    return 2;
                }
                stock_counts.emplace_back(item, n);
                if (comma == std::string::npos) break;
                p = comma + 1;
            }
        } else {
            // The first word that is not a complete option starts the steps, so options cannot
            // follow a step.
            break;
        }
    }
    if (i >= args.size()) return usage();
    tool_use_game_settings();
    if (!resource_setup_read() || !main_resource_open()) {
        std::fprintf(stderr, "orvax-tool gear: cannot open the resource sets (run in a game directory)\n");
        return 1;
    }
    archive_main = resource_open("RESLIB4.RES");
    archive_fallback = resource_open("RESLIB2.RES");
    if (itemmgr_load() != 0 || fp_weapon_count() < FP_ITEM_COUNT) {
        std::fprintf(stderr, "orvax-tool gear: ItemMgr.INI lacks the %d first-person items\n", FP_ITEM_COUNT);
        return 1;
    }

    std::array<std::int16_t, FP_STOCK_COUNT> stock{};
    // Entries are applied in order, so the last one wins when an item is named twice.
    for (auto [item, n] : stock_counts) stock[static_cast<std::size_t>(item)] = static_cast<std::int16_t>(n);
    ShipRecord& person = fleet_records[66];
    if (commander) player_object = &person;
    std::unique_ptr<ModelNode> body(ModelNode::CreateFromFile("MARINE.3D", nullptr, false));
    auto c = std::make_unique<FpCharacter>();
    fp_equip(c.get(), stock.data(), commander ? 1 : 0, body_class, &person);
    fp_set_model(c.get(), body.get());
    fp_set_posture(c.get(), 0);
    fp_set_gait(c.get(), 0);

    std::vector<std::string> heard;
    gear_sounds_heard = &heard;
    void (*saved_observer)(const SoundRequest&) = sound_request_observer;
    // Hooked up only after the record is equipped and posed, so sounds requested during that setup
    // are not reported.
    sound_request_observer = hear;
    GearRun run(c.get(), body.get());
    // The result is dropped on purpose: the call records what the body carries at the start, and
    // later reports then show changes from that.
    run.Attachments();
    int status = 0;
    float clock = 0.0f;

    // Unless forced, prints only if a sound was heard, an attachment changed or the status text
    // differs from the last one printed. A long run of quiet frames therefore gives no output.
    auto report = [&](const std::string& head, bool always) {
        const std::string state = run.Status();
        std::vector<std::string> attached = run.Attachments();
        static std::string last_state;
        if (!always && heard.empty() && attached.empty() && state == last_state) return;
        std::printf("%s\n%s\n", head.c_str(), state.c_str());
        for (const std::string& s : heard) std::printf("%s\n", s.c_str());
        for (const std::string& s : attached) std::printf("%s\n", s.c_str());
        heard.clear();
        last_state = state;
    };

    for (; i < args.size() && status == 0; ++i) {
        // Stays bound to the step's first word while i moves on over the arguments.
        const std::string& op = args[i];
        // Looks ahead relative to the current i, so after an argument is consumed, offset 1 means
        // the word after it. It gives null past the end.
        auto arg = [&](std::size_t k) -> const std::string* { return i + k < args.size() ? &args[i + k] : nullptr; };
        auto number = [&](std::size_t k, int& out) {
            const std::string* s = arg(k);
            return s && to_int(*s, out);
        };
        std::string step = op;
        // Steps whose gear function gives no value, such as trigger or reload, report this 0.
        int result = 0, a = 0, b = 0, n = 0;
        if (op == "select" && number(1, a)) {
            step += " " + args[++i];
            result = fp_select_weapon(c.get(), a);
        } else if (op == "fire") {
            // Stays -1 when no number follows, and fp_fire is then given -1 as the mode.
            int mode = -1;
            if (number(1, mode)) step += " " + args[++i];
            int shot_int = 0;
            float shot_float = 0.0f;
            result = fp_fire(c.get(), mode, &shot_int, &shot_float);
        } else if (op == "trigger" && number(1, a)) {
            step += " " + args[++i];
            fp_set_trigger(c.get(), a);
        } else if (op == "reload") {
            // Both arguments are optional. "reload 2 force" takes mode 2, then finds "force" next;
            // "reload force" keeps the current mode.
            int mode = fp_current_fire_mode(c.get()), force = 0;
            if (number(1, a)) {
                mode = a;
                step += " " + args[++i];
            }
            if (arg(1) && *arg(1) == "force") {
                force = 1;
                step += " " + args[++i];
            }
            fp_reload_weapon(c.get(), c->weapon, mode, force);
        } else if (op == "mode" && number(1, a)) {
            step += " " + args[++i];
            fp_set_fire_mode(c.get(), a);
        } else if (op == "cycle") {
            fp_cycle_weapon_mode(c.get());
        } else if (op == "posture" && number(1, a)) {
            step += " " + args[++i];
            result = fp_set_posture(c.get(), a);
        } else if (op == "gait" && number(1, a)) {
            step += " " + args[++i];
            result = fp_set_gait(c.get(), a);
        } else if (op == "death") {
            result = fp_death_animation(c.get());
        } else if (op == "add" && number(1, a) && number(2, b) && number(3, n)) {
            step += " " + args[i + 1] + " " + args[i + 2] + " " + args[i + 3];
            i += 3;
            fp_add_rounds(c.get(), a, b, n);
        } else if (op == "remove" && number(1, a)) {
            step += " " + args[++i];
            result = fp_remove_item(c.get(), a);
        } else if (op == "step" && arg(1)) {
            float dt = 0.0f;
            if (!to_float(args[i + 1], dt) || dt <= 0.0f) {
                status = usage();
                break;
            }
            ++i;
            int count = 1;
            // A following number is the count; any other word is left as the next step. "step 0.1
            // 3" places the weapon three times and reaches t=0.300 from zero.
            if (number(1, count)) ++i;
            for (int k = 0; k < count; ++k) {
                fp_place_weapon(c.get(), dt);
                clock += dt;
                char head[48];
                std::snprintf(head, sizeof head, "t=%.3f", static_cast<double>(clock));
                report(head, false);
            }
            // Each frame has made its own report, so the forced one below is skipped.
            continue;
        } else if ((op == "save" || op == "load") && arg(1)) {
            const std::string file = args[++i];
            step += " " + file;
            if (op == "save") {
                ByteWriter out;
                fp_save_ammo(c.get(), out);
                std::ofstream f(file, std::ios::binary);
                f.write(reinterpret_cast<const char*>(out.buffer().data()), static_cast<std::streamsize>(out.buffer().size()));
                result = f ? 1 : 0;
            } else {
                std::ifstream f(file, std::ios::binary);
                const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
                ByteReader in(bytes.data(), bytes.size());
                // The reader's order: a fresh record, equipped, on the body, the block, the posture.
                c = std::make_unique<FpCharacter>();
                fp_equip(c.get(), stock.data(), commander ? 1 : 0, body_class, &person);
                fp_set_model(c.get(), body.get());
                // The old run pointed to the record just replaced. The new one starts with all
                // nodes at "-", so the report after a load lists every item the nodes carry.
                run = GearRun(c.get(), body.get());
                // The stream iterators read the buffer directly and leave the stream's state
                // alone, so f tells here whether the file was opened. If that or the load fails,
                // the step reports 0 and the new record stays in use.
                result = f && fp_load_ammo(c.get(), in) ? 1 : 0;
                fp_set_posture(c.get(), c->posture);
            }
        } else {
            std::fprintf(stderr, "orvax-tool gear: bad step \"%s\"\n", op.c_str());
            status = usage();
            break;
        }
        report(step + " -> " + std::to_string(result), true);
    }
    sound_request_observer = saved_observer;
    gear_sounds_heard = nullptr;
    // Record and body are released by hand so that both are gone before weapons_free runs, the
    // record first because it was given the body.
    c.reset();
    body.reset();
    player_object = nullptr;
    weapons_free();
    return status;
}
