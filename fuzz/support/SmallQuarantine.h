// For targets whose code allocates and frees much in every run (a 32 KB
// buffer per folder listed, a rectangle list per drawing call): through
// ASan's 256 MB quarantine each allocation lands on fresh pages, whose
// faults cost more than the rest of the run. A small quarantine reuses
// memory sooner; a use after free is still caught within the last few
// megabytes freed. Included by one source of the target; ASAN_OPTIONS
// still overrides it.
#pragma once

extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }
