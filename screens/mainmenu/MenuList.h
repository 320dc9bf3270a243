// The menu lists: the ordered command numbers of the main, preference,
// services and map-correction menus. Each family of devices has its own
// classes; a class lays down its base list (data/menu-lists.txt) and then
// adjusts it to the device's features, hardware and a few settings. The
// menu factory picks the classes by device model, builds a list on first
// request and keeps it until it is dropped; the page builder cuts the lists
// into icon pages.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CGameEnvironment;

// What the lists ask of the device and the environment.
class MMenuListEnvironment {
public:
    virtual ~MMenuListEnvironment() = default;
    virtual int32_t IsFeatureOn(int32_t aFeature) = 0;
    virtual int32_t SettingsWord(int32_t aWord) = 0;
    virtual int32_t ModelId() = 0;
    // The audio manager's hands-free capability.
    virtual int32_t SupportsHandsFree() = 0;
    virtual int32_t HasBluetooth() = 0;
    // The inter-process call-control service.
    virtual int32_t HasCallControl() = 0;
    // A Bluetooth or a GPRS manager.
    virtual int32_t HasDataModem() = 0;
    // The phone object reports a usable phone.
    virtual int32_t HasUsablePhone() = 0;
    // Music can be played as the music item's placement asks (MP3 files or
    // a connected iPod).
    virtual int32_t IsMusicUsable() = 0;
    virtual int32_t IsRouteReady() = 0;
    virtual int32_t IsScriptRunning() = 0;
    virtual int32_t WellKnownFileExists(int32_t aNumber) = 0;
    virtual int32_t ScreenWidth() = 0;
    virtual int32_t ScreenHeight() = 0;
    // How many main-menu entries the external applications registered; -1
    // when the scan found no application.
    virtual int32_t ExternalMenuEntryCount() = 0;
    // Where the centre of the open map lies (0 without a map).
    virtual int32_t IsMapInNorthAmerica() = 0;
    virtual int32_t IsMapInChina() = 0;
    // The device's hardware-variant query.
    virtual int32_t IsHardwareVariant() = 0;
};

// The environment's answers (a real device and a running environment).
MMenuListEnvironment* NewMenuListEnvironment(CGameEnvironment& aEnvironment);
// The iPod's music is the music to offer: the iPod is the music server's
// active source, or no source is active and its engine reports the iPod
// connected.
bool IsIpodTheMusicSource(CGameEnvironment& aEnvironment);

// Whether the device is a phone build: models 3000 to 3999 and 4001 to
// 4005, and the products 2901, 3100, 3901 and 3902.
int32_t IsPhoneBuildDevice(int32_t aModel);

class CMenuList : public CBase {
public:
    static constexpr int32_t KMaxItems = 100;
    static constexpr int32_t KBlank = 700111;

    CMenuList(MMenuListEnvironment& aEnvironment, int32_t aShowAll);
    // Lays down the base list and runs the class's steps (the second phase
    // of construction; the factory calls it once).
    virtual void Construct();

    // Virtual operations in slot order.
    ~CMenuList() override;
    // Brings the list up to date just before its pages are built.
    virtual void Finish() {}
    virtual int32_t ItemAt(int32_t aIndex) const { return iItems[aIndex]; }
    virtual void Hook() {}
    // The main-menu entries of external applications (23365 + i), then
    // blanks up to a multiple of five items.
    virtual void AppendExternalEntries();

    const int32_t* Items(int32_t& aCount) const {
        aCount = iCount;
        return iItems;
    }
    int32_t Count() const { return iCount; }
    int32_t PageSize() const { return iPageSize; }
    int32_t ShowAll() const { return iShowAll; }
    int32_t PageCount(int32_t aReserved) const;
    int32_t Contains(int32_t aCommand) const;
    // The first occurrence of aCommand becomes aNew: 1, or 0 when absent.
    int32_t Replace(int32_t aCommand, int32_t aNew);
    // The first occurrences of both change places: 1, or 0 when one is absent.
    int32_t Swap(int32_t aA, int32_t aB);

protected:
    int32_t Append(int32_t aCommand);  // 0 when the list is full
    int32_t Find(int32_t aCommand) const;
    void Clear();
    // The base list of the class from the list table: the first line of the
    // name that fits the show-all variant and the device model.
    void LayDown(const char* aClassName);
    int32_t Feature(int32_t aFeature) { return iEnvironment.IsFeatureOn(aFeature); }
    int32_t Model() { return iEnvironment.ModelId(); }
    void ReplaceKeyboardItem();  // 19533 by 19532 with feature 168

    MMenuListEnvironment& iEnvironment;
    int32_t iItems[KMaxItems] = {};
    int32_t iCount = 0;
    int32_t iPageSize = 6;
    int32_t iShowAll;
};

// ---- main lists

class CBasicMainMenuList : public CMenuList {
public:
    using CMenuList::CMenuList;
    void Finish() override { PlaceMusicItem(); }
    virtual void PlaceMusicItem();
    virtual void PlacePhoneFinder();
    virtual void AdaptShortListToPhone();
    virtual void AdaptToModel();
    virtual void Build();
    virtual void AddMapCorrectionsItem();
    virtual void Hook2() {}
    virtual void AdaptToPhoneLink();
    virtual void Hook3() {}
};

// A main-list class by name: lays down its base list, then runs its step.
#define NAV_MAIN_LIST(aName, aBase)                                 \
    class aName : public aBase {                                    \
    public:                                                         \
        using aBase::aBase;                                         \
        void Construct() override;                                  \
    };

NAV_MAIN_LIST(CDefaultMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CPelmarMatlowMainMenuList, CDefaultMainMenuList)
NAV_MAIN_LIST(CPXMobileMainMenuList, CDefaultMainMenuList)
NAV_MAIN_LIST(CClassicVantaMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CPelmarVantaMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CPelmarSorelMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CTavliskMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CTensolMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(COstevMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CWyrraMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CPelmarFentMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CZabirneMainMenuList, CPelmarFentMainMenuList)
NAV_MAIN_LIST(CDunvekMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CHallundMainMenuList, CBasicMainMenuList)
NAV_MAIN_LIST(CPocketPCMainMenuList, CBasicMainMenuList)

// Their Build only appends the external entries.
class CMorvintalMainMenuList : public CBasicMainMenuList {
public:
    using CBasicMainMenuList::CBasicMainMenuList;
    void Construct() override;
    void Build() override { AppendExternalEntries(); }
};
class CKiswaneMainMenuList : public CBasicMainMenuList {
public:
    using CBasicMainMenuList::CBasicMainMenuList;
    void Construct() override;
    void Build() override { AppendExternalEntries(); }
};

// Their Finish puts the route item first: 700021 while a route is ready,
// else 700004.
class CLorvitMainMenuList : public CBasicMainMenuList {
public:
    using CBasicMainMenuList::CBasicMainMenuList;
    void Construct() override;
    void Finish() override;
};
class CTuvanMainMenuList : public CBasicMainMenuList {
public:
    using CBasicMainMenuList::CBasicMainMenuList;
    void Construct() override;
    void Finish() override;
};

// ---- preference lists

class CBasicPrefMenuList : public CMenuList {
public:
    using CMenuList::CMenuList;
    virtual void Adjust();
    void EnsureGpsStatusItem();

protected:
    // The ending most preference classes share: the GPS-status item made
    // sure of, then the keyboard item replaced.
    void EndConstruction();
};

class CDefaultPrefMenuList : public CBasicPrefMenuList {
public:
    using CBasicPrefMenuList::CBasicPrefMenuList;
    void Construct() override;
    void Adjust() override;
    void AddHeadsetItem();
    void AdaptToModel();
};

#define NAV_PREF_LIST(aName, aBase)                                 \
    class aName : public aBase {                                    \
    public:                                                         \
        using aBase::aBase;                                         \
        void Construct() override;                                  \
    };

NAV_PREF_LIST(CPelmarMatlowPrefMenuList, CDefaultPrefMenuList)
NAV_PREF_LIST(CPXMobilePrefMenuList, CDefaultPrefMenuList)
NAV_PREF_LIST(CClassicVantaPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CPelmarVantaPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CPelmarSorelPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CTavliskPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CTensolPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(COstevPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CMorvintalPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CWyrraPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CKiswanePrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CPelmarFentPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CQuessatPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CRiddoumPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CZabirnePrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CLorvitPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CTuvanPrefMenuList, CBasicPrefMenuList)
NAV_PREF_LIST(CPocketPCPrefMenuList, CBasicPrefMenuList)

class CDunvekPrefMenuList : public CBasicPrefMenuList {
public:
    using CBasicPrefMenuList::CBasicPrefMenuList;
    void Construct() override;
    void Adjust() override;
};
class CHallundPrefMenuList : public CBasicPrefMenuList {
public:
    using CBasicPrefMenuList::CBasicPrefMenuList;
    void Construct() override;
    void Adjust() override;
};

// ---- services lists: the constructor and Finish both lay the list down
// anew, so that a services page follows the current features and map.

class CBasicServicesMenuList : public CMenuList {
public:
    using CMenuList::CMenuList;
    void Construct() override { Finish(); }
    virtual void Adjust();

protected:
    int32_t SafetyAlertsItem();  // 730510102 with feature 263, else 7305101
};

#define NAV_SERVICES_LIST(aName)                                    \
    class aName : public CBasicServicesMenuList {                   \
    public:                                                         \
        using CBasicServicesMenuList::CBasicServicesMenuList;       \
        void Finish() override;                                     \
    };

NAV_SERVICES_LIST(CNoModemServicesMenuList)
NAV_SERVICES_LIST(CExternalModemServicesMenuList)
NAV_SERVICES_LIST(CInternalModemServicesMenuList)

class CExternalModemLimitedServicesMenuList : public CBasicServicesMenuList {
public:
    using CBasicServicesMenuList::CBasicServicesMenuList;
    void Construct() override;
    void Finish() override;
};

// ---- map-correction lists

class CCorrectMapErrorMenuList : public CMenuList {
public:
    using CMenuList::CMenuList;
};

#define NAV_CORRECTION_LIST(aName)                                  \
    class aName : public CCorrectMapErrorMenuList {                 \
    public:                                                         \
        using CCorrectMapErrorMenuList::CCorrectMapErrorMenuList;   \
        void Construct() override;                                  \
    };

NAV_CORRECTION_LIST(CDefaultCorrectMapErrorMenuList)
NAV_CORRECTION_LIST(CSimpleCorrectMapErrorMenuList)
NAV_CORRECTION_LIST(CFlatCorrectMapErrorMenuList)

#undef NAV_MAIN_LIST
#undef NAV_PREF_LIST
#undef NAV_SERVICES_LIST
#undef NAV_CORRECTION_LIST

// ---- the factory

class CMenuFactory : public CBase {
public:
    // Takes ownership of aEnvironment.
    explicit CMenuFactory(MMenuListEnvironment* aEnvironment);
    ~CMenuFactory() override;

    // The cached list, made first when none is cached (null when memory
    // runs out, and for a preference list models 16 and 17 without feature
    // 21). aShowAll is settings word 686; aModel -1 the device's model.
    CMenuList* MainList(int32_t aShowAll, int32_t aModel);
    CMenuList* PrefList(int32_t aShowAll, int32_t aModel);
    CMenuList* ServicesList(int32_t aShowAll, int32_t aModel);
    CMenuList* CorrectMapErrorList(int32_t aModel);
    // Drops every cached list: the next request builds fresh ones.
    void Destroy();
    // The old list is deleted and the new one (or none) kept.
    CMenuList* SetMainList(CMenuList* aList) { return Set(iMainList, aList); }
    CMenuList* SetPrefList(CMenuList* aList) { return Set(iPrefList, aList); }
    CMenuList* SetServicesList(CMenuList* aList) { return Set(iServicesList, aList); }
    CMenuList* SetCorrectMapErrorList(CMenuList* aList) { return Set(iCorrectionList, aList); }

    MMenuListEnvironment& Environment() { return *iEnvironment; }

private:
    static CMenuList* Set(CMenuList*& aSlot, CMenuList* aList);
    // The model the family tables are read with: the device's for -1, and
    // 45 read as 44 when well-known file 132 exists.
    int32_t TableModel(int32_t aModel);
    int32_t IsPhoneBuild();

    MMenuListEnvironment* iEnvironment;  // owned
    CMenuList* iMainList = nullptr;
    CMenuList* iPrefList = nullptr;
    CMenuList* iServicesList = nullptr;
    CMenuList* iCorrectionList = nullptr;
};

// The environment's menu factory, made on first use (null when memory runs
// out); the environment owns it.
CMenuFactory* GetMenuFactory(CGameEnvironment& aEnvironment);
