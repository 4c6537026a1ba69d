/*
 * Ties a texture to the surface it was made from by storing the surface pointer as the texture's
 * user data: Create attaches it, Of reads it and Destroy frees both.
 */
#include "Platform/Render/KeptPixels.h"

#include "Platform/Render/SoftwareRaster.h"

namespace Platform::Render::KeptPixels {

SDL_Texture* Create(SDL_Renderer* renderer, SDL_Surface* surface) {
    if (!surface) return nullptr;
    if (!SoftwareRaster::Supports(surface)) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        // The source is freed even when the conversion failed, because Create owns it from the
        // call on.
        SDL_FreeSurface(surface);
        surface = converted;
        if (!surface) return nullptr;
    }
    SDL_Texture* texture = renderer ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr;
    if (!texture) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_SetTextureUserData(texture, surface);
    return texture;
}

const SDL_Surface* Of(SDL_Texture* texture) {
    return texture ? static_cast<const SDL_Surface*>(SDL_GetTextureUserData(texture)) : nullptr;
}

void Destroy(SDL_Texture* texture) {
    if (!texture) return;
    // Fetched first, as the pointer is lost with the texture.
    auto* surface = static_cast<SDL_Surface*>(SDL_GetTextureUserData(texture));
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(surface);
}

}  // namespace Platform::Render::KeptPixels
