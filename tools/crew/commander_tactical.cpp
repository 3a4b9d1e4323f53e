/*
 * Prints what the Tactical computer's assignment rules, assignment picker and crew page work out
 * for a person or a post. commander_tactical_command only matches the first word and the word
 * count; the functions it calls read the numbers and ask the screen code. Picker and CrewRow save
 * a piece of shared state, a person's location and crew_mode, and put it back so that looking
 * changes nothing there.
 */
#include "tools/crew/commander_tactical.h"

#include "tools/crew/commander_helpers.h"

#include "crew/gamer.h"
#include "data/item_defs.h"
#include "screens/assignment_picker.h"
#include "screens/crew_page.h"

#include <cstdio>

const char commander_tactical_usage[] =
    "  next-assignment N CODE DIR  the code person N may take after CODE (DIR 1), before it (-1) or CODE\n"
    "                          itself tested (0): code C\n"
    "  picker N                the assignment picker's list for person N in the pop-up's order, CODE TEXT a\n"
    "                          line, then kept FORMER (the pop-up left without a choice)\n"
    "  crew-row PAGE POST [MODE]  the Tactical crew page's row of post POST on page PAGE (1..8) with the last\n"
    "                          column in MODE (0 assignment, 1 location, 2 inventory): shown 0|1, then\n"
    "                          KIND \"TEXT\" AARRGGBB per column\n";

namespace {

bool NextAssignment(const std::vector<std::string>& w, std::string& error)
{
    int index = 0, code = 0, direction = 0;
    if (!command_number(w[1], "N", 0, ROSTER_SIZE - 1, index, error) ||
        !command_number(w[2], "CODE", 0, 0x7fff, code, error) || !command_number(w[3], "DIR", -1, 1, direction, error))
        return false;
    std::printf("code %d\n", next_assignment(index, code, direction));
    return true;
}

bool Picker(const std::vector<std::string>& w, std::string& error)
{
    int index = 0;
    if (!command_number(w[1], "N", 0, ROSTER_SIZE - 1, index, error)) return false;
    CrewMember* person = gamer->crew_member(index);
    // Taken before the choices are built, because building them may move the person. Writing it
    // back does what leaving the pop-up without a choice does, and the last line reads the
    // location again to show it.
    const std::int16_t former = person->location();
    for (const AssignmentChoice& c : assignment_choices(index)) std::printf("%d %s\n", c.code, c.text.c_str());
    person->set_location(former);
    std::printf("kept %d\n", person->location());
    return true;
}

bool CrewRow(const std::vector<std::string>& w, std::string& error)
{
    int page = 0, post = 0, mode = 0;
    // The order of the tests matters: the bound of POST is looked up with page, which is still 0
    // until the first test has passed. Page 1 uses crew_category_first[8] and page 8 entry 15, and
    // the highest post is one below that entry. MODE stays 0 when it is not given.
    if (!command_number(w[1], "PAGE", 1, 8, page, error) ||
        !command_number(w[2], "POST", 0, crew_category_first[8 + page - 1] - 1, post, error) ||
        (w.size() == 4 && !command_number(w[3], "MODE", 0, 2, mode, error)))
        return false;
    items_load(); // the officers' post names
    // The mode of the last column travels through this global, so it is set for the one call and
    // then restored.
    const int saved_mode = crew_mode;
    crew_mode = mode;
    bool shown = false;
    const std::vector<CrewRowCell> cells = crew_row_cells(page, post, shown);
    crew_mode = saved_mode;
    std::printf("shown %d\n", shown ? 1 : 0);
    for (const CrewRowCell& cell : cells) std::printf("%d \"%s\" %08X\n", cell.kind, cell.text.c_str(), cell.colour);
    return true;
}

} // namespace

bool commander_tactical_command(const std::vector<std::string>& w, std::string& error, bool& handled)
{
    handled = true;
    const std::string& c = w[0];
    if (c == "next-assignment" && w.size() == 4) return NextAssignment(w, error);
    if (c == "picker" && w.size() == 2) return Picker(w, error);
    if (c == "crew-row" && (w.size() == 3 || w.size() == 4)) return CrewRow(w, error);
    handled = false;
    return false;
}
