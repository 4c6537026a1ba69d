// The game's connection for reading the hub store, kept between plug-in calls: opening a WAL
// database costs several times the query itself. Every call still reads afresh (each query is
// a new read transaction and sees every commit so far), the schema version is read again, and
// the file is checked each time, so a store that was removed or replaced is opened anew.
// Main thread only, like the plug-in calls.
#pragma once

#include "Platform/AndroidBridge/Desktop/HubStore.h"

namespace Platform::AndroidBridge::Desktop {

class HubStoreReader {
public:
    // The store at HubStore::DefaultPath(). Throws HubStoreError (Missing when there is none).
    static HubStore& Get();
    // Forgets the connection (after an error, so the next call starts clean).
    static void Drop();
};

}  // namespace Platform::AndroidBridge::Desktop
