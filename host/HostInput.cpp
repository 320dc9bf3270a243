/*
 * Parses an input script line by line into events, checks the arguments each kind needs, and sorts
 * the events by frame. The first bad line ends the reading with a message; the host then feeds the
 * sorted list from front to back.
 */
#include "HostInput.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Returns false so that a caller can report and leave in one statement.
bool Fail(std::string& aError, int aLine, const std::string& aWhat) {
    aError = "line " + std::to_string(aLine) + ": " + aWhat;
    return false;
}

} // namespace

// Events are appended to aOut as they are read, so after a failure it holds those of the earlier
// lines, still unsorted.
bool ReadHostEvents(const std::string& aPath, std::vector<THostEvent>& aOut, std::string& aError) {
    std::ifstream in(aPath);
    if (!in) {
        aError = "cannot read " + aPath;
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        THostEvent event;
        std::string kind;
        if (!(words >> kind) || kind[0] == '#') continue;
        // stoll throws both for text that is no number and for one out of range.
        try {
            event.iFrame = std::stoll(kind);
        } catch (...) {
            return Fail(aError, lineNumber, "a line starts with a frame number");
        }
        if (event.iFrame < 0) return Fail(aError, lineNumber, "negative frame number");
        if (!(words >> kind)) return Fail(aError, lineNumber, "missing event kind");
        auto number = [&](int32_t& aValue) { return bool(words >> aValue); };
        // The shift word may be left out, and iB stays 0; another word sets -1, which makes the
        // line fail.
        auto shiftFlag = [&] {
            std::string word;
            if (words >> word) event.iB = word == "shift" ? 1 : -1;
            return event.iB >= 0;
        };
        bool ok = true;
        if (kind == "key" || kind == "keydown" || kind == "keyup") {
            event.iKind = kind == "key" ? THostEvent::EKey : kind == "keydown" ? THostEvent::EKeyDown : THostEvent::EKeyUp;
            ok = number(event.iA) && shiftFlag();
        } else if (kind == "char") {
            event.iKind = THostEvent::EChar;
            // The host passes the character on as 16 bits, hence the upper limit.
            ok = number(event.iA) && event.iA > 0 && event.iA <= 0xFFFF;
        } else if (kind == "down" || kind == "move" || kind == "up") {
            event.iKind = kind == "down" ? THostEvent::EDown : kind == "move" ? THostEvent::EMove : THostEvent::EUp;
            ok = number(event.iA) && number(event.iB);
        } else if (kind == "wheel") {
            event.iKind = THostEvent::EWheel;
            ok = number(event.iA);
        } else if (kind == "command") {
            event.iKind = THostEvent::ECommand;
            std::getline(words >> std::ws, event.iText);
        } else if (kind == "mainmenu") {
            event.iKind = THostEvent::EMainMenu;
        } else if (kind == "wait" || kind == "picture") {
            // A file's path, the rest of the line.
            event.iKind = kind == "wait" ? THostEvent::EWait : THostEvent::EPicture;
            // ws skips the blanks before the path, and blanks within it are kept. With nothing
            // left on the line the text stays empty and the line fails, while a command may be
            // empty.
            std::getline(words >> std::ws, event.iText);
            ok = !event.iText.empty();
        } else if (kind == "end") {
            event.iKind = THostEvent::EEnd;
        } else {
            return Fail(aError, lineNumber, "unknown event kind \"" + kind + "\"");
        }
        if (!ok) return Fail(aError, lineNumber, "bad arguments for " + kind);
        aOut.push_back(event);
    }
    // The host stops feeding at the first event not yet due, so frames must ascend. Stability
    // keeps a "down" before the "up" written after it for the same frame.
    std::stable_sort(aOut.begin(), aOut.end(),
                     [](const THostEvent& a, const THostEvent& b) { return a.iFrame < b.iFrame; });
    return true;
}
