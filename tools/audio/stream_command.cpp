// orvax-tool stream: one file stream on a file, and a window on it after `window`, driven step by step.
#include "audio/stream/file_stream.h"
#include "audio/stream/window_stream.h"
#include "tools/common/tool_commands.h"
#include "tools/common/tool_numbers.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Exercises the stream classes through a script of steps run on one file. Each pass of the loop
// finds how many words the step takes, performs it on the current stream and prints the result
// with the stream's state afterwards. The current stream is the file until a window is opened on
// it, and the window from then on. Bad arguments stop the run with 2, but the steps before them
// have already been carried out and printed. A failing stream call does not stop it; the failure
// shows only in the printed line.
const char* const usage_text = "usage: orvax-tool stream FILE STEP...\n"
                               "steps (after `window` they act on the window):\n"
                               "  open FLAGS              open FILE (flags: 1 write, 2 read, 4 append, 8 create)\n"
                               "  window START LENGTH     a window on the file stream\n"
                               "  buffer N                main buffer of N bytes (0: none)\n"
                               "  read N | peek N         N bytes; prints them in hex (with a fill byte set, all N)\n"
                               "  skip N | seek P | seek-end P\n"
                               "  readline SIZE [CODE]    a line ended by character CODE (default 10)\n"
                               "  bits msb|lsb N          set the bit order and read N bits (1..25)\n"
                               "  fill V                  fill byte (-1: none)\n"
                               "  control CODE [VALUE]    a control code\n"
                               "  write HEX               write the bytes\n"
                               "each step prints: STEP -> RESULT position P length L flags F end E error R [...]\n";

// The bounds must fit an int, as those of every caller here do, or the narrowing would lose
// digits. On failure out keeps its value.
bool number(const std::string& text, const char* what, std::int64_t min, std::int64_t max, int& out)
{
    std::int64_t v = 0;
    if (!tool_parse_int64(text, what, min, max, v)) return false;
    out = static_cast<int>(v);
    return true;
}

// Appends one byte for each two digits, in either case: 0aFF gives 10 and 255. An odd length fails
// and an empty text succeeds with no bytes. After a failure out may hold the pairs already read.
bool parse_hex(const std::string& text, std::vector<std::uint8_t>& out)
{
    if (text.size() % 2) return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = digit(text[i]), lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return true;
}

// High digit first, two for each byte. A count of 0 or less gives an empty string, so a negative
// read result can be passed straight in.
std::string hex(const std::uint8_t* bytes, int n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

// Makes any text fit on one printed line. Quotes and backslashes get a backslash, and bytes
// outside 32 to 126 are written in hex, so a line feed becomes \x0a. It stops at the first zero
// byte.
std::string quoted(const char* text)
{
    std::string s = "\"";
    for (const char* p = text; *p; ++p) {
        // Unsigned, so that bytes from 128 up compare as large numbers and print as two hex
        // digits.
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += static_cast<char>(c);
        } else if (c < 32 || c > 126) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\x%02x", c);
            s += esc;
        } else {
            s += static_cast<char>(c);
        }
    }
    return s + "\"";
}

// How many words a step takes after its name, or -1 for an unknown step.
int step_words(const std::string& name, const ToolArgs& args, std::size_t at)
{
    if (name == "open" || name == "buffer" || name == "read" || name == "peek" || name == "skip" || name == "seek" ||
        name == "seek-end" || name == "fill" || name == "write")
        return 1;
    if (name == "window" || name == "bits") return 2;
    // No step name begins with a digit or a minus, so looking one word ahead tells a value from
    // the next step: readline 80 10 takes two words, readline 80 skip 4 takes one.
    if (name == "readline" || name == "control") {
        // An optional second word, when it is a number.
        if (at + 2 < args.size() && !args[at + 2].empty() &&
            (std::isdigit(static_cast<unsigned char>(args[at + 2][0])) || args[at + 2][0] == '-'))
            return 2;
        return 1;
    }
    return -1;
}

} // namespace

int tool_stream(const ToolArgs& args)
{
    if (args.empty() || args[0] == "--help") {
        std::fputs(usage_text, args.empty() ? stderr : stdout);
        return args.empty() ? 2 : 0;
    }
    const std::string path = args[0];
    FileStream file;
    // Declared after file, so it is destroyed first, while the stream it was opened on still
    // exists.
    WindowStream window;
    bool have_window = false;
    constexpr std::int64_t kMax = INT32_MAX, kMin = INT32_MIN;

    // The loop header does not advance at; the body does so once the step's words have been copied
    // out.
    for (std::size_t at = 1; at < args.size();) {
        const std::string name = args[at];
        const int words = step_words(name, args, at);
        if (words < 0) {
            std::fprintf(stderr, "orvax-tool stream: unknown step '%s'\n%s", name.c_str(), usage_text);
            return 2;
        }
        // The last word needed is at index at + words, which must lie inside the list. With read
        // as the final word, that index equals the size and the step is refused.
        if (at + words >= args.size()) {
            std::fprintf(stderr, "orvax-tool stream: step '%s' needs %d argument(s)\n", name.c_str(), words);
            return 2;
        }
        std::string step = name;
        for (int i = 1; i <= words; ++i) step += " " + args[at + i];
        const std::string a1 = words >= 1 ? args[at + 1] : "";
        const std::string a2 = words >= 2 ? args[at + 2] : "";
        at += 1 + words;

        // s is settled here for the whole step, while acted may still be changed by open and
        // window, and acted is the one whose state is printed.
        Stream* acted = have_window ? static_cast<Stream*>(&window) : static_cast<Stream*>(&file);
        Stream& s = *acted;
        long long result = 0;
        std::string extra;
        std::vector<std::uint8_t> bytes;
        int n = 0, v = 0;
        if (name == "open") {
            if (!number(a1, "FLAGS", kMin, kMax, n)) return 2;
            result = file.Open(path.c_str(), n);
            // Works on the file even when a window exists, and later steps still go to the window.
            acted = &file;
        } else if (name == "window") {
            int start = 0;
            if (!number(a1, "START", kMin, kMax, start) || !number(a2, "LENGTH", kMin, kMax, n)) return 2;
            result = window.Open(&file, start, n);
            // A failed open also gives up any earlier window, so later steps go back to the file.
            have_window = result == 0;
            acted = have_window ? static_cast<Stream*>(&window) : static_cast<Stream*>(&file);
            if (have_window)
                extra = " start " + std::to_string(window.WindowStart()) + " length " +
                        std::to_string(window.WindowLength());
        } else if (name == "buffer") {
            if (!number(a1, "N", 0, 1 << 24, n)) return 2;
            result = s.SetBufferSize(n);
        } else if (name == "read" || name == "peek") {
            if (!number(a1, "N", 0, 1 << 24, n)) return 2;
            // Starts out as zeros, so any byte the stream leaves untouched prints as 00.
            std::vector<std::uint8_t> buf(static_cast<std::size_t>(n));
            const int got = name == "read" ? s.Read(buf.data(), n) : s.Peek(buf.data(), n);
            result = got;
            // A result of 0 or more from control code 22 is taken to mean that a fill byte is set.
            // All n bytes are then shown, otherwise just those delivered.
            extra = " bytes " + hex(buf.data(), s.Control(22) >= 0 ? n : got);
        } else if (name == "skip") {
            if (!number(a1, "N", kMin, kMax, n)) return 2;
            result = s.Skip(n);
        } else if (name == "seek") {
            if (!number(a1, "P", kMin, kMax, n)) return 2;
            result = s.Seek(n);
        } else if (name == "seek-end") {
            if (!number(a1, "P", kMin, kMax, n)) return 2;
            result = s.SeekFromEnd(n);
        } else if (name == "readline") {
            int code = 10;
            if (!number(a1, "SIZE", 0, 1 << 20, n) || (words == 2 && !number(a2, "CODE", 0, 255, code))) return 2;
            // One zero byte beyond the size passed on, so quoted finds an end even when the line
            // fills all n bytes or n is 0.
            std::vector<char> buf(static_cast<std::size_t>(n) + 1, '\0');
            result = s.ReadLine(buf.data(), n, code);
            extra = " text " + quoted(buf.data());
        } else if (name == "bits") {
            if (a1 != "msb" && a1 != "lsb") {
                std::fprintf(stderr, "orvax-tool stream: bit order is msb or lsb, not '%s'\n", a1.c_str());
                return 2;
            }
            if (!number(a2, "N", 1, 25, n)) return 2;
            // The order has to be set before the bits are read; msb passes 1 and lsb 0.
            s.Control(23, nullptr, a1 == "msb" ? 1 : 0);
            result = s.ReadBits(n);
        } else if (name == "fill") {
            if (!number(a1, "V", -1, 255, v)) return 2;
            result = s.Control(21, nullptr, v);
        } else if (name == "control") {
            // Without a VALUE word v keeps its starting 0, and that is what the code receives.
            int code = 0;
            if (!number(a1, "CODE", kMin, kMax, code) || (words == 2 && !number(a2, "VALUE", kMin, kMax, v))) return 2;
            result = s.Control(code, nullptr, v);
        } else { // write
            // The whole text is checked before anything is written, so a bad digit leaves the
            // stream as it was.
            if (!parse_hex(a1, bytes)) {
                std::fprintf(stderr, "orvax-tool stream: '%s' is not a run of hex byte pairs\n", a1.c_str());
                return 2;
            }
            result = s.Write(bytes.data(), static_cast<int>(bytes.size()));
        }
        // The state is read after the step, so the line shows its effect. C++ does not fix the
        // order in which these arguments are evaluated, so none of the queries may depend on
        // another having run first.
        std::printf("%s -> %lld position %d length %d flags %d end %d error %d%s\n", step.c_str(), result,
                    acted->Control(0), acted->Control(4), acted->Flags(), acted->Control(9), acted->Control(11),
                    extra.c_str());
    }
    return 0;
}
