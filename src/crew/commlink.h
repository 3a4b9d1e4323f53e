/*
 * Declares one set-up function that takes no arguments and returns nothing.
 */
#pragma once

void commlink_init();
