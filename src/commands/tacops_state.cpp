#include "commands/tacops.h"

int tacops_button_page = 0;
int tacops_click_mode = 0;
int tacops_exit_request = 0;
int tacops_selected_group = 0;
int tacops_ots_slot = -1;
int tacops_ots_state = 0;
std::uint8_t tacops_position_set = 0;
Vector3d tacops_set_position;
