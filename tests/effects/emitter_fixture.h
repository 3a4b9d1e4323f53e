#pragma once
// Explosion emitters over a RecordingDevice: the effect fixture with the special-effects manager's
// lists, clock and counts put back afterwards, and box nodes of given extents.
#include "effect_fixture.h"

#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"
#include "models/model_node.h"

#include <memory>
#include <vector>

class EmitterTest : public EffectTest {
  protected:
    void SetUp() override
    {
        EffectTest::SetUp();
        fx().ResetClock();
        fx().made_by_kind.clear();
        fx().made_total = fx().retired_total = 0;
    }
    void TearDown() override
    {
        // Emitters a test left registered are deleted (their destruction takes them off the lists).
        while (!fx().live_emitters.empty()) delete fx().live_emitters.back();
        fx().finished_emitters.clear();
        fx().ResetClock();
        fx().made_by_kind.clear();
        fx().made_total = fx().retired_total = 0;
        nodes.clear();
        EffectTest::TearDown();
    }
    static SpecialFxManager& fx() { return *SpecialFxManager::Instance(); }

    // A node whose box has those extents around its origin (the default makes `extent` (1, 1, 1)).
    ModelNode* Box(float x = 8.6314f, float y = 7.083f, float z = 11.38256f)
    {
        nodes.push_back(std::make_unique<ModelNode>());
        ModelNode* n = nodes.back().get();
        n->box_min = Vector(-x / 2, -y / 2, -z / 2);
        n->box_max = Vector(x / 2, y / 2, z / 2);
        return n;
    }
    // The clock at `ms`, then one manager update.
    void Step(std::uint32_t ms)
    {
        platform_clock_set_manual(ms);
        fx().Update();
    }
    bool Live(const ExplosionEmitter* e) const
    {
        for (const ExplosionEmitter* l : fx().live_emitters)
            if (l == e) return true;
        return false;
    }

    // Declared after the emitters' owners: nodes outlive the emitters deleted in TearDown.
    std::vector<std::unique_ptr<ModelNode>> nodes;
};
