#pragma once

// Closes the explosion settings file when it is open.
void explosion_settings_close();
