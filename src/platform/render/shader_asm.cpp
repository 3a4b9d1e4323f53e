/*
 * Translates vertex assembly 1.1 and pixel assembly 1.0 to 1.4 into the text of a GLSL function.
 * The source is first cut into tokens, then a Translator walks them once, checking each statement
 * and appending GLSL lines to a body. While it does so it notes which registers are used and
 * written, and the final assembly step turns those notes into declarations in front of the body
 * and output copies behind it. That step therefore has to come last. The first error stops the
 * work and is reported with a line number.
 */
#include "platform/render/shader_asm.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace {

struct Token {
    std::string text;
    int line = 0;
};

bool is_space(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Needs i < s.size(). A lone slash does not count, so it stays part of a word. The tokenizer asks
// this inside words, so that "r0;note" ends after r0.
bool starts_comment(std::string_view s, std::size_t i)
{
    return s[i] == ';' || (s[i] == '/' && i + 1 < s.size() && (s[i + 1] == '/' || s[i + 1] == '*'));
}

// Words and commas, lower-cased, with the line each starts on; comments dropped.
bool tokenize(std::string_view s, std::vector<Token>* out, std::string* error)
{
    int line = 1;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (is_space(c)) {
            ++i;
        } else if (c == ';' || (c == '/' && i + 1 < s.size() && s[i + 1] == '/')) {
            while (i < s.size() && s[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            std::size_t end = s.find("*/", i + 2);
            if (end == std::string_view::npos) {
                *error = "line " + std::to_string(line) + ": comment without its end";
                return false;
            }
            // Newlines inside the comment still count, or later tokens would carry line numbers
            // that are too low.
            for (std::size_t k = i; k < end; ++k) line += s[k] == '\n';
            i = end + 2;
        } else if (c == ',') {
            out->push_back({",", line});
            ++i;
        } else {
            // The earlier branches have ruled out a space, a comma and a comment start at i, so
            // the word has at least one character and the outer loop moves on. Statement relies on
            // this when it looks at op[0].
            std::size_t j = i;
            while (j < s.size() && !is_space(s[j]) && s[j] != ',' && !starts_comment(s, j)) ++j;
            std::string w(s.substr(i, j - i));
            // Register and instruction names are compared in lower case from here on, so oPos
            // arrives as "opos".
            for (char& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            out->push_back({w, line});
            i = j;
        }
    }
    return true;
}

// Register files. The output registers of vertex programs have files of their own.
enum class File { Input, Temp, Const, Texture, OutPos, OutColor, OutTex, OutFog, OutPointSize };

struct Reg {
    File file = File::Temp;
    int index = 0;
};

struct Dest {
    Reg reg;
    unsigned mask = 0xF; // bit 0 x .. bit 3 w
};

// A parsed source operand. swizzle[i] is the component of the register that result component i
// reads; the default reads them in place.
struct Source {
    Reg reg;
    bool negate = false, complement = false;
    std::string modifier; // "", "bx2", "bias", "x2"
    int swizzle[4] = {0, 1, 2, 3};
};

struct Limits {
    int inputs, temps, consts, textures;
};

// Both spellings share the same numbers, so .rgb and .xyz mean the same. The -1 for other letters
// is relied on by ParseDest and ParseSource as their error test.
int component(char c)
{
    switch (c) {
    case 'x':
    case 'r':
        return 0;
    case 'y':
    case 'g':
        return 1;
    case 'z':
    case 'b':
        return 2;
    case 'w':
    case 'a':
        return 3;
    default:
        return -1;
    }
}

// Reads the decimal digits from `from` to the end of the string: "c12" from 1 gives 12. At most
// three digits are taken, so the value stays below 1000 and cannot overflow; the caller checks it
// against the register file's size. On failure *out is left alone.
bool parse_index(const std::string& s, std::size_t from, int* out)
{
    if (from >= s.size() || s.size() - from > 3) return false;
    int v = 0;
    for (std::size_t i = from; i < s.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        v = v * 10 + (s[i] - '0');
    }
    *out = v;
    return true;
}

// Holds the state of one translation and is meant for a single Run, since the register sets and
// the body only grow. `error` is written without a null check, so it has to point to a string.
class Translator {
  public:
    Translator(std::vector<Token> tokens, std::string* error) : toks_(std::move(tokens)), error_(error) {}

    // Returns false at the first error, with the reason in *error_. *out is filled in only after
    // the last check has passed.
    bool Run(AsmProgram* out)
    {
        if (toks_.empty()) return Fail("no version statement");
        if (!ParseVersion(toks_[0].text)) return Fail("unknown version \"" + toks_[0].text + "\"");
        // Moved on only after the version check, so that a version error is reported on the
        // version's own line.
        pos_ = 1;
        while (pos_ < toks_.size())
            if (!Statement()) return false;
        // The writes of the last instruction are still queued here, because normally the following
        // statement puts them into the body.
        FlushWrites();
        // A partial write such as oPos.x satisfies this check, since written_ holds names without
        // masks.
        if (vertex_ && !written_.count("o_pos")) return Fail("oPos is never written");
        out->stage = vertex_ ? AsmStage::Vertex : AsmStage::Pixel;
        out->major = major_;
        out->minor = minor_;
        out->glsl = Assemble();
        return true;
    }

  private:
    // Takes the line of the token at pos_, or of the last token when the input has run out. The
    // constant false lets callers write `return Fail(...)`.
    bool Fail(const std::string& what)
    {
        int line = pos_ < toks_.size() ? toks_[pos_].line : (toks_.empty() ? 1 : toks_.back().line);
        *error_ = "line " + std::to_string(line) + ": " + what;
        return false;
    }

    bool ParseVersion(const std::string& v)
    {
        // vs_1_1, vs.1.1, ps.1.0 .. ps.1.4, ps_1_0 .. ps_1_4
        if (v.size() != 6 || (v[2] != '_' && v[2] != '.') || v[4] != v[2]) return false;
        std::string kind = v.substr(0, 2);
        if (!std::isdigit(static_cast<unsigned char>(v[3])) || !std::isdigit(static_cast<unsigned char>(v[5])))
            return false;
        major_ = v[3] - '0';
        minor_ = v[5] - '0';
        if (kind == "vs") {
            vertex_ = true;
            // The order is inputs, temps, consts, textures. With 0 textures, a t register fails
            // the index check in vertex programs.
            limits_ = {16, 12, 256, 0};
            return major_ == 1 && minor_ == 1;
        }
        if (kind != "ps" || major_ != 1 || minor_ > 4) return false;
        // Version 1.4 has six temporaries and six texture registers, against two and four in 1.0
        // to 1.3.
        limits_ = minor_ == 4 ? Limits{2, 6, 8, 6} : Limits{2, 2, 8, 4};
        return true;
    }

    bool ps14() const { return !vertex_ && minor_ == 4; }

    // Splits a bare register name into file and index, without mask, swizzle or modifier. Output
    // names are tried only for vertex programs; in pixel programs their leading 'o' falls to the
    // default case and fails. The index has to be below the limit that ParseVersion set, so r11 is
    // the last temporary of a vertex program. *r may be partly changed on failure.
    bool ParseReg(const std::string& s, Reg* r)
    {
        if (vertex_) {
            if (s == "opos") return *r = {File::OutPos, 0}, true;
            if (s == "ofog") return *r = {File::OutFog, 0}, true;
            if (s == "opts") return *r = {File::OutPointSize, 0}, true;
            if (s.rfind("od", 0) == 0) {
                r->file = File::OutColor;
                return parse_index(s, 2, &r->index) && r->index < 2;
            }
            if (s.rfind("ot", 0) == 0) {
                r->file = File::OutTex;
                return parse_index(s, 2, &r->index) && r->index < 8;
            }
        }
        if (s.empty()) return false;
        int limit = 0;
        switch (s[0]) {
        case 'v':
            r->file = File::Input, limit = limits_.inputs;
            break;
        case 'r':
            r->file = File::Temp, limit = limits_.temps;
            break;
        case 'c':
            r->file = File::Const, limit = limits_.consts;
            break;
        case 't':
            r->file = File::Texture, limit = limits_.textures;
            break;
        default:
            return false;
        }
        return parse_index(s, 1, &r->index) && r->index < limit;
    }

    // Parses a register with an optional write mask; without a dot the mask stays at its default
    // of four components. Whether the register may be written is left to the caller, because
    // declarations use this for input registers.
    bool ParseDest(const std::string& t, Dest* d)
    {
        std::size_t dot = t.find('.');
        if (!ParseReg(t.substr(0, dot), &d->reg)) return Fail("bad destination \"" + t + "\"");
        if (dot == std::string::npos) return true;
        std::string m = t.substr(dot + 1);
        d->mask = 0;
        int last = -1;
        for (char c : m) {
            int k = component(c);
            // Components have to come in rising order, which also rules out repeats: ".xz" gives
            // mask 5, ".zx" fails because 0 <= 2. An unknown letter is -1 and fails too, as `last`
            // starts at -1.
            if (k <= last) return Fail("bad write mask \"" + t + "\"");
            d->mask |= 1u << k;
            last = k;
        }
        // Catches a dot with nothing behind it.
        if (!d->mask) return Fail("bad write mask \"" + t + "\"");
        return true;
    }

    // Strips the operand from the outside in: prefix, swizzle, modifier, and what is left has to
    // be a register. "-r0_bx2.a" becomes negate, swizzle "a", modifier "bx2" and register r0.
    // `whole` keeps the original text for messages, since `t` is cut up on the way.
    bool ParseSource(std::string t, Source* s)
    {
        std::string whole = t;
        if (!t.empty() && t[0] == '-') s->negate = true, t.erase(0, 1);
        if (t.rfind("1-", 0) == 0) s->complement = true, t.erase(0, 2);
        std::string swz;
        std::size_t dot = t.find('.');
        if (dot != std::string::npos) swz = t.substr(dot + 1), t.erase(dot);
        // The modifier may stand before or after the swizzle.
        std::size_t us = t.find('_');
        if (us != std::string::npos) s->modifier = t.substr(us + 1), t.erase(us);
        us = swz.find('_');
        if (us != std::string::npos) {
            // A modifier on both sides of the swizzle is refused rather than letting one replace
            // the other.
            if (!s->modifier.empty()) return Fail("bad source \"" + whole + "\"");
            s->modifier = swz.substr(us + 1), swz.erase(us);
        }
        if (!ParseReg(t, &s->reg)) return Fail("bad source \"" + whole + "\"");
        if (!s->modifier.empty()) {
            bool ok = !vertex_ && (s->modifier == "bx2" || s->modifier == "bias" || (ps14() && s->modifier == "x2"));
            if (!ok) return Fail("bad source modifier \"" + whole + "\"");
        }
        // "1-" exists only in pixel programs and does not combine with a minus sign or a modifier.
        if (s->complement && (vertex_ || s->negate || !s->modifier.empty()))
            return Fail("bad source modifier \"" + whole + "\"");
        if (dot != std::string::npos) {
            if (swz.empty() || swz.size() > 4) return Fail("bad swizzle \"" + whole + "\"");
            for (std::size_t i = 0; i < 4; ++i) {
                // A short swizzle repeats its last letter: ".xy" reads x, y, y, y and ".w" reads w
                // four times.
                int k = component(swz[std::min(i, swz.size() - 1)]);
                if (k < 0) return Fail("bad swizzle \"" + whole + "\"");
                s->swizzle[i] = k;
            }
        }
        return true;
    }

    // Reads `n` operands separated by commas.
    bool Operands(int n, std::vector<std::string>* out)
    {
        // Newlines are not tokens, so the operand count alone decides where a statement ends. pos_
        // is left on the token behind the last operand, where the next statement begins.
        for (int i = 0; i < n; ++i) {
            if (i > 0) {
                if (pos_ >= toks_.size() || toks_[pos_].text != ",") return Fail("expected a comma");
                ++pos_;
            }
            if (pos_ >= toks_.size() || toks_[pos_].text == ",") return Fail("missing operand");
            out->push_back(toks_[pos_++].text);
        }
        return true;
    }

    // Gives the GLSL name of a register and, as a side effect, notes inputs, temporaries, pixel
    // constants and textures in the sets from which Assemble writes declarations. A register that
    // reaches the body without passing through here could end up undeclared.
    std::string RegText(const Reg& r)
    {
        std::string n = std::to_string(r.index);
        switch (r.file) {
        case File::Input:
            if (vertex_) {
                inputs_.insert(r.index);
                return "v" + n;
            }
            colors_.insert(r.index);
            return "pv" + n;
        case File::Temp:
            temps_.insert(r.index);
            return "r" + n;
        case File::Const:
            // Vertex constants are read straight from the array. Pixel constants go through a
            // local variable, because its value may come from a def or has to be clamped.
            if (vertex_) return "orvax_vs_c[" + n + "]";
            consts_.insert(r.index);
            return "c" + n;
        case File::Texture:
            textures_.insert(r.index);
            return "t" + n;
        case File::OutPos:
            return "o_pos";
        case File::OutColor:
            return "o_d" + n;
        case File::OutTex:
            return "o_t" + n;
        case File::OutFog:
            return "o_fog";
        case File::OutPointSize:
            return "o_pts";
        }
        return "";
    }

    // Output registers can only be written. In 1.4 the t registers stand for coordinates, which
    // TextureInstruction reads by itself without asking here.
    bool Readable(const Reg& r)
    {
        switch (r.file) {
        case File::Input:
        case File::Temp:
        case File::Const:
            return true;
        case File::Texture:
            return !vertex_ && !ps14();
        default:
            return false;
        }
    }

    // Turns an operand into a GLSL expression. The result is either a plain name with an optional
    // swizzle or wrapped in parentheses, so Statement can join it with operators without changing
    // precedence. `reg`, when given, receives the register itself.
    bool SourceText(const std::string& tok, std::string* out, Reg* reg = nullptr)
    {
        Source s;
        if (!ParseSource(tok, &s)) return false;
        if (!Readable(s.reg)) return Fail("register cannot be read: \"" + tok + "\"");
        // Pixel programs select one component for all four, or take the four as they are.
        std::size_t dot = tok.find('.');
        if (!vertex_ && dot != std::string::npos) {
            // Counts the letters between the dot and a trailing modifier: ".a_bx2" gives 1.
            // ParseSource would also accept two or three letters, which only vertex programs may
            // use.
            std::size_t n = tok.size() - dot - 1;
            std::size_t us = tok.find('_', dot);
            if (us != std::string::npos) n = us - dot - 1;
            if (n != 1 && n != 4) return Fail("bad swizzle \"" + tok + "\"");
        }
        if (reg) *reg = s.reg;
        std::string e = RegText(s.reg);
        static const char kXyzw[] = "xyzw";
        // The swizzle is left out when it would read the components in place.
        if (!(s.swizzle[0] == 0 && s.swizzle[1] == 1 && s.swizzle[2] == 2 && s.swizzle[3] == 3)) {
            e += '.';
            for (int k : s.swizzle) e += kXyzw[k];
        }
        // The wrapping order matters: the minus sign goes on last, so "-r0_bx2" becomes (-(2.0 *
        // r0 - 1.0)).
        if (s.modifier == "bx2") e = "(2.0 * " + e + " - 1.0)";
        if (s.modifier == "bias") e = "(" + e + " - 0.5)";
        if (s.modifier == "x2") e = "(2.0 * " + e + ")";
        if (s.complement) e = "(1.0 - " + e + ")";
        if (s.negate) e = "(-" + e + ")";
        *out = e;
        return true;
    }

    // The default case covers the output registers, which belong to vertex programs.
    bool Writable(const Reg& r)
    {
        switch (r.file) {
        case File::Temp:
            return true;
        case File::Texture:
            return !vertex_ && !ps14();
        case File::Input:
        case File::Const:
            return false;
        default:
            return vertex_;
        }
    }

    bool DestText(const std::string& tok, Dest* d, std::string* name)
    {
        if (!ParseDest(tok, d)) return false;
        if (!Writable(d->reg)) return Fail("register cannot be written: \"" + tok + "\"");
        *name = RegText(d->reg);
        // Stored under the GLSL name, such as "o_t3", which is the key that Run and Assemble look
        // up.
        written_.insert(*name);
        return true;
    }

    // Moves the queued assignments into the body in the order they were issued. From that point
    // on, later instructions see the new register values.
    void FlushWrites()
    {
        for (const std::string& w : pending_) body_ += w;
        pending_.clear();
    }

    static std::string MaskText(unsigned mask)
    {
        std::string m;
        static const char kXyzw[] = "xyzw";
        for (int k = 0; k < 4; ++k)
            if (mask & (1u << k)) m += kXyzw[k];
        return m;
    }

    // Computes `value` into a fresh temporary and queues its masked write to `dest`; co-issued
    // instructions read their sources before any of them writes.
    void Emit(const std::string& value, const std::string& dest, unsigned mask)
    {
        // The temporaries share one function scope, so the running number keeps their names apart.
        // For "mul r0.rgb, t0, c1" followed by "+mov r0.a, r1" the body receives s0 and s1 first,
        // and only then r0.xyz = s0.xyz and r0.w = s1.w.
        std::string t = "s" + std::to_string(counter_++);
        body_ += "    vec4 " + t + " = " + value + ";\n";
        if (mask == 0xF)
            pending_.push_back("    " + dest + " = " + t + ";\n");
        else
            pending_.push_back("    " + dest + "." + MaskText(mask) + " = " + t + "." + MaskText(mask) + ";\n");
    }

    // Handles one statement starting at pos_ and leaves pos_ behind it. Declarations, def and
    // phase are dealt with first; the rest are instructions, whose name is split from its
    // modifiers, looked up, and turned into one value for Emit.
    bool Statement()
    {
        std::string op = toks_[pos_].text;
        bool coissue = false;
        // The plus sign may stand alone or be joined to the instruction name, depending on the
        // spacing in the source.
        if (op == "+") {
            if (++pos_ >= toks_.size()) return Fail("co-issue without an instruction");
            op = toks_[pos_].text;
            coissue = true;
        } else if (op[0] == '+') {
            op.erase(0, 1);
            coissue = true;
        }
        if (coissue && (vertex_ || !had_instruction_)) return Fail("co-issue without an instruction before it");
        ++pos_;
        // An ordinary statement has to see the results of the one before it, so the queue is
        // emptied first. A co-issued one leaves the queue alone and therefore still reads the old
        // values.
        if (!coissue) FlushWrites();

        // Tested before modifiers are split off, since the underscore in "dcl_" would otherwise be
        // taken for the start of one.
        if (op.rfind("dcl_", 0) == 0) return Declaration(op);
        if (op == "def" && !vertex_) {
            if (coissue) return Fail("def cannot be co-issued");
            return Definition();
        }
        // Produces no code. Its only effect is that texld may read temporaries afterwards.
        if (op == "phase") {
            if (!ps14() || phase_seen_) return Fail("unexpected phase");
            phase_seen_ = true;
            return true;
        }

        // Instruction modifiers follow the name: mul_x2_sat.
        std::string name = op;
        // A scale of 1 means that none has been given yet. "mul_x2_sat" leaves the name "mul", a
        // scale of 2 and sat; a second scale or a second sat is refused.
        float scale = 1.0f;
        bool sat = false;
        std::size_t us = op.find('_');
        if (us != std::string::npos) {
            name = op.substr(0, us);
            std::string rest = op.substr(us + 1);
            while (!rest.empty()) {
                std::size_t next = rest.find('_');
                std::string m = rest.substr(0, next);
                rest = next == std::string::npos ? "" : rest.substr(next + 1);
                if (vertex_) return Fail("modifier in a vertex program: \"" + op + "\"");
                if (m == "sat" && !sat)
                    sat = true;
                else if ((m == "x2" || m == "x4" || m == "d2") && scale == 1.0f)
                    scale = m == "x2" ? 2.0f : m == "x4" ? 4.0f : 0.5f;
                else
                    return Fail("unknown modifier \"" + op + "\"");
            }
        }
        // Set for nop and texture instructions as well. From here on def is refused and a co-issue
        // is allowed.
        had_instruction_ = true;
        if (!vertex_ && name == "nop") {
            if (coissue || scale != 1.0f || sat) return Fail("nop cannot be modified or co-issued: \"" + op + "\"");
            return true;
        }
        if (!vertex_ && (name == "tex" || name == "texcoord" || name == "texld" || name == "texcrd"))
            return TextureInstruction(name, op, coissue || scale != 1.0f || sat);

        // A row gives the name, the number of sources and which program kinds have the
        // instruction. dp4, for example, is accepted in pixel programs from 1.2 on.
        struct Arith {
            const char* name;
            int sources;
            bool vs, ps;
            int ps_minor = 0; // the first pixel version that has it
        };
        static const Arith kArith[] = {
            {"mov", 1, true, true},   {"add", 2, true, true},   {"sub", 2, true, true},    {"mul", 2, true, true},
            {"mad", 3, true, true},   {"dp3", 2, true, true},   {"dp4", 2, true, true, 2}, {"m4x4", 2, true, false},
            {"m4x3", 2, true, false}, {"m3x3", 2, true, false}, {"frc", 1, true, false},   {"min", 2, true, false},
            {"max", 2, true, false},  {"rcp", 1, true, false},  {"rsq", 1, true, false},   {"sge", 2, true, false},
            {"slt", 2, true, false},  {"lrp", 3, false, true},  {"cnd", 3, false, true},   {"cmp", 3, false, true},
        };
        const Arith* a = nullptr;
        for (const Arith& k : kArith)
            if (name == k.name && (vertex_ ? k.vs : k.ps && minor_ >= k.ps_minor)) a = &k;
        if (!a) return Fail("unknown instruction \"" + op + "\"");
        std::vector<std::string> ops;
        // The destination is the first operand, hence one more than the sources.
        if (!Operands(1 + a->sources, &ops)) return false;
        Dest d;
        std::string dest;
        if (!DestText(ops[0], &d, &dest)) return false;
        std::string s[3];
        Reg matrix;
        // The register of the second source is kept because matrix instructions need its index to
        // reach the rows that follow it.
        for (int i = 0; i < a->sources; ++i)
            if (!SourceText(ops[1 + static_cast<std::size_t>(i)], &s[i], i == 1 ? &matrix : nullptr)) return false;

        std::string v;
        if (name == "mov") v = s[0];
        if (name == "add") v = s[0] + " + " + s[1];
        if (name == "sub") v = s[0] + " - " + s[1];
        if (name == "mul") v = s[0] + " * " + s[1];
        if (name == "mad") v = s[0] + " * " + s[1] + " + " + s[2];
        if (name == "dp3") v = "vec4(dot((" + s[0] + ").xyz, (" + s[1] + ").xyz))";
        if (name == "dp4") v = "vec4(dot(" + s[0] + ", " + s[1] + "))";
        if (name == "frc") v = "fract(" + s[0] + ")";
        if (name == "min") v = "min(" + s[0] + ", " + s[1] + ")";
        if (name == "max") v = "max(" + s[0] + ", " + s[1] + ")";
        // rcp and rsq work on one component. Reading w is enough, because a single-letter swizzle
        // is spread over four: for c0.x the w of .xxxx is x. Without a swizzle, w itself is used.
        if (name == "rcp") v = "vec4(1.0 / (" + s[0] + ").w)";
        // GLSL leaves inversesqrt undefined for negative arguments; abs keeps them away from it.
        if (name == "rsq") v = "vec4(inversesqrt(abs((" + s[0] + ").w)))";
        // Building a vec4 from the comparison turns true into 1.0 and false into 0.0, component by
        // component.
        if (name == "sge") v = "vec4(greaterThanEqual(" + s[0] + ", " + s[1] + "))";
        if (name == "slt") v = "vec4(lessThan(" + s[0] + ", " + s[1] + "))";
        if (name == "lrp") v = s[0] + " * " + s[1] + " + (1.0 - " + s[0] + ") * " + s[2];
        // The choice is made per component. At the boundary the two differ: exactly 0.5 takes the
        // last source in cnd, exactly 0 takes the middle one in cmp.
        if (name == "cnd") v = "asm_select(greaterThan(" + s[0] + ", vec4(0.5)), " + s[1] + ", " + s[2] + ")";
        if (name == "cmp") v = "asm_select(greaterThanEqual(" + s[0] + ", vec4(0.0)), " + s[1] + ", " + s[2] + ")";
        // The length test keeps out "max", which also has an x in third place.
        if (name[0] == 'm' && name.size() == 4 && name[2] == 'x') {
            // m4x4 / m4x3 / m3x3: one dot product per row, the rows in consecutive registers.
            int rows = name[3] - '0';
            bool three = name[1] == '3';
            // The last row has to exist as well: m4x4 with c252 uses c252 to c255 and passes, with
            // c253 it fails because 253 + 4 > 256.
            if (matrix.index + rows > (matrix.file == File::Const ? limits_.consts : limits_.temps) ||
                (matrix.file != File::Const && matrix.file != File::Temp))
                return Fail("bad matrix \"" + ops[2] + "\"");
            v = "vec4(";
            for (int k = 0; k < 4; ++k) {
                if (k > 0) v += ", ";
                if (k >= rows) {
                    v += "0.0";
                    continue;
                }
                Reg row = matrix;
                row.index += k;
                // Called for every row so that temporaries used as rows are declared too.
                std::string rt = RegText(row);
                v += three ? "dot((" + s[0] + ").xyz, " + rt + ".xyz)" : "dot(" + s[0] + ", " + rt + ")";
            }
            v += ")";
            // Three-row forms leave w of the destination untouched; the 0.0 in that place only
            // fills up the vec4. A mask of w alone leaves nothing to write and is an error.
            d.mask &= rows == 4 ? 0xFu : 0x7u;
            if (!d.mask) return Fail("bad write mask \"" + ops[0] + "\"");
        }
        // Scaling comes before the clamp: with _x2_sat a value of 0.7 becomes 1.4 and then 1.0.
        // The other order could leave results above 1.
        if (scale != 1.0f) v = "(" + v + ") * " + (scale == 2.0f ? "2.0" : scale == 4.0f ? "4.0" : "0.5");
        if (sat) v = "clamp(" + v + ", 0.0, 1.0)";
        Emit(v, dest, d.mask);
        return true;
    }

    // def c<n>, x, y, z, w: the program's own value of constant register n, read in place of the
    // device's register everywhere in the program (clamped like every pixel constant). Definitions
    // come before the instructions.
    bool Definition()
    {
        if (had_instruction_) return Fail("def after an instruction");
        std::vector<std::string> ops;
        if (!Operands(5, &ops)) return false;
        Reg r;
        if (ops[0].find_first_of("._") != std::string::npos || !ParseReg(ops[0], &r) || r.file != File::Const)
            return Fail("bad constant register \"" + ops[0] + "\"");
        if (defined_.count(r.index)) return Fail("constant defined twice: \"" + ops[0] + "\"");
        std::string value = "vec4(";
        for (std::size_t k = 1; k < 5; ++k) {
            const std::string& t = ops[k];
            double v = 0;
            auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
            // The number has to fill the whole token, so "1.0f" is refused. from_chars also
            // accepts "inf" and "nan", which the finite test turns away.
            if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v))
                return Fail("bad number \"" + t + "\"");
            v = std::clamp(v, -1.0, 1.0);
            char text[40];
            // to_chars ignores the locale, so the decimal separator is a point as GLSL needs, and
            // it gives the shortest text that reads back as the same float.
            auto printed = std::to_chars(text, text + sizeof text, static_cast<float>(v));
            std::string n(text, printed.ptr);
            // A whole number is printed as "1" and gets ".0" to become a float literal; "1e-05"
            // already is one.
            if (n.find_first_of(".e") == std::string::npos) n += ".0";
            value += (k > 1 ? ", " : "") + n;
        }
        defined_[r.index] = value + ")";
        return true;
    }

    // Ties an input register to a vertex attribute: "dcl_texcoord3 v5" splits into usage
    // "texcoord" and index 3, giving location 10 for v5. A usage without digits has index 0.
    bool Declaration(const std::string& op)
    {
        if (!vertex_) return Fail("declaration in a pixel program");
        std::string usage = op.substr(4);
        int index = 0;
        std::size_t digits = usage.find_first_of("0123456789");
        if (digits != std::string::npos) {
            if (!parse_index(usage, digits, &index)) return Fail("bad declaration \"" + op + "\"");
            usage.erase(digits);
        }
        // These numbers index kAttributes in Assemble, so the two have to be changed together. A
        // usage or index outside this list stays at -1 and is refused.
        int location = -1;
        if (usage == "position" && index == 0) location = 0;
        if (usage == "blendweight" && index == 0) location = 1;
        if (usage == "blendindices" && index == 0) location = 2;
        if (usage == "normal" && index == 0) location = 3;
        if (usage == "psize" && index == 0) location = 4;
        if (usage == "color" && index < 2) location = 5 + index;
        if (usage == "texcoord" && index < 8) location = 7 + index;
        if (usage == "tangent" && index == 0) location = 15;
        if (location < 0) return Fail("unsupported declaration \"" + op + "\"");
        std::vector<std::string> ops;
        if (!Operands(1, &ops)) return false;
        Dest d;
        // A write mask is accepted on the register but has no effect on the declaration.
        if (!ParseDest(ops[0], &d) || d.reg.file != File::Input) return Fail("bad declaration \"" + ops[0] + "\"");
        if (declared_.count(d.reg.index)) return Fail("register declared twice: \"" + ops[0] + "\"");
        declared_[d.reg.index] = location;
        return true;
    }

    // Translates the instructions that sample a texture or copy coordinates. The names tex and
    // texcoord belong to 1.0 to 1.3, texld and texcrd to 1.4, and either pair is refused in the
    // other's versions.
    bool TextureInstruction(const std::string& name, const std::string& op, bool modified)
    {
        if (modified) return Fail("texture instruction cannot be modified or co-issued: \"" + op + "\"");
        bool v14 = name == "texld" || name == "texcrd";
        if (v14 != ps14()) return Fail("instruction not of this version: \"" + op + "\"");
        std::vector<std::string> ops;
        if (!Operands(v14 ? 2 : 1, &ops)) return false;
        Dest d;
        if (!ParseDest(ops[0], &d)) return false;
        if (!v14) {
            // tex tN / texcoord tN: texture register N from stage N and coordinates N.
            if (d.reg.file != File::Texture || d.mask != 0xF) return Fail("bad destination \"" + ops[0] + "\"");
            std::string t = RegText(d.reg), n = std::to_string(d.reg.index);
            if (name == "tex")
                Emit("orvax_sample" + n + "(v_texcoord[" + n + "])", t, 0xF);
            else
                Emit("vec4(clamp(v_texcoord[" + n + "].xyz, 0.0, 1.0), 1.0)", t, 0xF);
            // Nothing may be co-issued with the texture instruction itself, so its write goes into
            // the body at once.
            FlushWrites();
            return true;
        }
        // texld rN, tM|rM samples stage N; texcrd rN, tM copies coordinates M.
        if (d.reg.file != File::Temp) return Fail("bad destination \"" + ops[0] + "\"");
        // Parsed here rather than through SourceText, which would refuse the t registers of 1.4.
        Source s;
        if (!ParseSource(ops[1], &s) || s.negate || s.complement || !s.modifier.empty())
            return Fail("bad source \"" + ops[1] + "\"");
        std::string src;
        if (s.reg.file == File::Texture)
            src = "v_texcoord[" + std::to_string(s.reg.index) + "]";
        else if (s.reg.file == File::Temp && name == "texld" && phase_seen_)
            src = RegText(s.reg);
        else
            return Fail("bad source \"" + ops[1] + "\"");
        std::string dest = RegText(d.reg);
        written_.insert(dest);
        if (name == "texld") {
            if (d.mask != 0xF) return Fail("bad write mask \"" + ops[0] + "\"");
            Emit("orvax_sample" + std::to_string(d.reg.index) + "(" + src + ")", dest, 0xF);
        } else {
            // Unlike texcoord, texcrd copies the coordinates without clamping, and it honours the
            // write mask.
            Emit(src, dest, d.mask);
        }
        FlushWrites();
        return true;
    }

    // Builds the final text: the helper function, the declarations of the registers used, the
    // body, and the copies to the GLSL outputs. It relies on the register sets being complete and
    // the write queue being empty, so Run calls it last.
    std::string Assemble()
    {
        static const char* kAttributes[16] = {"a_position",  "a_blendweight", "a_blendindices", "a_normal",
                                              "a_psize",     "a_color0",      "a_color1",       "a_texcoord0",
                                              "a_texcoord1", "a_texcoord2",   "a_texcoord3",    "a_texcoord4",
                                              "a_texcoord5", "a_texcoord6",   "a_texcoord7",    "a_tangent"};
        std::string s = "// Translated from shader assembly.\n"
                        "vec4 asm_select(bvec4 c, vec4 a, vec4 b)\n{\n"
                        "    return vec4(c.x ? a.x : b.x, c.y ? a.y : b.y, c.z ? a.z : b.z, c.w ? a.w : b.w);\n}\n";
        s += vertex_ ? "void vs_main()\n{\n" : "void ps_main()\n{\n";
        if (vertex_) {
            for (int v : inputs_) {
                // Without a single dcl, register n reads attribute n, so v3 is a_normal. Once
                // there is one, registers left undeclared read (0, 0, 0, 1) instead.
                int location = declared_.empty() ? v : declared_.count(v) ? declared_[v] : -1;
                s += "    vec4 v" + std::to_string(v) + " = " +
                     (location < 0 ? std::string("vec4(0.0, 0.0, 0.0, 1.0)") : kAttributes[location]) + ";\n";
            }
            // Starting values matter for partial writes: a program that writes only oT0.xy passes
            // on z = 0 and w = 1.
            s += "    vec4 o_pos = vec4(0.0, 0.0, 0.0, 1.0), o_d0 = vec4(1.0), o_d1 = vec4(0.0);\n"
                 "    vec4 o_fog = vec4(1.0), o_pts = vec4(1.0);\n";
            for (int i = 0; i < 8; ++i)
                if (written_.count("o_t" + std::to_string(i)))
                    s += "    vec4 o_t" + std::to_string(i) + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
        } else {
            for (int v : colors_)
                s += "    vec4 pv" + std::to_string(v) + " = clamp(v_color" + std::to_string(v) + ", 0.0, 1.0);\n";
            // Holds only constants that instructions read, so a def whose register goes unused
            // adds nothing. A def replaces the device's value; its number was already clamped when
            // it was parsed.
            for (int c : consts_) {
                auto def = defined_.find(c);
                s += "    vec4 c" + std::to_string(c) + " = " +
                     (def != defined_.end() ? def->second : "clamp(orvax_ps_c[" + std::to_string(c) + "], -1.0, 1.0)") +
                     ";\n";
            }
            for (int t : textures_) s += "    vec4 t" + std::to_string(t) + " = vec4(0.0);\n";
            // r0 is the result of a pixel program and is read at the end, so it has to be declared
            // even if no instruction names it.
            temps_.insert(0);
        }
        for (int r : temps_) s += "    vec4 r" + std::to_string(r) + " = vec4(0.0);\n";
        s += body_;
        if (vertex_) {
            s += "    gl_Position = o_pos;\n";
            // Only outputs that the program wrote are copied to the varyings; the defaults above
            // are not passed on by themselves.
            if (written_.count("o_d0")) s += "    v_color0 = clamp(o_d0, 0.0, 1.0);\n";
            if (written_.count("o_d1")) s += "    v_color1 = clamp(o_d1, 0.0, 1.0);\n";
            for (int i = 0; i < 8; ++i)
                if (written_.count("o_t" + std::to_string(i)))
                    s += "    v_texcoord[" + std::to_string(i) + "] = o_t" + std::to_string(i) + ";\n";
            // Fog and point size use only the x component. The size is kept at 1 or more.
            if (written_.count("o_fog")) s += "    v_fog = clamp(o_fog.x, 0.0, 1.0);\n";
            if (written_.count("o_pts")) s += "    gl_PointSize = max(o_pts.x, 1.0);\n";
        } else {
            s += "    orvax_color = clamp(r0, 0.0, 1.0);\n";
        }
        s += "}\n";
        return s;
    }

    std::vector<Token> toks_;
    // Belongs to the caller and has to outlive the Translator.
    std::string* error_;
    // Index of the next token to read. It may equal the token count, so it is checked before use.
    std::size_t pos_ = 0;
    bool vertex_ = false;
    int major_ = 0, minor_ = 0;
    // Zero until ParseVersion fills it in, which is why the version has to be parsed before any
    // register.
    Limits limits_{};
    bool phase_seen_ = false, had_instruction_ = false;
    int counter_ = 0;
    std::string body_;
    // Assignments waiting for FlushWrites; body_ already holds the lines that compute their
    // values.
    std::vector<std::string> pending_;
    // Ordered sets, so the declarations come out in rising register order and the same source
    // gives the same text.
    std::set<int> inputs_, colors_, consts_, textures_, temps_;
    std::map<int, int> declared_;        // input register -> attribute location
    std::map<int, std::string> defined_; // pixel constant register -> the value its def gives
    std::set<std::string> written_;
};

} // namespace

// On failure *out keeps its previous contents, because the result is built in a local program and
// moved over at the end. *error is not cleared on success.
bool shader_asm_translate(std::string_view text, AsmProgram* out, std::string* error)
{
    std::string scratch;
    // The code below writes messages without testing the pointer, so a null `error` is pointed at
    // a local string.
    if (!error) error = &scratch;
    std::vector<Token> tokens;
    if (!tokenize(text, &tokens, error)) return false;
    Translator t(std::move(tokens), error);
    AsmProgram p;
    if (!t.Run(&p)) return false;
    *out = std::move(p);
    return true;
}
