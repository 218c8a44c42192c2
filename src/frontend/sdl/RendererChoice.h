#pragma once
// Which SDL renderer the window draws with. GL rasterized on the CPU (Mesa's llvmpipe: no
// graphics card, or a virtual display) costs several times what SDL's own software renderer
// does for this flat 2D picture, above all to present each frame, so without a card SDL's
// software renderer draws straight into the window; with one, an accelerated renderer with
// vsync. A renderer named in SDL_HINT_RENDER_DRIVER is taken as asked.
#include <SDL.h>

namespace frontend {

// The renderer for the window, with a log line of what it draws with; null (after a log line)
// when none could be made.
SDL_Renderer* ChooseRenderer(SDL_Window* window);

// Whether `renderer` is SDL's own software renderer (the game draws some pictures itself there).
bool IsSoftwareRenderer(SDL_Renderer* renderer);

}  // namespace frontend
