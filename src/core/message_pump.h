#pragma once

// The message pump and the millisecond clock.

// Runs the registered service (the sound streams), then handles every waiting message. WM_QUIT ends the process with its
// exit code. Returns 1.
int pump_messages();
int pump_messages_wrapper();

// Milliseconds since the first call (unsigned 32-bit arithmetic, wraps).
int time_ms();

// The service that each pump runs first (the sound system sets it); null for none.
void set_message_pump_service(void (*service)());
