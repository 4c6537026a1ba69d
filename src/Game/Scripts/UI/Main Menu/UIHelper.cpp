/*
 * Looks up a panel size by character count; a negative or too large count gets the table's last
 * entry.
 */
#include "Game/Scripts/UI/Main Menu/UIHelper.h"

namespace Kestrel::CoveRun {

Platform::Engine::Vector2 UIHelper::GetPanelSize(int charactersCount) {
    if (charactersCount >= 0 && charactersCount < static_cast<int>(PANEL_SIZES.size())) {
        return PANEL_SIZES[static_cast<std::size_t>(charactersCount)];
    }
    return PANEL_SIZES.back();
}

}  // namespace Kestrel::CoveRun
