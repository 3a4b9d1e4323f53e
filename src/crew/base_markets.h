#pragma once

// Makes one trading record per navigation location, with its price factor and stock.
void build_base_trading();
