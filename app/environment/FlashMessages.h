// Flash messages: a short text shown for a computed time in a box at the top
// right of the current screen, and a queue of up to 10 waiting ones. The
// environment holds the message on screen (CGameEnvironment::ShowFlashMessage);
// the screens' update step ends it when it expires and shows the next one.
#pragma once
#include <cstdint>

#include "foundation/containers/QuickQueue.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"

constexpr int32_t KFlashDefaultImage = 496;
constexpr int32_t KFlashDefaultKind = 25;
constexpr int32_t KFlashQueueSize = 10;

struct TFlashMessageEntry {
    int32_t iDuration = 0;  // the duration code
    Tbuf<256> iText;
    int32_t iImage = KFlashDefaultImage;
    int32_t iKind = KFlashDefaultKind;
    int32_t iExtra = 0;
};

class CFlashMessageQueue : public QuickQueue<TFlashMessageEntry, KFlashQueueSize> {};

// The message on screen, with the blink state the screens share.
struct TFlashMessage {
    Tbuf<256> iText;  // empty: no message
    int32_t iImage = KFlashDefaultImage;
    int32_t iKind = KFlashDefaultKind;
    int32_t iExtra = 0;
    int64_t iExpiry = 0;  // process clock, ms
    TRect iBox;
    uint8_t iColour = 215;  // palette indexes of the text and the box
    uint8_t iBackground = 0;
    int32_t iBlinkPhase = 0;  // 0 or 1; -1 forces a change
    int32_t iBlinkChanged = 0;
    uint32_t iBlinkStart = 0;  // low 32 bits of the clock
};

// The reading weight of a text: an ordinary word counts 1, an upper-case
// abbreviation one per letter, every digit (and + % @ $ < > °) 1.
int32_t CountMessageWords(const Tdes& aText);
// Milliseconds a message stays: by its weight, plus 500 ms per unit of the
// duration code's last two digits when they are 0 to 3; at least 3,000 while
// a test script runs.
int32_t FlashDisplayTime(const Tdes& aText, int32_t aDurationCode, bool aScriptRunning);
// The environment's font size index for a message on a canvas of that size.
int32_t FlashFontSizeIndex(int32_t aWidth, int32_t aHeight, bool aPocketPc);
// Lines a message may take on a canvas of that size.
int32_t FlashMaxLines(int32_t aWidth, int32_t aHeight, bool aPocketPc);
// The box for a measured text in the canvas's client rectangle: shrunk by 2
// on each side; the text height limited to aLines x (aLineHeight + 1) and
// raised to at least 24; spanning from (right - text width - 35) to the right
// edge and from the top to top + height + 4.
TRect FlashBox(const TRect& aClient, int32_t aTextWidth, int32_t aTextHeight, int32_t aLineHeight,
               int32_t aLines);

