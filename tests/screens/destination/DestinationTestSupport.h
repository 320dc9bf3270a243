// The destination screens on the real navigator: a fresh folder with the
// demo data's packs, the destination screens contributed to the factory,
// optionally the compiled Monaco map (or a drawn one) loaded; helpers that
// type and press as the host does, wait for the background searches and
// write the screen as PNG. Also the addresses of the OpenStreetMap extract
// the demo map was compiled from, read here on their own.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/ui/UiTestSupport.h"
#include "tools/mapwriter/FixtureMap.h"
#include "device/Features.h"
#include "ui/framework/GadgetController.h"

namespace desttest {

// Run-time feature conditions for tests: every online service usable, and
// the open map taken as a map of China when asked.
class TFeatureConditions : public MFeatureEnvironment {
public:
    int32_t ServiceAvailability(EFeatureService, int32_t) override { return 4; }
    int32_t SafetyCamerasDynamicAvailable() override { return 0; }
    int32_t SafetyCamerasStaticAnswer() override { return 0; }
    int32_t TrafficServiceAvailable() override { return 0; }
    int32_t ServicesManagerWord126() override { return 0; }
    int32_t IsTripRecorderRecording() override { return 0; }
    int32_t IsExternalGprsOpen() override { return 0; }
    int32_t IsTmcReceiverAttached() override { return 0; }
    int32_t ConnectionStatusState() override { return -1; }
    void CurrentLanguageCode(Tdes& aOut) override { aOut.SetLength(0); }
    int32_t IsIpodConnected() override { return 0; }
    int32_t MapTakesCorrections() override { return 0; }
    int32_t SettingsWord(int32_t) override { return 0; }
    int32_t IsPhoneConnectedWith(int32_t) override { return 0; }
    int32_t IsMapOpen() override { return 1; }
    int32_t IsChinaMap() override { return iChina; }
    int32_t FleetMode() override { return 0; }
    int32_t IsExternalRendererActive() override { return 0; }
    int32_t HasRouteSpeedData() override { return 0; }
    int32_t SpeedDataKind1Level() override { return 0; }
    int32_t HasSpeedDataKind2WithCompanion() override { return 0; }
    void CurrentCountryCode(Tdes& aOut) override { aOut.SetLength(0); }
    void DangerZoneCountry(Tdes& aOut) override { aOut.SetLength(0); }
    int32_t iChina = 0;
};

struct TOptions {
    int32_t iWidth = 480;
    int32_t iHeight = 272;
    int32_t iModel = 29;
    bool iMonaco = true;        // the demo map copied and loaded
    std::string iDrawnGrid;     // else a drawn map (grid and lines)
    std::string iDrawnWays;
    mapwriter::TFixtureOptions iDrawnOptions;
    // A second drawn map installed beside (not loaded).
    std::string iOtherGrid;
    std::string iOtherWays;
    mapwriter::TFixtureOptions iOtherOptions;
    std::vector<std::pair<int32_t, int32_t>> iFeatures;  // set after the start
    TFeatureConditions* iConditions = nullptr;           // the features' run-time conditions
    std::vector<std::pair<int32_t, int32_t>> iWords;     // settings words after the start
    bool iIconPacks = false;  // the demo data's icon packs instead of none (the menus' pictures)
};

class TDestinationUi {
public:
    explicit TDestinationUi(const TOptions& aOptions = TOptions());
    bool Started() const { return iStarted; }
    const std::string& Error() const { return iError; }
    CGameEnvironment& Environment() { return iUi.Environment(); }
    uitest::TUiBridge& Ui() { return iUi; }
    CGadgetController& Controller() { return iUi.Controller(); }
    // The data folder (the test's own).
    std::string Folder() { return iUi.iBridge.iFolder.Os(); }

    void Frames(int32_t aCount) { iUi.Frames(aCount); }
    // Frames until no address search runs (at most aMax).
    void Settle(int32_t aMax = 400);
    // Each character through the host's character input, then settled.
    void Type(const char* aText);
    void Key(int32_t aVirtualKey);
    // A tap (down and up) at a point.
    void Tap(const TPoint& aPoint);
    // The centre of a hotspot of the current screen.
    TPoint HotspotCentre(int32_t aIndex);
    int32_t Current() { return Controller().CurrentGadgetId(); }
    template <class T> T* Screen(int32_t aNumber) { return dynamic_cast<T*>(Controller().GetGadget(aNumber)); }
    // Opens a screen over the root test screen with a record.
    void Open(int32_t aNumber, TGadgetRecord aRecord, int32_t aCode);
    // Stops the navigator (which saves) and starts it again on the same
    // folder, with the map it had open: false when it does not come back.
    bool Restart();
    // Writes the screen as PNG beside the tests (tests/screens/<aName>.png).
    std::string Picture(const std::string& aName);
    // The last flash message's text.
    std::string FlashText();

private:
    uitest::TUiBridge iUi;
    bool iStarted = false;
    std::string iError;
    std::string iMap;  // the folder of the map loaded
    std::string iMapName;
};

// An address of the extract.
struct TOsmAddress {
    std::string iStreet;
    std::string iNumber;
    std::string iPostcode;
    double iLat = 0, iLon = 0;
};
// The points (lat, lon) of the ways of the extract with that name.
std::vector<std::pair<double, double>> ExtractWayPoints(const std::string& aName);
// The points two named ways of the extract share.
std::vector<std::pair<double, double>> ExtractSharedPoints(const std::string& aFirst, const std::string& aSecond);
// Every address of the demo extract (nodes and buildings' centres); empty
// when the extract cannot be read.
const std::vector<TOsmAddress>& ExtractAddresses();
// The points (lat, lon) of the extract's elements with that postcode.
std::vector<std::pair<double, double>> ExtractPostcodePoints(const std::string& aCode);
// Metres between two points in degrees.
double Metres(double aLat1, double aLon1, double aLat2, double aLon2);
// Metres between a map point (1/100,000 degree) and a point in degrees.
double MetresTo(const TPoint& aPoint, double aLat, double aLon);
// A text of the system's (8-bit or two-byte) as UTF-8.
std::string Utf8(const Tdes& aText);

}  // namespace desttest
