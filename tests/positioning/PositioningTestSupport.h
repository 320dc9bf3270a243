// What the positioning tests share: an engine replaying a source to fix
// lines, and the parser fed with text in chunks.
#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "positioning/NmeaParser.h"
#include "positioning/PositioningEngine.h"
#include "positioning/PositioningLog.h"
#include "tests/support/Harness.h"

namespace postest {

inline std::string NmeaDir() { return std::string(test::SharedDataDir()) + "/nmea/"; }

// A sentence with its checksum and CR LF.
inline std::string Sentence(const std::string& aBody) {
    unsigned sum = 0;
    for (char c : aBody) sum ^= uint8_t(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
    return "$" + aBody + tail;
}

inline std::string FixLine(const TGpsFix& aFix) {
    char line[256];
    FormatFixLine(aFix, line, sizeof line);
    return line;
}

struct TReplayResult {
    std::vector<std::string> iFixes;
    std::string iProblem;
    bool iOpened = false;
};

// Replays aAddress as fast as it goes (recording into aRecordDir when given).
inline TReplayResult Replay(const std::string& aAddress, const std::string& aRecordDir = "") {
    test::ScopedVirtualClock clock;
    TReplayResult result;
    CPositioningEngine* engine = CPositioningEngine::NewL();
    if (!aRecordDir.empty()) engine->SetPositioningLogDirectory(aRecordDir.c_str());
    engine->SetReplaySource(aAddress.c_str());
    engine->SetReplaySpeed(1);
    engine->SetMode(EModeReplay);
    result.iOpened = engine->Log().IsReplaying() || engine->Log().ReplayEnded();
    if (!aRecordDir.empty()) engine->SetLogging(1);
    RunReplay(
        *engine, [](const TGpsFix& aFix, void* aOut) { static_cast<TReplayResult*>(aOut)->iFixes.push_back(FixLine(aFix)); },
        &result, nullptr);
    result.iProblem = engine->Log().ReplayProblem();
    engine->SetLogging(0);
    delete engine;
    return result;
}

// The parser's published fix and its count of new epochs, as text.
inline std::string State(CNmeaParser& aParser, const TGpsFix& aFix, int32_t& aEpochs) {
    aEpochs += aParser.TakeNewEpoch();
    return FixLine(aFix) + " #" + std::to_string(aEpochs);
}

// The state after each of aLines, fed one by one.
inline std::vector<std::string> StatesByLine(const std::vector<std::string>& aLines) {
    TGpsFix fix;
    CNmeaParser parser(&fix);
    int32_t epochs = 0;
    std::vector<std::string> states{State(parser, fix, epochs)};
    for (const std::string& line : aLines) {
        parser.FeedBytes(line.data(), int32_t(line.size()));
        states.push_back(State(parser, fix, epochs));
    }
    return states;
}

// Consecutive repeats dropped.
inline std::vector<std::string> Changes(const std::vector<std::string>& aStates) {
    std::vector<std::string> out;
    for (const std::string& s : aStates) {
        if (out.empty() || out.back() != s) out.push_back(s);
    }
    return out;
}

inline std::string ReadFile(const std::string& aPath) {
    std::string text;
    if (std::FILE* f = std::fopen(aPath.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The sentences of a log (lines that start with "$"), without line ends.
inline std::vector<std::string> LogSentences(const std::string& aLog) {
    std::vector<std::string> sentences;
    for (size_t at = 0; at < aLog.size();) {
        size_t end = aLog.find('\n', at);
        if (end == std::string::npos) end = aLog.size();
        std::string line = aLog.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '$') sentences.push_back(line);
        at = end + 1;
    }
    return sentences;
}

inline void WriteFile(const std::string& aPath, const std::string& aText) {
    if (std::FILE* f = std::fopen(aPath.c_str(), "wb")) {
        std::fwrite(aText.data(), 1, aText.size(), f);
        std::fclose(f);
    }
}

} // namespace postest
