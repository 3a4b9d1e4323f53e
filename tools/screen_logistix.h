#pragma once

// The Logistix run by `orvax-tool screen logistix` as the dispatcher runs screen 18: the screen id set,
// the location kind and the craft selection refreshed; answers the screen's result.
int screen_logistix_run();
