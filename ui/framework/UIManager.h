// The widget bridge of a screen and the client through which screens are
// handed to the declarative user interface of another process. Until that
// interface exists every client is the dummy, whose operations all answer 0.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CGadget;

// A screen's widget-data publisher: what a screen hands over when it is
// published (texts of its title and buttons, its flash message).
class CWendrakeData : public CBase {
public:
    virtual int32_t Publish(CGadget& aGadget) = 0;  // the base publish operation
    virtual void SetFlashMessage(const char* aText, int32_t aRemainingMs) = 0;
    virtual void SetHeading(const char* aText) = 0;
    virtual void SetBottomTitleId(int32_t aTextId) = 0;
    virtual void SetBottomTitle(const char* aText) = 0;
    virtual void SetClockText(const char* aText) = 0;
    virtual void SetButtonText(int32_t aButton, const char* aText) = 0;  // 1 to 3
};

class CWendrakeClient : public CBase {
public:
    virtual int32_t Publish(CWendrakeData* aData) = 0;  // accepted
    virtual int32_t IsActive() = 0;
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual int32_t HandleKey(int32_t aKey) = 0;  // handled
    virtual void ReleaseWidgets() = 0;
    int32_t iShowsWidgets = 0;  // a widget tree is shown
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

    // The peer went away: a dummy takes the client's place.
    void ResetClient();
    // Installs a client (owned); null installs the dummy.
    void SetClient(CWendrakeClient* aClient);
    int32_t IsActive();
    int32_t Publish(CWendrakeData* aData);
    int32_t HandleKey(int32_t aKey);
    void ReleaseWidgets();
    CWendrakeClient* Client() { return iClient; }

private:
    CWendrakeClient* iClient = nullptr;  // owned; null only when even the dummy could not be made
};
