orvax_test_suite(terrain
  terrain/day_clock_test.cpp
  terrain/gas_giant_test.cpp
  terrain/gas_giant_picture_test.cpp
  terrain/planet_meshes_test.cpp
  terrain/mission_zones_test.cpp
  terrain/pte_facade_test.cpp
  terrain/radix_sorter_test.cpp
  terrain/render_modes_test.cpp
  terrain/sky_layers_test.cpp
  terrain/terrain_definitions_test.cpp
  terrain/terrain_ground_test.cpp
  terrain/terrain_lifecycle_test.cpp
  terrain/terrain_mesh_test.cpp
  terrain/terrain_picture_test.cpp
  terrain/vegetation_test.cpp
  terrain/vertex_programs_test.cpp
)

# The demo planet in the running game at 1024x768: a start on the landing field in the morning, at 09:00
# local time (made twice: the two runs must save and dump the same bytes), and in the evening, at 21:00
# local time, and the planetfall from orbit to the ground.
foreach(run "0900;108;ON" "2100;828;OFF")
  list(GET run 0 name)
  list(GET run 1 offset)
  list(GET run 2 repeat)
  add_test(NAME headless_planet_surface_${name}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_planet_surface_${name} -DMODE=surface -DOFFSET=${offset}
      -DREPEAT=${repeat} -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/terrain/reference/surface_${name}_1024x768.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -P ${CMAKE_CURRENT_SOURCE_DIR}/terrain/headless_planet.cmake)
  set_tests_properties(headless_planet_surface_${name} PROPERTIES TIMEOUT 900)
endforeach()
# The commander on foot on the landing field at local noon, in the chase view: whole on the paving (his
# legs the colour of his arms at four points), about 65 draws a frame covering some 3.1 screens, none of
# them sampled with anisotropic filtering on the software rasterizer; the ground sampling anisotropically
# made that 1.6 screens, and the software rasterizer's frame on foot many times slower.
add_test(NAME headless_planet_on_foot
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_planet_on_foot -DMODE=on_foot -DOFFSET=108
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/terrain/reference/on_foot_field_1024x768.png
    -DFOOT_FRAMES=100 -DFOOT_SHOT=95 "-DARM_LEG_POINTS=452,380;497,480;572,380;527,480" -DMAX_DRAWS=80 -DMAX_SCREEN_HUNDREDTHS=400
    -DMAX_ANISOTROPIC_HUNDREDTHS=10
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -P ${CMAKE_CURRENT_SOURCE_DIR}/terrain/headless_planet.cmake)
set_tests_properties(headless_planet_on_foot PROPERTIES TIMEOUT 900)
# On foot in the meadow west of the landing field at 09:00 local time, looking up: grass at his feet only.
# The run's frames draw about 64 draws covering some 3.3 screens; the grass blended over the whole of each
# blade's square, clear texels and all, made that 5.9 screens (4 screens a frame on foot in the grass).
# They shade some 6.6 screens, the clear texels the alpha test drops included; the grass and tree squares
# drawn whole, and the grass beyond its fade drawn, made that 8.5.
add_test(NAME headless_planet_grass
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_planet_grass -DMODE=grass -DOFFSET=108
    -DGROUND_AT=-513400,1741300,3300 -DMAX_DRAWS=80 -DMAX_SCREEN_HUNDREDTHS=400 -DMAX_ANISOTROPIC_HUNDREDTHS=10
    -DMAX_SHADED_HUNDREDTHS=720
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/terrain/reference/on_foot_grass_1024x768.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -P ${CMAKE_CURRENT_SOURCE_DIR}/terrain/headless_planet.cmake)
set_tests_properties(headless_planet_grass PROPERTIES TIMEOUT 900)
add_test(NAME headless_planet_descent
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_planet_descent -DMODE=descent
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/terrain/reference/descent_ground_1024x768.png
    -DREFERENCE_ORBIT=${CMAKE_CURRENT_SOURCE_DIR}/terrain/reference/descent_orbit_1024x768.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -P ${CMAKE_CURRENT_SOURCE_DIR}/terrain/headless_planet.cmake)
set_tests_properties(headless_planet_descent PROPERTIES TIMEOUT 900)
