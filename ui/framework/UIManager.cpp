/*
 * Owns the one client that receives published widget trees and keys, and forwards calls to it.
 * Every replacement goes through SetClient, which puts the dummy in for null, so the forwarding
 * calls need no host to be present.
 */
#include "ui/framework/UIManager.h"

namespace {
TWidgetClientFactory gWidgetClientFactory = nullptr;
} // namespace

void SetWidgetClientFactory(TWidgetClientFactory aFactory) { gWidgetClientFactory = aFactory; }

CUIManager::CUIManager() { ResetClient(); }

void CUIManager::CreateClient(CGameEnvironment& aEnvironment) {
    if (CWendrakeClient* client = gWidgetClientFactory ? gWidgetClientFactory(aEnvironment, *this) : nullptr)
        SetClient(client);
}

CUIManager::~CUIManager() { delete iClient; }

void CUIManager::ResetClient() { SetClient(nullptr); }

void CUIManager::SetClient(CWendrakeClient* aClient) {
    // The old client goes first, so aClient must not be the one already held.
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

void CUIManager::Stop() {
    if (!iClient || !iClient->iStarted) return;
    // Cleared before the call, because UpdateFullModeRequest gives the screen up only once the
    // client no longer counts as started.
    iClient->iStarted = 0;
    iClient->UpdateFullModeRequest();
}

CWendrakeClient* CUIManager::UseDummyClient() {
    SetClient(nullptr);
    return iClient;
}
