// The cheat mode's diagnostic menu over a small world: the engine switches, making objects of chosen
// classes with their race, caste and cargo, and taking over fleet craft.
#include "dynamics/combat_fixture.h"

#include "commands/diagnostics.h"
#include "commands/menus.h"
#include "core/display_state.h"
#include "data/class_database.h"
#include "dynamics/region_update.h"
#include "flight/cargo_transfer.h"
#include "hud/g2d.h"
#include "hud/object_drawing.h"
#include "hud/view_overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Works the diagnostic menu as clicks would: a test opens menu_diagnostic, choose() releases the
// mouse on an item number, and the deepest open menu, current_menu, is read back through rows(),
// title() or item_number(). Behind it stand region 0, a capital ship as player_object, three
// object definitions and one abstract class over two of them. Menus, switches and the class table
// are globals, so SetUp fills them for each test and TearDown closes the menus and resets the
// diagnostic state. Tests check what an item changed and whether the chain closed, which shows as
// a null root_menu.
class DiagnosticMenus : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        object_definitions.table.reserve(16); // objects keep pointers to their definitions
        cruiser = add_definition(23, 0, 0, "CRUISER.3D");
        fighter = add_definition(22, 0, 0, "FIGHTER.3D");
        pod = add_definition(4, 0, 0, "POD.3D");
        // An abstract class over the fighter and the pod.
        auto things = std::make_unique<ClassEntry>();
        things->name = "Things";
        things->has_name = true;
        // The id is the place the entry is about to take, counted from 1: with three classes
        // already in the table it gets 4.
        things->class_id = static_cast<std::int16_t>(class_table.classes.size() + 1);
        // Done before the move below, which leaves things null. The entry itself does not move, so
        // the parents' pointers stay good.
        for (int d : {fighter, pod}) class_for_object_def(d)->parents.push_back(things.get());
        class_table.classes.push_back(std::move(things));
        // The count is kept apart from the vector and has to follow each push.
        class_table.count = static_cast<int>(class_table.classes.size());
        player_object = &fleet_craft(FLEET_CAPITAL_SHIP, cruiser, "Flagship");
        player_object->radius = 50.0f;
        screen_width = 640;
        screen_height = 480;
        menu_anchor = {300, 400};
        diag_mode = 0;
        diag_region = &region(0);
        diag_object = player_object;
    }
    void TearDown() override
    {
        menu_close_all();
        open_menu_count = 0;
        current_menu = nullptr;
        menu_anchor = MenuAnchor();
        menu_click_armed = 0;
        diagnostics_reset();
        order_request_reset();
        screen_width = screen_height = 0;
        CombatTest::TearDown();
    }

    // The rows of the deepest menu, upper case as shown: the title first, separators "-".
    static std::vector<std::string> rows()
    {
        std::vector<std::string> out;
        // With no menu open the loop does not run and the list comes back empty.
        for (int i = 0; current_menu && i < current_menu->used_count; ++i) {
            const MenuItem& item = current_menu->items[std::size_t(i)];
            out.push_back(item.kind == MENU_SEPARATOR ? "-" : item.text + (item.marked ? "*" : ""));
        }
        return out;
    }
    static std::string title() { return current_menu && current_menu->used_count ? current_menu->items[0].text : ""; }
    // The number of the item of that text in the deepest menu, 0 when none.
    static int item_number(const std::string& text)
    {
        for (int i = 0; current_menu && i < current_menu->used_count; ++i)
            if (current_menu->items[std::size_t(i)].text == text) return current_menu->items[std::size_t(i)].number;
        return 0;
    }
    static void choose(int n)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the tests check
        // diag_created themselves before using it.
        ASSERT_NE(current_menu, nullptr);
        current_menu->noted_number = n;
        menu_click_armed = 1;
        current_menu->MouseRelease(1);
    }
    // Create: the diagnostic menu, the abstract class, then the concrete class.
    static void create(const char* name)
    {
        menu_diagnostic(nullptr, 0);
        choose(3);
        ASSERT_EQ(title(), "SELECT CLASS");
        choose(item_number("THINGS"));
        ASSERT_EQ(title(), "SELECT OBJECT");
        // The class items are found by their text, so their place in the list does not matter
        // here. The menu that follows is left open for the test.
        choose(item_number(name));
    }

    int cruiser = 0, fighter = 0, pod = 0;
};

TEST_F(DiagnosticMenus, SwitchItemsToggleTheirPassAndShowTheirMark)
{
    const struct {
        int item;
        std::uint8_t* byte;
    } cases[] = {{7, &collision_detect_off}, {8, &disable_object_tracking}, {12, &diagnostic_hide_beams},
                 {13, &diagnostic_hide_lasers}, {15, &diagnostic_hide_dynamic}, {16, &diagnostic_hide_shield_anims}};
    // Choosing a switch closes the chain, so the menu is opened again to read the mark and to
    // switch back. Any marked row passes the search, so each case has to end with its byte at 0.
    for (const auto& c : cases) {
        menu_diagnostic(nullptr, 0);
        choose(c.item);
        EXPECT_EQ(*c.byte, 1) << c.item;
        EXPECT_EQ(root_menu, nullptr) << c.item;
        menu_diagnostic(nullptr, 0);
        const std::vector<std::string> shown = rows();
        EXPECT_NE(std::find_if(shown.begin(), shown.end(),
                               [](const std::string& r) { return !r.empty() && r.back() == '*'; }),
                  shown.end());
        choose(c.item);
        EXPECT_EQ(*c.byte, 0) << c.item;
    }
    menu_diagnostic(nullptr, 0);
    choose(17);
    EXPECT_TRUE(hide_text);
    diagnostics_reset();
    EXPECT_FALSE(hide_text);
}

TEST_F(DiagnosticMenus, CreatingACargoPodFillsItsCargo)
{
    create("POD.3D");
    DynamicObject* made = diag_created;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->definition_index, pod);
    EXPECT_EQ(made->region, &region(0));
    EXPECT_EQ(player_object->hud_target, made);
    EXPECT_EQ(player_object->next, made); // linked right after the object it was made beside
    EXPECT_EQ(title(), "SET CARGO");
    choose(3); // Iridium
    // Emptied first, so that the 450 found in slot 58 can only have come from the new pod.
    clear_cargo_buffer();
    cargo_to_buffer(made);
    EXPECT_EQ(cargo_transfer_buffer[58], 450);
    EXPECT_EQ(root_menu, nullptr);
}

TEST_F(DiagnosticMenus, CreatingACraftAsksRaceThenCaste)
{
    create("FIGHTER.3D");
    DynamicObject* made = diag_created;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(title(), "SET RACE");
    // Items count from 1 and the stored values from 0: item 3 gives race 2, and item 20 below
    // gives caste 19.
    choose(3);
    EXPECT_EQ(made->race, 2);
    EXPECT_EQ(title(), "SET CASTE");
    choose(20);
    EXPECT_EQ(made->caste, 19);
    EXPECT_EQ(root_menu, nullptr);
    // Modify Target rebuilds the target as another concrete class where it is.
    const Vector3d at = made->position;
    menu_diagnostic(nullptr, 0);
    choose(2);
    choose(3);
    choose(item_number("THINGS"));
    choose(item_number("POD.3D"));
    // Read through the old pointer: the rebuild keeps the same object and its place in the
    // region's list, and changes its definition.
    EXPECT_EQ(made->definition_index, pod);
    EXPECT_EQ(made->position.x, at.x);
    EXPECT_EQ(player_object->next, made);
}

TEST_F(DiagnosticMenus, ModifyTargetWithoutADynamicTargetChangesNothing)
{
    player_object->hud_target = nullptr;
    menu_diagnostic(nullptr, 0);
    choose(2);
    choose(1); // race
    choose(2);
    // The player's ship is the object at hand when there is no target; the chosen race must not
    // land on it.
    EXPECT_EQ(player_object->race, 0);
    EXPECT_EQ(root_menu, nullptr);
}

TEST_F(DiagnosticMenus, SelectClassOffersAtMostAHundred)
{
    // With the classes from SetUp this makes more than 120 named entries, well past the hundred
    // that the menu lists.
    for (int i = 0; i < 120; ++i) {
        auto c = std::make_unique<ClassEntry>();
        c->name = "Extra" + std::to_string(i);
        c->has_name = true;
        class_table.classes.push_back(std::move(c));
    }
    class_table.count = static_cast<int>(class_table.classes.size());
    // Set by hand because the class menu is opened directly and not through the diagnostic menu.
    diag_mode = 2;
    menu_select_class(nullptr, 0);
    int items = 0;
    // Adds 1 for each real item, so the title and separators stay out of the hundred.
    for (int i = 0; i < current_menu->used_count; ++i) items += current_menu->items[std::size_t(i)].kind == MENU_ITEM;
    EXPECT_EQ(items, 100);
}

TEST_F(DiagnosticMenus, SwitchToTakesOnlyACraftInUse)
{
    // Kept to compare with afterwards: a refused switch leaves the player in this ship, yet still
    // closes the menus.
    ShipRecord* capital = player_object;
    menu_diagnostic(nullptr, 0);
    choose(4);
    choose(50); // FP, not in use
    EXPECT_EQ(player_object, capital);
    EXPECT_EQ(root_menu, nullptr);
}

} // namespace
