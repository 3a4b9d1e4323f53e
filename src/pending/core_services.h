#pragma once
// Temporary: operations of the core areas that are being built at the same time (the input
// interface). Their placeholders are in pending/core.cpp; each declaration moves to its real header
// when its area lands.

// The input interface that the configuration's input devices are created from.
extern void* directinput;
int directinput_create(void* instance);
void directinput_release();
