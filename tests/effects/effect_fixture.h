#pragma once
// Particle effects on a graphics device over a RecordingDevice, with the manual clock at 1000 ms, the
// generator seeded and an empty definition store; the live list is put back as it was afterwards.
#include "gfx/gfx_test_device.h"

#include "core/game_random.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "platform/clock.h"

#include <sstream>
#include <string>

class EffectTest : public GfxDeviceTest {
  protected:
    void SetUp() override
    {
        GfxDeviceTest::SetUp();
        make();
        gfx_device = device.get();
        device->frame_seconds = 0.1f;
        platform_clock_set_manual(1000);
        game_srand(1);
        EffectDefinitionStore::Reset();
        effect_list.batches.clear();
        effect_list.next_vertex = 0;
        live_before = effect_list.Count();
    }
    void TearDown() override
    {
        while (effect_list.Count() > live_before) effect_list.Remove(effect_list.Effects().back());
        effect_list.ReleaseBuffers();
        effect_list.batches.clear();
        effect_list.next_vertex = 0;
        effect_draw_observer = {};
        EffectDefinitionStore::Reset();
        platform_clock_set_real();
        gfx_device = nullptr;
        GfxDeviceTest::TearDown();
    }

    static void LoadDefinitions(const std::string& text)
    {
        std::istringstream in(text);
        EffectDefinitionStore::Load(in);
    }
    // The clock at `ms`, then the five passes with the camera `back` units (100 unless given) back along -z.
    void Frame(std::uint32_t ms, float back = 100.0f)
    {
        platform_clock_set_manual(ms);
        Matrix view;
        view.m[3][2] = back;
        device->PushWVM();
        device->SetWVM(view);
        effect_list.AnimateAll();
        effect_list.FollowParents();
        effect_list.UpdateAll();
        effect_list.BuildAll();
        effect_list.DrawAll();
        device->PopWVM();
    }

    std::size_t live_before = 0;
};
