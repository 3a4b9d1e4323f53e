# Sources of src/screens/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
)
