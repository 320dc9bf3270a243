// navhost's scripted input: timed events read from a text file and fed to
// the bridge before the frame they name (format: docs/formats/navhost-input.md).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct THostEvent {
    enum EKind { EKey, EKeyDown, EKeyUp, EChar, EDown, EMove, EUp, EWheel, ECommand, EMainMenu, EWait, EEnd, EPicture };
    int64_t iFrame = 0;
    EKind iKind = EKey;
    int32_t iA = 0;  // key, character, x, step
    int32_t iB = 0;  // y, shift
    std::string iText;  // a command's text, a wait's file, a picture's path
};

// Reads the events in file order (stable by frame): true, or false with a
// message naming the line.
bool ReadHostEvents(const std::string& aPath, std::vector<THostEvent>& aOut, std::string& aError);
