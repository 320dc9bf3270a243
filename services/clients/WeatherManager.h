// The weather client: the forecast for a place from the weather service
// (service 18, "w2"/"gwl"), checked for shape, turned into up to five daily
// records, and kept: asking again for a place within 5,000 units (1/100,000
// degree) and 30 minutes answers from the kept result.
//
// A reply row has 15 decimal columns: 0 the time (seconds since 1970, only
// of the first row), 1 and 2 temperatures, 3 the condition code (two
// letters of sky and four of precipitation), 4 wind speed, 5 wind
// direction, 7 to 10 the service's own values, 11 humidity, 13 visibility,
// 14 air pressure; columns 6 and 12 are not kept.
#pragma once
#include <cstdint>

#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "foundation/time/DateTime.h"
#include "services/connection/ConnectionObserver.h"
#include "services/request/Request.h"

class CHttpRequestHandler;
class COSALActive;
class CXMsgReply;
class MServicesHost;

// The place asked about: its map point, its title, its kind (15 an empty
// place) and sub-kind (1: the place is a city, which takes the city's name).
struct TWeatherLocation {
    static constexpr int32_t KEmpty = 15;
    TPoint iPoint;
    Tbuf<128> iTitle;
    int32_t iKind = 0;
    int32_t iSubKind = 0;
};

struct TWeatherDay {
    // Presence flags of the values.
    static constexpr int32_t KSky = 0x1;
    static constexpr int32_t KWindDirection = 0x4;
    static constexpr int32_t KHumidity = 0x8;
    static constexpr int32_t KPressure = 0x10;
    static constexpr int32_t KSecondTemperature = 0x20;
    static constexpr int32_t KColumn8 = 0x100;
    static constexpr int32_t KVisibility = 0x1000;
    static constexpr int32_t KColumn10 = 0x8000;
    static constexpr int32_t KColumn7 = 0x40000;
    static constexpr int32_t KColumn9 = 0x80000;
    static constexpr int32_t KCondition = 0x100000;

    int32_t iFlags = 0;
    int32_t iTemperature = -999;
    int32_t iSecondTemperature = -999;
    Tbuf<16> iCondition;
    int32_t iWindSpeed = -1;
    int32_t iWindDirection = -1;
    int32_t iWindDirection2 = -1;
    int32_t iColumn7 = -1;
    int32_t iColumn8 = -1;
    int32_t iColumn9 = -1;
    int8_t iColumn10 = -1;
    uint8_t iHumidity = 255;
    int32_t iVisibility = 0;
    int32_t iPressure = -1;
    int32_t iSkyImage = -1;
    int32_t iSkyText = -1;          // a string number
    int32_t iPrecipitationImage = -1;
    int32_t iPrecipitationText = -1;
    Tbuf<64> iRemark;
};

struct TWeatherResult {
    static constexpr int32_t KDays = 5;
    TWeatherDay iDays[KDays];
    Tbuf<128> iPlace;
    TPoint iPoint;
    Tbuf<64> iSecond;
    TDateTime iDate;
    int32_t iDayCount = 0;  // days filled from the reply
};

// The shape of a weather reply.
class CWeatherReplyFormatVerifier : public MReplyFormatVerifier {
public:
    bool Verify(CXMsgReply& aReply) override;
};

class CWeatherManager : public CConnectionObserver {
public:
    static constexpr int32_t KServiceId = 18;
    static constexpr int32_t KFeature = 13;
    static constexpr int64_t KValidMs = 1800000;
    static constexpr int64_t KNearSquared = 25000000;

    enum TResult : int32_t { ESent = 1, ERunning = 2, EKept = 3, ENoConnection = 4, EFailed = 5 };
    enum TCollect : int32_t { EStillRunning = 2, ECopied = 3, ENothing = 5 };

    CWeatherManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost);
    ~CWeatherManager() override;

    // Creates the request handler.
    void Start() override;
    void Stop() override;

    int32_t RequestWeather(const TWeatherLocation& aLocation);
    int32_t GetResult(TWeatherResult& aOut);
    bool IsRunning() const { return iRunning; }
    bool HasResult() const { return iHaveResult; }
    // The object that carries a request (what a waiting screen watches):
    // active while a request runs; null before the client started.
    COSALActive* ActiveRequest() const;

    // Parses a reply into a result (the place and point from aLocation).
    static bool ParseReply(MServicesHost& aHost, const TWeatherLocation& aLocation, CXMsgReply& aReply,
                           TWeatherResult& aOut);

protected:
    const char* ClassName() const override { return "CWeatherManager"; }

private:
    MServicesHost& iHost;
    CRequest iRequest;
    CHttpRequestHandler* iHandler = nullptr;
    CWeatherReplyFormatVerifier iVerifier;
    TWeatherResult iResult;
    bool iRunning = false;
    bool iHaveResult = false;
    bool iHaveAnswered = false;
    TWeatherLocation iPending;
    int64_t iPendingTime = 0;
    TWeatherLocation iAnswered;
    int64_t iAnsweredTime = 0;
};

// The sky and precipitation of a condition code into the day: false when
// the sky code is not known.
bool ApplyConditionCode(const Tdes& aCode, TWeatherDay& aDay);
// The condition texts from the current language (through the host).
void WeatherShortText(Tdes& aOut, const TWeatherDay& aDay, MServicesHost& aStrings);
void WeatherLongText(Tdes& aOut, const TWeatherDay& aDay, MServicesHost& aStrings);
// 0 to 12 on the Beaufort scale from km/h.
int32_t WindSpeedToBeaufort(uint32_t aKmh);
