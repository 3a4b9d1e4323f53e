#pragma once

// The Logistix run by `orvax-tool screen logistix` as the dispatcher runs screen 18: the screen id set,
// the location kind and the craft selection refreshed; answers the screen's result.
int screen_logistix_run();

// The Tradcom run by `orvax-tool screen tradcom`: the commander docks at his dock_location as at a station
// (screen 5 with it as the report code, which selects its market), then screen 9 runs as the dispatcher
// runs it; answers the screen's result.
int screen_tradcom_run();
