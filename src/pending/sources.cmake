# Placeholders for operations whose areas are not built yet, relative to src/.
list(APPEND ORVAX_GAME_SOURCES
  pending/pending.cpp
)
