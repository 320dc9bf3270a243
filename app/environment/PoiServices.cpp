/*
 * Ties the open map's point sets and category table to the environment. Load fills the sets first
 * and links the categories to them, and the cache builder then pulls the points through ReadStep,
 * whose scan state carries on between calls. The correction manager and the warner's host are thin
 * links to the settings and the tracker.
 */
#include "app/environment/PoiServices.h"

#include <cstdio>
#include <new>

#include "app/GameEnvironment.h"
#include "app/settings/GameSettings.h"
#include "device/files/FileManager.h"
#include "tracking/GpsTracker.h"

// Hands the cache builder's visitor the points of one reading.
class CEnvironmentPoi::TScanBridge : public CPOICallback {
public:
    // The point's data is dropped: the visitor learns only that a point came. Without a visitor
    // the answer is 0.
    int32_t OnPoi(int32_t, int32_t, int32_t, const Tdes&, int32_t, int32_t) override {
        return iVisitor ? iVisitor->OnPoi() : 0;
    }
    bool SkipArea(int32_t aLeft, int32_t aTop, int32_t aRight, int32_t aBottom) override {
        return iVisitor && iVisitor->SkipArea(aLeft, aTop, aRight, aBottom) != 0;
    }
    int32_t CentreX() const override { return 0; }
    int32_t CentreY() const override { return 0; }
    CPoiScanCallBack* iVisitor = nullptr;
};

CEnvironmentPoi::CEnvironmentPoi(const Tdes& aMapFolder, const Tdes& aUserFolder, CGameEnvironment& aEnvironment)
    : iEnvironment(aEnvironment), iSets(aMapFolder, aUserFolder), iCategories(&CEnvironmentPoi::Changed, this) {
    iMapFolder.Copy(aMapFolder);
}

CEnvironmentPoi::~CEnvironmentPoi() {
    // The scan state was built over a reference to the bridge, so it goes first.
    delete iState;
    delete iBridge;
}

void CEnvironmentPoi::Changed(void* aContext) {
    static_cast<CEnvironmentPoi*>(aContext)->iEnvironment.TellPoiTypeListObservers();
}

int32_t CEnvironmentPoi::Load() {
    const int32_t loaded = iSets.Load();
    // A failed load of the sets returns before the category table is touched.
    if (loaded != KErrNone) return loaded;
    if (!iSets.Report().empty()) std::fprintf(stderr, "Points of interest: %s", iSets.Report().c_str());
    return iCategories.LoadForArea(iSets, iMapFolder);
}

int32_t CEnvironmentPoi::WarningFlag(int32_t aIndex) {
    return iCategories.Valid(aIndex) ? iCategories.Entry(aIndex).iWatched : 0;
}

int32_t CEnvironmentPoi::WarningDistance(int32_t aIndex) {
    return iCategories.Valid(aIndex) ? PoiWarningDistance(iCategories.Entry(aIndex), 0) : 0;
}

int32_t CEnvironmentPoi::ReadStep(CPoiScanCallBack& aVisitor, int32_t aIndex) {
    if (!iBridge) iBridge = new (std::nothrow) TScanBridge;
    if (iBridge && !iState) iState = new (std::nothrow) TPoiScanState(*iBridge);
    if (!iBridge || !iState) return KErrNoMemory;
    // The state holds the progress of one visitor's scan. A visitor at another address, or the
    // first one, starts afresh; the same one goes on where it was.
    if (iBridge->iVisitor != &aVisitor) iState->Clear();
    iBridge->iVisitor = &aVisitor;
    return iCategories.ReadStep(*iState, aIndex);
}

int32_t CEnvironmentMapCorrections::Init(CGameEnvironment& aEnvironment, CData& aMap) {
    const int32_t result = iCorrections.Init(CFileManager::MapFolder(), aMap);
    // The user's trust in corrections by their source, as the settings keep it.
    if (CGameSettings* settings = aEnvironment.GetSettings()) iCorrections.ApplyTrustMask(settings->GetMapCorrectionMask());
    if (!iCorrections.Error().empty()) std::fprintf(stderr, "Map corrections: %s", iCorrections.Error().c_str());
    return result;
}

MPoiCategoryList* TEnvironmentServicesHost::PoiCategories() { return iEnvironment.PoiCategoryList(); }

// The warner reads the categories again (-1) or forgets what it chose in one.
void TEnvironmentServicesHost::ConfigurePoiWarner(int32_t aWhich) {
    // Without a tracker the request is dropped; InitTracker sends its own -1 when the tracker
    // comes.
    if (CGpsTracker* tracker = iEnvironment.GetGpsTracker()) tracker->ConfigurePoiWarner(aWhich);
}
