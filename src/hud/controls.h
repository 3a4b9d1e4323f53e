/*
 * Declares control_open, a call with no arguments and no result.
 */
#pragma once

void control_open();
