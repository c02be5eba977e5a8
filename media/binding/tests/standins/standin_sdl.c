/* SDL_Init and SDL_Quit only, steered by the environment (standin_results.h). */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "standin_results.h"

int SDL_Init(uint32_t flags) {
    (void)flags;
    const char* result = getenv(STANDIN_SDL_INIT_RESULT);
    return result ? atoi(result) : 0;
}

void SDL_Quit(void) {
    const char* path = getenv(STANDIN_SDL_QUIT_LOG);
    if (!path)
        return;
    FILE* file = fopen(path, "a");
    if (file) {
        fputs("quit\n", file);
        fclose(file);
    }
}
