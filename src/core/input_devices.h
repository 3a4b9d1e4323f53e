#pragma once
#include "platform/input_devices.h"

// The input interface that the configuration's input devices are created from; null until created.
extern InputSystem* directinput;

// Creates the input interface when it does not exist yet (the instance is not needed here). 0 when it
// exists afterwards, -1 when it cannot be created.
int directinput_create(void* instance);
// Releases the interface when it exists; devices created from it stay usable.
void directinput_release();
