#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The class database "objclass.dat": the object kinds arranged in a class hierarchy with typed
// variables. A concrete class names one object definition; an abstract class (definition index 0)
// stands for the concrete classes below it and resolves to one of them at random.

struct ClassEntry;

enum : std::int16_t {
    class_tag_short = 1,
    class_tag_list = 2,
    class_tag_enum_list = 3,
    class_tag_struct = 4,
    class_tag_int = 5,
    class_tag_string = 6,
    class_tag_class = 7,
};

// A tagged value. `count` is the element count of lists, enum lists and structures and the length of
// a string.
struct ClassValue {
    std::int16_t tag = 0;
    int count = 0;
    std::int16_t short_value = 0;                   // tag 1
    std::int32_t int_value = 0;                     // tag 5
    std::string text;                               // tag 6
    bool has_text = false;                          // tag 6 with a non-empty length
    ClassEntry* class_ref = nullptr;                // tag 7
    std::vector<std::unique_ptr<ClassValue>> items; // tags 2 and 4
    std::vector<std::int16_t> enum_items;           // tag 3
};

struct ClassVariable {
    std::uint16_t id = 0;
    std::unique_ptr<ClassValue> value;
};

struct ClassEntry {
    std::string name; // empty with has_name false when the file gives no name
    bool has_name = false;
    std::int16_t class_id = 0;
    std::int16_t definition_index = 0; // 0 = abstract
    std::int16_t parent_count = 0;
    std::int16_t concrete_count = 0;
    std::vector<ClassEntry*> parents;
    std::vector<ClassEntry*> subclasses;  // the concrete subclasses of an abstract class, in table order
    std::vector<ClassVariable> variables; // in file order

    const char* name_text() const { return has_name ? name.c_str() : "(null)"; }
};

struct ClassTable {
    int count = 0;
    std::vector<std::unique_ptr<ClassEntry>> classes;
};

extern ClassTable class_table;

// Why a class database image was refused: the fatal text and exit status.
struct ClassLoadError {
    std::string text;
    int exit_code = 1;
};

// Parses an image into `out`, links the concrete subclasses. False with `error` filled when the image
// is damaged.
bool class_parse(std::span<const std::uint8_t> image, const char* path, ClassTable& out, ClassLoadError& error);

// Loads the database from the main resource set; every failure is fatal.
void class_load(const char* path);
// Does nothing: a step of the start-up.
void class_verify();
void class_free_all();

// Lookups; a miss is fatal.
ClassEntry* class_by_id(int id);
ClassEntry* class_for_object_def(int index);
ClassEntry* class_by_name(const char* name);
// The class at a table index (0-based), or null.
ClassEntry* class_at(int index);

// The variable of that id: the class's own first, then each parent's in parent order, depth first.
ClassVariable* class_find_variable(ClassEntry* cls, int id);

// Element i of a list, structure or enum list; fatal when i is not below the count.
ClassValue* class_list_item(ClassValue* value, int i);
ClassValue* class_struct_element(ClassValue* value, int i);
std::int16_t class_enum_item(ClassValue* value, int i);

// 1 when a parent of `cls` is `other`, or is abstract and derives from `other` itself.
int class_is_subclass_of(const ClassEntry* cls, const ClassEntry* other);

// The definition index of the class at a table index (0-based): its own when concrete, else that of
// concrete subclass number game_rand() % count. An index outside the table and an abstract class without
// concrete subclasses are fatal.
int class_pick_object_def(int index);
