#include "App/JournalOutput.h"

#include <cstdio>
#include <iostream>

#include "Platform/Engine/Journal.h"
#include "Platform/Engine/Log.h"
#include "Platform/Json/JsonRecord.h"

namespace App {

using Platform::Engine::Journal;
using Platform::Engine::Log;

bool JournalOutput::Open(const std::string& target) {
    if (target == "-") {
        out_ = &std::cout;
    } else if (!target.empty()) {
        file_.open(target, std::ios::trunc);
        if (!file_) {
            std::fprintf(stderr, "coverun: cannot write the journal file %s\n", target.c_str());
            return false;
        }
        out_ = &file_;
    }
    Journal::SetSink([this](const nlohmann::ordered_json& line) {
        if (line["event"] == "level_result") ++levelsPlayed_;
        // Line by line, so a reader following the file (or a run killed mid-way) sees every record.
        if (out_) *out_ << Platform::Json::DumpCompact(line) << '\n' << std::flush;
    });
    logListener_ = Log::AddListener([](Platform::Engine::LogLevel level, std::string_view text) {
        Journal::Record("log", {{"level", Platform::Engine::ToString(level)}, {"text", std::string(text)}});
    });
    // The journal owns standard output; only warnings and errors still go to standard error.
    if (target == "-") Log::SetStderrLevel(Platform::Engine::LogLevel::Warning);
    Journal::SetClock([this] { return world_ ? world_->TimeSeconds() : 0.0; },
                      [this] { return world_ ? world_->FrameCount() : 0LL; });
    return true;
}

JournalOutput::~JournalOutput() {
    if (logListener_ >= 0) Log::RemoveListener(logListener_);
    Journal::SetSink(nullptr);
    Journal::SetClock(nullptr, nullptr);
    if (out_) out_->flush();
}

}  // namespace App
