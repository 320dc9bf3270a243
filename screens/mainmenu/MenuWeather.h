// What the menu's weather commands ask of the weather client: a request for
// the weather at a place, its state, and the result once it is there. The
// menu holds one through SetWeather; without one the weather commands do
// nothing (no weather client on the device).
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"

class TLocation;

// The part of a weather result the menu looks at; the screens that show it
// read the rest from the client.
struct TMenuWeatherResult {
    Tbuf<128> iPlace;
    int32_t iAfterTexts = 0;  // the word after the texts: non-zero with a forecast
    int32_t iExtended = 0;    // the last word of the first day: an extended result
};

class MMenuWeather {
public:
    enum : int32_t { ERequestSent = 1, EResultValid = 3, ERequestFailed = 2 };
    virtual ~MMenuWeather() = default;
    // ERequestSent, EResultValid (a result still valid is there), else 0.
    virtual int32_t RequestWeather(const TLocation& aPlace) = 0;
    virtual int32_t GetResult(TMenuWeatherResult& aOut) = 0;  // EResultValid when there is one
    virtual int32_t RequestState() = 0;                       // ERequestFailed after a failure
    // The request object the waiting screen watches.
    virtual void* ActiveRequest() = 0;
};
