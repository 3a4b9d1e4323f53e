// Translation of shader model 1.x pixel shader assembly into the GLSL pixel stage.
#include "gfx/pixel_shader_asm.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// One word of the source, or a comma. The flag lets the parser tell separators from operands
// without comparing text.
struct Token {
    std::string text;
    bool comma = false;
};

// Lets the rest of the translator compare names in one case only. The cast is needed because
// tolower is undefined for negative char values.
std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Words and commas, comments dropped.
std::vector<Token> tokenize(std::string_view text)
{
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ';' || (c == '/' && i + 1 < text.size() && text[i + 1] == '/')) {
            while (i < text.size() && text[i] != '\n') ++i;
            continue;
        }
        if (c == ',') {
            out.push_back({",", true});
            ++i;
            continue;
        }
        // A NUL counts as blank, so text taken from a buffer together with its terminator yields
        // no extra word.
        if (std::isspace(static_cast<unsigned char>(c)) || c == '\0') {
            ++i;
            continue;
        }
        std::size_t start = i;
        // A word also ends where a comment begins, so "r0;note" gives just "r0".
        while (i < text.size() && text[i] != ',' && text[i] != ';' && text[i] != '\0' &&
               !std::isspace(static_cast<unsigned char>(text[i])) &&
               !(text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/'))
            ++i;
        out.push_back({lower(text.substr(start, i - start)), false});
    }
    return out;
}

// An instruction name, without its "+" and modifiers, and the number of operands it takes, the
// destination included.
struct Opcode {
    const char* name;
    int operands;
};

// Instruction indexes its operands without checking how many there are, so these counts must match
// what its branches read. For example mad has 4: the destination and sources s[0] to s[2].
const Opcode kOpcodes[] = {
    {"nop", 0}, {"tex", 1}, {"texcoord", 1}, {"mov", 2}, {"add", 3}, {"sub", 3}, {"mul", 3},
    {"dp3", 3}, {"dp4", 3}, {"mad", 4},      {"lrp", 4}, {"cnd", 4}, {"cmp", 4}, {"def", 5},
};

// Turns the token list into GLSL text in one pass, with no syntax tree. The text gathered in the
// members is not reset by Run, so each shader needs a fresh Translator.
class Translator {
  public:
    bool Run(std::string_view text, std::string& glsl, std::string* error)
    {
        std::vector<Token> tokens = tokenize(text);
        std::size_t i = 0;
        if (tokens.empty() || !Version(tokens[0].text)) return Fail(error, "no ps.1.x version");
        ++i;
        body_ += "    vec4 r0 = vec4(0.0), r1 = vec4(0.0);\n";
        body_ += "    vec4 t0 = vec4(0.0), t1 = vec4(0.0), t2 = vec4(0.0), t3 = vec4(0.0);\n";
        body_ += "    vec4 v0 = v_color0, v1 = v_color1;\n";
        // The constants are copied into locals so that a def can overwrite one of them; GLSL does
        // not allow assigning to a uniform.
        for (int c = 0; c < 8; ++c)
            body_ += "    vec4 c" + std::to_string(c) + " = orvax_ps_c[" + std::to_string(c) + "];\n";
        while (i < tokens.size()) {
            std::string op = tokens[i].text;
            if (tokens[i].comma) return Fail(error, "unexpected ','");
            ++i;
            // A leading "+" pairs the instruction with the one before it. It must be attached to
            // the name, as a lone "+" leaves an empty name, which is refused as unknown.
            bool coissue = !op.empty() && op[0] == '+';
            if (coissue) op.erase(0, 1);
            std::string modifier;
            // Everything from the first underscore on is the modifier: "mul_x2_sat" becomes "mul"
            // and "_x2_sat".
            std::size_t us = op.find('_');
            if (us != std::string::npos) {
                modifier = op.substr(us);
                op.erase(us);
            }
            const Opcode* code = nullptr;
            for (const Opcode& o : kOpcodes)
                if (op == o.name) code = &o;
            if (!code) return Fail(error, "unknown instruction " + op);
            std::vector<std::string> args;
            for (int a = 0; a < code->operands; ++a) {
                // Each operand after the first needs a comma in front. A comma after the last
                // operand is caught at the top of the outer loop instead.
                if (a > 0) {
                    if (i >= tokens.size() || !tokens[i].comma) return Fail(error, "missing ',' after " + op);
                    ++i;
                }
                if (i >= tokens.size() || tokens[i].comma) return Fail(error, "missing operand of " + op);
                args.push_back(tokens[i++].text);
            }
            if (!Instruction(op, modifier, args, coissue, error)) return false;
        }
        // The last instruction's register writes are still pending here; without this flush r0
        // would be output without them.
        FlushGroup();
        // The caller's string is assigned only once everything has translated, so a failure leaves
        // it as it was.
        glsl = "void ps_main()\n{\n" + body_ + "    orvax_color = r0;\n}\n";
        return true;
    }

  private:
    static bool Fail(std::string* error, const std::string& why)
    {
        if (error) *error = why;
        return false;
    }

    static bool Version(const std::string& v)
    {
        return v == "ps.1.0" || v == "ps.1.1" || v == "ps.1.2" || v == "ps.1.3" || v == "ps_1_0" || v == "ps_1_1" ||
               v == "ps_1_2" || v == "ps_1_3";
    }

    // A register name: kind letter and number within the model's ranges.
    static bool Register(const std::string& name, bool destination, std::string* out)
    {
        // Exactly one letter and one digit, so "c10" is refused rather than read as c1. The v and
        // c registers can be read but not written, which the destination flag enforces.
        if (name.size() != 2 || !std::isdigit(static_cast<unsigned char>(name[1]))) return false;
        int n = name[1] - '0';
        char k = name[0];
        bool ok = (k == 'r' && n < 2) || (k == 't' && n < 4) || (!destination && k == 'v' && n < 2) ||
                  (!destination && k == 'c' && n < 8);
        if (ok) *out = name;
        return ok;
    }

    // Maps colour and position letters to the xyzw set, so "rgb" becomes "xyz". An empty result
    // means either an unknown letter or empty input; callers treat it as an error.
    static std::string Swizzle(const std::string& s)
    {
        std::string out;
        for (char c : s) {
            switch (c) {
            case 'r':
            case 'x':
                out += 'x';
                break;
            case 'g':
            case 'y':
                out += 'y';
                break;
            case 'b':
            case 'z':
                out += 'z';
                break;
            case 'a':
            case 'w':
                out += 'w';
                break;
            default:
                return "";
            }
        }
        return out;
    }

    // A source operand as a vec4 expression.
    static bool Source(std::string s, std::string* out)
    {
        // The prefixes are stripped from the outside in, first "-" and then "1-", and put back in
        // the reverse order around the finished expression.
        bool negate = false, complement = false;
        if (!s.empty() && s[0] == '-') {
            negate = true;
            s.erase(0, 1);
        }
        if (s.size() > 2 && s[0] == '1' && s[1] == '-') {
            complement = true;
            s.erase(0, 2);
        }
        std::string select;
        // The selector is cut off before the modifier, so the modifier has to come first:
        // "r0_bx2.a" is accepted, while "r0.a_bx2" fails because "a_bx2" is no swizzle.
        std::size_t dot = s.find('.');
        if (dot != std::string::npos) {
            select = s.substr(dot + 1);
            s.erase(dot);
        }
        std::string mod;
        std::size_t us = s.find('_');
        if (us != std::string::npos) {
            mod = s.substr(us);
            s.erase(us);
        }
        std::string reg;
        if (!Register(s, false, &reg)) return false;
        std::string e = reg;
        // A single component is repeated to keep the expression a vec4: "r0.a" becomes "r0.wwww".
        // Two or three components are refused.
        if (!select.empty()) {
            std::string sw = Swizzle(select);
            if (sw.empty() || (sw.size() != 1 && sw.size() != 4)) return false;
            e += "." + (sw.size() == 1 ? std::string(4, sw[0]) : sw);
        }
        // Both modifiers shift by a half, and _bx2 then doubles: 0.75 becomes 0.25 with _bias and
        // 0.5 with _bx2.
        if (mod == "_bias")
            e = "(" + e + " - vec4(0.5))";
        else if (mod == "_bx2")
            e = "(2.0 * (" + e + " - vec4(0.5)))";
        else if (!mod.empty())
            return false;
        // Applied after the modifier, so "1-r0_bx2" gives "(vec4(1.0) - (2.0 * (r0 -
        // vec4(0.5))))".
        if (complement) e = "(vec4(1.0) - " + e + ")";
        if (negate) e = "(-" + e + ")";
        *out = e;
        return true;
    }

    // Splits a destination into register and write mask; without a mask all four components are
    // written. "r0.rgb" gives "r0" and "xyz", while "r0.bgr" is refused for its order.
    static bool Destination(const std::string& d, std::string* reg, std::string* mask)
    {
        std::string name = d;
        *mask = "xyzw";
        std::size_t dot = name.find('.');
        if (dot != std::string::npos) {
            *mask = Swizzle(name.substr(dot + 1));
            name.erase(dot);
            if (mask->empty()) return false;
            // A write mask names each component once, in order.
            for (std::size_t k = 1; k < mask->size(); ++k)
                if (std::string("xyzw").find((*mask)[k]) <= std::string("xyzw").find((*mask)[k - 1])) return false;
        }
        return Register(name, true, reg);
    }

    // Appends one instruction to the gathered text. Arithmetic is split in two: the value goes
    // into a temporary at once, and the register write waits in pending_ until the group is
    // flushed.
    bool Instruction(const std::string& op, const std::string& modifier, const std::vector<std::string>& args,
                     bool coissue, std::string* error)
    {
        if (op == "nop") return true;
        if (op == "def") {
            if (args[0].size() != 2 || args[0][0] != 'c' || args[0][1] < '0' || args[0][1] > '7')
                return Fail(error, "bad constant register " + args[0]);
            std::string values;
            for (int k = 1; k < 5; ++k) {
                char* end = nullptr;
                double v = std::strtod(args[k].c_str(), &end);
                // The whole word must be a number, so "0.5f" is refused because parsing stops at
                // the "f".
                if (!end || *end != '\0' || args[k].empty()) return Fail(error, "bad number " + args[k]);
                char text[64];
                std::snprintf(text, sizeof text, "%.9g", v);
                std::string t = text;
                // Whole numbers are given a fraction to make them float literals: "1" is written
                // as "1.0".
                if (t.find_first_of(".eEn") == std::string::npos) t += ".0";
                values += (k > 1 ? ", " : "") + t;
            }
            // Held back rather than written at once, so that the assignment lands after the
            // pending writes of the group before it, which FlushGroup emits first.
            defines_ += "    " + args[0] + " = vec4(" + values + ");\n";
            return true;
        }
        if (op == "tex" || op == "texcoord") {
            if (args[0].size() != 2 || args[0][0] != 't' || args[0][1] < '0' || args[0][1] > '3')
                return Fail(error, "bad texture register " + args[0]);
            if (!modifier.empty()) return Fail(error, "modifier on " + op);
            // Writes a t register directly instead of through pending_, so the writes of the
            // instructions before it must be out first.
            FlushGroup();
            std::string n(1, args[0][1]);
            if (op == "tex")
                body_ += "    t" + n + " = texture(orvax_tex2d" + n + ", v_texcoord[" + n + "].xy);\n";
            else
                body_ += "    t" + n + " = clamp(v_texcoord[" + n + "], 0.0, 1.0);\n";
            return true;
        }
        std::string reg, mask;
        if (!Destination(args[0], &reg, &mask)) return Fail(error, "bad destination " + args[0]);
        std::vector<std::string> s;
        for (std::size_t k = 1; k < args.size(); ++k) {
            std::string e;
            if (!Source(args[k], &e)) return Fail(error, "bad source " + args[k]);
            s.push_back(e);
        }
        std::string e;
        if (op == "mov")
            e = s[0];
        else if (op == "add")
            e = s[0] + " + " + s[1];
        else if (op == "sub")
            e = s[0] + " - " + s[1];
        else if (op == "mul")
            e = s[0] + " * " + s[1];
        else if (op == "mad")
            e = s[0] + " * " + s[1] + " + " + s[2];
        else if (op == "lrp")
            e = "mix(" + s[2] + ", " + s[1] + ", " + s[0] + ")";
        else if (op == "dp3")
            e = "vec4(dot((" + s[0] + ").xyz, (" + s[1] + ").xyz))";
        else if (op == "dp4")
            e = "vec4(dot(" + s[0] + ", " + s[1] + "))";
        else if (op == "cnd")
            e = "((" + s[0] + ").w > 0.5 ? " + s[1] + " : " + s[2] + ")";
        else if (op == "cmp")
            e = "mix(" + s[2] + ", " + s[1] + ", vec4(greaterThanEqual(" + s[0] + ", vec4(0.0))))";
        // The parentheses make a scale apply to the whole result: add_x2 gives "((r0 + r1) *
        // 2.0)", not just a doubled second term.
        e = "(" + e + ")";
        // Result modifiers: one scale, then saturation.
        std::string rest = modifier;
        // Removes the modifier it finds, so whatever is left at the end is unknown. "_x2_sat" is
        // used up, turning 0.75 into 1.5 and then 1.0, while "_x2_x4" leaves "_x4" and fails.
        auto take = [&](const char* m) {
            std::size_t p = rest.find(m);
            if (p == std::string::npos) return false;
            rest.erase(p, std::string(m).size());
            return true;
        };
        if (take("_x2"))
            e = "(" + e + " * 2.0)";
        else if (take("_x4"))
            e = "(" + e + " * 4.0)";
        else if (take("_d2"))
            e = "(" + e + " * 0.5)";
        if (take("_sat")) e = "clamp(" + e + ", 0.0, 1.0)";
        if (!rest.empty()) return Fail(error, "unknown modifier " + rest);
        // Co-issued instructions read the registers as they were before the pair.
        if (!coissue) FlushGroup();
        // The counter gives each temporary its own name. In "mov r0.rgb, r1" followed by "+mov
        // r0.a, r0.b", i1 still reads the old r0 because the write from i0 is only pending.
        std::string tmp = "i" + std::to_string(temp_++);
        body_ += "    vec4 " + tmp + " = " + e + ";\n";
        pending_ += "    " + reg + "." + mask + " = " + tmp + "." + mask + ";\n";
        return true;
    }

    // Ends a co-issue group by making its register writes visible to the code that follows. It
    // runs before each arithmetic instruction without "+", before each texture instruction and
    // once at the end.
    void FlushGroup()
    {
        body_ += pending_;
        pending_.clear();
        if (!defines_.empty()) {
            body_ += defines_;
            defines_.clear();
        }
    }

    // body_ holds the finished statements, pending_ the register writes of the open group and
    // defines_ the constants set since the last flush.
    std::string body_, pending_, defines_;
    int temp_ = 0;
};

} // namespace

// Returns false at the first error, with glsl unchanged and the reason in error unless that is
// null.
bool pixel_shader_asm_to_glsl(std::string_view text, std::string& glsl, std::string* error)
{
    Translator t;
    return t.Run(text, glsl, error);
}
