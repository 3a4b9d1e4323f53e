#pragma once

struct DynamicObject;

// Services of the effects area that the view sequences use: the special-effects emitter of a model's
// cockpit node.
void attach_cockpit_emitter(DynamicObject* object);
void remove_cockpit_emitter(DynamicObject* object);
