# Sources of src/world/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
)
