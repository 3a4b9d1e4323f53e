#pragma once

// Frees the tables of the text definition files.
void definitions_free();
