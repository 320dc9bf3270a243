#include "tasks/TaskScreens.h"

#include "tasks/HandleRequestTask.h"
#include "tasks/KeyboardTask.h"
#include "tasks/OnlineRequests.h"
#include "tasks/QuickMenuTask.h"
#include "tasks/VoiceTasks.h"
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
    AddScreenClass(CTask_SelectVoice::KGadgetNumber, &New<CTask_SelectVoice>);
    AddScreenClass(CTask_VoiceRecording::KGadgetNumber, &New<CTask_VoiceRecording>);
    // The request core's handlers run the server request task's requests.
    SetServerRequestHandlerFactory(&NewOnlineRequestHandler);
}
