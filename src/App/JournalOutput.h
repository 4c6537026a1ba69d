// Where a run's journal goes: a file or standard output, with the log's lines recorded into it
// and every record stamped with the world's game time and frame. One per run, in either driver.
#pragma once

#include <fstream>
#include <string>

#include "Platform/Engine/World.h"

namespace App {

class JournalOutput {
public:
    JournalOutput() = default;
    ~JournalOutput();
    JournalOutput(const JournalOutput&) = delete;
    JournalOutput& operator=(const JournalOutput&) = delete;

    // `target` is a path, "-" for standard output, or empty for no journal (records are still
    // counted). False, with a message on standard error, when the file cannot be written.
    bool Open(const std::string& target);
    // Stamps the records with this world's clock from now on (null: time 0).
    void Follow(const Platform::Engine::World* world) { world_ = world; }
    long long LevelsPlayed() const { return levelsPlayed_; }

private:
    std::ofstream file_;
    std::ostream* out_ = nullptr;
    const Platform::Engine::World* world_ = nullptr;
    long long levelsPlayed_ = 0;
    int logListener_ = -1;
};

}  // namespace App
