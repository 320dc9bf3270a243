#include "services/online/OnlineServices.h"

#include "services/backend/AmbroskServicesManager.h"
#include "services/backend/ClientParameters.h"
#include "services/cameras/CameraManager.h"
#include "services/clients/FuelPriceManager.h"
#include "services/clients/WeatherManager.h"
#include "services/common/ServicesHost.h"
#include "services/identity/RuzevuManager.h"
#include "services/messages/MessageNotifications.h"
#include "services/online/PreRequisitesManager.h"
#include "services/push/PushChannel.h"

COnlineServices::~COnlineServices() { Stop(); }

void COnlineServices::Start() {
    if (iStarted) return;
    iStarted = true;
    // A component that could not be made is left out (out of memory); the
    // back end and the prerequisites are what the others stand on.
    iBackEnd = new CAmbroskServicesManager(iHost);
    if (CPXRuzevuManager* identity = iHost.Identity()) identity->SetBackEnd(iBackEnd);
    iPrerequisites = new CPreRequisitesManager(this, iHost);
    if (!iBackEnd || !iPrerequisites) {
        Stop();
        return;
    }
    iPrerequisites->Start();
    if (iHost.FeatureValue(KFeaturePush)) iPush = new CPushChannelManager(this, iHost);
    if (iPush) iPush->Start();
    if (iHost.FeatureValue(KFeatureMessages)) iMessages = new CSMSMessageNotificationManager(this, iHost, iPush);
    if (iHost.FeatureValue(KFeatureWeather)) iWeather = new CWeatherManager(this, iHost);
    if (iWeather) iWeather->Start();
    iFuel = new CFuelPriceManager(this, iHost);
    iCameras = new CCameraManager(this, iHost);
    if (iCameras) iCameras->Start();
    iBackEnd->Executor().Attach();
    const bool backEnd = iHost.FeatureValue(KFeatureBackEnd) != 0;
    const bool sessionKeeper = backEnd && iHost.FeatureValue(KFeatureBackEndTraffic);
    if (sessionKeeper) iSessionKeeper = new CDravikManager(this, *iBackEnd);
    if (backEnd) iClientParameters = new CClientParameterManager(this, *iBackEnd, iSessionKeeper != nullptr);
    OfferLinks(nullptr);
}

void COnlineServices::Stop() {
    if (!iStarted) return;
    iStarted = false;
    delete iClientParameters;
    iClientParameters = nullptr;
    delete iSessionKeeper;
    iSessionKeeper = nullptr;
    delete iCameras;
    iCameras = nullptr;
    delete iFuel;
    iFuel = nullptr;
    delete iWeather;
    iWeather = nullptr;
    delete iMessages;
    iMessages = nullptr;
    delete iPush;
    iPush = nullptr;
    if (iPrerequisites) iPrerequisites->Stop();
    // Nothing asks the gate any more once it is gone.
    CPreRequisitesManager* prerequisites = iPrerequisites;
    iPrerequisites = nullptr;
    delete prerequisites;
    if (CPXRuzevuManager* identity = iHost.Identity()) identity->SetBackEnd(nullptr);
    delete iBackEnd;
    iBackEnd = nullptr;
}
