# The game with sound, headless: on a loopback device with the capture and the channel log, the demo's
# first seconds start the bridge chatter on channel 1 (the demo starts with the launch camera outside the
# ship, where the bridge is quiet; its 5.5 s end in the front view, which F1 asks for again) and the
# capture is not silent; with OpenAL's null output and with
# no output at all the game runs and quits as usual.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(ENV{ORVAX_TEST_FRAMES} 220)
set(ENV{ORVAX_TEST_FRAME_MS} 33)
# C at the start menu continues the demo career; F1, taken once the launch camera is done.
set(ENV{ORVAX_TEST_KEYS} "46,0,0,0,0,0,0,0,0,0,0,0,0,0,0,59")
set(ENV{ORVAX_TEST_AUDIO_CAPTURE} ${WORK_DIR}/capture.wav)
set(ENV{ORVAX_TEST_SOUND_LOG} ${WORK_DIR}/sound.log)
demo_career_game(${WORK_DIR}/game)
run_orvax_game(${WORK_DIR}/game)
file(STRINGS ${WORK_DIR}/sound.log log)
if(NOT log MATCHES "(^|;)[0-9]+ 1 start SHIP_CHATTER[1-4]\\.WAV(;|$)")
  message(FATAL_ERROR "no bridge chatter on channel 1 in the sound log: ${log}")
endif()
check_audio_capture(${WORK_DIR}/capture.wav 44100)

unset(ENV{ORVAX_TEST_AUDIO_CAPTURE})
unset(ENV{ORVAX_TEST_SOUND_LOG})
set(ENV{ORVAX_TEST_FRAMES} 20)
foreach(drivers null no-such-output)
  set(ENV{ALSOFT_DRIVERS} ${drivers})
  run_orvax_game(${WORK_DIR}/game)
endforeach()
