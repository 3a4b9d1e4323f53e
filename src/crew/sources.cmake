# Sources of src/crew/, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
)
