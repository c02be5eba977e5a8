/* Two names of the avcodec list and nothing else: the rest must stay unbound. */
#include "standin_results.h"

unsigned avcodec_version(void) { return STANDIN_AVCODEC_VERSION; }

const char* avcodec_configuration(void) { return STANDIN_AVCODEC_CONFIGURATION; }
