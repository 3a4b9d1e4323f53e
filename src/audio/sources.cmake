# Sources of src/audio/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
)
