#pragma once

// Shows a modal message box when a display exists; the text always goes to stderr too, so a headless
// run still reports it.
void platform_message_box(const char* title, const char* text);
