# Sources of src/gfx/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
)
