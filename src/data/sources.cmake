# Sources of src/data/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
)
