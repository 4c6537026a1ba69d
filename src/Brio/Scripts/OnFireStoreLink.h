// Opens a game's store page for the cross-promotion when the game is not installed.
#pragma once

#include "Brio/Scripts/HubloGameConfiguration.h"

namespace Brio {

class OnFireStoreLink {
public:
    // Opens the record's GooglePlayURL; a record without one (or with an address that is not
    // http(s)) opens nothing and says so in the log. True when an address was handed on.
    static bool Open(const HubloGameConfiguration& game);
};

}  // namespace Brio
