/*
 * Hands one level to a separate checker process and turns whatever comes back into a CheckVerdict.
 * Start writes the level to a scratch file and launches the program, Poll collects the result, and
 * Decode reads it. A failed launch is decoded too and waits in pending_, so the caller gets it
 * from Poll like any other verdict. Every unfinished verdict carries exactly one problem, which
 * the logging through problems.front() relies on.
 */
#include "App/Editor/LevelCheckRunner.h"

#include <unistd.h>

#include <cstdlib>
#include <nlohmann/json.hpp>
#include <system_error>

#include "App/SimulationScene.h"
#include "Game/Scripts/LevelsSystem/LevelsDatabase.h"
#include "Game/Scripts/LevelsSystem/LevelsFile.h"
#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"

namespace App::Editor {

namespace fs = std::filesystem;
using Platform::Application::ChildProcess;
using Platform::Engine::Log;
using Json = nlohmann::json;

namespace {

std::string FirstLine(const std::string& text) {
    const std::size_t start = text.find_first_not_of(" \n\r\t");
    if (start == std::string::npos) return {};
    // When no newline follows, the count passed to substr is huge and substr simply stops at the
    // end of the text.
    const std::string line = text.substr(start, text.find('\n', start) - start);
    return line.size() > 200 ? line.substr(0, 200) + "..." : line;
}

// The last line of `out` that is a JSON object: the checker's answer.
Json AnswerOf(const std::string& out) {
    std::size_t end = out.size();
    while (end > 0) {
        // Walks backwards one line at a time. For "hi\n{}\n" (6 characters) the first newline
        // found is at 5, which leaves an empty piece that does not parse; end becomes 5, the next
        // newline is at 2, and "{}" from 3 is returned.
        const std::size_t start = out.rfind('\n', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        // With exceptions turned off, text that is not JSON comes back as a discarded value, so
        // ordinary log lines are just skipped.
        Json j = Json::parse(out.substr(from, end - from), nullptr, false);
        if (!j.is_discarded() && j.is_object()) return j;
        if (start == std::string::npos) break;
        end = start;
    }
    return Json();
}

template <typename T>
T Member(const Json& j, const char* name, T fallback) {
    const auto it = j.find(name);
    if (it == j.end()) return fallback;
    if constexpr (std::is_same_v<T, bool>) {
        return it->is_boolean() ? it->get<bool>() : fallback;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->get<std::string>() : fallback;
    } else {
        // For an int member a fraction is dropped, so 2.7 reads as 2.
        return it->is_number() ? it->get<T>() : fallback;
    }
}

// Messages name the level as the editor does, not as the one-level file has it.
std::string Renumbered(std::string text, int index) {
    const std::string asChecked = "level 1 (index 0)";
    const std::string asEdited = "level " + std::to_string(index + 1) + " (index " + std::to_string(index) + ")";
    // The search resumes after the inserted text. For index 0 the new text equals the old one, and
    // searching again from the same place would never end. For index 4 the result is "level 5
    // (index 4)".
    for (std::size_t at = text.find(asChecked); at != std::string::npos; at = text.find(asChecked, at + asEdited.size())) {
        text.replace(at, asChecked.size(), asEdited);
    }
    return text;
}

void ReadFindings(const Json& j, CheckVerdict& verdict, int index) {
    const auto it = j.find("findings");
    if (it == j.end() || !it->is_array()) return;
    for (const Json& f : *it) {
        if (!f.is_object()) continue;
        CheckFinding finding;
        finding.rule = Member<std::string>(f, "rule", "");
        // A finding without a message shows its rule instead; one with neither text nor usable
        // items is dropped at the end of the loop.
        finding.message = Renumbered(Member<std::string>(f, "message", finding.rule), index);
        if (const auto items = f.find("items"); items != f.end() && items->is_array()) {
            for (const Json& item : *items) {
                if (!item.is_object()) continue;
                const std::string kind = Member<std::string>(item, "kind", "");
                // A missing index becomes -1 and fails the test below, so the item is left out
                // instead of pointing at item 0.
                const int at = Member<int>(item, "index", -1);
                if (!kind.empty() && at >= 0) finding.items.push_back({kind, at});
            }
        }
        if (!finding.message.empty() || !finding.items.empty()) verdict.findings.push_back(std::move(finding));
    }
}

void ReadRoute(const Json& j, CheckVerdict& verdict) {
    const auto it = j.find("bestRoute");
    if (it == j.end() || !it->is_array()) return;
    for (const Json& p : *it) {
        if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) continue;
        // Each pair is x and z on the sea plane, so [1.5, -2] becomes (1.5, 0, -2).
        verdict.bestRoute.push_back({p[0].get<float>(), 0.0f, p[1].get<float>()});
    }
    verdict.bestRouteWon = Member<bool>(j, "bestRouteWon", false);
}

}  // namespace

fs::path LevelCheckRunner::DefaultProgram() {
    std::error_code ec;
    // The link names the running executable, so the checker is looked for in the same folder
    // whatever the working directory is. If the link cannot be read, the current directory is
    // used.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::current_path(ec) : self.parent_path()) / "coverun-levels";
}

LevelCheckRunner::LevelCheckRunner(fs::path program, double timeLimitSeconds)
    : program_(std::move(program)), timeLimitSeconds_(timeLimitSeconds) {}

LevelCheckRunner::~LevelCheckRunner() {
    // A running child is stopped before its directory is removed. The error_code form of
    // remove_all matters here, because an exception leaving a destructor would end the program.
    Cancel();
    if (!scratch_.empty()) {
        std::error_code ec;
        fs::remove_all(scratch_, ec);
    }
}

CheckVerdict LevelCheckRunner::Decode(const std::string& out, const ChildProcess::Result& ended, int index) {
    CheckVerdict verdict;
    const std::string program = "the level checker";
    if (!ended.started) {
        verdict.problems.push_back(program + " could not start (" + ended.error + "); build coverun-levels beside coverun");
        return verdict;
    }
    if (ended.timedOut) {
        verdict.problems.push_back(program + " was " + ended.Describe());
        return verdict;
    }
    // From here the exit code no longer decides anything if an answer was found: a JSON object
    // counts as a finished check even when the child ended with a failure code.
    const Json j = AnswerOf(out);
    if (j.is_null()) {
        const std::string why = FirstLine(ended.err);
        if (ended.exited && ended.exitCode == 2) {
            verdict.problems.push_back(program + " refused the request" + (why.empty() ? "" : " (" + why + ")") +
                                       "; this coverun-levels may not know --json yet");
        } else {
            verdict.problems.push_back(program + " gave no verdict (" + ended.Describe() + (why.empty() ? "" : ": " + why) + ")");
        }
        return verdict;
    }
    verdict.finished = true;
    verdict.winnable = Member<bool>(j, "winnable", false);
    verdict.bestStars = Member<int>(j, "bestStars", 0);
    verdict.plansTried = Member<int>(j, "plansTried", 0);
    if (const auto it = j.find("problems"); it != j.end() && it->is_array()) {
        for (const Json& p : *it) {
            if (p.is_string()) verdict.problems.push_back(Renumbered(p.get<std::string>(), index));
        }
    }
    ReadFindings(j, verdict, index);
    if (const auto it = j.find("difficulty"); it != j.end() && it->is_number()) verdict.difficulty = it->get<double>();
    if (const auto it = j.find("difficultyParts"); it != j.end() && it->is_object()) {
        // The JSON library keeps object keys sorted, so the parts come out in name order, not in
        // the order the checker wrote them.
        for (const auto& [name, value] : it->items()) {
            if (value.is_number()) verdict.difficultyParts.emplace_back(name, value.get<double>());
        }
    }
    ReadRoute(j, verdict);
    return verdict;
}

void LevelCheckRunner::Start(const Kestrel::CoveRun::Level& level, int index) {
    Cancel();
    // Kept for Poll, which decodes the answer later and needs the editor's number for the
    // messages.
    index_ = index;
    auto fail = [&](const std::string& why) {
        ChildProcess::Result none;
        none.error = why;
        pending_ = Decode("", none, index);
        Log::Warning("[Level Editor] " + pending_->problems.front());
    };
    // The directory is made once and reused by later checks. scratch_ is set only on success, so a
    // failed attempt is tried again at the next Start.
    if (scratch_.empty()) {
        std::string pattern = (fs::temp_directory_path() / "coverun-editor-check-XXXXXX").string();
        // mkdtemp writes the final name over the X characters, so it needs the string's own
        // writable buffer.
        if (!::mkdtemp(pattern.data())) return fail("no temporary directory for the level");
        scratch_ = pattern;
    }
    const fs::path file = scratch_ / "level.json";
    // The file holds this level alone, which is why the command below asks for level 0 and why
    // Renumbered looks for "level 1 (index 0)".
    const Kestrel::CoveRun::LevelsDatabase one({level}, GameTemplateTable());
    const auto written = Platform::Prefs::AtomicFile::Write(file, Kestrel::CoveRun::LevelsFile::Write(one));
    if (!written.ok) return fail("the level could not be written for it: " + written.error);

    ChildProcess::Options options;
    options.argv = {program_.string(), "check", "--levels", file.string(), "--level", "0", "--json"};
    options.out.stream = ChildProcess::Stream::Capture;
    options.err.stream = ChildProcess::Stream::Capture;
    options.timeLimitSeconds = timeLimitSeconds_;
    child_ = ChildProcess(std::move(options));
    if (!child_.Started()) {
        ChildProcess::Result none;
        // The error text has to be read before child_ is replaced below.
        none.error = child_.StartError();
        pending_ = Decode("", none, index);
        child_ = ChildProcess();
    }
}

void LevelCheckRunner::Cancel() {
    if (child_.Running()) child_.Kill();
    child_ = ChildProcess();
    // A launch failure still waiting from an earlier Start must not be reported as the result of
    // the next one.
    pending_.reset();
}

std::optional<CheckVerdict> LevelCheckRunner::Poll() {
    if (pending_) {
        std::optional<CheckVerdict> out = std::move(pending_);
        // Moving from an optional leaves it engaged, so without the reset Running would stay true
        // and the next Poll would return an emptied verdict.
        pending_.reset();
        return out;
    }
    if (!child_.Running()) return std::nullopt;
    const std::optional<ChildProcess::Result> ended = child_.Poll();
    if (!ended) return std::nullopt;
    CheckVerdict verdict = Decode(ended->out, *ended, index_);
    if (!verdict.finished) Log::Warning("[Level Editor] " + verdict.problems.front());
    child_ = ChildProcess();
    return verdict;
}

}  // namespace App::Editor
