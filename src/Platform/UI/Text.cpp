#include "Platform/UI/Text.h"

namespace Platform::UI {

// Dark grey reads on the light panels the pages use; white labels set their colour.
Text::Text() { color = Engine::Color(0.196f, 0.196f, 0.196f, 1.0f); }

}  // namespace Platform::UI
