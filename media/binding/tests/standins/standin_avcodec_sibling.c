/* Calls into the avutil it was linked against: the answer shows which avutil
   the loader gave it. */
unsigned avutil_version(void);

unsigned avcodec_version(void) { return avutil_version() + 1; }
