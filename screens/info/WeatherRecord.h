// What the weather screens are opened with: the one-day screen with the
// weather client's result itself, the forecast screen with this record.
#pragma once
#include <cstdint>

#include "services/clients/WeatherManager.h"

struct TParamsWeatherForecast {
    const TWeatherResult* iResult = nullptr;
    int32_t iContext = 0;  // the opener's context word
};
