/*
 * Reads fault texts, writes them back and decides which faults hit a request. Fault::Parse splits
 * off the path before it matches the kind, and Text puts the two together again. FaultPlan guards
 * its list and its single random generator with one mutex, because For advances the generator
 * although it is const. A random entry doesn't leave For as such: it is replaced by a concrete
 * fault or left out.
 */
#include "devserver/FaultPlan.h"

#include <charconv>

namespace Devserver {

std::optional<Fault> Fault::Parse(std::string_view text, std::string& error) {
    Fault f;
    // "500@/hallOfFame" becomes the path "/hallOfFame" and the text "500"; without an '@' the path
    // stays empty and the fault applies everywhere.
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        f.path = std::string(text.substr(at + 1));
        text = text.substr(0, at);
        if (f.path.empty() || f.path.front() != '/') {
            error = "a fault's path must start with /";
            return std::nullopt;
        }
    }
    if (text.starts_with("slow=")) {
        const std::string_view number = text.substr(5);
        int ms = -1;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), ms);
        if (ec != std::errc() || end != number.data() + number.size() || ms < 0 || ms > 600000) {
            error = "slow=MS needs a number of milliseconds up to 600000";
            return std::nullopt;
        }
        f.kind = Kind::Slow;
        f.milliseconds = ms;
    } else if (text.starts_with("random=")) {
        const std::string_view number = text.substr(7);
        // The seed is unsigned, so from_chars refuses a minus sign.
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), f.seed);
        if (ec != std::errc() || end != number.data() + number.size()) {
            error = "random=SEED needs a whole number";
            return std::nullopt;
        }
        f.kind = Kind::Random;
    } else if (text == "500") {
        f.kind = Kind::Status500;
    } else if (text == "429") {
        f.kind = Kind::Status429;
    } else if (text == "badjson") {
        f.kind = Kind::BadJson;
    } else if (text == "empty") {
        f.kind = Kind::Empty;
    } else if (text == "drop") {
        f.kind = Kind::Drop;
    } else if (text == "badsig") {
        f.kind = Kind::BadSignature;
    } else {
        error = "unknown fault \"" + std::string(text) + "\" (slow=MS, 500, 429, badjson, empty, drop, badsig, random=SEED)";
        return std::nullopt;
    }
    return f;
}

std::string Fault::Text() const {
    std::string t;
    switch (kind) {
        case Kind::Slow: t = "slow=" + std::to_string(milliseconds); break;
        case Kind::Status500: t = "500"; break;
        case Kind::Status429: t = "429"; break;
        case Kind::BadJson: t = "badjson"; break;
        case Kind::Empty: t = "empty"; break;
        case Kind::Drop: t = "drop"; break;
        case Kind::BadSignature: t = "badsig"; break;
        case Kind::Random: t = "random=" + std::to_string(seed); break;
    }
    return path.empty() ? t : t + "@" + path;
}

void FaultPlan::Set(std::vector<Fault> faults) {
    std::lock_guard lock(mutex_);
    faults_ = std::move(faults);
    for (const auto& f : faults_) {
        // Setting the plan restarts the sequence, so the same seed and the same order of requests
        // give the same draws. Several random entries share this generator, and the last seed
        // wins.
        if (f.kind == Fault::Kind::Random) random_.seed(f.seed);
    }
}

std::vector<Fault> FaultPlan::For(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<Fault> out;
    for (const auto& f : faults_) {
        // Paths must be equal as a whole: "/icons" does not cover "/icons/a.png".
        if (!f.path.empty() && f.path != path) continue;
        if (f.kind != Fault::Kind::Random) {
            out.push_back(f);
            continue;
        }
        // Of the eight equally likely values, 0 to 3 mean no fault, 4 slow, 5 a 500, 6 a 429 and 7
        // a drop.
        const auto draw = random_() % 8;
        if (draw < 4) continue;  // half of the requests go through untouched
        Fault drawn;
        drawn.path = f.path;
        drawn.kind = draw == 4 ? Fault::Kind::Slow : draw == 5 ? Fault::Kind::Status500 : draw == 6 ? Fault::Kind::Status429 : Fault::Kind::Drop;
        // The remainder is 0 to 2900, which gives 100 to 3000 ms. Only a slow fault takes this
        // second number from the generator, so adding or removing a draw shifts all later results
        // for a seed.
        if (drawn.kind == Fault::Kind::Slow) drawn.milliseconds = 100 + static_cast<int>(random_() % 2901);
        out.push_back(drawn);
    }
    return out;
}

}  // namespace Devserver
