/*
 * Takes a store file through cleanup, a size-capped read, parsing and the caller's check. The
 * first stage that fails describes itself in `problem`, and an empty `problem` after the check
 * means success. Every failure ends in the same attempt to rename the file, whose outcome decides
 * between the last two statuses.
 */
#include "Platform/Prefs/StoreFile.h"

#include "Platform/Engine/Log.h"
#include "Platform/Prefs/AtomicFile.h"

namespace Platform::Prefs {

using Platform::Engine::Log;

StoreLoadStatus StoreFile::Load(const std::filesystem::path& path, std::string_view logPrefix, const Accept& accept) {
    AtomicFile::RemoveStaleTemps(path);

    std::string problem;
    ReadResult read = AtomicFile::Read(path, AtomicFile::STORE_MAX_BYTES);
    if (read.missing) return StoreLoadStatus::Missing;
    if (!read.ok) {
        // The log line below already names the path, so a refusal uses the reason without it.
        problem = read.refused ? read.reason : read.error;
    } else {
        nlohmann::json document;
        try {
            document = nlohmann::json::parse(read.content);
        } catch (const nlohmann::json::parse_error& e) {
            problem = read.content.empty() ? "the file is empty"
                                           : "not valid JSON at byte " + std::to_string(e.byte) + ", truncated or damaged";
        } catch (const nlohmann::json::exception&) {  // the parser's other refusal: a number beyond a double
            problem = "a number too large to read, damaged";
        }
        if (problem.empty()) {
            try {
                // Runs only on a document that parsed. Just the JSON library's exceptions are
                // caught here; anything else thrown by the callback reaches the caller.
                problem = accept(document);
            } catch (const nlohmann::json::exception& e) {  // a reader slip must not crash start-up
                problem = std::string("unexpected content: ") + e.what();
            }
            if (problem.empty()) return StoreLoadStatus::Loaded;
        }
    }

    const std::string head = std::string(logPrefix) + " " + path.string() + " cannot be used (" + problem + ")";
    // Done before returning, so that the caller's next save cannot replace the only copy of the
    // damaged data.
    FileResult aside = AtomicFile::SetAside(path);
    if (aside) {
        Log::Error(head + "; it was set aside as " + aside.path.filename().string() + " and defaults are used.");
        return StoreLoadStatus::SetAside;
    }
    Log::Error(head + " and could not be set aside (" + aside.error + "); defaults are used and the file will not be overwritten.");
    return StoreLoadStatus::Unreadable;
}

}  // namespace Platform::Prefs
