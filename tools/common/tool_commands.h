#pragma once
#include <string>
#include <vector>

// The subcommands of orvax-tool. Each takes the words after its name and returns the exit status.
using ToolArgs = std::vector<std::string>;

int tool_build_content(const ToolArgs& args);
int tool_sound(const ToolArgs& args);
// The listener of `orvax-tool sound` and its tests: the camera at the origin facing world +x with +z up.
void sound_listener_camera_reset();
int tool_wav_info(const ToolArgs& args);
int tool_stream(const ToolArgs& args);
int tool_mpeg_decode(const ToolArgs& args);
int tool_write_mpeg(const ToolArgs& args);
int tool_music(const ToolArgs& args);
int tool_rand(const ToolArgs& args);
int tool_calendar(const ToolArgs& args);
int tool_muldiv(const ToolArgs& args);
int tool_altitude(const ToolArgs& args);
int tool_hyperjump(const ToolArgs& args);
int tool_kind_rules(const ToolArgs& args);
int tool_sincos(const ToolArgs& args);
int tool_res_ls(const ToolArgs& args);
int tool_res_cat(const ToolArgs& args);
int tool_stamp(const ToolArgs& args);
int tool_verify(const ToolArgs& args);
int tool_dump_definitions(const ToolArgs& args);
int tool_dump_defs(const ToolArgs& args);
int tool_dump_regions(const ToolArgs& args);
int tool_dump_classes(const ToolArgs& args);
int tool_route(const ToolArgs& args);
int tool_kind_rules(const ToolArgs& args);
int tool_lng(const ToolArgs& args);
int tool_ini_get(const ToolArgs& args);
int tool_ini_set(const ToolArgs& args);
int tool_key_binding(const ToolArgs& args);
int tool_load_region(const ToolArgs& args);
int tool_commander_script(const ToolArgs& args);
int tool_screen_calc(const ToolArgs& args);
int tool_sim(const ToolArgs& args);
int tool_gear(const ToolArgs& args);
int tool_strike_camera(const ToolArgs& args);
int tool_geom(const ToolArgs& args);
int tool_controls(const ToolArgs& args);
int tool_view(const ToolArgs& args);
int tool_planet_mesh(const ToolArgs& args);
int tool_render_planet(const ToolArgs& args);
int tool_frame(const ToolArgs& args);
int tool_weather(const ToolArgs& args);
int tool_menu(const ToolArgs& args);
int tool_screen(const ToolArgs& args);
int tool_location(const ToolArgs& args);
int tool_career_form(const ToolArgs& args);
int tool_scenarios(const ToolArgs& args);
int tool_frontend(const ToolArgs& args);
// The pictures the front-end screens of orvax-tool screen load.
extern const char* const frontend_picture_names[];
extern const int frontend_picture_count;
int tool_dump_shaders(const ToolArgs& args);
int tool_mis_asm(const ToolArgs& args);
int tool_mis_dump(const ToolArgs& args);
int tool_dump_model(const ToolArgs& args);
int tool_play_model(const ToolArgs& args);
int tool_timed_effect(const ToolArgs& args);
int tool_break_up(const ToolArgs& args);
int tool_dump_instances(const ToolArgs& args);
int tool_preload(const ToolArgs& args);
int tool_tag_text(const ToolArgs& args);
int tool_normal_table(const ToolArgs& args);
int tool_render_model(const ToolArgs& args);
int tool_dump_tag_effects(const ToolArgs& args);
int tool_effect(const ToolArgs& args);
int tool_effect_defs(const ToolArgs& args);
int tool_emitter(const ToolArgs& args);
int tool_fx(const ToolArgs& args);
int tool_dump_video(const ToolArgs& args);
int tool_cutscene(const ToolArgs& args);
int tool_dump_sequence(const ToolArgs& args);
int tool_scenario(const ToolArgs& args);
int tool_save_dump(const ToolArgs& args);
int tool_terrain(const ToolArgs& args);
// terrain radix K...: the keys sorted twice by one radix sorter (tools/terrain/terrain_radix_command.cpp).
int terrain_radix(const ToolArgs& args);
int tool_render_terrain(const ToolArgs& args);
int tool_scenery(const ToolArgs& args);

// The game settings of the game directory here (qxconfig.ini), or, when it has none, specular maps,
// glow maps and the environment map on (the game's defaults): they decide the material flags of the
// models read and how they are drawn.
void tool_use_game_settings();

// Where the content sources live (the repository's content/ unless ORVAX_CONTENT_DIR is set).
std::string tool_content_dir();
