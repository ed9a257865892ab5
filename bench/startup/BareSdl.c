/* The floor a cold start is measured against: SDL with the dummy video driver, a software
   renderer into a memory surface the game's size, one cleared and presented frame. */
#include <SDL.h>

int main(int argc, char** argv) {
    (void)argc, (void)argv;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : NULL;
    if (!renderer) return 1;
    SDL_SetRenderDrawColor(renderer, 255, 246, 230, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    SDL_Quit();
    return 0;
}
