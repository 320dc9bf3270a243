// The driving view's warner and camera service as the running navigator has
// them: the position tracker's point-of-interest warner (its records of the
// categories whose warning is on, the nearest current warning of each kind)
// and the online services' safety-camera manager. Both adapters look the
// environment up on every call, so that they stand for "no warner" and "no
// camera service" while the environment, its tracker or the online services
// are not there (before start-up, without a service key, after shutdown).
#include "screens/drivingview/DrivingViewServices.h"

#include <memory>

#include "app/GameEnvironment.h"
#include "app/environment/EnvironmentOnline.h"
#include "app/environment/Positioning.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Sprite.h"
#include "screens/drivingview/WarningPanel.h"
#include "services/cameras/CameraManager.h"
#include "services/online/OnlineServices.h"
#include "tracking/GpsTracker.h"
#include "tracking/PoiWarner.h"

namespace {

// The kinds the panel knows: 1 a fixed speed camera, 3 an average-speed
// stretch (both warn with a speed), 2 a red-light camera.
constexpr int32_t KKindFixedSpeed = 1;
constexpr int32_t KKindAverageSpeed = 3;
constexpr int32_t KLastCameraKind = 11;
// The speed-limit sign a speed icon is drawn on.
constexpr int32_t KFrameLimitSign = 39;
constexpr int32_t KFrameBackground = 30;

CGpsTracker* Tracker() {
    CGameEnvironment* environment = GetGameEnvironment();
    return environment ? environment->GetGpsTracker() : nullptr;
}

CCameraManager* CameraManager() {
    COnlineServices* services = CEnvironmentOnline::RunningServices();
    return services ? services->Cameras() : nullptr;
}

const CSprite* PackSprite(int32_t aSet, int32_t aFrame) {
    CGameEnvironment* environment = GetGameEnvironment();
    if (!environment || aSet < 0 || aFrame < 0) return nullptr;
    int32_t group = aSet;
    CResourceHandler* pack = environment->ResourcePackForItem(&group);
    if (!pack || aFrame >= pack->ItemCount(group)) return nullptr;
    const uint8_t* item = pack->GetItem(group, aFrame);
    return item && item[0] == EPackItemSprite ? CSprite::FromBytes(item) : nullptr;
}

class CTrackerWarner final : public MDrivingViewWarner {
public:
    int32_t IsOn() override {
        CGpsTracker* tracker = Tracker();
        return tracker && tracker->PoiWarner().IsEnabled() ? 1 : 0;
    }
    // No danger-zone countries' rules run on this map's warnings: their
    // cameras are warned one by one.
    int32_t InZoneState() override { return 0; }
    int32_t InDangerZoneState() override { return 0; }
    int32_t ServiceState() override {
        CCameraManager* cameras = CameraManager();
        return cameras && cameras->HasActiveConnection() ? 1 : 0;
    }
    int32_t CurrentCamera(TWarnedCamera& aOut) override {
        const TPoiWarnRec* rec = Nearest(1);
        if (!rec) return 0;
        aOut = TWarnedCamera();
        aOut.iPoint = TPoint(rec->iPoi.iX, rec->iPoi.iY);
        aOut.iDistance = rec->iDistance;
        aOut.iPassed = rec->iDistance <= 0 ? 1 : 0;
        aOut.iSpeed = rec->iPoi.iSpeedLimit;
        aOut.iForPanel = 1;
        return 1;
    }
    int32_t ClassifyCamera(const TWarnedCamera&) override {
        const TPoiWarnRec* rec = Nearest(1);
        if (!rec) return -1;
        // The camera's type where the points carry one, else a camera of a
        // road-bound category counts as a fixed speed camera.
        const int32_t type = rec->iPoi.iCameraType;
        return type >= 1 && type <= KLastCameraKind ? type : KKindFixedSpeed;
    }
    int32_t KindHasSpeedVariants(int32_t aKind) override {
        return aKind == KKindFixedSpeed || aKind == KKindAverageSpeed ? 1 : 0;
    }
    int32_t IsSuppressed(const TWarnedCamera&) override {
        // A category whose warning the user switched off stays silent and
        // is not shown either.
        const TPoiWarnRec* rec = Nearest(1);
        if (!rec) return 1;
        TPoiCategorySettings settings;
        iPoi.CategorySettings(rec->iCategoryId, settings);
        return settings.iWarnEnabled ? 0 : 1;
    }
    const CSprite* KindIcon(int32_t aKind) override {
        return PackSprite(CWarningPanelValues::KImageSet, CWarningPanelValues::KindFrame(aKind));
    }
    const CSprite* SpeedIcon(int32_t) override { return PackSprite(CWarningPanelValues::KImageSet, KFrameLimitSign); }
    const CSprite* Background(int32_t) override { return PackSprite(CWarningPanelValues::KImageSet, KFrameBackground); }
    int32_t CurrentPoi(TWarnedPoi& aOut) override {
        const TPoiWarnRec* rec = Nearest(0);
        if (!rec) return 0;
        aOut = TWarnedPoi();
        aOut.iPoint = TPoint(rec->iPoi.iX, rec->iPoi.iY);
        aOut.iDistance = rec->iDistance;
        aOut.iType = rec->iCategoryId;
        // A camera goes to the warning panel; other places show their icon.
        aOut.iForPanel = rec->iRoadBound ? 1 : 0;
        return 1;
    }
    void ForgetPoint(const TPoint& aPoint) override {
        if (CGpsTracker* tracker = Tracker()) tracker->PoiWarner().ForgetPoiAt(aPoint);
    }

private:
    // The nearest current warning (road-bound ones only with aCameras);
    // the warner answers for the environment's own categories.
    const TPoiWarnRec* Nearest(int32_t aCameras) {
        CGpsTracker* tracker = Tracker();
        CGameEnvironment* environment = GetGameEnvironment();
        if (!tracker || !environment || !iPoi.Rebind(*environment)) return nullptr;
        return tracker->PoiWarner().NearestWarning(&iPoi.Get(), aCameras);
    }

    // The warner compares the categories it loaded with those its caller
    // reads: the environment's, through a reader of this adapter's own.
    class TPoiReader {
    public:
        bool Rebind(CGameEnvironment& aEnvironment) {
            if (iEnvironment != &aEnvironment) {
                iReader.reset(new TPoiWarnerForTracker(aEnvironment));
                iEnvironment = &aEnvironment;
            }
            return iReader && iReader->PoiWarnings();
        }
        TPoiWarnerForTracker& Get() { return *iReader; }
        void CategorySettings(int32_t aId, TPoiCategorySettings& aOut) {
            if (iReader) iReader->CategorySettings(aId, aOut);
        }

    private:
        CGameEnvironment* iEnvironment = nullptr;
        std::unique_ptr<TPoiWarnerForTracker> iReader;
    };
    TPoiReader iPoi;
};

class CServiceCameras final : public MDrivingViewCameras {
public:
    int32_t IsReceiving() override {
        CCameraManager* cameras = CameraManager();
        return cameras && cameras->HasActiveConnection() ? 1 : 0;
    }
    TPoint StatePoint() override {
        CCameraManager* cameras = CameraManager();
        if (!cameras) return TPoint();
        TCameraCurrent current;
        cameras->Current(current);
        return current.iPoint;
    }
    // A report made now is of the kind last warned of (a fixed speed camera
    // when none was).
    void FillReport(TDrivingViewCameraReport& aOut) override {
        CCameraManager* cameras = CameraManager();
        if (!cameras) return;
        TCameraCurrent current;
        cameras->Current(current);
        aOut.iPoint = current.iPoint;
        aOut.iHeading = current.iHeading >= 0 ? current.iHeading * 100 : 0;
        aOut.iSpeed = current.iSpeed;
        aOut.iKind = iWarnedKind;
    }
    void NotifyWarning(int32_t aKind) override { iWarnedKind = aKind; }
    void SubmitReport(const TDrivingViewCameraReport& aReport) override {
        CCameraManager* cameras = CameraManager();
        if (!cameras) return;
        TCameraReport report;
        report.iKind = aReport.iKind;
        report.iPoint = aReport.iPoint;
        report.iSpeed = aReport.iSpeed;
        report.iHeading = aReport.iHeading >= 0 ? (aReport.iHeading + 50) / 100 % 360 : -1;
        cameras->Submit(report);
    }
    // The device's own cameras: the reported one joins the special list
    // (its kind and speed as the list's two values), a camera reported gone
    // leaves both lists.
    void AddToStore(const TDrivingViewCameraReport& aReport) override {
        if (CCameraManager* cameras = CameraManager())
            cameras->Information().AddSpecialCamera(aReport.iKind, aReport.iPoint.x, aReport.iPoint.y, aReport.iSpeed);
    }
    void RemoveFromStore(const TPoint& aPoint) override {
        if (CCameraManager* cameras = CameraManager()) cameras->Information().RemoveCamerasAt(aPoint.x, aPoint.y);
    }

private:
    int32_t iWarnedKind = KKindFixedSpeed;
};

CTrackerWarner gWarner;
CServiceCameras gCameras;

}  // namespace

void InstallDrivingViewServices() {
    TDrivingViewServices services = DrivingViewServices();
    services.iWarner = &gWarner;
    services.iCameras = &gCameras;
    SetDrivingViewServices(services);
}
