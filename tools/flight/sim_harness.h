#pragma once
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/connect.h"

// The headless simulation harness behind `orvax-tool sim`: a script of directives sets up objects in a
// region, then the frames run the world's dynamics as the game's frame loop runs them, and a trace of
// fixed-format lines shows each object after every N frames. Every area that adds behaviour to the
// world extends this one language: a directive is one entry of the directive table (sim_directives.cpp)
// and a printed field one entry of the field table (sim_fields.cpp).

struct DynamicObject;
struct Group;
struct MovingObject;
struct Region;
struct WorldObject;
class ModelNode;

// One directive: its words and the frame before which it runs (0 = set-up).
struct SimDirective {
    int line = 0;
    int frame = 0;
    std::vector<std::string> words;
};

class SimRun {
  public:
    SimRun() = default;
    SimRun(const SimRun&) = delete;
    SimRun& operator=(const SimRun&) = delete;
    // Takes the objects it made out of their region and frees them.
    ~SimRun();

    // Reads a script; false with `error` naming the line when a directive is unknown or malformed.
    bool Parse(const std::string& text, std::string& error);
    // Whether the script brings its own definitions and classes (then no game directory is needed).
    bool HasInlineData() const { return !definitions_text.empty(); }
    // Makes the script's definitions and classes the game's, through the data builder's readers and
    // writers and the game's own file readers. False with `error` when they do not read.
    bool LoadInlineData(std::string& error);
    // Runs the set-up, the seed and the frames, writing the trace to `out`. False with `error` when a
    // directive cannot be carried out (an unknown name, class or region).
    bool Run(std::FILE* out, std::string& error);
    std::FILE* trace_out = nullptr; // where Run writes, for the directives that print

    // The object of a name, or null.
    DynamicObject* Find(const std::string& name) const;
    // The shot of a name, or null.
    MovingObject* FindShot(const std::string& name) const;
    // The name of an object of the run; "-" for null and "?" for an object the script did not name. An
    // address names the object living there, else the object made last of those that were there.
    std::string NameOf(const void* object) const;
    // An object or shot that a launch (or anything else) put into the world joins the run under a name
    // made from its launcher's: LAUNCHER.N, or new.N without a known launcher.
    void Adopt(MovingObject* object);
    // Adopt for an object the run is known not to hold.
    void AdoptUnknown(MovingObject* object);
    // Adopts every object and shot of the active regions that the run does not know yet.
    void AdoptNew();
    // Whether the object or shot is one the run holds (the same record, not only the same address).
    bool Knows(const MovingObject* object) const;

    // State of the run, read and written by the directives.
    struct Held {
        bool steer = false;
        double steer_at[3] = {};
        bool thrust = false;
        float thrust_value = 0.0f;
        bool walk = false; // `walkto`: the person's walk point is held there
        double walk_at[3] = {};
    };
    struct Named {
        std::string name;
        DynamicObject* object = nullptr; // null once its region's sweep freed it
        const void* address = nullptr;   // where it was, to name it in the calls of its last frame
        bool fleet = false;              // a fleet record: released, not freed
        std::uint32_t serial = 0;        // its identity: a new object may take a freed one's address
        Held held;
        bool engage = false; // `engage`: the straight mover aims it at its target and asks to engage
    };
    struct NamedShot {
        std::string name;
        MovingObject* shot = nullptr; // null once its region's sweep freed it
        const void* address = nullptr;
        std::uint32_t serial = 0;
    };
    // What the player holds over a span of frames (directives `keys`, `axis` and `throttle`).
    struct InputSpan {
        enum Kind { keys, axis, throttle, mouse } kind = keys;
        std::string name; // the object it is for, while that object is the player's
        int from = 1;
        int to = 1;
        int n = 0;     // the axis
        int value = 0; // the axis value or the throttle percent; the mouse x (n its y)
        int buttons = 0; // mouse buttons held: 1 left, 2 right, 4 middle
        std::vector<int> codes;
    };
    std::vector<SimDirective> directives;
    std::vector<InputSpan> inputs;
    std::vector<Named> objects;
    std::vector<NamedShot> shots;
    std::string definitions_text; // the script's `definitions` block, in the form of objdefs.txt
    std::string classes_text;     // its `classes` block, in the form of classes.txt
    int definitions_line = 0;
    int classes_line = 0;
    Region* region = nullptr;
    std::unique_ptr<Region> own_region; // the region of a run without a galaxy
    std::string own_region_name;
    bool straight_mover = false; // `mover straight`: objects only fly along their velocity
    bool fleet_update = false;   // `records`: the fleet records' energy update runs each frame
    bool engine_sound = false;   // `engine_sound`: the player's engine and breathing loops each frame
    bool no_collide = false;     // the command line's --no-collide: the collision pass is switched off
    bool own_commander = false;  // the run made the commander record (`fleet`, `commander`); it goes with the run
    bool own_assets = false;     // the run loaded the ship classes for it
    // The box models the objects and shots collide with, freed with the run.
    struct BoxModel {
        ModelNode* model = nullptr;
        Group* group = nullptr;
    };
    std::vector<BoxModel> box_models;
    int forced_frames = -1;      // the command line's --frames and --frame-ms, over the script's
    int forced_frame_ms = -1;
    int frame_ms = 20;
    int frames = 0;
    bool seeded = false;
    std::uint32_t seed = 0;
    int print_every = 1;
    int precision = 3;
    std::vector<std::string> print_fields;
    std::vector<std::string> quiet_calls; // the kinds of end (kill_object, vanish_object) the trace leaves out
    std::vector<int> waypoint_lists;      // the order lists the run wrote, emptied at its end
    int question = 0;                     // the prompt of the question last asked, 0 none
    int screen = 0;                       // the front-end screen last seen, and its text
    std::string screen_text;
    int frame = 0; // the frame being run, 0 during the set-up
    // The time of the region updates from frame `timed_from_frame` on (the benchmarks' figure, without
    // the harness's own work); nothing is timed while it is below 1.
    int timed_from_frame = 0;
    double region_update_seconds = 0.0;
    std::map<std::string, int> made_names; // the last number given to the objects made from a name

  private:
    bool Execute(const SimDirective& d, std::string& error);
    void Print(std::FILE* out);
    void PrintCalls(std::FILE* out);
    bool Quiet(const std::string& name) const;
    // Whether ends not yet printed include one the trace shows.
    bool CallsDue() const;
    // Objects the region's sweep removed are freed: their names show them as gone.
    void ForgetSwept();
  public:
    // An object's end as the destruction code tells it, printed with the frame it happened in.
    struct End {
        std::string name; // kill_object or vanish_object
        const void* object = nullptr;
        const void* culprit = nullptr;
        int pods = 0;
        std::string reason;
    };
    std::vector<End> ends;

  private:
    // The particle effects already printed (each effect made is printed once, with what it was made as).
    std::unordered_set<const void*> effects_seen_;
    void NoteEffects();
};

// The text of `orvax-tool sim --help`: the directives and the trace format.
const char* sim_help_text();
// Loads what the harness needs from the game directory in the current folder: the resource sets, the
// class database, the object definitions and the galaxy. False with a message on standard error.
bool sim_load_game_directory();
