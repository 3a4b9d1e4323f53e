# Sources of src/onfoot/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
)
