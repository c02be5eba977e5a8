/* What the stand-in libraries answer, so a test knows which copy it called. */
#pragma once

#define STANDIN_AVCODEC_VERSION 0x5A11D0u
#define STANDIN_AVCODEC_CONFIGURATION "stand-in avcodec"
#define STANDIN_AVUTIL_VERSION 0x5151u

/* The SDL stand-in's SDL_Init returns this variable's number; its SDL_Quit
   appends a line to the file the other one names. */
#define STANDIN_SDL_INIT_RESULT "STANDIN_SDL_INIT_RESULT"
#define STANDIN_SDL_QUIT_LOG "STANDIN_SDL_QUIT_LOG"
