#pragma once

struct DynamicObject;

// Decides whether and how a craft fires at its target this frame.
void craft_engage_target(DynamicObject* craft);
