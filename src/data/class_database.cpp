/*
 * Turns a binary class database into class_table and answers lookups on it. class_load fetches the
 * image and passes it to class_parse, where a ClassReader fills the entries and link_subclasses
 * then collects the concrete subclasses that class_pick_object_def chooses from. The table owns
 * the entries, while parents, subclasses and class references are plain pointers between them, so
 * pointers obtained from the lookups die when the table is loaded again or freed. Parsing reports
 * errors through ClassLoadError; the lookups that cannot give an answer mostly end in class_fatal
 * instead.
 */
#include "data/class_database.h"

#include "platform/byte_reader.h"
#include "core/debug_log.h"
#include "core/game_random.h"
#include "data/load_failure.h"
#include "data/object_definitions.h"
#include "data/resource_access.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

ClassTable class_table;

namespace {

// Lists and structures nest; real databases use two or three levels.
constexpr int max_value_depth = 16;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    // Longer results are cut to 1023 characters, because vsnprintf keeps the last byte for the
    // terminating zero.
    char buffer[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, ap);
    va_end(ap);
    return buffer;
}

// Reads the image strictly front to back, so one object serves one parse. A false or null result
// stops the whole parse, and class_parse then empties the table.
class ClassReader {
  public:
    ClassReader(std::span<const std::uint8_t> image, const char* path, ClassTable& table, ClassLoadError& error)
        : r_(image), path_(path ? path : ""), t_(table), error_(error)
    {
    }

    bool read()
    {
        int count = r_.u16();
        // Every entry takes at least 10 bytes: name length, id, parent count, index, end mark.
        if (!r_.ok() || static_cast<size_t>(count) * 10 > r_.remaining()) return damaged();
        t_.count = count;
        t_.classes.reserve(count);
        // All entries are created before the first is filled, so that position() can return a
        // pointer to a class that comes later in the file. Each entry sits in its own allocation,
        // which keeps these pointers valid when the table is moved.
        for (int i = 0; i < count; ++i) t_.classes.push_back(std::make_unique<ClassEntry>());
        for (auto& entry : t_.classes)
            if (!read_entry(*entry)) return false;
        return true;
    }

  private:
    bool damaged()
    {
        // A more exact text set by position() or read_value() is kept; the general one is used
        // only when nothing has been reported yet, as for a file that ends early.
        if (error_.text.empty()) error_ = {format("Error Loading %s", path_.c_str()), 1};
        return false;
    }

    // A u16 length n; when n > 0, n bytes of text and a zero byte. False when the file ends first.
    bool class_string(std::string& out, bool& present)
    {
        // A length of 0 has no zero byte after it, so only the two length bytes are consumed. With
        // n = 8, nine bytes are consumed even if a zero at offset 3 cuts the text to three
        // characters.
        int n = r_.u16();
        present = false;
        out.clear();
        if (!r_.ok()) return false;
        if (n == 0) return true;
        auto bytes = r_.view(static_cast<size_t>(n) + 1);
        if (!r_.ok()) return false;
        size_t len = 0;
        while (len < static_cast<size_t>(n) && bytes[len] != 0) ++len;
        out.assign(reinterpret_cast<const char*>(bytes.data()), len);
        present = true;
        return true;
    }

    // A 1-based table position.
    ClassEntry* position()
    {
        int p = r_.u16();
        if (!r_.ok()) return nullptr;
        if (p < 1 || p > t_.count) {
            // The message gives the 0-based index, one less than the stored value: a stored 5 in a
            // table of 4 prints "index 4, (max 4)", and a stored 0 prints -1.
            error_ = {format("Out of range class index %d, (max %d)\n", p - 1, t_.count), 1};
            return nullptr;
        }
        return t_.classes[p - 1].get();
    }

    bool read_entry(ClassEntry& entry)
    {
        if (!class_string(entry.name, entry.has_name)) return damaged();
        entry.class_id = r_.i16();
        int parents = r_.u16();
        entry.concrete_count = 0;
        entry.definition_index = r_.i16();
        // The limit keeps the count within the signed 16-bit parent_count, and the size test
        // rejects a count whose 2-byte positions could not fit in the rest of the file.
        if (!r_.ok() || parents > 0x7fff || static_cast<size_t>(parents) * 2 > r_.remaining()) return damaged();
        entry.parent_count = static_cast<std::int16_t>(parents);
        for (int p = 0; p < parents; ++p) {
            ClassEntry* parent = position();
            if (!parent) return damaged();
            entry.parents.push_back(parent);
        }
        for (;;) {
            std::uint16_t id = r_.u16();
            if (!r_.ok()) return damaged();
            // Any id with the top bit set is the end mark and has no value after it, so variable
            // ids lie in 0 to 0x7fff.
            if (id & 0x8000) break;
            // Used in error texts only: variable 12 of a class named "abc" gives "abc(12)". Nested
            // values keep the context of the variable they belong to.
            std::string context = format("%s(%d)", entry.has_name ? entry.name.c_str() : "(null)", id);
            ClassVariable var;
            var.id = id;
            var.value = read_value(context, 0);
            if (!var.value) return damaged();
            entry.variables.push_back(std::move(var));
        }
        return true;
    }

    // Reads a tag and the data it calls for, calling itself for the elements of lists and
    // structures. Null means failure; error_ is set for a bad tag, depth or class position, and
    // stays empty for a short file so that damaged() supplies the text.
    std::unique_ptr<ClassValue> read_value(const std::string& context, int depth)
    {
        auto value = std::make_unique<ClassValue>();
        int tag = r_.u16();
        if (!r_.ok()) return nullptr;
        if (tag < 1 || tag > 7) {
            error_ = {format("Invalid class variable tag %d in %s\n", tag, context.c_str()), 1};
            return nullptr;
        }
        value->tag = static_cast<std::int16_t>(tag);
        switch (tag) {
        case class_tag_short:
            value->short_value = r_.i16();
            break;
        case class_tag_list:
        case class_tag_struct: {
            // Bounds the recursion, so a file cannot exhaust the stack. A variable's own value has
            // depth 0, so containers are accepted at depths 0 to 15 and their innermost elements
            // may stand at depth 16.
            if (depth >= max_value_depth) {
                error_ = {format("Class variable nesting too deep in %s\n", context.c_str()), 1};
                return nullptr;
            }
            int count = r_.u16();
            // Each element takes at least its tag and two bytes of data.
            if (!r_.ok() || static_cast<size_t>(count) * 4 > r_.remaining()) return nullptr;
            value->count = count;
            for (int i = 0; i < count; ++i) {
                auto item = read_value(context, depth + 1);
                if (!item) return nullptr;
                value->items.push_back(std::move(item));
            }
            break;
        }
        case class_tag_enum_list: {
            int count = r_.u16();
            if (!r_.ok() || static_cast<size_t>(count) * 2 > r_.remaining()) return nullptr;
            value->count = count;
            for (int i = 0; i < count; ++i) value->enum_items.push_back(r_.i16());
            break;
        }
        case class_tag_int:
            value->int_value = r_.i32();
            break;
        case class_tag_string:
            if (!class_string(value->text, value->has_text)) return nullptr;
            // The length after the cut at the first zero byte, which can be less than the length
            // stored in the file.
            value->count = static_cast<int>(value->text.size());
            break;
        case class_tag_class:
            value->class_ref = position();
            if (!value->class_ref) return nullptr;
            break;
        }
        // The number reads above are not tested one by one; this check catches a file that ended
        // inside any of them.
        if (!r_.ok()) return nullptr;
        return value;
    }

    ByteReader r_;
    std::string path_;
    ClassTable& t_;
    ClassLoadError& error_;
};

// Every concrete class with parents that derives from an abstract class is one of its subclasses.
// Walking up from each concrete class (through abstract parents only, as class_is_subclass_of does)
// finds the same pairs as testing every pair, in table order, without a walk per pair.
void link_subclasses(ClassTable& table)
{
    std::vector<const ClassEntry*> stack;
    std::unordered_set<const ClassEntry*> seen;
    for (auto& c : table.classes) {
        // Only concrete classes are listed as subclasses, and one without parents has nothing
        // above it to be listed under.
        if (c->definition_index == 0 || c->parents.empty()) continue;
        stack.assign(c->parents.begin(), c->parents.end());
        seen.clear();
        while (!stack.empty()) {
            const ClassEntry* p = stack.back();
            stack.pop_back();
            // A concrete parent is marked but not climbed through. If concrete C has abstract
            // parent B and B has abstract parent A, C is listed under both; if B were concrete, C
            // would not reach A by that path. The insert test also ends loops and visits a shared
            // ancestor once.
            if (!seen.insert(p).second || p->definition_index != 0) continue;
            stack.insert(stack.end(), p->parents.begin(), p->parents.end());
        }
        // The outer loop runs in table order, so each subclasses list does too.
        // class_pick_object_def depends on that order when it turns a random number into a class.
        for (auto& a : table.classes)
            if (a->definition_index == 0 && a.get() != c.get() && seen.count(a.get())) a->subclasses.push_back(c.get());
    }
    for (auto& a : table.classes) {
        a->concrete_count = static_cast<std::int16_t>(a->subclasses.size());
        // The listing belongs to a verbose diagnostic log.
        if (a->definition_index != 0 || !debug_log_rules_active()) continue;
        if (a->subclasses.empty()) {
            debug_printf("abstract class %s (%d) has no concrete subclasses\n", a->name_text(), a->class_id);
            continue;
        }
        debug_printf("abstract class %s (%d) has %d concrete subclass%s:\n", a->name_text(), a->class_id,
                     a->concrete_count, a->concrete_count == 1 ? "" : "es");
        for (const ClassEntry* c : a->subclasses) debug_printf("%s (id = %d)\n", c->name_text(), c->class_id);
    }
}

// Several callers end with this call and no return value, so data_load_fatal must not come back.
[[noreturn]] void class_fatal(const std::string& text, int exit_code)
{
    data_load_fatal(text, exit_code);
}

// The parent is compared before its kind is looked at, so a concrete parent can match but is not
// searched further. `seen` keeps shared ancestors from being walked twice and loops from recursing
// forever.
bool subclass_walk(const ClassEntry* cls, const ClassEntry* other, std::unordered_set<const ClassEntry*>& seen)
{
    for (const ClassEntry* parent : cls->parents) {
        if (parent == other) return true;
        if (parent->definition_index == 0 && seen.insert(parent).second && subclass_walk(parent, other, seen))
            return true;
    }
    return false;
}

// Unlike subclass_walk, this also climbs through concrete parents, so variables are inherited from
// both kinds. The first match wins, which lets a class override a parent's variable by using the
// same id.
ClassVariable* find_variable_walk(ClassEntry* cls, int id, std::unordered_set<const ClassEntry*>& seen)
{
    if (!seen.insert(cls).second) return nullptr;
    for (auto& var : cls->variables)
        if (var.id == id) return &var;
    for (ClassEntry* parent : cls->parents)
        if (ClassVariable* var = find_variable_walk(parent, id, seen)) return var;
    return nullptr;
}

} // namespace

bool class_parse(std::span<const std::uint8_t> image, const char* path, ClassTable& out, ClassLoadError& error)
{
    // Both outputs are cleared before reading: the reader appends to the table, and damaged()
    // takes an empty error text to mean that nothing was reported.
    out = ClassTable{};
    error = ClassLoadError{};
    ClassReader reader(image, path, out, error);
    if (!reader.read()) {
        out = ClassTable{};
        return false;
    }
    // Must follow the complete read, since the walk needs the parents and definition index of
    // every entry.
    link_subclasses(out);
    return true;
}

void class_load(const char* path)
{
    std::vector<std::uint8_t> image;
    if (!main_resource_read(path, image)) class_fatal(format("Failed to open %s", path), 1);
    ClassLoadError error;
    if (!class_parse(image, path, class_table, error)) class_fatal(error.text, error.exit_code);
}

void class_verify() {}

void class_free_all()
{
    class_table = ClassTable{};
}

ClassEntry* class_at(int index)
{
    // Before a load and after class_free_all the count is 0, so every index gives null.
    if (index < 0 || index >= class_table.count) return nullptr;
    return class_table.classes[index].get();
}

ClassEntry* class_by_id(int id)
{
    // Compares the id stored in the file, which need not equal the entry's position in the table.
    // The table size serves only to choose the error text.
    for (auto& c : class_table.classes)
        if (c->class_id == id) return c.get();
    if (id < class_table.count) class_fatal(format("No class found for %d\n", id), 1);
    class_fatal(format("Out of range class index %d, (max %d)\n", id, class_table.count), 1);
}

ClassEntry* class_for_object_def(int index)
{
    for (auto& c : class_table.classes)
        if (c->definition_index == index) return c.get();
    // The definition table is consulted only to name the missing object's model file in the
    // message; the bounds test must come before names[index].
    if (index >= 0 && index < object_definitions.count)
        class_fatal(format("No class found for %d(%s)\n", index, object_definitions.names[index].model_file.c_str()),
                    1);
    class_fatal(format("Out of range class index %d, (max %d)\n", index, object_definitions.count), 1);
}

ClassEntry* class_by_name(const char* name)
{
    std::string wanted = name ? name : "";
    // Only the wanted name is changed, so "Big Ship" finds "big_ship" and the names in the
    // database have to be spelled with underscores. Letter case is ignored on both sides, and the
    // first match in table order wins.
    for (char& ch : wanted)
        if (ch == ' ') ch = '_';
    for (auto& c : class_table.classes) {
        if (!c->has_name || c->name.size() != wanted.size()) continue;
        bool same = true;
        for (size_t i = 0; i < wanted.size() && same; ++i)
            same = std::tolower(static_cast<unsigned char>(c->name[i])) ==
                   std::tolower(static_cast<unsigned char>(wanted[i]));
        if (same) return c.get();
    }
    class_fatal(format("No class found for %s\n", name ? name : "(null)"), 1);
}

ClassVariable* class_find_variable(ClassEntry* cls, int id)
{
    if (!cls) return nullptr;
    std::unordered_set<const ClassEntry*> seen;
    return find_variable_walk(cls, id, seen);
}

ClassValue* class_list_item(ClassValue* value, int i)
{
    // Both bounds are needed because count also measures strings and enum lists, whose items
    // vector is empty. Such a value passed here is fatal instead of being read past the end.
    if (!value || i < 0 || i >= value->count || i >= static_cast<int>(value->items.size()))
        class_fatal("Bounds overflow in Class list reference", -1);
    return value->items[i].get();
}

ClassValue* class_struct_element(ClassValue* value, int i)
{
    if (!value || i < 0 || i >= value->count || i >= static_cast<int>(value->items.size()))
        class_fatal("Element overflow in Class structure reference", -1);
    return value->items[i].get();
}

std::int16_t class_enum_item(ClassValue* value, int i)
{
    // The enum_items size is tested as well, since a list or structure has a count but no enum
    // items.
    if (!value || i < 0 || i >= value->count || i >= static_cast<int>(value->enum_items.size()))
        class_fatal("overflow in enum list Class reference", -1);
    return value->enum_items[i];
}

int class_is_subclass_of(const ClassEntry* cls, const ClassEntry* other)
{
    // A null class has no parents and so derives from nothing. The walk starts at the parents, so
    // a class does not count as its own subclass merely by being equal.
    if (!cls) return 0;
    std::unordered_set<const ClassEntry*> seen;
    return subclass_walk(cls, other, seen) ? 1 : 0;
}

int class_pick_object_def(int index)
{
    ClassEntry* cls = class_at(index);
    if (!cls) class_fatal(format("Out of range class index %d, (max %d)\n", index, class_table.count), 1);
    // A concrete class returns here without drawing a random number, so game_rand() advances only
    // for abstract classes.
    if (cls->definition_index != 0) return cls->definition_index;
    if (cls->subclasses.empty())
        class_fatal(format("Create \"%s\" failed - no concreate sub-classes", cls->name_text()), -1);
    // The list is not empty at this point, so the modulo is defined. With three subclasses, a draw
    // of 7 gives 7 % 3 = 1, the second in table order.
    return cls->subclasses[game_rand() % cls->subclasses.size()]->definition_index;
}
