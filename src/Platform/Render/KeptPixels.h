// Textures whose pixels stay in memory beside them, so that the software raster can copy them
// into its frame itself, in its bands, instead of handing the frame back to the renderer for
// every label (which also splits the frame's shapes into several runs). The surface rides on
// the texture as its user data.
//
//     SDL_Texture* t = KeptPixels::Create(renderer, surface);  // takes the surface
//     ...
//     KeptPixels::Destroy(t);                                  // frees both
#pragma once

#include <SDL.h>

namespace Platform::Render::KeptPixels {

// A texture of `surface`, which it takes over (freed here when no texture can be made).
// Surfaces whose format the raster cannot read are converted to RGBA32 first.
SDL_Texture* Create(SDL_Renderer* renderer, SDL_Surface* surface);
// The pixels kept with `texture`; null for a texture made otherwise.
const SDL_Surface* Of(SDL_Texture* texture);
// Destroys a texture made by Create (or any other) and its kept pixels.
void Destroy(SDL_Texture* texture);

}  // namespace Platform::Render::KeptPixels
