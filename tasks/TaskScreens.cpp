#include "tasks/TaskScreens.h"

#include "tasks/HandleRequestTask.h"
#include "tasks/DepartureAdvisor.h"
#include "tasks/DisplayErrorsTask.h"
#include "tasks/DownloadTasks.h"
#include "tasks/ServiceConnectionTask.h"
#include "tasks/StartupWizardTask.h"
#include "tasks/FrequentDestinationsTask.h"
#include "tasks/KeyboardTask.h"
#include "tasks/LocalSearchTasks.h"
#include "tasks/MapShareTask.h"
#include "tasks/PrivacyTask.h"
#include "tasks/PlanRouteTask.h"
#include "tasks/PreviewRouteTask.h"
#include "tasks/OnlineRequests.h"
#include "tasks/QuickMenuTask.h"
#include "tasks/VoiceTasks.h"
#include "tasks/corrections/MapCorrectionsTask.h"
#include "tasks/corrections/MapErrorReportTask.h"
#include "tasks/corrections/TimeDependantTask.h"
#include "tasks/script/DownloadScreen.h"
#include "tasks/script/MicroBrowser.h"
#include "tasks/script/SdkScreen.h"
#include "tasks/script/SdkUiTask.h"
#include "ui/factory/GadgetFactory.h"

namespace {
template <class T> CGadget* New(CGameEnvironment& aEnvironment) { return new T(&aEnvironment); }
}  // namespace

void AddTaskScreenClasses() {
    AddScreenClass(CTask_HandleRequest::KGadgetNumber, &New<CTask_HandleRequest>);
    AddScreenClass(CTask_Keyboard::KGadgetNumber, &New<CTask_Keyboard>);
    AddScreenClass(CQuickMenuGadget::KGadgetNumber, &New<CQuickMenuGadget>);
    AddScreenClass(CTask_QuickMenu::KGadgetNumber, &New<CTask_QuickMenu>);
    AddScreenClass(CTask_RouteReplannerSettings::KGadgetNumber, &New<CTask_RouteReplannerSettings>);
    AddScreenClass(CTask_PlanRoute::KGadgetNumber, &New<CTask_PlanRoute>);
    AddScreenClass(CDepartureAdvisorGadget::KGadgetNumber, &CDepartureAdvisorGadget::New);
    AddScreenClass(CTask_JoinQuillnote::KGadgetNumber, &New<CTask_JoinQuillnote>);
    AddScreenClass(CTask_PrivacyMenus::KGadgetNumber, &New<CTask_PrivacyMenus>);
    AddScreenClass(CTask_DisplayErrors::KGadgetNumber, &New<CTask_DisplayErrors>);
    AddScreenClass(CTask_PreviewRoute::KGadgetNumber, &New<CTask_PreviewRoute>);
    AddScreenClass(CTask_FrequentDestinations::KGadgetNumber, &New<CTask_FrequentDestinations>);
    AddScreenClass(CFrequentDestinationsGadget::KGadgetNumber, &New<CFrequentDestinationsGadget>);
    AddScreenClass(CDestinationIconBrowser::KGadgetNumber, &New<CDestinationIconBrowser>);
    AddScreenClass(CTask_SelectVoice::KGadgetNumber, &New<CTask_SelectVoice>);
    AddScreenClass(CTask_VoiceRecording::KGadgetNumber, &New<CTask_VoiceRecording>);
    AddScreenClass(CTask_PlimseyServiceCall::KGadgetNumber, &New<CTask_PlimseyServiceCall>);
    AddScreenClass(CTask_PlimseyDetails::KGadgetNumber, &New<CTask_PlimseyDetails>);
    AddScreenClass(CTask_WembicServiceCall::KGadgetNumber, &New<CTask_WembicServiceCall>);
    // The service scripts: the micro browser, the SDK screen and the custom screens of other applications.
    AddScreenClass(CTask_MicroBrowser::KGadgetNumber, &New<CTask_MicroBrowser>);
    AddScreenClass(CSdkGadget::KGadgetNumber, &New<CSdkGadget>);
    AddDownloadScreenClass();
    AddScreenClass(CTask_SdkUi::KGadgetNumber, &New<CTask_SdkUi>);
    AddDownloadTaskClasses();
    AddServiceConnectionClasses();
    AddScreenClass(CTask_StartupWizard::KGadgetNumber, &New<CTask_StartupWizard>);
    // The map corrections and their small block/unblock task.
    AddMapCorrectionTaskClasses();
    AddMapErrorReportTaskClass();
    AddTimeDependantTaskClass();
    // The request core's handlers run the server request task's requests.
    SetServerRequestHandlerFactory(&NewOnlineRequestHandler);
}
