// The safety-camera manager of the online services (service 21): what the
// camera service knows of the vehicle right now (its place, speed and
// heading, for a new report), whether the service may be used where the
// vehicle is, the cameras kept between runs, and the reports the driver
// makes. A report is stamped with its time (a mobile camera also with its
// expiry three hours later), queued, and sent when the service has a link:
// one message at a time, taken off the queue only once the service answers
// it; a report that could not be sent waits for the next link or a minute.
//
// The message is the stored camera-report form of the XMsg request
// (docs/formats/online-services.md, "Camera reports"): text 1 empty, the
// identity text of service 21, "cams", "sc", "brc", kind 'G', a buffer
// argument with the reports' place titles (one a line) and a table of the
// reports' numbers, one report a row.
#pragma once
#include <cstdint>

#include "foundation/active/Active.h"
#include "services/common/ByteBuffer.h"
#include "foundation/geometry/Geometry.h"
#include "foundation/text/Tdes.h"
#include "services/cameras/CameraInformation.h"
#include "services/cameras/CameraStateStore.h"
#include "services/connection/ConnectionObserver.h"
#include "services/request/Request.h"

class CHttpRequestHandler;
class MServicesHost;

struct TCameraReport {
    int32_t iKind = 0;       // 0 mobile, 1 fixed speed, 2 red light, 3 average speed, 5 toll, 8 vehicle, 9 other
    TPoint iPoint;           // 1/100,000 degree
    int32_t iSpeed = 0;      // km/h, 0 none
    int32_t iHeading = -1;   // degrees 0..359, -1 none
    int32_t iThisSide = 1;
    Tbuf<256> iText;
    uint32_t iReportTime = 0;  // UTC seconds
    uint32_t iExpiryTime = 0;  // 0 none
    int32_t iFlags[2] = {1, 0};
};

// The vehicle as the camera service sees it: (0, 0) when no position is known.
struct TCameraCurrent {
    TPoint iPoint;
    int32_t iSpeed = 0;     // km/h
    int32_t iHeading = -1;  // degrees, -1 none
};

class CCameraManager : public CConnectionObserver {
public:
    static constexpr int32_t KServiceId = 21;
    static constexpr uint32_t KMobileLifetimeSeconds = 10800;
    static constexpr int32_t KMaxQueued = 32;
    static constexpr int32_t KPollMs = 250;
    static constexpr int32_t KRetryMs = 60000;

    CCameraManager(CConnectionServiceRegistry* aRegistry, MServicesHost& aHost);
    ~CCameraManager() override;

    // Reads the kept cameras and makes the request handler.
    void Start() override;
    void Stop() override;
    void SetActiveConnection(CDataConnection* aLink) override;

    void Current(TCameraCurrent& aOut);
    // 1 when the service is allowed where the vehicle is, else 0 and the
    // reason (empty when there is none).
    int32_t RegionCheck(Tdes& aReason);
    // Stamps and queues the report (the oldest goes when the queue is full)
    // and sends it when it can: 1, 0 when the manager is not started.
    int32_t Submit(const TCameraReport& aReport);
    int32_t QueuedCount() const { return iQueued; }
    const TCameraReport& Queued(int32_t aIndex) const { return iQueue[aIndex]; }
    int32_t SentCount() const { return iSent; }
    // The type of the service's link (-1 none, 6 a Bluetooth phone).
    int32_t ConnectionType() const;
    // The cameras kept between runs (the menu's camera items need some).
    CCameraInformationManager& Information() { return iInformation; }
    CCameraStateStore& StateStore() { return iStore; }
    // Camera data comes from the camera service's own data channel, which
    // this unit does not run: the request is noted and 0 returned.
    int32_t RequestUpdate();

    // The message of the given reports: its length, or a negative error.
    static int32_t WriteReports(const Tdes& aIdentity, const TCameraReport* aReports, int32_t aCount,
                                TByteBuffer& aOut);

protected:
    const char* ClassName() const override { return "CCameraManager"; }

private:
    class CSender : public COSALActive {
    public:
        explicit CSender(CCameraManager& aOwner) : iOwner(aOwner) {}
        Tptr Name() const override { return Tptr("CCameraReportSender"); }
        void DoCancel() override {}
        void RunL() override { iOwner.Pump(); }

    private:
        CCameraManager& iOwner;
    };
    void Pump();
    void Wake(int32_t aMs);

    MServicesHost& iHost;
    CCameraInformationManager iInformation;
    CCameraStateStore iStore{iInformation};
    CRequest iRequest;
    CHttpRequestHandler* iHandler = nullptr;
    CSender iSender{*this};
    TCameraReport iQueue[KMaxQueued];
    int32_t iQueued = 0;
    int32_t iInFlight = 0;  // reports of the message under way (the first ones of the queue)
    int32_t iSent = 0;
    bool iStarted = false;
};
