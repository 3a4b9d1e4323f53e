#pragma once
#include "mission_fixture.h"

#include "support/call_log.h"
#include "world/script_code.h"
#include "world/script_signals.h"

#include <algorithm>
#include <string>
#include <vector>

// MissionTest with what the tests of triggers and actions share: the debug log open to count the
// actions that ran, the recorder of placeholder calls on, and scripts set from raw bytes.
class ScriptTest : public MissionTest {
  protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        // Texts of their own, so that no action reads the scenario's file for a zone name.
        ASSERT_TRUE(mission_texts_apply(assemble_mission("text 1 \"Zone\"\n").dat));
        open_log();
        logged_calls().clear();
        call_logging = true;
    }

    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        MissionTest::TearDown();
    }

    // The names of the actions run since the previous call, as the debug log shows them.
    std::vector<std::string> actions()
    {
        const auto lines = log_lines("Script action for ");
        std::vector<std::string> names;
        for (std::size_t i = seen_; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::size_t colon = line.find(':');
            names.push_back(line.substr(colon + 1, line.size() - colon - 2));
        }
        seen_ = lines.size();
        return names;
    }

    // The recorded calls of a placeholder since the test began.
    static std::vector<LoggedCall> calls(const char* name)
    {
        std::vector<LoggedCall> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(c);
        return out;
    }

    // Replaces the object's script by the bytes and the end byte; its sections start at `sections`.
    static void set_script(DynamicObject* o, const std::vector<std::uint8_t>& bytes, int sections = 0)
    {
        delete[] o->script;
        o->script = new std::uint8_t[bytes.size() + 1];
        std::copy(bytes.begin(), bytes.end(), o->script);
        o->script[bytes.size()] = SCRIPT_END;
        o->script_length = static_cast<std::int16_t>(bytes.size());
        o->script_sections = o->script + sections;
        o->script_order = nullptr;
    }

    // Places every scripted object of a region as its region's loading does.
    void start_region(int index)
    {
        for (DynamicObject* o = region(index).objects; o; o = next_dynamic(o))
            if (o->script) script_start_object(&region(index), o);
    }

    // Runs statements (script source lines) for the object, as the user-event trigger of its script.
    static void run_lines(DynamicObject* o, const std::string& lines)
    {
        set_script(o, assemble_script("section 0\non_user 1\n" + lines + "\nend_section"));
        run_script(o, script_first_trigger(o));
    }

    static std::uint32_t flags_of(int id) { return script_id_flags_get(0xffffffffu, id); }

  private:
    std::size_t seen_ = 0;
};
