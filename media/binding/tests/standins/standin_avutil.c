/* Loaded under avutil's soname: a library that links avutil and is loaded
   after it must be resolved against this copy. */
#include "standin_results.h"

unsigned avutil_version(void) { return STANDIN_AVUTIL_VERSION; }
