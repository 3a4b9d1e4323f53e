# Sources of src/terrain/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
)
