// Fuzz target: the shader-assembly translator and the program-file stage texts.
#include "platform/render/program_files.h"
#include "platform/render/shader_asm.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    AsmProgram p;
    std::string error;
    if (shader_asm_translate(text, &p, &error)) {
        const char* entry = p.stage == AsmStage::Vertex ? "void vs_main()" : "void ps_main()";
        if (p.glsl.find(entry) == std::string::npos || p.major != 1) __builtin_trap();
    } else if (error.rfind("line ", 0) != 0) {
        __builtin_trap(); // every refusal names its line
    }
    // A program file's text goes into both stages whole.
    std::string vs, ps;
    if (!program_file_stages(std::string(text), ProgramEntry(), &vs, &ps, &error)) __builtin_trap();
    if (vs.find(text) == std::string::npos || ps.find(text) == std::string::npos) __builtin_trap();
    return 0;
}
