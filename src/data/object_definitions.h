#pragma once

// Object definitions "objdefs.dat" and region connections "connect.dat".
int objdefs_load(const char* file_name);
int connect_load(const char* file_name);
// Frees every definition with its names and buffers, and the tables.
void objdefs_free();
// Frees every region's content slots and buffers, and the region table.
void regions_free();
// Frees the interned-string tree.
void intern_tree_free();
