// orvax-tool commander-script over the built demo data: the capital ship's rooms, their searches, the
// record's fields and its image.
#include "support/built_game.h"
#include "tools/common/tool_commands.h"

#include "support/run_command.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A test hands a script to Run, which stores it in the game directory and starts the tool on it;
// the checks then read the exit status and the printed text, and Read fetches the files the script
// wrote. The directory belongs to the whole suite, so files outlive the test that made them. That
// is why tests that depend on the captain's log delete save/player.log first, and why scripts that
// need a ship begin with their own class line.
class CommanderScript : public BuiltGameSuite {
  protected:
    // Every call overwrites run.txt, so a script sees nothing of an earlier one except the files
    // that one left behind. Both status and output come back unchecked: some tests expect a
    // failing status and still read the lines printed before the failure.
    static CommandResult Run(const std::string& script)
    {
        // The file must be on disk before the tool starts, because the command line names it
        // relative to the game directory.
        game->write("run.txt", script);
        return run_tool(game->path(), "commander-script run.txt");
    }
    // A file that is not there gives an empty vector, since the iterator of a stream that failed
    // to open is at its end at once. Callers therefore check the size before they index into the
    // bytes.
    static std::vector<std::uint8_t> Read(const std::string& name)
    {
        // Binary mode keeps the bytes as written; the images and records hold numbers whose bytes
        // may look like line ends.
        std::ifstream in(game->path() / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

// Only the end of the line is anchored: the text must be followed by a newline but may begin in
// the middle of a line. "free 5" would be met by a line ending in "bay-free 5" as well, so an
// expected text has to be distinctive. Since the search starts at the top each time, the order of
// the expected lines is not checked either.
bool has_line(const std::string& out, const std::string& line)
{
    return out.find(line + "\n") != std::string::npos;
}

} // namespace

TEST_F(CommanderScript, DemoShipRoomsLinksAndSearches)
{
    // No new-game line is run here, so the ship has rooms and systems but no people, which is why
    // kill-everyone reports 0. The two power lines must come before rooms, because the listing
    // shows the rooms with the power as it stands at that moment.
    const CommandResult r = Run("# the demo carrier\n"
                                "class KSTRIDER.3D\n"
                                "# life support without power\n"
                                "set power 1 0\n"
                                "set power 2 0\n"
                                "rooms\n"
                                "next-hop 3 17\n"
                                "find-room 3 17\n"
                                "find-room 3 57\n"
                                "next-hop 0 3\n"
                                "kill-everyone 3 3\n"
                                "write-image commander.img\n");
    // ASSERT ends the test here, as a script that stopped early would only make each line check
    // below fail with the same output.
    ASSERT_EQ(r.status, 0) << r.out;
    // rfind with position 0 can match only at the very start, so this is a prefix test. The script
    // opens with a comment line, so it also shows that comment lines print nothing.
    EXPECT_EQ(r.out.rfind("class KSTRIDER.3D \"Kavrenstrider\" fighters 4 shuttles 2 other-craft 0\n", 0), 0u) << r.out;
    // The searches follow from the links listed above them. Room 3 links to 2 alone, so the first
    // step from 3 towards 17 has to be 2. Room 57 has no links, so the search for it ends in
    // "none", and so does a search that starts from 0.
    for (const char* line : {
             "room 3 \"BRIDGE\" capacity 50 flags 0x0000 links 2 systems 1 0 2 3 4",
             "room 4 \"DECK 1 MID CORRIDOR\" capacity 200 flags 0x0000 links 2 5 6 7 systems 5",
             "room 32 \"FLIGHT DECK\" capacity 200 flags 0x0080 links 31 33 34 35 36 systems 55 32 33",
             "room 37 \"FC BAY 5\" capacity 15 flags 0x0000 links systems 38",
             // the demo class lacks the fitness center
             "room 52 \"SDECK AFT CORRIDOR\" capacity 200 flags 0x0000 links 50 53 54 55 56 58 1 systems 56 59",
             "room 57 \"FITNESS CENTER\" capacity 25 flags 0x0008 links systems",
             "room 62 \"FC 4\" capacity 2 flags 0x0004 links 36 systems", // its life support works
             "room 108 \"SPACE\" capacity 0 flags 0x0004 links systems",
             "next-hop 3 17 2 \"DECK 1 FORE CORRIDOR\"",
             "find-room 3 17 17 \"MEDIBAY\"",
             "find-room 3 57 none",
             "next-hop 0 3 none",
             "kill-everyone 3 3 killed 0",
             "write-image commander.img 75621 bytes",
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    // The tool's own line gives the size it reports; this reads the file back to see that as many
    // bytes reached the disk.
    EXPECT_EQ(Read("commander.img").size(), 75621u);
}

TEST_F(CommanderScript, FieldsReachTheImageAtTheirOffsets)
{
    // The values are picked to tell field widths and byte order apart: 4294967296 is 2^32 and
    // needs more than 32 bits, and -2 has two different bytes when stored in 16 bits. The indexed
    // fields use element 1 and element 15, so a wrong element size would move the value away from
    // the offset tested below.
    const CommandResult r = Run("set race 3\n"
                                "set finances 4294967296\n"
                                "set name Ada Quill\n"
                                "set power 1 40\n"
                                "set drones.deploy_place 15 -2\n"
                                "set experience 150\n"
                                "add-demerits 2\n"
                                "affinity 13 5\n"
                                "affinity 22 0\n"
                                "write-image commander.img\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The whole output is compared, so an extra line, a lost line or a changed order fails too.
    // Echoes put the index in brackets after the array's name: "set power 1 40" comes back as
    // power[1], and "set drones.deploy_place 15 -2" as drones[15].deploy_place.
    EXPECT_EQ(r.out, "set race 3\n"
                     "set finances 4294967296\n"
                     "set name \"Ada Quill\"\n"
                     "set power[1] 40\n"
                     "set drones[15].deploy_place -2\n"
                     "set experience 150\n"
                     "add-demerits 2 demerits 0 experience 150\n" // race 3 is not TERRAN
                     "affinity 13 5 100\n"
                     "affinity 22 0 -1\n"
                     "write-image commander.img 75621 bytes\n");
    const std::vector<std::uint8_t> image = Read("commander.img");
    // The reads below go up to offset 75464 without a bounds check, so a short or absent file has
    // to end the test here.
    ASSERT_EQ(image.size(), 75621u);
    EXPECT_EQ(image[2061], 3);
    // 2^32 as eight bytes, lowest first, is four zeros, a 1 and three zeros. A field cut to four
    // bytes would lose the 1.
    EXPECT_EQ(std::vector<std::uint8_t>(image.begin() + 2083, image.begin() + 2091),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));
    // The name sits at offset 0 and ends with a zero byte; the string constructor reads up to that
    // zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data())), "Ada Quill");
    // Element 1 of an array of two-byte values that starts at 966, so its low byte is at 968.
    EXPECT_EQ(image[966 + 2], 40);
    // Drone records are 45 bytes apart and the field is at byte 43 of a record: 74745 + 15 * 45 +
    // 43 = 75463. As a 16-bit number -2 is 0xfffe, stored low byte first, so 0xfe comes here and
    // 0xff in the next byte.
    EXPECT_EQ(image[74745 + 15 * 45 + 43], 0xfe);
    EXPECT_EQ(image[74745 + 15 * 45 + 44], 0xff);
}

TEST_F(CommanderScript, AFaultyLineEndsTheScript)
{
    // The cases mix unknown commands and fields, absent or malformed arguments, and indexes just
    // past the end: rooms run to 108, people to 236 and systems to 736, so 109, 237 and 737 are
    // the first ones refused. "rooms" is a good command that fails for want of a class line. The
    // limits on people are tried after new-game 0, since without a crew even person 3 is refused.
    const struct {
        const char* line;
    } cases[] = {
        {"fly away"},
        {"rooms"},
        {"set nothing 1"},
        {"set locations 1"},
        {"set power 20 1"},
        {"set stock 5 70000"},
        {"set race"},
        {"next-hop 3"},
        {"next-hop 109 3"},
        {"affinity x 1"},
        {"set systems.state 65 1"},
        {"person 3"}, // no crew yet
        {"new-game 0\nperson 237"},
        {"new-game 0\ninjure 5 256"},
        {"new-game 0\nkill -1"},
        {"new-game x"},
        {"career"},
        {"seed -1"},
        {"crew-minutes -1"},
        {"crew"},
        {"system 737"},
        {"damage-system 3 101"},
        {"begin-repair 3 -1 0"},
        {"repair-step"},
        {"fighter-mission 16 1"},
        {"fill-text -1"},
    };
    for (const auto& c : cases) {
        // The affinity line after each faulty one is a marker: it is valid by itself and echoes
        // its arguments, so its echo in the output would show that the script ran on past the
        // fault.
        const CommandResult r = Run(std::string(c.line) + "\naffinity 3 3\n");
        // Status 2 stands for a script line that cannot be carried out. It differs from the 1 that
        // a refused save file gives in ACareerSavedAndCheckedAndADamagedFileRefused, where the
        // script does go on to its next line.
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(r.out.find("affinity 3 3"), std::string::npos) << c.line << "\n" << r.out;
    }
}

TEST_F(CommanderScript, TheCrewItsPeopleAndTheirRecords)
{
    // The order matters: name and career are set before new-game, which builds person 0 from them,
    // and the people are printed before injure, kill and vacate change them. The two injuries add
    // up: life goes from 100 to 50 and then to 40, while fatigue rises to 50 and then 60.
    const CommandResult r = Run("set name Ada Quill\n"
                                "career 9\n"
                                "class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "person 0\n"
                                "person 17\n"
                                "person 79\n"
                                "person 85\n"
                                "person 236\n"
                                "injure 1 50\n"
                                "injure 1 10\n"
                                "kill 9\n"
                                "vacate 2\n"
                                "vacate 117\n"
                                "vacate 160\n"
                                "person-record 0 p0.rec\n"
                                "person-record 1 p1.rec\n"
                                "person-record 17 p17.rec\n"
                                "person-record 80 p80.rec\n"
                                "person-record 117 p117.rec\n"
                                "person-record 196 p196.rec\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // These are fragments rather than whole lines. A person's line is cut at "ability", whose
    // value is left open for most people, and a second fragment takes up again at "codes".
    // Fragments that are to close a line carry their own newline.
    for (const char* expected : {
             "career 9\n",
             "new-game 0 clock 15914700 scenario \"sfm_R0000\" aboard 57\n",
             "person 0 AlterEgo state 0x0002 life 100 fatigue 0 ability ",
             " codes 744 -1 -1 room 3 target 3 roster 0 record 963 role 0x100b name \"Ada Quill\" model marine_sforce.3d\n",
             " codes 744 -1 -1 room 11 target 30 roster 17 record 952 role 0x1010 name \"Systems Engineer #1\" model "
             "CREW_SENGINEER.3D\n",
             "person 79 InfantryMarine state 0x0002 ",
             " roster 79 record 954 role 0x100a name \"Marine #3\" model MARINE_INFANTRY.3D\n",
             "person 85 EliteForceMarine state 0x0002 ",
             " roster 85 record 954 role 0x1009 name \"Marine #9\" model MARINE_EFORCE.3D\n",
             "person 236 Intruder state 0x0001 ",
             " record 952 role 0x1014 name \"Intruder #40\" model OFFICER_GUEST.3D\n",
             // the changes, each followed by the person
             "person 1 ChiefEngineer state 0x0002 life 50 fatigue 50 ",
             "person 1 ChiefEngineer state 0x0002 life 40 fatigue 60 ",
             "person 9 PilotScorpion state 0x0004 life 0 fatigue 100 ",
             " codes 32767 -1 -1 room -1 target 59 roster 9 record 963 role 0x1008 name \"SCORPION\" ",
             "person 2 FlightOfficer state 0x0001 life 0 fatigue 0 ability 0 codes 32767 ",
             " record 972 role 0x1012 name \"- - -\" model OFFICER_GUEST.3D\n",
             "person 160 Prisoner state 0x0001 ",
             "person-record 0 p0.rec 963 bytes\n",
             "person-record 1 p1.rec 954 bytes\n",
             "person-record 17 p17.rec 952 bytes\n",
             "person-record 80 p80.rec 954 bytes\n",
             "person-record 117 p117.rec 972 bytes\n",
             "person-record 196 p196.rec 952 bytes\n",
         })
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    // The size depends on the kind of person and has to agree with the "record" number in that
    // person's line: 963 for person 0, 954 for officers and marines, 952 for engineers and
    // prisoners, and 972 for guests.
    for (auto [file, size] : {std::pair{"p0.rec", 963u}, {"p1.rec", 954u}, {"p17.rec", 952u}, {"p80.rec", 954u},
                              {"p117.rec", 972u}, {"p196.rec", 952u}})
        EXPECT_EQ(Read(file).size(), size) << file;
    // The vacant guest's record starts with its name.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Read("p117.rec").data()), 5), "- - -") << "p117";
}

// The demo carrier's new career: the record and where everyone stands; a seeded run of the crew's
// minutes repeats itself; a restart.
TEST_F(CommanderScript, NewGameRecordAndRoster)
{
    // The record is printed straight after new-game, before any minute passes. Its clock counts
    // minutes: 15914700 is 11051 whole days of 1440 plus 1260, and 1260 minutes is 21:00, which
    // leaves the 180 minutes to midnight.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "record\n"
                                "roster\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Posts without a holder keep their place in the roster, with room and target -1, so a
    // person's number does not shift when others leave. The extra engineers are listed under their
    // own word, "extra", and do not count as roster lines.
    for (const char* line : {
             "record clock 15914700 \"04/04/3030 21:00\" minutes_to_midnight 180 scenario \"cmdr_R0000\" profile 0 "
             "reactor_output 100 solar_output 0 ship_state 6 tactical_all_clear 1",
             "checklist 164,0,0 183,0,0 200,0,0 273,0,0 310,0,0 355,0,0 444,0,0 482,0,0",
             "power 0 \"solar reactor\" 0",
             "power 3 \"engine\" 10",
             "power 18 \"cloning module\" 0",
             "weapons 269 269 269 269 269 277 277 277 277 277 9999 9999 9999 9999 9999 9999 9999 9999 9999 9999",
             "mines 287 287 287 287 287 288 288 288 288 288",
             "probes 196/6 196/6 197/6 197/6 198/6 198/6 9999/9 9999/9 9999/9 9999/9",
             "roster 0 AlterEgo state 0x0002 room 3 target 3 code 744",
             "roster 1 ChiefEngineer state 0x0002 room 30 target 30 code 744",
             "roster 5 CombatOfficer state 0x0002 room 6 target 6 code 744",
             "roster 6 MedicalOfficer state 0x0002 room 17 target 17 code 744",
             "roster 10 PilotNightwing state 0x0002 room 59 target 59 code 761",
             "roster 11 EmptyPilot state 0x0004 room -1 target -1 code 32767",
             "roster 17 SystemEngineer state 0x0002 room 11 target 30 code 744",
             "roster 27 VacantSystemEngineer state 0x0004 room -1 target -1 code 32767",
             "roster 77 InfantryMarine state 0x0002 room 10 target 6 code 744",
             "roster 87 EliteForceMarine state 0x0002 room 10 target 10 code 32767",
             "roster 117 Guest state 0x0001 room -1 target -1 code 32767",
             "extra 29 SystemEngineer state 0x0002 room 107 target 107 code 32767",
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    int roster_lines = 0;
    // The newline in front ties the word to the start of a line. A match at the very top of the
    // output would be missed, but the class line is printed first. Searching on from p + 1 steps
    // off the newline just found; without it the loop would find the same place for ever.
    for (size_t p = r.out.find("\nroster "); p != std::string::npos; p = r.out.find("\nroster ", p + 1)) ++roster_lines;
    // People 0 to 236, vacant posts included.
    EXPECT_EQ(roster_lines, 237);

    // The seed line has to come before crew-minutes, which draws random numbers. With it, the same
    // script must print the same text twice. The roster at the end puts everyone's room and target
    // into the comparison, so two runs that drift apart in a single person's position fail.
    const std::string run = "class KSTRIDER.3D\nnew-game 0\nseed 5\ncrew-minutes 600\nroster\n";
    const CommandResult first = Run(run);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_TRUE(has_line(first.out, "crew-minutes 600 aboard 57")) << first.out;
    EXPECT_EQ(Run(run).out, first.out);

    // No new-game line here: the 57 people aboard and the starting clock have to be there after
    // default-gamer alone. The name set first must be replaced by the default one, while the
    // assignment of 2 stays.
    const CommandResult restart = Run("set name Ada Quill\n"
                                      "class KSTRIDER.3D\n"
                                      "set assignment 2\n"
                                      "default-gamer\n"
                                      "record\n");
    ASSERT_EQ(restart.status, 0) << restart.out;
    EXPECT_NE(restart.out.find("default-gamer name \"Commander Reyes\" ship \"\" assignment 2 craft-class 0 craft 0 "
                               "carrier 1 instant-action 0 aboard 57\n"),
              std::string::npos)
        << restart.out;
    EXPECT_NE(restart.out.find("record clock 15914700 "), std::string::npos) << restart.out;
}

TEST_F(CommanderScript, RosterTextsPayRankAgeAndRepairCrews)
{
    // Several lines set the stage for the next. A pay counter of 719 is one step short of pay day,
    // so a single pay-step brings it back to 0. The clock has to be set before the engineers are
    // assigned, because the time a repair is due is counted from it.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "roster-texts\n"
                                "set experience 1000\n"
                                "set pay_counter 719\n"
                                "rank\n"
                                "pay-step\n"
                                "set clock 537121\n"
                                "age\n"
                                "set systems.condition 14 40\n"
                                "set systems.damaged_parts 14 0 1\n"
                                "take-parts 14 2 market\n"
                                "set systems.minutes_left 14 90\n"
                                "assign-crew 14 2\n"
                                "repair-minutes 14\n"
                                "assign-crew 739 1\n"
                                "assign-crew 14 0\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Two engineers halve the 90 minutes left: 537121 + 45 = 537166. Taking the crew off again
    // clears the due time but keeps the 90 minutes, so the work can be taken up later. Job 739
    // lies past the last system, 736, and is answered as a deck job instead of a repair.
    for (const char* line : {
             "roster-text 1 \"Tobias Marrow\" duty \"ON-STATION\" medical \"ACTIVE\" colour 0xff55ffff",
             "roster-text 10 \"NIGHTWING\" duty \"FC1 COPILOT\" medical \"ACTIVE\" colour 0xff55ffff",
             "roster-text 11 \"Empty Pilot\" duty \"- - - - -\" medical \"DEAD\" colour 0xff555555",
             "roster-text 17 \"SYSTEM ENG. #1\" duty \"ON-STATION\" medical \"ACTIVE\" colour 0xff55ffff",
             "roster-text 87 \"MARINE #11\" duty \"TROOP QTRS\" medical \"ACTIVE\" colour 0xff55ff55",
             "roster-text 117 \"- - -\" duty \"- - - - -\" medical \"VACANT\" colour 0xffaaaaaa",
             "roster-text 236 \"INTRUDER #40\" duty \"- - - - -\" medical \"VACANT\" colour 0xffaaaaaa",
             "rank 0 \"COMMANDER\" salary 75000",
             "pay-step counter 0 finances 40000",
             "age 26",
             // No unit at the market: the replacement begins nothing.
             "repair 14 state 1 condition 40 target 0 minutes 0 kind 2 engineers 0 spare 0 due 0 parts 1 0 0",
             "repair 14 state 1 condition 40 target 0 minutes 90 kind 2 engineers 2 spare 0 due 537166 parts 1 0 0",
             "repair-minutes 14 537166",
             "deck-job 739 engineers 1",
             "repair 14 state 1 condition 40 target 0 minutes 90 kind 2 engineers 0 spare 0 due 0 parts 1 0 0",
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
}

TEST_F(CommanderScript, SystemsAreDamagedAndRepairedAndCraftTakeMissions)
{
    // The hits add up: 100 - 20 = 80, then 80 - 60 = 20. The repair kind is set before
    // begin-repair, which then works from the condition of 20. The two fill-text calls stand on
    // either side of the limit: 999 held units still read 99%, so the share is cut down and not
    // rounded, and 1000 read FULL.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "system 24\n"
                                "damage-system 24 20\n"
                                "damage-system 24 60\n"
                                "set systems.repair_kind 24 1\n"
                                "begin-repair 24 3 1\n"
                                "repair-step 24\n"
                                "system 736\n"
                                "fighter-mission 2 1\n"
                                "fighter-mission 2 10\n"
                                "set drones.held_items 2 0 5\n"
                                "set drones.held_counts 2 0 999\n"
                                "fill-text 2\n"
                                "set drones.held_counts 2 0 1000\n"
                                "fill-text 2\n");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string system24 = "system 24 definition 24 \"ION-DISRUPTOR ARRAY\" ";
    // The search below puts a newline in front of each text, the reverse of has_line: the start of
    // the line is fixed and the end is open. In the repair, a step adds 60 / 36, about 1.67
    // points, and 20 becomes 21 because the fraction is not shown.
    for (const std::string& line : {
             system24 + "state 1 \"OPERATIONAL\" condition 100 start 0 target 0 from 0 minutes 0 of 0 kind 0 reorder 0 "
                        "progress 0 colour 0xff55ff55 schedule \"NOT SCHEDULED\" room 22 parts 0 0 0",
             // 3 of 4 part units at 1 repair hour: a share of 60 from 20 in 36 minutes
             system24 + "state 2 \"DAMAGED\" condition 20 start 20 target 80 from 20 minutes 36 of 36 kind 1",
             std::string("repair-step 24 working"),
             system24 + "state 2 \"DAMAGED\" condition 21 start 20 target 80 from 20 minutes 35 of 36 kind 1",
             // the last system: other craft 15's hull
             std::string("system 736 definition 106 \"HULL/ARMOR\" state 1 \"OPERATIONAL\" condition 100"),
             std::string("fighter-mission 2 1 \"INTERCEPT\" stores 269 269 269 269 269 269 9999 9999 9999 9999"),
             std::string("fighter-mission 2 10 \"UNKNOWN\" stores 269 269 269 269 269 269 9999 9999 9999 9999"),
             std::string("fill-text 2 \"99% FULL\""),
             std::string("fill-text 2 \"FULL\""),
         })
        EXPECT_NE(r.out.find("\n" + line), std::string::npos) << line << "\n" << r.out;
    // The first hit breaks one of the unit's two parts, the second the other; the unit needs work.
    EXPECT_NE(r.out.find(system24 +
                         "state 2 \"DAMAGED\" condition 80 start 0 target 0 from 0 minutes 0 of 0 kind 0 "
                         "reorder 0 progress 0 colour 0xffffff00 schedule \"NOT SCHEDULED\" room 22 parts 1 "),
              std::string::npos)
        << r.out;
    // Start and target are still 0 here, so this is the unit between the second hit and
    // begin-repair; once the repair has begun, the same condition of 20 is printed with start 20
    // and target 80.
    EXPECT_NE(r.out.find("condition 20 start 0 target 0 from 0 minutes 0 of 0 kind 0 reorder 0 progress 0 colour "
                         "0xffffff00 schedule \"NOT SCHEDULED\" room 22 parts 1 1 1\n"),
              std::string::npos)
        << r.out;
}

// The demo carrier's stores and power: bay space by class, counted fuel, the transfer list, a weapon
// slot reloaded from the stores, and allotments switched off and on with their reports.
TEST_F(CommanderScript, StoresAndPower)
{
    // No new game is started, so the bays are empty and the stores count from 0. Item 71 stops at
    // 5000: of 6000 offered, 1000 come back as excess. Three units of item 6 at size 5 make a
    // transfer load of 15, and the commit adds them to the 100 in the stores and clears the list.
    const CommandResult stores = Run("class KSTRIDER.3D\n"
                                     "bays\n"
                                     "add-items 6 100\n"
                                     "add-items 71 6000\n"
                                     "transfer 6 3\n"
                                     "commit-transfer\n"
                                     "item 6\n");
    ASSERT_EQ(stores.status, 0) << stores.out;
    for (const char* line : {
             "bays 3000 3000 800 800 reserve 1500 transfer-load 0 cargo-value 0",
             "add-items 6 100 excess 0 count 100",
             "add-items 71 6000 excess 1000 count 5000",
             "transfer 6 3 taken 3 listed 3 load 15",
             "commit-transfer load 0",
             "item 6 count 103 reserve 0 listed 0 bay 0 used 0 size 5",
         })
        EXPECT_TRUE(has_line(stores.out, line)) << line << "\n" << stores.out;

    // One unit of item 270 is added, and the slot is reloaded twice. The first reload takes that
    // unit and the count falls to 0; the second finds none, and the slot drops from 270 to 9999.
    // The power listing has to come before the two allocate lines, which change the spare units.
    const CommandResult power = Run("class KSTRIDER.3D\n"
                                    "new-game 0\n"
                                    "on-station 5 80\n"
                                    "on-station 1 80\n"
                                    "on-station 8 80\n"
                                    "bays\n"
                                    "add-items 270 1\n"
                                    "set weapon_slot_item 0 270\n"
                                    "reload-slot 0\n"
                                    "reload-slot 0\n"
                                    "power\n"
                                    "set reactor_output 100\n"
                                    "allocate 7 -2\n"
                                    "allocate 7 1\n");
    ASSERT_EQ(power.status, 0) << power.out;
    // Spare power can be followed through the lines: 1 unit is spare at first, switching slot 7
    // off gives back 6 and makes 7, and switching it on again takes 5 and leaves 2. It does not
    // return to the 6 it had. Each allocate is preceded by its report.
    for (const char* line : {
             // the new game's stores fit the bays
             "bays 230 2780 120 800 reserve 1500 transfer-load 0 cargo-value 867500",
             "add-items 270 1 excess 0 count 1",
             "reload-slot 0 item 270 count 0",
             "reload-slot 0 item 9999 count 0",
             // the new game's allotments: the most, the engine half, the cloning module none
             "slot 3 \"engine\" minimum 5 maximum 20 power 10",
             "slot 18 \"cloning module\" minimum 3 maximum 5 power 0",
             "power reactor 100 reserve 0 output 100 in-use 99 spare 1 required 73 maximum 114",
             "report 8 231",
             "allocate 7 -2 power 0 spare 7",
             "report 8 248",
             "allocate 7 1 power 5 spare 2",
         })
        EXPECT_TRUE(has_line(power.out, line)) << line << "\n" << power.out;
}

// Launch control on the demo carrier: a fighter launched, docked, readied over the minutes by two
// engineers, launched again, its crew ejected and picked up; a shuttle launched and docked with its
// crew, hit in the hull, a drone collecting, picked up, hit and lost.
TEST_F(CommanderScript, LaunchControlRunsFightersShuttlesAndDrones)
{
    // The first launch is tried before anyone sits in the fighter, so that it is refused; persons
    // 9 and 10 are then given their seats. The third is tried while the fighter is out. The
    // shuttle goes the same way with person 77. Its carried drone is set to 99, the value a
    // shuttle without a drone shows, so that it has room when drone 0 is picked up.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "on-station 5 60\n"
                                "on-station 8 60\n"
                                "on-station 37 0\n"
                                "on-station 38 0\n"
                                "launch-fighter 1\n"
                                "locate 9 746\n"
                                "enter 9 60\n"
                                "locate 10 762\n"
                                "enter 10 60\n"
                                "launch-fighter 1\n"
                                "launch-fighter 1\n"
                                "recover-fighter 1\n"
                                "craft-minutes 7\n"
                                "fighter 1\n"
                                "craft-minutes 1\n"
                                "fighter 1\n"
                                "launch-fighter 1\n"
                                "eject 1\n"
                                "pod 1\n"
                                "person 9\n"
                                "launch-shuttle 0\n"
                                "locate 77 842\n"
                                "enter 77 75\n"
                                "launch-shuttle 0\n"
                                "recover-shuttle 0\n"
                                "set shuttles.cargo 0 10 50\n"
                                "damage-shuttle 0 11 30\n"
                                "set shuttles.carried_drone 0 99\n"
                                "set drones.state 0 10\n"
                                "set drones.deploy_place 0 3\n"
                                "craft-minutes 3\n"
                                "drone 0\n"
                                "pick-up-drone 0 0\n"
                                "pick-up-oc 0 1\n"
                                "damage-drone 1 85\n"
                                "damage-drone 1 90\n"
                                "shuttle 1\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Many texts span several lines, which ties a command's reports to the place right after it.
    // Readying takes 15 units of work and two engineers do 2 a minute: the time shown is 15914700
    // + 15 / 2 in whole minutes, 15914707, but after 7 minutes 1 unit is left, so the fighter is
    // ready after the eighth, when its readiers are set free as 255.
    const char* const expected[] = {
        "launch-fighter 1 refused \"FC 2 IS MISSING PILOT(S)\"\n",
        "launch-fighter 1 done\nreport 8 201\n"
        "fighter 1 state 10 charge 100 ready 0 bay -1 pilot 0 copilot 1 readiers 255 255 readiness 0\n",
        "launch-fighter 1 refused \"FC 2 IS ALREADY DEPLOYED\"\n",
        "recover-fighter 1 done\nreport 8 203\nreport 5 274\nreport 5 293\n"
        "fighter 1 state 7 charge 100 ready 15 bay 1 pilot 0 copilot 1 readiers 3 4 readiness 15914707\n",
        "craft-minutes 7\nfighter 1 state 7 charge 100 ready 1 bay 1",
        "craft-minutes 1\nfighter 1 state 6 charge 100 ready -1 bay 1 pilot 0 copilot 1 readiers 255 255",
        "report 8 204\nfighter 1 state 13 ",
        "report 8 205\nfighter 1 state 3 ",
        "codes 32767 -1 -1 room 32 target 9 roster 9",
        "launch-shuttle 0 refused \"SHUTTLE 1 HAS NO CREW ON BOARD\"\n",
        "launch-shuttle 0 done\nreport 8 211\nshuttle 0 state 10 charge 100 order \"NONE\" oc 99 drone 0 space 1495 "
        "people 77\n",
        "recover-shuttle 0 done\nreport 8 213\nshuttle 0 state 6 ",
        "damage-shuttle 0 11 30 condition 70 cargo 10:43\n",
        "drone 0 state 10 condition 100 place 3 held 46:6 82:8 \"SPACE - 1% FULL\"\n",
        "pick-up-drone 0 0 result 0\nreport 1 446\ndrone 0 state 6 condition 100 place 0 held 46:6 82:8 \"LOADED ON SHUTTLE 1\"\n",
        "pick-up-oc 0 1 result 1\noc 0 state 6 \"AVAILABLE\"\n",
        "drone 1 state 6 condition 15 place 0 held \"LOADED ON SHUTTLE 2\"\n",
        "drone 1 state 3 condition 15 place 0 held \"DESTROYED\"\n"
        "shuttle 1 state 6 charge 100 order \"NONE\" oc 99 drone 99 space 1500 people\n",
    };
    // Each text is looked for in the whole output, so lines follow in the fixed order only within
    // one text, not from one text to the next.
    for (const char* text : expected) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
}

// The capital ship's readiness on the demo carrier: the quick-jump drive with one able officer of two,
// the jump cost by the drive upgrades, the boost cost against the charge, and the random weapon's
// first failing check.
TEST_F(CommanderScript, ReadinessJumpCostAndBoost)
{
    // The two boost lines test the edge: a charge of 21000 just covers the cost, one unit less
    // gives cost 0. Before "ready", officers, stock and reactor output are all put in order and
    // then slot 7 alone loses its power, so that power is the check that fails and is spoken of.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "on-station 2 30\n"
                                "on-station 4 50\n"
                                "set stock 441 1\n"
                                "jump-cost 6 0\n"
                                "set stock 441 0\n"
                                "jump-cost\n"
                                "boost 4 21000\n"
                                "boost 4 20999\n"
                                "on-station 1 100\n"
                                "on-station 7 100\n"
                                "on-station 8 100\n"
                                "set stock 438 1\n"
                                "set stock 439 1\n"
                                "set reactor_output 100\n"
                                "allocate 7 -2\n"
                                "ready\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Item 441 in stock makes the difference between the two jumps: with it the quick jump works
    // and costs 10, without it the full 25 is charged.
    for (const char* line : {
             "jump-cost 25 quick-jump 1 cost 10",
             "jump-cost 25 quick-jump 0 cost 25",
             "boost 4 21000 cost 21000",
             "boost 4 20999 cost 0",
             "said WEAPONS SYSTEMS NEEDS MORE POWER",
             "random-weapon 0",
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    // The inner search finds the first "said " and the outer one starts a character later, so a
    // hit would be a second message. That there is a first one is checked by the loop above.
    EXPECT_EQ(r.out.find("said ", r.out.find("said ") + 1), std::string::npos) << r.out; // said once
}

// Crew messages and reports through the script: a message queued with its display time, a question
// answered, a report drained into the messages and the history.
TEST_F(CommanderScript, MessagesQuestionsAndReports)
{
    // The report is queued after the first step and drained by its own command, so the counts can
    // be read at each stage: 1 queued, then 1 drained and 0 left. The answer and history lines are
    // held only to the exit status; what they print is not compared.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "message 0 500 0 Hello there\n"
                                "message 0 0 7 Launch now?\n"
                                "step 1\n"
                                "report 0 412\n"
                                "drain\n"
                                "step 40\n"
                                "answer\n"
                                "history\n");
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* line : {
             "message queue 0 speaker 0 phase 4 display_ms 3750 line -1 portrait -1 prompt 0 flags 0 \"Hello there\"",
             "report 0 412 queued 1",
             "drained 1 left 0",
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
}

// A hit that leaves the reactor core at 40: deck 2 at the next watch, then decks 1, 0 and 3 every half
// hour, the leak counter stopping at 100.
TEST_F(CommanderScript, LeakingCoreContaminatesTheDecksInTurn)
{
    // A hit of 60 leaves system 54 at 40. The hundred minutes then run from 15914701 to 15914800,
    // just enough for all four decks and for the counter to reach 100.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "hit 54 60\n"
                                "minutes 100\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, "hit 54 60 condition 40 state 2 level 3")) << r.out;
    // The counter goes up by one a minute, and a further deck falls at counts 31, 61 and 91. The
    // lines for 15914730 and 15914731 stand on both sides of such a step. Decks are printed in
    // rising order, not in the order they were reached: 2, then 1, makes "1 2".
    for (const char* line : {
             "minute 15914701 decks 2 condition 3 core-leak 1 cargo-leak 0",
             "minute 15914730 decks 2 condition 3 core-leak 30 cargo-leak 0",
             "minute 15914731 decks 1 2 condition 3 core-leak 31 cargo-leak 0",
             "minute 15914761 decks 0 1 2 condition 3 core-leak 61 cargo-leak 0",
             "minute 15914791 decks 0 1 2 3 condition 3 core-leak 91 cargo-leak 0",
             "minute 15914800 decks 0 1 2 3 condition 3 core-leak 100 cargo-leak 0",
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
}

TEST_F(CommanderScript, PhaseStepsHitsDecksAndDuties)
{
    // The last line is meant to fail: hit takes the ship's own systems, 0 to 64, and 65 is the
    // first past them. It stands at the end so that all other commands have run by then.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "phase-step\n"
                                "phase-step\n"
                                "hit 64 70\n"
                                "clear-deck 3\n"
                                "duties\n"
                                "hit 65 10\n");
    // EXPECT lets the test go on, since the output printed before the failing line is still there
    // to be checked.
    EXPECT_NE(r.status, 0);
    // Both phase steps show 15914701: the clock moves on in the first of the two phases and stands
    // still in the second.
    EXPECT_TRUE(has_line(r.out, "phase-step 0 answer 0 clock 15914701")) << r.out;
    EXPECT_TRUE(has_line(r.out, "phase-step 1 answer 0 clock 15914701")) << r.out;
    EXPECT_TRUE(has_line(r.out, "hit 64 70 condition 30 state 2 level 3")) << r.out;
    EXPECT_TRUE(has_line(r.out, "clear-deck 3 decks none condition 2")) << r.out;
    EXPECT_TRUE(has_line(r.out, "duties")) << r.out; // the last line, a system out of range, fails
}

// Three seeded days with scripted hits against the stored trace of reports and hits.
TEST_F(CommanderScript, ThreeDaysAboardMatchTheStoredTrace)
{
    // The script and its trace are read from the source tree, not from the game directory. A file
    // that cannot be opened gives an empty string, which the check of the trace further down
    // relies on.
    auto source = [](const char* name) {
        std::ifstream file(std::string(ORVAX_SOURCE_DIR) + "/tests/tools/commander/" + name);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    };
    const CommandResult r = Run(source("ship_days.script"));
    // Three days print a great deal, so a failure shows just the last 2000 characters, where the
    // script stopped. The condition keeps the start position from going below zero when the output
    // is shorter.
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    std::istringstream out(r.out);
    std::string got;
    // Keeps the lines of the kinds the trace holds and drops the rest. Of the minute lines one is
    // kept, the last: 15914700 + 3 * 1440 = 15919020, the state after three full days. A change to
    // this filter needs a new trace, since the two are compared as whole texts. getline takes the
    // newline off, so it is put back.
    for (std::string line; std::getline(out, line);)
        if (line.rfind("R ", 0) == 0 || line.rfind("hit ", 0) == 0 || line.rfind("answer ", 0) == 0 ||
            line.rfind("clear-deck ", 0) == 0 || line.rfind("report ", 0) == 0 ||
            line.rfind("minute 15919020 ", 0) == 0)
            got += line + "\n";
    const std::string want = source("ship_days.trace");
    // An empty trace would equal an empty result and let the test pass with nothing compared, for
    // example when neither file could be opened.
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got, want);
}

TEST_F(CommanderScript, PlaceNamesAndSeededMarkets)
{
    // nav-name works before a class is loaded, so it comes first. The seed precedes new-game and
    // the restock, whose markets are drawn at random, so a second run of the same text has to
    // print the same markets.
    const std::string script = "nav-name 110 999\n"
                               "seed 4\n"
                               "class KSTRIDER.3D\n"
                               "new-game 0\n"
                               "markets\n"
                               "restock 0\n";
    const CommandResult first = Run(script);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_TRUE(has_line(first.out, "110 VELAN")) << first.out;
    // A number that no place on the chart has is named SPACE instead of being refused.
    EXPECT_TRUE(has_line(first.out, "999 SPACE")) << first.out;
    EXPECT_NE(first.out.find("market 0 \""), std::string::npos) << first.out;
    EXPECT_EQ(Run(script).out, first.out);
    EXPECT_NE(Run("markets 9999\n").status, 0);
}

TEST_F(CommanderScript, ACareerSavedAndCheckedAndADamagedFileRefused)
{
    // The career starts without a captain's log: one an earlier script of the suite wrote is not its own.
    std::filesystem::remove(game->path() / "save" / "player.log");
    // check-save reads the file that save 3 has just written, and load 3 takes it up again in the
    // same script. Slot 3 becomes save/player3.sgd, the path the second half of the test damages.
    const CommandResult saved = Run("class KSTRIDER.3D\n"
                                    "new-game 3\n"
                                    "seed 7\n"
                                    "crew-minutes 60\n"
                                    "save 3\n"
                                    "check-save save/player3.sgd\n"
                                    "load 3\n");
    ASSERT_EQ(saved.status, 0) << saved.out;
    EXPECT_TRUE(has_line(saved.out, "save 3 0")) << saved.out;
    EXPECT_NE(saved.out.find("check-save save/player3.sgd tag 0x"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find(" label \"AUTOSAVE\"\n"), std::string::npos) << saved.out;
    EXPECT_NE(saved.out.find("rooms 109 "), std::string::npos) << saved.out;
    // 247 people are the 237 of the roster and the 10 extra engineers. The log has 0 lines because
    // its file was deleted before the run.
    EXPECT_NE(saved.out.find(" people 247 markets 6 log-lines 0 world 0 bytes\n"), std::string::npos) << saved.out;
    EXPECT_TRUE(has_line(saved.out, "load 3 0")) << saved.out;

    std::vector<std::uint8_t> file = Read("save/player3.sgd");
    // Guards the change to byte 500 below against a short or absent file.
    ASSERT_GT(file.size(), 1000u);
    // Turns over a single bit and keeps the length, so a check of the size alone would not notice
    // it.
    file[500] ^= 0x10;
    // The string is built from the two ends of the vector, so zero bytes inside the file are kept
    // and do not cut it short.
    game->write("save/player3.sgd", std::string(file.begin(), file.end()));
    const CommandResult refused = Run("check-save save/player3.sgd\nload 3\n");
    // A refused file does not end the script: the load after the refused check still runs and
    // prints its own refusal. The status is 1 and not the 2 of a faulty script line.
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_TRUE(has_line(refused.out, "check-save save/player3.sgd refused: authenticity verification failed"))
        << refused.out;
    EXPECT_TRUE(has_line(refused.out, "load 3 1 refused: authenticity verification failed")) << refused.out;
}

TEST_F(CommanderScript, PersonalGearAndTheShipsFuelFromItsClass)
{
    // The demo carrier starts 1000, 50 and 200 units of reactor, cloak and shield fuel (items 71, 58, 67)
    // and excludes items 430 and 431; the COMMANDER profile carries medical packs, rations, the M310
    // pistol with four clips, the jetpack and light armour.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "add-items 71 -300\n"
                                "add-items 58 -50\n"
                                "add-items 430 5\n"
                                "equip-commander 0 1\n"
                                "kit 0\n"
                                "item 71\n"
                                "item 58\n"
                                "item 67\n"
                                "item 430\n"
                                "gear-list 9\n"
                                "equip-commander 4 0\n"
                                "kit 0\n"
                                "item 71\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The first equip-commander has its flag set and undoes the three changes made just before:
    // item 71 returns from 700 to 1000, item 58 from 0 to 50, and item 430, which the class
    // excludes, from 5 to 0. A kit line lists item and count, so 309:4 is the four clips.
    for (const char* line : {
             "equip-commander 0 \"COMMANDER\" \"PROFILE 1\"",
             "kit 0 25:2 26:2 293:1 295:1 296:1 300:1 309:4 319:1",
             "item 71 count 1000 reserve 0 listed 0 bay 5 used 5 size 5",
             "item 58 count 50 reserve 0 listed 0 bay 5 used 5 size 5",
             "item 67 count 200 reserve 0 listed 0 bay 5 used 5 size 5",
             "item 430 count 0 reserve 0 listed 0 bay 0 used 0 size 5",
             "gear-list 9 \"SPACE FORCE MARINE\" \"PROFILE 1\" \"PROFILE 2\"",
             // No gear career for ELITE FORCE MARINE: no personal gear, and without the flag the stores stay.
             "equip-commander 4 none",
             "kit 0",
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    // Item 71 is printed twice, and has_line is content with one good line. This catches the other
    // one, should either print show the reduced count. The echo of add-items has other words
    // between item and count and cannot match.
    EXPECT_EQ(r.out.find("item 71 count 700"), std::string::npos) << r.out;
}

TEST_F(CommanderScript, ShipComputersSelectionCraftBaysTabsAndPower)
{
    // The select line decides what bay-capacity speaks of: first shuttle 1, then the ship itself.
    // Player craft class goes back to 0 before the power lines, which work on the ship. The
    // refused select comes last so that everything before it has been printed.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "select 2 1\n"
                                "craft 1 2\n"
                                "craft 4 5\n"
                                "bay-capacity\n"
                                "select 0 -1\n"
                                "bay-capacity\n"
                                "set dock_location Nowhere\n"
                                "friendly-base\n"
                                "set race 2\n"
                                "friendly-base\n"
                                "set shuttles.state 0 3\n"
                                "craft 2 0\n"
                                "logistix-tabs\n"
                                "set player_craft_class 1\n"
                                "logistix-tabs\n"
                                "set player_craft_class 0\n"
                                "power-levels\n"
                                "power-click 3 up\n"
                                "power-click 3 up\n"
                                "power-click 3 down\n"
                                "power-click 0 up\n"
                                "power-click 19 down\n"
                                "select 9 0\n");
    EXPECT_EQ(r.status, 2) << "the last line's kind is refused";
    // The system numbers show the layout: fighters start at 65 with 16 systems each, so fighter 2
    // has 97..112, and shuttles start at 321 with 12 each. The engine's clicks follow the spare
    // power: 10 with 1 spare goes to 11 with 0, a second click up finds nothing to take, and the
    // click down gives 10 with 1 spare again.
    for (const char* line : {
             "selection 2 1",
             "craft 1 2 label \"FC  3\" short \"FC3\" systems 97..112 count 4 destroyed 0 deployed 0 available 1 "
             "present 1 workable 1",
             "craft 4 5 label \"TP \" short \"TP\" systems - count 0 destroyed 0 deployed 0 available 1 present 1 "
             "workable 1",
             "bays 1500 1000 0 0", // the demo's second shuttle carries a drone
             "bays 3000 3000 800 800",
             "friendly 0",
             "friendly 1",
             "craft 2 0 label \"SC  1\" short \"SC1\" systems 321..332 count 2 destroyed 1 deployed 0 available 0 "
             "present 0 workable 0",
             "tabs 1 2 3 button -",
             "tabs 1 button 430 108",
             "\"AVAILABLE POWER UNITS\" 1 FFAA0000",
             "\"IRIDIUM\" 50 FFFFFF00",
             "slot 3 value 11 spare 0",
             "slot 3 value 10 spare 1",
             "slot 0 value 0 spare 1",
             "slot 19 value 0 spare 1",
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
}

TEST_F(CommanderScript, LogistixCraftPageListsEngineersAndBaseWork)
{
    // A list row maps to an offset, and the system number is the offset plus 24. Leaving out the
    // twelve bays makes the offset jump from 13 to 26 between two rows, so rows and offsets must
    // not be mixed up. A page holds 18 rows. The refit finds shuttle 1 with nothing to repair: its
    // systems 333 to 344 add no minutes to the 90 pending, and its charge goes from 30 to 100.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "select 0 2\n"
                                "system-list\n"
                                "system-list 1\n"
                                "set systems.condition 52 40\n"
                                "assign-crew 52 1\n"
                                "assign-crew 738 1\n"
                                "engineering\n"
                                "set finances 100\n"
                                "base-work 52\n"
                                "set player_craft_class 2\n"
                                "set player_craft_index 1\n"
                                "set shuttles.charge 1 30\n"
                                "refit\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Deck 3 of the four-fighter carrier: FC BAY 5..16 are left out, so page 0 ends at S/REACTOR and
    // page 1 holds the last two systems with only the up arrow.
    for (const char* line : {"row 13 offset 13 system 37 \"FC BAY 4\" 100% FF55FF55",
                             "row 14 offset 26 system 50 \"N/REACTOR COOLING SYSTEM\" 100% FF55FF55",
                             "row 17 offset 29 system 53 \"S/REACTOR\" 100% FF55FF55", "down",
                             "row 0 offset 30 system 54 \"N/REACTOR CORE\" 100% FF55FF55",
                             "row 1 offset 31 system 55 \"FLIGHT DECK\" 100% FF55FF55", "up",
                             "1) DECK 3 ENGINE", "2) CLEARING RADIATION FROM DECK 1", "10) AVAILABLE",
                             "arrows up 1 down 0",
                             // The cost above the balance leaves it at 0.
                             "system 52 condition 100 state 1 minutes 90 cost 1500 finances 0 pending 90",
                             "system 333 condition 100 state 1 minutes 0 cost 0 finances 0 pending 90",
                             "system 344 condition 100 state 1 minutes 0 cost 0 finances 0 pending 90", "charge 100"})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
}

TEST_F(CommanderScript, TradcomDocksTradesRecruitsInformsAndInspects)
{
    // The test counts the violations in the printed log, so entries left by an earlier script
    // would spoil the count.
    std::filesystem::remove(game->path() / "save" / "player.log");
    // The money can be followed line by line: 100 buys one unit at 100 and leaves 0, so the second
    // purchase is refused; the sale brings 98. Recruits then cost 10 each: 88 and 78. The first
    // attempt to recruit fails because no post is free, which is why persons 77 and 78 are vacated
    // before the later ones.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "dock TARSIS DOCK\n"
                                "dock GALCOMHQ\n"
                                "set finances 100\n"
                                "market-set 0 5 100\n"
                                "market-spread 0\n"
                                "trade-buy 0\n"
                                "trade-buy 0\n"
                                "trade-sell 0\n"
                                "market-spread 1\n"
                                "sell-factor 0\n"
                                "item-details 0\n"
                                "info-page\n"
                                "market-set 458 3 10\n"
                                "trade-buy 458\n"
                                "trade-sell 458\n"
                                "vacate 77\n"
                                "trade-buy 458\n"
                                "person 77\n"
                                "set player_craft_class 2\n"
                                "set player_craft_index 1\n"
                                "vacate 78\n"
                                "trade-buy 458\n"
                                "person 78\n"
                                "set player_craft_class 0\n"
                                "set race 2\n"
                                "set stock 420 3\n"
                                "set stock 425 1\n"
                                "log-day\n"
                                "inspect\n"
                                "inspect\n"
                                "log\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // Stock and finances move together: a purchase takes one from the market's stock, a sale puts
    // it back. Three units of item 420 and one of item 425 give a count of 2, the number of kinds
    // and not of units, and the second inspection finds 0 because the first has taken them.
    for (const char* line : {
             // Each dock of the chart has its market and region: the upper-cased report code is the chart's
             // name.
             "dock \"TARSIS DOCK\" market 0 region \"TARSIS\"", "dock \"GALCOMHQ\" market 3 region \"EARTH\"",
             // Water, sale class 0, sells for 98 of 100 at spread 0.
             "traded finances 0 stock 4 held 1", "Insufficient funds for purchase", "traded finances 98 stock 5 held 0",
             "factor 0.9500", "\"Base Buys/Sells:\" \"95/100\"", "\"Storage Loc:\" \"Cargo Bay 1\"",
             "\"Planet:\" \"EARTH\"", "\"Type:\" \"Biological\"", "\"Weather:\" \"Moderate\"", "\"Temperature:\" \"Temperate\"",
             "\"S/Station:\" \"GALCOMHQ\"", "\"Infl. Level:\" \"10%\"",
             "\"Sec. Level:\" \"Legal\"", "No vacancies at that position", "Personnel can only be recruited",
             "traded finances 88 stock 2 held 20",
             // Recruits aboard go home off duty; in shuttle 2 they take its cabin and seat code.
             "person 77 InfantryMarine state 0x0002 life 100 fatigue 0 ability 16 codes 32767 -1 -1 room 10 target "
             "10 roster 77 record 954 role 0x100a name \"Marine #1\" model MARINE_INFANTRY.3D",
             "traded finances 78 stock 1 held 20", "counts 2 demerits 0", "counts 0 demerits 0"})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    // Person 77's seat in the first shuttle, in the launch test, is code 842 in room 75; the
    // second shuttle's is one higher in both.
    EXPECT_NE(r.out.find("codes 843 -1 -1 room 76 target 76 roster 78"), std::string::npos) << r.out;
    // The doubled backslash makes this a backslash and a 0 as two printed characters. They stand
    // where the log's records end, so the match covers a whole record and not a part of a longer
    // text.
    EXPECT_NE(r.out.find("\\0    VIOLATION : ILLEGAL ITEMS DETECTED IN CARGO BAY\\0"), std::string::npos) << r.out;
    std::size_t violations = 0;
    // The search result is stored in the loop's own counter, and ++at moves past the hit; without
    // that step the same place would be found again without end.
    for (std::size_t at = 0; (at = r.out.find("VIOLATION :", at)) != std::string::npos; ++at) ++violations;
    EXPECT_EQ(violations, 1u) << "a clean second inspection writes nothing";
}

// A career saved while docked trades on after the load at the market it left, with the prices it left.
TEST_F(CommanderScript, ALoadedDockedCareerTradesAtItsMarketAsStored)
{
    // The price of 777 is set before the save, so it has to come back with the load. Spread and
    // finances are set after the load, which would otherwise replace them. 1000 - 777 = 223 shows
    // the stored price at work, and the stock falls from 5 to 4.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "dock TARSIS DOCK\n"
                                "market-set 0 5 777\n"
                                "save 0\n"
                                "load 0\n"
                                "market-spread 0\n"
                                "set finances 1000\n"
                                "trade-buy 0\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, "load 0 0")) << r.out;
    EXPECT_TRUE(has_line(r.out, "traded finances 223 stock 4 held 1")) << "the stored price, not one worked out anew\n"
                                                                        << r.out;
}

TEST_F(CommanderScript, LogistixRepairOrdersCargoPodAndWeaponLoading)
{
    // The two crew lines move one engineer to the job and back, and the two numbers printed always
    // make 10. For the weapons, slot 0 of the fighter starts with item 260 and slot 1 empty:
    // loading fills slot 1, and unloading takes from slot 0, the first slot that holds the item,
    // so 260 is left in slot 1.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "select 0 2\n"
                                "damage-system 52 60\n"
                                "repair-options 52\n"
                                "work-order 52 1\n"
                                "repair-crew 52 +1\n"
                                "repair-crew 52 -1\n"
                                "set stock 6 20\n"
                                "pod 6 all\n"
                                "pod 6 down\n"
                                "pod-discard\n"
                                "cargo-count 6\n"
                                "set player_craft_class 1\n"
                                "set player_craft_index 0\n"
                                "set fighters.stores 0 0 260\n"
                                "set fighters.stores 0 1 9999\n"
                                "bay-free 0\n"
                                "load-weapon 260 up\n"
                                "load-weapon 260 down\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The damaged ENGINE: its fitted upgrade is not aboard (no replacement), one armour repair unit is.
    for (const char* line :
         {"repair 1 replace 0 variants 0", "component 0 item 364 \"ION DRIVE MK2\" need 1 stock 0 FFAA0000",
          "component 2 item 96 \"ARMOR REPAIR UNIT\" need 1 stock 10 FFFFFF00", "engineers 0 10", "engineers 1 9",
          // Food rations take 5 units each: all 20 go into the pod, one comes back; discarding loses the rest.
          "moved 20 quantity 20 stores 0 pod-load 100", "moved -1 quantity 19 stores 1 pod-load 95", "pod-load 0",
          "count 1", "free 5", "quantity 2 slots 260 260 269 269 277 277 9999 9999 9999 9999",
          "quantity 1 slots 9999 260 269 269 277 277 9999 9999 9999 9999"})
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
    // An order with an engineer on it is scheduled, and it is suspended once the engineer is taken
    // off; both texts must show up during the script.
    EXPECT_NE(r.out.find("schedule \"SCHEDULED\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("schedule \"SUSPENDED\""), std::string::npos) << r.out;
}

TEST_F(CommanderScript, NavitronPicksAndCommlinkBulletins)
{
    // The first log-load has to find an empty log and the last one exactly the entries of this
    // script.
    std::filesystem::remove(game->path() / "save" / "player.log");
    // The new game's navigation officer is weak: seed 7 draws above 0 for each of the four clicks, so
    // each picks what lies under the cursor.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "nav-label velan\n"
                                "nav-label nowhere\n"
                                "seed 7\n"
                                "nav-pick 251 179\n"
                                "nav-pick 310 220\n"
                                "set location_text TARSIS\n"
                                "nav-pick 300 220\n"
                                "nav-pick 410 310\n"
                                "log-load\n"
                                "commlink M\n"
                                "commlink T8\n"
                                "commlink Q\n"
                                "log-load\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The destinations are gathered in order and compared as a list. Three of the four lines are
    // the same, so a search for each one would be met by the first and would not show that the two
    // clicks on nothing kept the destination.
    std::vector<std::string> picks;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("destination ", 0) == 0) picks.push_back(line);
    // VELAN's dot; 10 pixels beside TARSIS: nothing; TARSIS, the current location: nothing; ORUNA.
    EXPECT_EQ(picks, (std::vector<std::string>{"destination \"VELAN\" hsd \"\"", "destination \"VELAN\" hsd \"\"",
                                               "destination \"VELAN\" hsd \"\"", "destination \"ORUNA\" hsd \"\""}))
        << r.out;
    // Bulletins M and T8 each write a log entry and Q writes none, which agrees with the two
    // entries counted at the end. Status 5, set by T8, is still there after Q.
    for (const char* line : {
             "label \"VELAN/Meridian Quadrant\"",
             "label \"NOWHERE\"",
             "size 0 records 0",
             "mode 6 status 0 violations 0 next 20 result 20 profile 0",
             "log \"    PLAYER STATUS LISTED AS COURT-MARTIALED\"",
             "mode 8 status 5 violations 0 next 98 result 0 profile 99",
             "log \"    COURT-MARTIAL HEARING FOUND COMMANDER GUILTY\"",
             "mode 0 status 5 violations 0 next 20 result 20 profile 99",
             "log -",
             "size 123 records 6", // two entries of three records (speaker, text, blank)
         })
        EXPECT_TRUE(has_line(r.out, line)) << line << "\n" << r.out;
}

TEST_F(CommanderScript, CrewPreparationDismissesOrRenewsTheExtraEngineers)
{
    // Docked, two extra engineers replace a damaged unit; intruders and prisoners come aboard later.
    const CommandResult r = Run("class KSTRIDER.3D\n"
                                "new-game 0\n"
                                "dock GALCOMHQ\n"
                                "damage-system 5 50\n"
                                "work-order 5 2\n"
                                "repair-crew 5 +1\n"
                                "repair-crew 5 +1\n"
                                "damage-system 6 40\n"
                                "work-order 6 1\n"
                                "repair-crew 6 +1\n"
                                "prepare-crew 18\n"
                                "system 5\n"
                                "system 6\n"
                                "take-aboard intruder 3\n"
                                "take-aboard prisoner 19\n"
                                "assign-crew 7 2\n"
                                "prepare-crew 20\n"
                                "person 17\n"
                                "person 157\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // The two prepare-crew lines print this summary with different numbers, which makes them fit
    // to divide the output: everything between them belongs to the first preparation, the rest to
    // the second.
    const std::size_t away = r.out.find("extra alive 0 off-duty 10 in-room-11 0\n");
    const std::size_t back = r.out.find("extra alive 10 off-duty 10 in-room-11 10\n");
    // Both positions must be real before substr is called; with npos as a start it would throw and
    // hide the output.
    ASSERT_NE(away, std::string::npos) << r.out;
    ASSERT_NE(back, std::string::npos) << r.out;
    const std::string first = r.out.substr(away, back - away), second = r.out.substr(back);
    // Away from the game only the replaced unit is written off; nothing is shown.
    EXPECT_TRUE(has_line(first, "logistix shown 0")) << first;
    // System 5 had a replacement under way and system 6 a repair from parts, so the first is
    // written off and the second is not.
    EXPECT_TRUE(has_line(first, "destroyed 5")) << first;
    EXPECT_EQ(first.find("destroyed 6"), std::string::npos) << "a repair from parts is not written off";
    EXPECT_NE(first.find("system 5 definition 5 \"AUX. LIFE SUPPORT\" state 3 \"DESTROYED\" condition 0 "),
              std::string::npos)
        << first;
    // Its one engineer was an extra and has left: the repair waits, suspended, with its progress kept.
    EXPECT_NE(first.find("system 6 definition 6 \"TRANSPORTER ROOM\" state 5 \"SUSPENDED\" condition 60 "),
              std::string::npos)
        << first;
    // Intruders hold places 197 to 236 and prisoners 157 to 196, so the first of each to come
    // aboard gets the lowest number.
    EXPECT_TRUE(has_line(first, "aboard 197")) << first;
    EXPECT_TRUE(has_line(first, "aboard 157")) << first;
    // Back from the game: fresh extras in their quarters, nobody hostile aboard, the Logistix shown; the
    // class gives no engineer post that must go off duty, so the ones on a job stay on it.
    for (const char* line : {"intruders aboard 0", "prisoners vacant 40", "logistix shown 1"})
        EXPECT_TRUE(has_line(second, line)) << line << "\n" << second;
    EXPECT_EQ(second.find("destroyed"), std::string::npos) << second;
    EXPECT_NE(second.find("person 17 SystemEngineer state 0x0002 "), std::string::npos) << second;
    // Person 17's code is the number of the system being worked on, 7 from the assign-crew line,
    // which shows that the second preparation left the job alone.
    EXPECT_NE(second.find(" codes 7 "), std::string::npos) << second;
    EXPECT_NE(second.find("person 157 Prisoner state 0x0001 "), std::string::npos) << second;
}
