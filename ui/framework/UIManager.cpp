#include "ui/framework/UIManager.h"

CUIManager::CUIManager() { ResetClient(); }

CUIManager::~CUIManager() { delete iClient; }

void CUIManager::ResetClient() { SetClient(nullptr); }

void CUIManager::SetClient(CWendrakeClient* aClient) {
    delete iClient;
    iClient = aClient ? aClient : new CWendrakeClientDummy;
}

int32_t CUIManager::IsActive() { return iClient ? iClient->IsActive() : 0; }

int32_t CUIManager::Publish(CWendrakeData* aData) {
    if (!aData || !iClient) return 0;
    return iClient->Publish(aData);
}

int32_t CUIManager::HandleKey(int32_t aKey) { return iClient ? iClient->HandleKey(aKey) : 0; }

void CUIManager::ReleaseWidgets() {
    if (!iClient || !iClient->iShowsWidgets) return;
    iClient->iShowsWidgets = 0;
    iClient->ReleaseWidgets();
}
