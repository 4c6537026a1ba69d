// The hub tests' world: a fresh data directory (so the hub store is DataDir/hub.sqlite3), the
// desktop runtime with only the build's classes, and small helpers to fill the store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/AndroidBridge/Desktop/ContentProviderHelper.h"
#include "Platform/AndroidBridge/Desktop/DesktopJavaRuntime.h"
#include "Platform/AndroidBridge/Desktop/HubStore.h"
#include "Platform/Application/Paths.h"
#include "Platform/Prefs/StoreTestDir.h"

namespace HubTest {

class HubEnv {
public:
    HubEnv() {
        Platform::Application::Paths::SetDataDir(dir_.Path());
        Platform::AndroidBridge::Desktop::DesktopJavaRuntime::Instance().RestoreBuildClasses();
        Platform::AndroidBridge::Desktop::ContentProviderHelper::SetClock(nullptr);
    }
    ~HubEnv() {
        Platform::AndroidBridge::Desktop::DesktopJavaRuntime::Instance().RestoreBuildClasses();
        Platform::AndroidBridge::Desktop::ContentProviderHelper::SetClock(nullptr);
        Platform::Application::Paths::SetDataDir({});
    }
    HubEnv(const HubEnv&) = delete;
    HubEnv& operator=(const HubEnv&) = delete;

    const std::filesystem::path& Dir() const { return dir_.Path(); }
    std::filesystem::path StorePath() const { return dir_.Path() / "hub.sqlite3"; }

    // A store as hublo makes it.
    Platform::AndroidBridge::Desktop::HubStore Store() const {
        using Platform::AndroidBridge::Desktop::HubStore;
        return HubStore(StorePath(), HubStore::Access::Create, HubStore::TOOL_BUSY_TIMEOUT);
    }

    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    StoreTest::TempDir dir_;
};

}  // namespace HubTest
