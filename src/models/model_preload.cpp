// Models loaded once at graphics start-up and held until shutdown, so that their textures (and, for the
// crew, their meshes) are already there when the game first needs them.
#include "models/model_preload.h"

#include "core/working_dir.h"
#include "gfx/gfx_device.h"
#include "models/model_node.h"
#include "platform/file_search.h"
#include "world/scenario.h"

#include <cctype>
#include <string>
#include <vector>

std::vector<ModelNode*> preloaded_models;
std::vector<ModelNode*> crew_models;

namespace {

const char* const crew_model_names[] = {
    "marine_infantry.3d", "marine_rforce.3d",  "marine_eforce.3d",   "marine_aforce.3d", "marine_sforce.3d",
    "pilot_female.3d",    "officer_mcmdr.3d",  "crew_medic.3d",      "crew_fengineer.3d", "crew_sengineer.3d",
    "officer_ce.3d",      "officer_co.3d",     "officer_fo.3d",      "officer_cmo.3d",   "officer_mo.3d",
    "officer_no.3d",      "officer_re.3d",     "officer_to.3d",
};

void set_loading_mode(int flag)
{
    if (gfx_device) gfx_device->SetLoadingMode(flag);
}

std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void free_list(std::vector<ModelNode*>& list)
{
    for (ModelNode* node : list) delete node;
    list.clear();
}

} // namespace

void preload_all_models()
{
    const std::string game_dir = saved_working_dir ? saved_working_dir : ".";
    const std::vector<FileSearchResult> found = file_search(game_dir + "/Models/*.3D");
    set_loading_mode(1);
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (found[i].is_directory) continue;
        // The name is the model's key, not a path to open: the model sets look up what follows its last
        // backslash, and the mesh keys keep it whole.
        const std::string model_name = game_dir + "\\Models\\" + found[i].name;
        preloaded_models.push_back(ModelNode::CreateFromFile(model_name.c_str(), nullptr, false));
        // The second line names the file that comes next; after the last one it stays on the last.
        const std::string& next = i + 1 < found.size() ? found[i + 1].name : found[i].name;
        show_loading_text("PRELOADING 3D MODELS, PLEASE WAIT...", upper(next).c_str());
    }
    set_loading_mode(0);
}

void preload_crew_models()
{
    set_loading_mode(1);
    for (const char* name : crew_model_names) crew_models.push_back(ModelNode::CreateFromFile(name, nullptr, false));
    set_loading_mode(0);
}

void free_preloaded_models()
{
    free_list(preloaded_models);
}

void free_crew_models()
{
    free_list(crew_models);
}
