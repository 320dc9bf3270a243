#include "app/environment/EnvironmentOnline.h"

#include "app/GameEnvironment.h"
#include "app/HostPaths.h"
#include "app/environment/Services.h"
#include "device/HardwareMonitor.h"
#include "device/PDDevice.h"
#include "device/language/LanguageHandler.h"
#include "foundation/files/GameFile.h"
#include "DataCore/Database/streets/Location.h"

CEnvironmentOnline::~CEnvironmentOnline() {
    iIdentity.Stop();
    if (iConnections) iConnections->OnConnectionClosed(&iLink);
    delete iConnections;
}

void CEnvironmentOnline::StartUp() {
    if (!iEnvironment.Features().IsEnabled(KFeatureOffline) && !iConnections) {
        iConnections = new CInternetConnectionManager(this);
        if (iConnections) iConnections->OnConnectionOpened(&iLink);
    }
    iIdentity.Init(*this);
    Tbuf<64> agent;
    ProductText(agent);
    agent.Append(Tptr("/9.510"));
    iIdentity.SetUserAgent(agent);
}

COSALActiveScheduler* CEnvironmentOnline::Scheduler() { return iEnvironment.GetScheduler(); }

int32_t CEnvironmentOnline::IsFeatureEnabled(int32_t aFeature) { return iEnvironment.Features().IsEnabled(aFeature); }

const char* CEnvironmentOnline::LanguageText(int32_t aStringNumber) {
    const char* text = aStringNumber >= 0 ? iEnvironment.GetLanguageHandler()->String(aStringNumber) : nullptr;
    return text ? text : "";
}

void CEnvironmentOnline::LanguageCode(Tdes& aOut) { iEnvironment.CurrentLanguageCode(aOut); }

void CEnvironmentOnline::ProductText(Tdes& aOut) { aOut.Copy(CPDDevice::Instance().ProductName()); }

bool CEnvironmentOnline::MapArea(TRect& aOut) {
    aOut = TRect();
    if (!iEnvironment.HasMap()) return false;
    const int32_t* record = iEnvironment.CurrentMapInfoRecord();
    aOut = TRect(record[1], record[2], record[3], record[4]);
    return true;
}

bool CEnvironmentOnline::IsNorthAmericanMap() {
    TRect area;
    if (!MapArea(area)) return false;
    // Map coordinates are 1/100,000 degree.
    const int64_t x = (int64_t(area.left) + area.right) / 2, y = (int64_t(area.top) + area.bottom) / 2;
    return x >= -17900000 && x <= -5000000 && y >= 1400000 && y <= 7500000;
}

int32_t CEnvironmentOnline::NorthAmericanCountryOf(const TPoint& aPoint) {
    Tbuf<8> code;
    if (!iEnvironment.CountryCodeOfPoint(aPoint, code)) return ENotNorthAmerica;
    if (code.Find(Tptr("USA")) == 0) return EUnitedStates;
    if (code.Find(Tptr("CAN")) == 0) return ECanada;
    return ENotNorthAmerica;
}

bool CEnvironmentOnline::CurrentPosition(TPoint& aOut) {
    TLocation location;
    if (!iEnvironment.GetCurrentLocation(location)) return false;
    aOut = location.iPoint;
    return true;
}

bool CEnvironmentOnline::OnlineServicesUsable() {
    CHardwareMonitor* monitor = iEnvironment.GetHardwareMonitor();
    return monitor && monitor->IsGprsAvailable();
}

void CEnvironmentOnline::ModemValue(int32_t aWhich, Tdes& aOut) {
    aOut.SetLength(0);
    CHardwareMonitor* monitor = iEnvironment.GetHardwareMonitor();
    if (!monitor) return;
    switch (aWhich) {
    case EModemImei: aOut.Copy(monitor->GetImei()); break;
    case EModemIccid: aOut.Copy(monitor->GetIccid()); break;
    case EModemImsi: aOut.Copy(monitor->GetImsi()); break;
    default: aOut.Copy(CHardwareMonitor::GetHomeNetworkCode()); break;
    }
}

void CEnvironmentOnline::ProvisionedServiceKey(Tdes& aOut) {
    // The deployment puts the key shared with its servers into the user's
    // data folder; the program holds none of its own.
    aOut.SetLength(0);
    Tbuf<520> path(GetUserDataPath());
    if (!JoinPath(path, Tptr("servicekey.txt"))) return;
    RGameFile file;
    if (file.Open(path) != 0) return;
    char line[32];
    int32_t length = file.ReadLine(line, int32_t(sizeof line));
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
    if (length > 0) aOut.CopyBytes(line, length);
}

void CEnvironmentOnline::ShowFlashMessage(const Tdes& aText, int32_t aDurationMs, int32_t aImage, int32_t aKind) {
    iEnvironment.ShowFlashMessage(aText, aDurationMs, aImage, aKind, 0);
}

void CEnvironmentOnline::ShowRequestError(int32_t aStringNumber, const Tdes& aPrimary, const Tdes& aSecondary,
                                          bool aShow) {
    iErrorString = aStringNumber;
    iErrorPrimary.Copy(aPrimary);
    iErrorSecondary.Copy(aSecondary);
    if (!aShow) return;
    if (CGadgetControllerInterface* controller = iEnvironment.GetGadgetController())
        controller->ShowOverlay(KErrorOverlayBit, KErrorScreen, 0);
}
