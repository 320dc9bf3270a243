// The client through which screens are handed to the user interface of
// another process (a remote Focus host): a screen's widget tree goes to the
// client, which mirrors it there. Without such a host the client is the
// dummy, whose operations all answer 0.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"
#include "ui/framework/WidgetTree.h"

class CGadget;
class CGameEnvironment;
class CUIManager;

class CWendrakeClient;
// Makes the widget client a new UI manager starts with (null: the dummy).
using TWidgetClientFactory = CWendrakeClient* (*)(CGameEnvironment& aEnvironment, CUIManager& aManager);
void SetWidgetClientFactory(TWidgetClientFactory aFactory);

class CWendrakeClient : public CBase {
public:
    virtual int32_t Publish(CWendrakeData* aData) = 0;  // accepted
    virtual int32_t IsActive() = 0;
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual int32_t HandleKey(int32_t aKey) = 0;  // handled
    virtual void ReleaseWidgets() = 0;
    // Asks the remote side for the screen while started, gives it up
    // otherwise.
    virtual int32_t UpdateFullModeRequest() { return 0; }
    int32_t iShowsWidgets = 0;  // a widget tree is shown
    int32_t iStarted = 0;       // a tree was published and the screen asked for
};

class CWendrakeClientDummy : public CWendrakeClient {
public:
    int32_t Publish(CWendrakeData*) override { return 0; }
    int32_t IsActive() override { return 0; }
    int32_t HandleKey(int32_t) override { return 0; }
    void ReleaseWidgets() override {}
};

class CUIManager {
public:
    // The client for the device: the declarative interface's client where
    // the environment has one (it has none yet), else the dummy.
    CUIManager();
    virtual ~CUIManager();
    CUIManager(const CUIManager&) = delete;
    CUIManager& operator=(const CUIManager&) = delete;

    // The client the installed factory makes for the environment.
    void CreateClient(CGameEnvironment& aEnvironment);
    // The peer went away: a dummy takes the client's place.
    void ResetClient();
    // Installs a client (owned); null installs the dummy.
    void SetClient(CWendrakeClient* aClient);
    int32_t IsActive();
    int32_t Publish(CWendrakeData* aData);
    int32_t HandleKey(int32_t aKey);
    void ReleaseWidgets();
    // A screen was pushed or popped: a started client stops asking for the
    // remote screen until the next tree is published.
    void Stop();
    // Replaces the client by a dummy, which it returns.
    CWendrakeClient* UseDummyClient();
    CWendrakeClient* Client() { return iClient; }

    // The Focus client's part in the menus: the user picked a menu item.
    class MMenuEvents {
    public:
        virtual int32_t RaiseEventForId(int32_t aMenuItem) = 0;

    protected:
        ~MMenuEvents() = default;
    };
    void SetMenuEvents(MMenuEvents* aEvents) { iMenuEvents = aEvents; }
    MMenuEvents* MenuEvents() const { return iMenuEvents; }
    // -1 when nobody listens or the item is none of theirs.
    int32_t RaiseMenuEvent(int32_t aMenuItem) { return iMenuEvents ? iMenuEvents->RaiseEventForId(aMenuItem) : -1; }

private:
    CWendrakeClient* iClient = nullptr;  // owned; null only when even the dummy could not be made
    MMenuEvents* iMenuEvents = nullptr;
};
