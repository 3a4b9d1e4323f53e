// dump-model, tag-text and normal-table: the model files, the tag grammar and the normal table as the
// game reads them.
#include "tools/common/tool_commands.h"

#include "platform/byte_reader.h"
#include "core/game_config.h"
#include "core/resource_set.h"
#include "gfx/gfx_device_base.h"
#include "models/mesh.h"
#include "models/mesh_cache.h"
#include "models/model_file.h"
#include "models/model_node.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string vec(const Vector& v)
{
    // Three very large floats can need more than 96 characters, since one alone may print 39
    // digits before the point; snprintf then cuts the text short instead of running past the
    // buffer.
    char b[96];
    std::snprintf(b, sizeof b, "(%.3f, %.3f, %.3f)", double(v.x), double(v.y), double(v.z));
    return b;
}

// Mesh boxes are plain float arrays and node boxes are Vectors; passing both through vec keeps
// them in the same format. v must point at three floats.
std::string vec3(const float* v)
{
    return vec(Vector(v[0], v[1], v[2]));
}

void print_tag(const ModelNodeTag& t, int index, const char* indent)
{
    std::printf("%stag %d: \"%s\" kind %d value 0x%08X vectors %u", indent, index, t.Format().c_str(), t.kind,
                t.value, t.vector_count);
    // The line above gives vector_count as it stands, but no more than four entries are read here:
    // a count of 6 prints "vectors 6" followed by four vectors.
    for (std::uint32_t i = 0; i < t.vector_count && i < 4; ++i) std::printf(" %s", vec(t.vectors[i]).c_str());
    std::printf("\n");
}

// Prints a node and then its children in order, two spaces deeper per level. print_model starts at
// depth 1, so the root line is indented by two spaces and its children's lines by four.
void print_node(const ModelNode* node, int depth)
{
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const Mesh* mesh = node->GetMesh();
    std::printf("%snode \"%s\"", indent.c_str(), mesh ? mesh->GetName() : "");
    // The details below are read through the mesh pointer, so a node without one stops here, and
    // its tags and children are left out with them.
    if (!mesh) {
        std::printf(" (no mesh)\n");
        return;
    }
    std::printf(" key \"%s\" references %d\n", mesh_cache_key(node, mesh).c_str(), mesh->RefCount());
    const std::string inner = indent + "  ";
    const char* in = inner.c_str();
    std::printf("%sflags 0x%X%s positions %d texcoords %d faces %d vertices %d triangles %d bones %d sequences %d "
                "extensions %d body %d\n",
                in, mesh->flags, mesh->skinned ? " skinned" : "", mesh->position_count, mesh->texcoord_count,
                mesh->face_count, mesh->vertex_count, mesh->triangle_count, mesh->bone_count, mesh->sequence_count,
                mesh->extension_count, mesh->body_size);
    for (std::size_t m = 0; m < mesh->materials.size(); ++m) {
        const MeshMaterial& mat = mesh->materials[m];
        std::printf("%smaterial %zu: flags 0x%X colours %08X %08X %08X textures", in, m, mat.flags, mat.colours[0],
                    mat.colours[1], mat.colours[2]);
        for (int s = 0; s < 6; ++s) {
            // The choice between a stored name and an empty string yields a temporary, which the
            // reference keeps alive to the end of the loop body. Materials past the end of
            // texture_names therefore show six dashes.
            const std::string& name = m < mesh->texture_names.size() ? mesh->texture_names[m][s] : std::string();
            std::printf(" %s", name.empty() ? "-" : name.c_str());
        }
        // A material without a draw range gets a default one instead of an index past the end.
        // Ranges print as start+count, so "range 30+4" means start_index 30 with face_count 4, not
        // an end at 34.
        const MeshDrawRange r = m < mesh->draw_ranges.size() ? mesh->draw_ranges[m] : MeshDrawRange{};
        std::printf(" range %u+%u vertices %u+%u\n", r.start_index, r.face_count, r.first_vertex, r.vertex_count);
    }
    for (const MeshBone& b : mesh->bones)
        std::printf("%sbone \"%s\" parent %d children %d influences %u\n", in, b.name.c_str(), b.parent_index,
                    b.child_count, b.influence_count);
    // Bounded by both the stored count and the list's real size, so a sequence_count larger than
    // the list cannot lead to a read past its end.
    for (int i = 0; i < mesh->sequence_count && std::size_t(i) < mesh->sequences.size(); ++i) {
        const MeshSequence& q = mesh->sequences[std::size_t(i)];
        std::printf("%ssequence %d \"%s\" rate %u frames %d..%d%s%s\n", in, i, q.name.c_str(), q.frame_rate,
                    q.first_frame, q.end_frame, q.bone_matrices.empty() ? "" : " bone-matrices",
                    q.morph_positions.empty() ? "" : " morph");
    }
    std::printf("%smesh box %s %s node box %s %s\n", in, vec3(mesh->box_min).c_str(), vec3(mesh->box_max).c_str(),
                vec(node->box_min).c_str(), vec(node->box_max).c_str());
    std::printf("%sPivotTM", in);
    // Four rows are shown with their first three columns; the fourth column of the matrix is not
    // printed.
    for (int r = 0; r < 4; ++r)
        std::printf(" %s", vec(Vector(node->pivot_tm.m[r][0], node->pivot_tm.m[r][1], node->pivot_tm.m[r][2])).c_str());
    std::printf("\n");
    int index = 0;
    // The index is only the tag's place in the linked list, counted from 0 for each node; it is
    // not stored in the tag.
    for (const ModelNodeTag* t = node->tags; t; t = t->next) print_tag(*t, index++, in);
    for (int i = 0; i < node->ChildCount(); ++i)
        if (const ModelNode* child = node->GetChild(i)) print_node(child, depth + 1);
}

void print_model(const ModelNode* root, const std::string& loaded_as)
{
    model_load_name = loaded_as;
    std::printf("model \"%s\" name \"%s\"%s%s tag section at %d box %s %s diagonal %.3f\n", loaded_as.c_str(),
                root->name.c_str(), root->skinned ? " skinned" : "", root->bounds_from_tags ? " bounds from tags" : "",
                root->tag_section_offset, vec(root->box_min).c_str(), vec(root->box_max).c_str(),
                double(root->box_diagonal));
    if (root->sequence_count > 0)
        std::printf("  animation sequences %d frames %d read %d\n", root->sequence_count, root->total_frames,
                    root->sequences_read);
    // The root's mesh alone decides: without it the model counts as empty and the tree below is
    // not walked.
    if (!root->GetMesh()) std::printf("  empty\n");
    else print_node(root, 1);
}

} // namespace

// Takes the settings from qxconfig.ini if the current directory has one, else from the built-in
// table with the three map options switched on. The commands call it before they load a model.
void tool_use_game_settings()
{
    // With an error code the lookup does not throw; a failed check counts as "no file" and leads
    // to the built-in table.
    std::error_code ec;
    if (std::filesystem::exists("qxconfig.ini", ec)) {
        game_config_build();
        return;
    }
    game_config.SetSettings(game_settings, game_setting_count);
    game_config.SetBool("SpecularMaps", true);
    game_config.SetBool("GlowMaps", true);
    game_config.SetBool("EnvironmentMap", true);
}

// Loads a model from the resource sets, or from a loose file with --file, and prints its tree.
// NAME is required in both cases, because the loader is given it along with the bytes. Returns 2
// for bad arguments and 1 if nothing could be loaded or the root has no mesh.
int tool_dump_model(const ToolArgs& args)
{
    std::string name, file;
    bool twice = false, optimize = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--twice") {
            twice = true;
        } else if (args[i] == "--optimize") {
            optimize = true;
        } else if (args[i] == "--file" && i + 1 < args.size()) {
            file = args[++i];
        } else if (name.empty() && args[i][0] != '-') {
            name = args[i];
        } else {
            // Clearing the name sends all bad input to the usage text below: an unknown option, a
            // second name, or --file as the last argument with no path after it.
            name.clear();
            break;
        }
    }
    if (name.empty()) {
        std::fprintf(stderr, "usage: orvax-tool dump-model NAME [--twice] [--optimize] [--file PATH]\n");
        return 2;
    }
    tool_use_game_settings();
    std::vector<std::uint8_t> bytes;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "orvax-tool dump-model: cannot read %s\n", file.c_str());
            return 1;
        }
        // The whole file is kept in memory because load may read it twice; bytes has to stay
        // unchanged until the last call.
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        if (!resource_setup_read()) {
            std::fprintf(stderr, "orvax-tool: cannot open the resource sets (run in a game directory)\n");
            return 1;
        }
        archive_main = resource_open("RESLIB4.RES");
        archive_fallback = resource_open("RESLIB2.RES");
    }
    // One routine serves both loads, so --twice repeats exactly the same path. The file branch
    // makes a new reader per call and thus starts again at the first byte.
    auto load = [&]() {
        if (file.empty()) return std::unique_ptr<ModelNode>(ModelNode::CreateFromFile(name.c_str(), nullptr, optimize));
        auto root = std::make_unique<ModelNode>();
        ByteReader in(bytes.data(), bytes.size());
        root->Read(in, name.c_str(), nullptr, optimize);
        return root;
    };
    std::unique_ptr<ModelNode> first = load();
    // A missing mesh alone does not prove that the name is unknown. Only if neither set holds the
    // name is it reported so; a model that exists but has no mesh goes on to be printed as empty.
    if (file.empty() && !first->GetMesh() && !resource_find(archive_main, name.c_str()) &&
        !resource_find(archive_fallback, name.c_str())) {
        std::fprintf(stderr, "orvax-tool dump-model: no model named \"%s\"\n", name.c_str());
        return 1;
    }
    // The second load happens while the first tree is alive and before anything is printed.
    // Otherwise the two could not hold a mesh at the same time, and the reference counts printed
    // for the first tree would not include the second.
    std::unique_ptr<ModelNode> second = twice ? load() : nullptr;
    print_model(first.get(), name);
    if (second) {
        std::printf("second load:\n");
        print_model(second.get(), name);
        int shared = 0, nodes = 0;
        // Walks both trees in step with a stack of node pairs instead of recursion. Children are
        // paired by index up to the shorter list, so a node without a counterpart is not counted.
        std::vector<std::pair<const ModelNode*, const ModelNode*>> pairs{{first.get(), second.get()}};
        while (!pairs.empty()) {
            auto [a, b] = pairs.back();
            pairs.pop_back();
            ++nodes;
            // Shared means the same Mesh object, not equal contents. Nodes without a mesh still
            // count in the total: three pairs of which one has no mesh give at most "2 of 3".
            if (a->GetMesh() && a->GetMesh() == b->GetMesh()) ++shared;
            for (int i = 0; i < a->ChildCount() && i < b->ChildCount(); ++i)
                pairs.emplace_back(a->GetChild(i), b->GetChild(i));
        }
        std::printf("shared meshes: %d of %d nodes; cache entries %zu\n", shared, nodes, mesh_cache.size());
    }
    return first->GetMesh() ? 0 : 1;
}

// Plays a sequence in fixed steps of DT and prints the animation state after each, so a run
// depends on its arguments and not on real time. Arguments are checked in full before the game's
// files are opened.
int tool_play_model(const ToolArgs& args)
{
    const char* usage = "usage: orvax-tool play-model NAME SEQ LOOP DT COUNT [--switch SEQ@STEP]...\n";
    if (args.size() < 5) {
        std::fputs(usage, stderr);
        return 2;
    }
    char* end = nullptr;
    const long loop = std::strtol(args[2].c_str(), &end, 10);
    const bool loop_ok = *end == '\0' && (loop == 0 || loop == 1);
    const float dt = std::strtof(args[3].c_str(), &end);
    // The finite test and the range keep NaN, infinity and negative steps away from
    // UpdateMatrices.
    const bool dt_ok = *end == '\0' && std::isfinite(dt) && dt >= 0.0f && dt <= 60.0f;
    const long count = std::strtol(args[4].c_str(), &end, 10);
    const bool count_ok = *end == '\0' && count >= 0 && count <= 100000;
    std::vector<std::pair<std::string, long>> switches;
    bool switches_ok = true;
    for (std::size_t i = 5; i < args.size(); ++i) {
        // Searching from the right lets a sequence name contain '@' itself: "a@b@12" gives name
        // "a@b" and step 12. A --switch with nothing after it also ends up as npos and fails the
        // same test.
        const std::size_t at = i + 1 < args.size() ? args[i + 1].rfind('@') : std::string::npos;
        if (args[i] != "--switch" || at == std::string::npos || at == 0) {
            switches_ok = false;
            break;
        }
        const long step = std::strtol(args[i + 1].c_str() + at + 1, &end, 10);
        // Steps begin at 1 because step 0 is the starting state, printed before the loop that
        // applies the switches.
        switches_ok = switches_ok && *end == '\0' && step >= 1;
        switches.emplace_back(args[i + 1].substr(0, at), step);
        ++i;
    }
    if (!loop_ok || !dt_ok || !count_ok || !switches_ok) {
        std::fputs(usage, stderr);
        return 2;
    }
    tool_use_game_settings();
    if (!resource_setup_read()) {
        std::fprintf(stderr, "orvax-tool: cannot open the resource sets (run in a game directory)\n");
        return 1;
    }
    archive_main = resource_open("RESLIB4.RES");
    archive_fallback = resource_open("RESLIB2.RES");
    std::unique_ptr<ModelNode> model(ModelNode::CreateFromFile(args[0].c_str(), nullptr, false));
    // A sequence by name, else by its index.
    auto find = [&](const std::string& text) {
        // A name wins over an index, so a sequence called "2" is chosen before the one at position
        // 2. The index branch reads the mesh, so find may only be called once the model is known
        // to have one; the result is -1 if neither fits.
        const int named = model->FindSequence(text.c_str());
        if (named >= 0) return named;
        char* stop = nullptr;
        const long index = std::strtol(text.c_str(), &stop, 10);
        return !text.empty() && *stop == '\0' && index >= 0 && index < model->GetMesh()->sequence_count ? int(index)
                                                                                                         : -1;
    };
    // Failures from here on set a status instead of returning, so that the model is freed and the
    // sets are closed in the same order on every path.
    int status = 0;
    if (!model->GetMesh()) {
        std::fprintf(stderr, "orvax-tool play-model: no model named \"%s\"\n", args[0].c_str());
        status = 1;
    } else if (find(args[1]) < 0) {
        std::fprintf(stderr, "orvax-tool play-model: %s has no sequence \"%s\"\n", args[0].c_str(), args[1].c_str());
        status = 1;
    }
    // Checking the switches before playing means that the loop below can hand find's result
    // straight to PlaySequence, and that a bad name gives an error instead of a half-finished
    // listing.
    for (const auto& [sequence, step] : switches)
        if (status == 0 && find(sequence) < 0) {
            std::fprintf(stderr, "orvax-tool play-model: %s has no sequence \"%s\"\n", args[0].c_str(),
                         sequence.c_str());
            status = 1;
        }
    if (status == 0) {
        ModelNode& m = *model;
        auto print = [&](long step) {
            std::printf("step %ld sequence %d requested_sequence %d frame %d next_frame %d frame_fraction %.4f "
                        "rate_factor %.2f blend_pending %d blending %d sequence_time %.4f\n",
                        step, m.sequence, m.requested_sequence, m.frame, m.next_frame, double(m.frame_fraction),
                        double(m.rate_factor), m.blend_pending, m.blending, double(m.GetSequenceTime()));
        };
        // Started from rest: the sequence is entered at once and placed at its first frame.
        m.PlaySequence(find(args[1]), int(loop));
        m.SetSequenceFrame(0);
        print(0);
        for (long step = 1; step <= count; ++step) {
            // A switch is applied before the update of its own step, so "run@5" already shows in
            // the line for step 5. Several for one step run in command-line order, and one beyond
            // COUNT is not reached.
            for (const auto& [sequence, at] : switches)
                if (at == step) m.PlaySequence(find(sequence), int(loop));
            m.UpdateMatrices(dt);
            print(step);
        }
    }
    // Freed by hand because the pointer would otherwise destroy the model at the return, after the
    // sets had been closed.
    model.reset();
    resource_close_all();
    return status;
}

// Prints the tag's fields whether or not Parse knew the text, then Format's version of it, so
// input and output can be compared. An unknown tag still returns 0; only a wrong argument count
// gives 2.
int tool_tag_text(const ToolArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: orvax-tool tag-text TEXT\n");
        return 2;
    }
    ModelNodeTag t;
    const bool known = t.Parse(args[0].c_str());
    std::printf("parse %s kind %d\n", known ? "true" : "false", t.kind);
    // The precision limits how many characters are read from the field, so text that fills it
    // without a terminator still prints correctly.
    std::printf("opaque %d outside_bounds %d shape %d number %d text \"%.32s\" value 0x%08X size %.3f\n", t.opaque,
                t.outside_bounds, t.shape, t.number, t.text, t.value, double(t.size));
    std::printf("anim_name \"%.40s\" repeat %d delay %d first %d period %d frame %d last %d source_state %d\n",
                t.anim_name, t.anim_repeat, t.anim_delay, t.anim_first, t.anim_period, t.anim_frame, t.anim_last,
                t.source_state);
    std::printf("cone_angle %.6f spot_value %.3f spot_flag %d\n", double(t.cone_angle), double(t.spot_value),
                t.spot_flag);
    std::printf("format \"%s\"\n", t.Format().c_str());
    return 0;
}

// Answers --nearest queries as they are met but collects plain indices and prints them at the end:
// "5 --nearest 0,0,1" shows the nearest normal first and row 5 after it.
int tool_normal_table(const ToolArgs& args)
{
    std::vector<int> rows;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--nearest" && i + 1 < args.size()) {
            float v[3];
            if (std::sscanf(args[++i].c_str(), "%f,%f,%f", &v[0], &v[1], &v[2]) != 3) {
                std::fprintf(stderr, "orvax-tool normal-table: --nearest X,Y,Z\n");
                return 2;
            }
            const int n = nearest_normal_index(v);
            std::printf("nearest %d: %.6f %.6f %.6f\n", n, double(normal_table[n][0]), double(normal_table[n][1]),
                        double(normal_table[n][2]));
            continue;
        }
        char* end = nullptr;
        const long n = std::strtol(args[i].c_str(), &end, 10);
        // The upper bound matters because the index goes straight into normal_table; valid values
        // run from 0 to normal_table_size - 1.
        if (args[i].empty() || *end || n < 0 || n >= normal_table_size) {
            std::fprintf(stderr, "usage: orvax-tool normal-table [I...] [--nearest X,Y,Z] (I in 0..%d)\n",
                         normal_table_size - 1);
            return 2;
        }
        rows.push_back(static_cast<int>(n));
    }
    // Tests the arguments and not rows, so that a command with only --nearest does not also list
    // the whole table.
    if (args.empty())
        for (int n = 0; n < normal_table_size; ++n) rows.push_back(n);
    for (int n : rows)
        std::printf("%d: %.6f %.6f %.6f\n", n, double(normal_table[n][0]), double(normal_table[n][1]),
                    double(normal_table[n][2]));
    return 0;
}
