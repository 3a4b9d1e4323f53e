#pragma once

// The class database "objclass.dat".
int class_load(const char* file_name);
int class_verify();
void class_free_all();
