#pragma once
// A commander record on a small hand-made carrier (two cargo bays, two weapon pods, three fighters,
// three shuttles, two other craft and a short POWER list), with the computers' craft selection given
// back afterwards.
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "screens/screen_chrome.h"

#include <gtest/gtest.h>

#include <memory>

class ShipScreensTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_kind_ = craft_selection_kind;
        saved_index_ = craft_selection_index;
        ship.type = "CARRIER";
        ship.cargo_bay[0] = 2;
        ship.cargo_bay[1] = 6000;
        ship.weapon_bay[0] = 2;
        ship.weapon_bay[1] = 1600;
        ship.excluded_systems = {14};
        ship.power_entries = {{"solar reactor", 0, 0}, {"engine", 5, 20}, {"shield control", 20, 40}};
        fighter.type = "FIGHTER";
        fighter.excluded_systems = {7};
        for (int k = 0; k < 3; ++k) {
            shuttle[k].type = "SHUTTLE";
            shuttle[k].cargo_bay[1] = 100 * (k + 1);
            ship.sc_list.push_back(&shuttle[k]);
            ship.fc_list.push_back(&fighter);
        }
        oc.type = "GV";
        oc.cargo_bay[1] = 250;
        ship.oc_list = {&oc, &oc};
        gamer = new Gamer;
        gamer->asset_cache = &ship;
        gamer->player_craft_class = 0;
        for (auto& s : gamer->shuttles) s.carried_oc = s.carried_drone = 99;
    }
    void TearDown() override
    {
        delete gamer;
        gamer = nullptr;
        craft_selection_kind = saved_kind_;
        craft_selection_index = saved_index_;
    }

    AssetClass ship, fighter, shuttle[3], oc;

  private:
    int saved_kind_ = 0, saved_index_ = -1;
};
