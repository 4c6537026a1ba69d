// Sections: helpers | screen canvases | images and fills | text | world canvases | loading
// screen | pictures.
#include "Platform/Render/UIPainter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Engine/GameObject.h"
#include "Platform/Engine/Log.h"
#include "Platform/Engine/Transform.h"
#include "Platform/Engine/World.h"
#include "Platform/Render/ArtColour.h"
#include "Platform/Render/Palette.h"
#include "Platform/Render/ShapeBatch.h"
#include "Platform/Render/TextureLibrary.h"
#include "Platform/Render/UISprites.h"
#include "Platform/TemplateCore/LoadingScreen.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasGroup.h"
#include "Platform/UI/Image.h"
#include "Platform/UI/RectTransform.h"
#include "Platform/UI/Text.h"
#include "Platform/UI/TextAnchor.h"
#include "Platform/UI/UIElement.h"
#include "Platform/UI/UITree.h"

namespace Platform::Render {

using Engine::Mathf::TWO_PI;

using namespace ArtColour;
using Engine::Color;
using Engine::Vector2;
using UI::Rect;

namespace {

constexpr float PI = 3.14159265f;
// How much a held button shrinks.
constexpr float PRESSED_SCALE = 0.95f;

Rect ScaleRect(const Rect& r, float s) { return {r.x * s, r.y * s, r.width * s, r.height * s}; }

// The held button above (or on) an object, whose press shrinks the object with it.
const UI::Button* PressedButtonAbove(const Engine::GameObject& go) {
    const UI::Button* b = go.GetComponentInParent<UI::Button>();
    // A button whose transition is None gives null even while held, so the caller neither shrinks
    // its subtree nor draws its target graphic in the pressed look.
    if (!b || !b->IsPressed() || b->transition == UI::Button::Transition::None) return nullptr;
    return b;
}

}  // namespace

UIPainter::UIPainter(SDL_Renderer* renderer) : renderer_(renderer), text_(renderer) {}

// The cache owns its textures; a null entry records a creation that failed. The renderer must
// still exist at this point, because SDL frees a renderer's textures along with the renderer.
UIPainter::~UIPainter() {
    for (auto& [name, entry] : pictures_) {
        if (entry.second) SDL_DestroyTexture(entry.second);
    }
}

void UIPainter::EndFrame() { text_.EndFrame(); }

void UIPainter::ReportUnknown(const std::string& sprite) {
    // insert tells whether the name was new, so an unknown sprite is logged once in the painter's
    // lifetime instead of on every frame that draws it.
    if (reported_.insert(sprite).second) {
        Engine::Log::Warning("UI sprite \"" + sprite + "\" is not in the art library; drawn as a rounded panel");
    }
}

// --- Screen canvases ------------------------------------------------------------------------------

void UIPainter::DrawScreenCanvases(Engine::World& world, ShapeBatch& batch, const Palette& palette, float targetScale,
                                   double unscaledSeconds) {
    // Resets the world image count too, so DrawWorldCanvases has to run after this call if
    // LastCounts is to cover both.
    counts_ = {};
    const std::vector<UI::UIElement> elements = UI::UITree::Collect(world);
    const float canvasScale = UI::Canvas::Scale();
    for (const UI::UIElement& e : elements) {
        if (!e.graphic || e.alpha <= 0.0f) continue;
        Rect rect = ScaleRect(e.screenRect, targetScale);
        // The skips come before anything is pushed on the batch, so there is no transform or clip
        // to undo.
        if (rect.Empty()) continue;
        bool transformed = false;
        // A held button sinks its whole subtree a little, about the button's centre.
        const UI::Button* pressed = PressedButtonAbove(*e.object);
        if (pressed) {
            // Without a RectTransform the button has no centre to shrink about. The shrink is left
            // out then, but the pressed look of its target graphic still applies.
            if (const auto* rt = pressed->gameObject().GetComponent<UI::RectTransform>()) {
                const Vector2 c = rt->ScreenRect().Center() * targetScale;
                // Read from the right: move the button's centre to the origin, scale, move back.
                // With the centre at x 200, a point at x 300 lands on 200 + 100 * 0.95 = 295.
                // Using the button's centre, not the element's, keeps label and icon in place
                // relative to the button.
                batch.PushTransform(Affine2::Translate(c) * Affine2::Scale(PRESSED_SCALE) * Affine2::Translate(c * -1.0f));
                transformed = true;
            }
        }
        bool rotated = false;
        if (std::fabs(e.rotationDegrees) > 0.01f) {
            const Vector2 c = rect.Center();
            // This turn is about the element's own centre, unlike the shrink above. Each of the
            // two flags stands for one push and must be matched by one pop at the end of the loop
            // body.
            batch.PushTransform(Affine2::Translate(c) * Affine2::Rotate(-e.rotationDegrees * PI / 180.0f) *
                                Affine2::Translate(c * -1.0f));
            rotated = true;
        }
        if (e.clip) {
            const Rect c = ScaleRect(*e.clip, targetScale);
            batch.SetClip(ShapeBatch::ClipRect{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)),
                                               static_cast<int>(std::ceil(c.width)), static_cast<int>(std::ceil(c.height))});
        }
        const float pixelScale = e.pixelScale * targetScale;
        if (const auto* image = dynamic_cast<const UI::Image*>(e.graphic)) {
            // Other images under a held button shrink with it but keep their normal look.
            const bool isPressedTarget = pressed && pressed->targetGraphic.Get() == image;
            Color colour = image->DrawColor();
            colour.a *= e.alpha;
            DrawImage(batch, palette, *image, rect, colour, pixelScale, unscaledSeconds, isPressedTarget);
            // Counts what was handed to DrawImage, including images it then drops for zero alpha
            // or zero fill.
            ++counts_.images;
        } else if (const auto* text = dynamic_cast<const UI::Text*>(e.graphic)) {
            // Text is rasterised at the canvas's size and scaled with its element, so a pulsing
            // label does not make a new picture every frame.
            const float raster = canvasScale * targetScale;
            // With canvasScale 0.5, targetScale 2 and an element pixelScale of 0.75, raster is 1.0
            // and pixelScale 1.5, so the text is rasterised at its font size and shown 1.5 times
            // larger. The test for zero only avoids the division: DrawLabel then finds a pixel
            // size of 0 and draws nothing.
            DrawLabel(batch, *text, rect, e.alpha, raster, raster > 0 ? pixelScale / raster : 1.0f);
            ++counts_.texts;
        }
        // The clip belongs to one element. Left in place it would cut the next one, which may have
        // no clip of its own.
        if (e.clip) batch.SetClip(std::nullopt);
        if (rotated) batch.PopTransform();
        if (transformed) batch.PopTransform();
    }
}

// --- Images and fills -------------------------------------------------------------------------------

void UIPainter::DrawImage(ShapeBatch& batch, const Palette& palette, const UI::Image& image, Rect rect, Color colour,
                          float pixelScale, double seconds, bool pressed) {
    if (colour.a <= 0.0f) return;
    // The aspect is settled before the fill, so the fill fraction is measured on the rect that is
    // really drawn.
    rect = image.AspectRect(rect);
    if (image.type == UI::Image::Type::Filled) {
        if (image.FillAmount() <= 0.0f) return;
        if (image.fillMethod == UI::Image::FillMethod::Radial360) {
            // A complete radial fill falls through to the normal drawing below and keeps its
            // picture or sprite art. A partial one goes to DrawRadial, which paints a flat shape
            // in the image's colour.
            if (image.FillAmount() < 1.0f) {
                DrawRadial(batch, image, rect, colour, pixelScale);
                return;
            }
        } else {
            // The sprite is then drawn whole inside the smaller rect; it is not cropped.
            rect = image.FilledScreenRect(rect);
        }
    }
    // Looked up before the built-in art, so a registered picture replaces a drawn sprite of the
    // same name. A null texture, also after a failed creation, falls through to the built-in art.
    if (SDL_Texture* texture = PictureTexture(image.sprite)) {
        const Vector2 corners[4] = {{rect.x, rect.y}, {rect.XMax(), rect.y}, {rect.XMax(), rect.YMax()}, {rect.x, rect.YMax()}};
        batch.Texture(texture, corners, colour);
        return;
    }
    const UISprites::Style style{pixelScale, seconds, pressed};
    // Draw gives false only for a name missing from its table. An empty rect or a transparent
    // colour counts as drawn and is not reported.
    if (!UISprites::Draw(batch, palette, image.sprite, rect, colour, style)) {
        ReportUnknown(image.sprite);
        UISprites::Draw(batch, palette, "RoundedRect", rect, colour, style);
    }
}

void UIPainter::DrawRadial(ShapeBatch& batch, const UI::Image& image, const Rect& rect, Color colour, float pixelScale) {
    // Origins: bottom, right, top, left; screen angles grow clockwise (y runs down).
    static const float starts[4] = {PI * 0.5f, 0.0f, -PI * 0.5f, PI};
    // An origin outside 0 to 3 takes the nearest valid one instead of reading past the table.
    const float start = starts[std::clamp(image.fillOrigin, 0, 3)];
    // The sign carries the direction. A quarter fill from the top starts at -PI/2 and ends at 0,
    // pointing right, when clockwise; counter-clockwise it ends at -PI, pointing left.
    const float sweep = TWO_PI * image.FillAmount() * (image.fillClockwise ? 1.0f : -1.0f);
    const Vector2 c = rect.Center();
    if (UISprites::IsRound(image.sprite)) {
        // Drawn as a unit circle stretched to the rect, so a rect that is not square gives an
        // oval. The ring's 0.9 and 0.2 are the proportions RingOutline uses, which lets a partial
        // ring line up with a full one in a square rect.
        batch.PushTransform(Affine2::Translate(c) * Affine2::Scale(rect.width * 0.5f, rect.height * 0.5f));
        if (image.sprite == "Ring") {
            batch.Arc({0, 0}, 0.9f, 0.2f, start, sweep, colour);
        } else {
            batch.Pie({0, 0}, 1.0f, start, sweep, colour);
        }
        batch.PopTransform();
        return;
    }
    // Any other shape: its outline cut into wedges of at most a quarter turn.
    const float radius = std::min(std::min(rect.width, rect.height) * 0.2f, 40.0f * pixelScale);
    std::vector<Vector2> outline;
    const Vector2 corners[4] = {{rect.XMax() - radius, rect.y + radius}, {rect.XMax() - radius, rect.YMax() - radius},
                                {rect.x + radius, rect.YMax() - radius}, {rect.x + radius, rect.y + radius}};
    // Walks the outline clockwise from the top right corner, seven points to each quarter circle.
    // Corner k covers the angles from -PI/2 + k * PI/2 onwards, so k = 1, the bottom right, runs
    // from pointing right to pointing down. The straight sides come from joining one corner's last
    // point to the next one's first.
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i <= 6; ++i) {
            const float a = -PI * 0.5f + PI * 0.5f * static_cast<float>(k) + PI * 0.5f * static_cast<float>(i) / 6.0f;
            outline.push_back(corners[k] + Vector2{std::cos(a), std::sin(a)} * radius);
        }
    }
    // A wedge is made by two half-plane cuts, which works only for angles below a half turn, so a
    // larger sweep is split. A fill of 0.6 sweeps 216 degrees; 216 / 90 = 2.4 rounds up to 3
    // pieces of 72 degrees each.
    const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (PI * 0.5f))));
    for (int p = 0; p < pieces; ++p) {
        const float a0 = start + sweep * static_cast<float>(p) / static_cast<float>(pieces);
        const float a1 = start + sweep * static_cast<float>(p + 1) / static_cast<float>(pieces);
        // A counter-clockwise sweep makes a1 the smaller angle. Sorting the two lets the same pair
        // of normals serve both directions.
        const float lo = std::min(a0, a1), hi = std::max(a0, a1);
        // Keep what lies counter-clockwise of `lo` and clockwise of `hi` (screen sense).
        const Vector2 nLo{std::sin(lo), -std::cos(lo)};
        const Vector2 nHi{-std::sin(hi), std::cos(hi)};
        // The offset is the dot product of the normal and the centre, which puts both cuts through
        // the middle of the rect.
        auto piece = ClipHalfPlane(outline, nLo, nLo.x * c.x + nLo.y * c.y);
        piece = ClipHalfPlane(piece, nHi, nHi.x * c.x + nHi.y * c.y);
        if (piece.size() >= 3) batch.Polygon(piece, colour);
    }
}

// --- Text ----------------------------------------------------------------------------------------------

void UIPainter::DrawLabel(ShapeBatch& batch, const UI::Text& label, const Rect& rect, float alpha, float rasterScale,
                          float displayScale) {
    if (label.text.empty() || displayScale <= 0.0f) return;
    Color colour = label.DrawColor();
    colour.a *= alpha;
    if (colour.a <= 0.0f) return;
    const int pixelSize = static_cast<int>(std::lround(label.fontSize * rasterScale));
    // Tested on the rasterised size, not the displayed one, so a label does not flicker out while
    // its element is scaled down for a moment.
    if (pixelSize < 4) return;
    const Vector2 frac = UI::AnchorFractions(label.alignment);
    const TextCache::Align align = frac.x < 0.25f ? TextCache::Align::Left : frac.x > 0.75f ? TextCache::Align::Right
                                                                                         : TextCache::Align::Center;
    // The text cache wraps in raster pixels, so the rect's width is divided by the display scale:
    // 300 wide at scale 1.5 wraps at 200. Zero means no wrapping, hence the minimum of 1 for a
    // very narrow rect.
    const int wrap = label.wrap ? std::max(1, static_cast<int>(rect.width / displayScale)) : 0;
    const TextCache::Picture picture = text_.Get(label.text, pixelSize, label.bold, wrap, align);
    if (!picture.texture) return;
    const float w = static_cast<float>(picture.width) * displayScale, h = static_cast<float>(picture.height) * displayScale;
    // The fraction shares out the spare room. A 200 wide picture in a 300 wide rect starts at 0,
    // 50 or 100 for fractions 0, 0.5 and 1. A picture wider than the rect has negative room, so
    // centred text sticks out equally on both sides.
    const float x = rect.x + (rect.width - w) * frac.x;
    const float y = rect.y + (rect.height - h) * frac.y;
    if (Luminance(colour) > 0.55f) {
        // Light text gets a soft drop shadow so it reads on the bright sea.
        const float d = std::max(1.0f, pixelSize * 0.06f * displayScale);
        // The shadow's alpha follows the text's, so the two fade out together.
        const Color shadow{0.02f, 0.1f, 0.22f, 0.45f * colour.a};
        const Vector2 sc[4] = {{x, y + d}, {x + w, y + d}, {x + w, y + h + d}, {x, y + h + d}};
        batch.Texture(picture.texture, sc, shadow);
    }
    const Vector2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    batch.Texture(picture.texture, corners, colour);
}

// Centres one unwrapped line on a point, in target pixels. Unlike DrawLabel it adds the shadow
// whatever the text colour and has no minimum size.
void UIPainter::DrawString(ShapeBatch& batch, const std::string& text, Vector2 centre, float pixelSize, Color colour, bool bold) {
    const TextCache::Picture picture = text_.Get(text, static_cast<int>(std::lround(pixelSize)), bold, 0, TextCache::Align::Center);
    if (!picture.texture) return;
    const float w = static_cast<float>(picture.width), h = static_cast<float>(picture.height);
    const float x = centre.x - w * 0.5f, y = centre.y - h * 0.5f;
    const float d = std::max(1.0f, pixelSize * 0.07f);
    const Vector2 sc[4] = {{x, y + d}, {x + w, y + d}, {x + w, y + h + d}, {x, y + h + d}};
    batch.Texture(picture.texture, sc, Color{0.02f, 0.1f, 0.22f, 0.45f * colour.a});
    const Vector2 corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    batch.Texture(picture.texture, corners, colour);
}

// --- World canvases ------------------------------------------------------------------------------------

Vector2 UIPainter::WorldImageSize(const std::string& sprite) {
    if (sprite == "TimerBar" || sprite == "Bar") return {1.0f, 0.2f};
    if (sprite == "Cross" || sprite == "Check") return {0.45f, 0.45f};
    return {0.5f, 0.5f};
}

void UIPainter::DrawWorldCanvases(Engine::World& world, ShapeBatch& batch, const Palette& palette, const WorldToScreen& toScreen,
                                  float pixelsPerUnit, double seconds) {
    // Resets its own count alone, leaving the image and text counts of DrawScreenCanvases as they
    // are.
    counts_.worldImages = 0;
    std::vector<UI::Canvas*> canvases = world.FindObjectsOfType<UI::Canvas>();
    // A stable sort keeps canvases with equal sortingOrder in the order they were found, so
    // overlapping ones do not swap places because of the sort.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const UI::Canvas* a, const UI::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    for (UI::Canvas* canvas : canvases) {
        const Engine::GameObject& root = canvas->gameObject();
        // Nested canvases are skipped because their images are reached from the root canvas in the
        // loop below; taking them here as well would draw those images twice.
        if (!canvas->Enabled() || root.GetComponent<UI::RectTransform>() || !canvas->IsRootCanvas()) continue;
        for (UI::Image* image : root.GetComponentsInChildren<UI::Image>()) {
            const Engine::GameObject& go = image->gameObject();
            if (!image->IsActiveAndEnabled() || go.GetComponent<UI::RectTransform>()) continue;
            // The image may sit under a nested canvas that is switched off while the root is on.
            const UI::Canvas* nearest = go.GetComponentInParent<UI::Canvas>();
            if (nearest && !nearest->Enabled()) continue;
            const float alpha = UI::CanvasGroup::EffectiveAlpha(go);
            if (alpha <= 0.0f) continue;
            const Engine::Vector3 scale = go.GetTransform().LossyScale();
            const Vector2 size = WorldImageSize(image->sprite);
            const Vector2 centre = toScreen(go.GetTransform().Position());
            // The object's z scale gives the height on screen, and absolute values keep a mirrored
            // object from getting a negative size. A TimerBar at scale 1 and 100 pixels per unit
            // is 100 by 20 pixels.
            const float w = size.x * std::fabs(scale.x) * pixelsPerUnit, h = size.y * std::fabs(scale.z) * pixelsPerUnit;
            Rect rect{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
            Color colour = image->DrawColor();
            colour.a *= alpha;
            const bool bar = image->sprite == "TimerBar";
            if (bar && image->type == UI::Image::Type::Filled) {
                // The bar warms to red as the swimmer's time runs out.
                const float fill = image->FillAmount();
                // Above a fill of 0.4 the colour is unchanged. At 0.3 the mix is (0.4 - 0.3) / 0.4
                // = 0.25, and at 0 it is entirely the danger colour, with the image's alpha kept.
                colour = Mix(colour, WithAlpha(palette.Get("ui.danger"), colour.a), std::clamp((0.4f - fill) / 0.4f, 0.0f, 1.0f));
                const float inset = std::max(h * 0.14f, 1.0f);
                // Shrunk before DrawImage cuts the rect to the fill, so even a full bar leaves the
                // edge of the track behind it visible.
                rect = {rect.x + inset, rect.y + inset, rect.width - 2 * inset, rect.height - 2 * inset};
            } else if (bar) {
                // A white rim keeps the bar readable over any water.
                const float rim = std::max(h * 0.1f, 1.0f);
                // Painted back to front: a dark shadow set slightly lower, the white rim, then the
                // bar itself through DrawImage.
                batch.RoundedRect(rect.x - rim, rect.y - rim + h * 0.12f, rect.width + 2 * rim, rect.height + 2 * rim,
                                  (h + 2 * rim) * 0.5f, Color{0.02f, 0.1f, 0.22f, 0.25f * colour.a});
                batch.RoundedRect(rect.x - rim, rect.y - rim, rect.width + 2 * rim, rect.height + 2 * rim, (h + 2 * rim) * 0.5f,
                                  Fade(Color::White(), 0.95f * colour.a));
            }
            DrawImage(batch, palette, *image, rect, colour, pixelsPerUnit / 100.0f, seconds, false);
            ++counts_.worldImages;
        }
    }
}

// --- Loading screen ------------------------------------------------------------------------------------

void UIPainter::DrawLoadingScreen(Engine::World& world, ShapeBatch& batch, const Palette& palette, float width, float height,
                                  double unscaledSeconds) {
    const auto* screen = world.FindObjectOfType<TemplateCore::LoadingScreen>();
    if (!screen || !screen->IsShown() || screen->Alpha() <= 0.0f) return;
    const float t = static_cast<float>(unscaledSeconds);
    // The smaller ratio wins, so the icon and lettering keep their proportions and fit a window of
    // another shape.
    const float unit = std::min(width / UI::Canvas::REFERENCE_WIDTH, height / UI::Canvas::REFERENCE_HEIGHT);
    // Applies to everything up to the matching pop, so the whole screen fades together. The early
    // return has to stay above this push.
    batch.PushAlpha(screen->Alpha());
    const Vector2 quad[4] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
    const Color top = palette.Get("ui.loading"), bottom = palette.Get("ui.loadingDeep");
    const Color colours[4] = {top, top, bottom, bottom};
    batch.PolygonColours(quad, colours);
    batch.Glow({width * 0.5f, height * 0.4f}, width * 0.8f, Fade(Color::White(), 0.18f));
    // Waves rolling along the bottom.
    for (int row = 0; row < 3; ++row) {
        std::vector<Vector2> pts;
        constexpr int N = 40;
        // The rows sit at 80, 86 and 92 percent of the height. Lower rows roll faster (1.5, 1.9
        // and 2.3 radians a second) and are fainter (alpha 0.35, 0.27 and 0.19); adding the row
        // number to the phase keeps their crests from lining up.
        const float y = height * (0.8f + 0.06f * static_cast<float>(row));
        for (int k = 0; k <= N; ++k) {
            const float x = width * static_cast<float>(k) / N;
            pts.push_back({x, y + 14.0f * unit * std::sin(x / (80.0f * unit) + t * (1.5f + 0.4f * static_cast<float>(row)) + static_cast<float>(row))});
        }
        const std::vector<float> widths(pts.size(), 10.0f * unit);
        const std::vector<Color> waveColours(pts.size(), Fade(Color::White(), 0.35f - 0.08f * static_cast<float>(row)));
        batch.Stroke(pts, widths, waveColours, true);
    }
    const float bob = 14.0f * unit * std::sin(t * 2.0f);
    const float iconSide = 300.0f * unit;
    UISprites::Draw(batch, palette, "Boat", {width * 0.5f - iconSide * 0.5f, height * 0.3f - iconSide * 0.5f + bob, iconSide, iconSide},
                    Color::White(), {unit, unscaledSeconds, false});
    DrawString(batch, "CoveRun", {width * 0.5f, height * 0.45f}, 170.0f * unit, Color::White(), true);
    DrawString(batch, screen->Message(), {width * 0.5f, height * 0.62f}, 64.0f * unit, Fade(Color::White(), 0.9f), true);
    // A spinner: the arc covers 234 degrees, and its gap makes the turning visible. At 5 radians a
    // second a turn takes about 1.26 seconds.
    batch.Arc({width * 0.5f, height * 0.7f}, 34.0f * unit, 10.0f * unit, t * 5.0f, PI * 1.3f, Fade(Color::White(), 0.9f));
    batch.PopAlpha();
}

// --- Pictures ------------------------------------------------------------------------------------------

SDL_Texture* UIPainter::PictureTexture(const std::string& name) {
    if (name.empty()) return nullptr;
    const TextureLibrary::Picture* picture = TextureLibrary::Find(name);
    auto it = pictures_.find(name);
    // Removal from the library is noticed here, when the name is next drawn. A removed picture
    // that is not drawn again keeps its texture until the painter is destroyed.
    if (!picture) {
        if (it != pictures_.end()) {
            if (it->second.second) SDL_DestroyTexture(it->second.second);
            pictures_.erase(it);
        }
        return nullptr;
    }
    // A stored null is returned as well, so a failed creation is not tried again on every frame,
    // only after the name is registered anew.
    if (it != pictures_.end() && it->second.first == picture->version) return it->second.second;
    // The old texture has to go before its entry is overwritten below, or nothing would hold a
    // pointer to free it by.
    if (it != pictures_.end() && it->second.second) SDL_DestroyTexture(it->second.second);
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, picture->width, picture->height);
    if (texture) {
        // Rows are packed without padding, so the pitch is width * 4. Register has already checked
        // that the buffer holds exactly that many bytes for each row.
        SDL_UpdateTexture(texture, nullptr, picture->rgba.data(), picture->width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    pictures_[name] = {picture->version, texture};
    return texture;
}

}  // namespace Platform::Render
