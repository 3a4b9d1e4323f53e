#pragma once
// A small in-memory world for the object tests: definitions, classes with their variables, and model
// node trees with named meshes and tags.
#include "data/class_database.h"
#include "data/object_definitions.h"
#include "models/mesh.h"
#include "models/model_node.h"

#include <initializer_list>
#include <memory>
#include <string>

inline std::unique_ptr<ClassValue> short_value(int v)
{
    auto c = std::make_unique<ClassValue>();
    c->tag = class_tag_short;
    c->short_value = static_cast<std::int16_t>(v);
    return c;
}

inline std::unique_ptr<ClassValue> class_value(ClassEntry* cls)
{
    auto c = std::make_unique<ClassValue>();
    c->tag = class_tag_class;
    c->class_ref = cls;
    return c;
}

inline std::unique_ptr<ClassValue> items_value(std::int16_t tag, std::initializer_list<ClassValue*> items)
{
    auto c = std::make_unique<ClassValue>();
    c->tag = tag;
    for (ClassValue* v : items) c->items.emplace_back(v);
    c->count = static_cast<int>(c->items.size());
    return c;
}

// list(...) and struct(...) of the class database, taking ownership of the items.
inline ClassValue* list_of(std::initializer_list<ClassValue*> items)
{
    return items_value(class_tag_list, items).release();
}
inline ClassValue* struct_of(std::initializer_list<ClassValue*> items)
{
    return items_value(class_tag_struct, items).release();
}
// struct(short count, class cls), the shape of a missile load or bay item.
inline ClassValue* count_and_class(int count, ClassEntry* cls)
{
    return struct_of({short_value(count).release(), class_value(cls).release()});
}

class ObjectWorld {
  public:
    ObjectWorld()
    {
        objdefs_free();
        class_free_all();
        add_definition("NULL.3D", 0); // index 0 marks abstract classes
    }
    ~ObjectWorld()
    {
        objdefs_free();
        class_free_all();
    }

    // A definition whose tag counts are all known to be 0 (the tests give the counts they need).
    int add_definition(const char* model, int kind)
    {
        ObjectDefinition d;
        d.kind = static_cast<std::int16_t>(kind);
        d.turret_count = d.gun_count = d.tube_count = d.bay_count = d.pod_count = 0;
        object_definitions.table.push_back(d);
        object_definitions.names.push_back({model, std::string("Test ") + model, 0});
        object_definitions.count = static_cast<int>(object_definitions.table.size());
        return object_definitions.count - 1;
    }
    ObjectDefinition& def(int index) { return object_definitions.table[index]; }

    ClassEntry* add_class(const char* name, int definition_index, ClassEntry* parent = nullptr)
    {
        auto c = std::make_unique<ClassEntry>();
        c->name = name;
        c->has_name = true;
        c->class_id = static_cast<std::int16_t>(class_table.classes.size() + 1);
        c->definition_index = static_cast<std::int16_t>(definition_index);
        if (parent) {
            c->parents.push_back(parent);
            c->parent_count = 1;
            if (parent->definition_index == 0) parent->subclasses.push_back(c.get());
            parent->concrete_count = static_cast<std::int16_t>(parent->subclasses.size());
        }
        class_table.classes.push_back(std::move(c));
        class_table.count = static_cast<int>(class_table.classes.size());
        return class_table.classes.back().get();
    }
    static void set_variable(ClassEntry* cls, int id, ClassValue* value)
    {
        ClassVariable v;
        v.id = static_cast<std::uint16_t>(id);
        v.value.reset(value);
        cls->variables.push_back(std::move(v));
    }
};

// A node with a mesh of that name (a node's name is its mesh's).
inline ModelNode* named_node(const char* name)
{
    ModelNode* node = new ModelNode;
    node->SetMesh(new Mesh(name));
    return node;
}

inline ModelNodeTag* add_tag(ModelNode* node, int kind, Vector position, Vector direction_point, const char* text = "")
{
    ModelNodeTag tag;
    tag.kind = kind;
    tag.vectors[0] = position;
    tag.vectors[1] = direction_point;
    tag.vector_count = 2;
    tag.SetText(text);
    return node->AddTag(tag);
}

inline ModelNode* add_child(ModelNode* parent, ModelNode* child)
{
    parent->AddChild(child);
    return child;
}
