#pragma once
// Models loaded together with animation files from a model set of their own (a plain folder as
// RESLIB4.RES), and the messages the model code sends meanwhile.
#include "model_fixture.h"

#include "core/resource_set.h"
#include "gfx/gfx_device_base.h"
#include "gfx/null_message_sink.h"
#include "support/temp_dir.h"
#include "tools/content/write_animation.h"

#include <string>
#include <utility>
#include <vector>

inline std::vector<std::string>& animation_messages()
{
    static std::vector<std::string> messages;
    return messages;
}

class AnimationFilesTest : public ModelFileTest {
  protected:
    void SetUp() override
    {
        animation_messages().clear();
        NullMessageSink::observer = [](const char* text) { animation_messages().push_back(text); };
    }
    void TearDown() override
    {
        NullMessageSink::observer = nullptr;
        resource_close_all();
        resource_definitions.clear();
        archive_main = 0;
        ModelFileTest::TearDown();
    }

    // Writes the files into the model set and opens it.
    void files(const std::vector<std::pair<std::string, std::string>>& named)
    {
        for (const auto& [name, content] : named) dir_.write("models/" + name, content);
        resource_close_all();
        resource_setup_parse("[RESOURCE]\narchive=RESLIB4.RES\ndirectory=models\\\ninclude=*.*\n", dir_.path().string());
        archive_main = resource_open("RESLIB4.RES");
        ASSERT_GT(archive_main, 0);
    }

    // The model read by that name, with its animation from the model set.
    static std::unique_ptr<ModelNode> load(const ModelSource& source, const char* name = "walker.3D")
    {
        return read_model(model_file_write(source), name);
    }

    static std::string text(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    static bool said(const std::string& message)
    {
        for (const std::string& m : animation_messages())
            if (m == message) return true;
        return false;
    }

  private:
    TempDir dir_;
};

// `meshes` rigid blocks of `frames` frames each: frame f of block b stands at x = base + f, y = b.
inline AnimationSourceChunk rigid_chunk(int frames, int rate, int meshes = 2, float base = 0.0f)
{
    AnimationSourceChunk c;
    c.rate = rate;
    for (int b = 0; b < meshes; ++b) {
        AnimationSourceBlock block;
        for (int f = 0; f < frames; ++f) block.frames.push_back(animation_frame(0.0f, base + float(f), float(b), 0.0f));
        c.blocks.push_back(block);
    }
    return c;
}

// Chunks one after the other, as the frame data file holds them.
inline std::string frame_file(const std::vector<AnimationSourceChunk>& chunks)
{
    std::string out;
    for (const AnimationSourceChunk& c : chunks) {
        std::vector<std::uint8_t> b = animation_chunk_write(c, true);
        out.append(b.begin(), b.end());
    }
    return out;
}
