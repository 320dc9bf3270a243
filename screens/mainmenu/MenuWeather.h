// What the menu's weather commands ask of the weather client: a request for
// the weather at a place, its state, and the result once it is there. The
// menu asks the online services' weather client (MenuOnlineClients.h)
// unless SetWeather gave it another; without a client on the device the
// weather commands do nothing.
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "services/clients/WeatherManager.h"

class COSALActive;
class TLocation;

// The part of a weather result the menu looks at, and the whole result the
// weather screens show.
struct TMenuWeatherResult {
    TWeatherResult iFull;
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
    // The object the waiting screen watches: it closes when it is idle
    // (null: the screen waits for its time-out).
    virtual COSALActive* ActiveRequest() = 0;
    // Whether there is a weather client on the device at all.
    virtual int32_t IsPresent() { return 1; }
};
