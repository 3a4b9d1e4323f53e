# Sources of src/dynamics/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
)
