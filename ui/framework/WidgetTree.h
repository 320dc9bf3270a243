// The widget tree of one screen: what an icon-menu screen shows (title,
// message texts, clock, bottom buttons, menu entries) as labels, graphics,
// buttons and menu items with small identifiers, so that another process
// can mirror the screen. A visitor walks the tree in a fixed order; a
// widget's value of a button or entry names the hotspot a remote press taps
// (top bit set, hotspot number in the low 16 bits).
#pragma once
#include <cstdint>
#include <string>

#include "foundation/active/Base.h"
#include "foundation/containers/Array.h"

class CGadget;
class CWidgetLabel;
class CWidgetGraphic;

class CWidgetVisitor {
public:
    virtual ~CWidgetVisitor() = default;
    virtual void VisitGraphic(CWidgetGraphic& aGraphic) = 0;
    virtual void VisitLabel(CWidgetLabel& aLabel) = 0;
    virtual void BeginList() {}  // no widget calls the list pair
    virtual void BeginMenu() {}
    virtual void BeginButton(class CWidgetButton&) {}
    virtual void BeginItem(class CWidgetMenuItem&) {}
    virtual void EndList() {}
    virtual void EndMenu() {}
    virtual void EndButton(class CWidgetButton&) {}
    virtual void EndItem(class CWidgetMenuItem&) {}
};

class CWidget : public CBase {
public:
    static constexpr uint32_t KTapsHotspot = 0x80000000u;

    explicit CWidget(uint32_t aIdentifier) : iIdentifier(aIdentifier) {}
    // The widget with that identifier among this one and its parts.
    virtual CWidget* Find(uint32_t aIdentifier);
    virtual void SetShown(bool aShown) { iShown = aShown; }
    virtual void Accept(CWidgetVisitor& aVisitor) = 0;

    uint8_t Identifier() const { return uint8_t(iIdentifier); }
    uint32_t iIdentifier;
    bool iShown = false;
    bool iEnabled = true;
    bool iFocused = false;
    uint32_t iValue = 0;
};

class CWidgetLabel : public CWidget {
public:
    using CWidget::CWidget;
    void Accept(CWidgetVisitor& aVisitor) override;
    std::string iText;  // UTF-8
};

class CWidgetGraphic : public CWidget {
public:
    using CWidget::CWidget;
    void Accept(CWidgetVisitor& aVisitor) override;
    uint32_t iImage = 0;  // image set in the high 16 bits, number in the low 16
};

class CWidgetButton : public CWidget {
public:
    explicit CWidgetButton(uint32_t aIdentifier) : CWidget(aIdentifier), iLabel(aIdentifier), iGraphic(aIdentifier) {}
    CWidget* Find(uint32_t aIdentifier) override;
    void SetShown(bool aShown) override;
    void Accept(CWidgetVisitor& aVisitor) override;
    CWidgetLabel iLabel;
    CWidgetGraphic iGraphic;
};

class CWidgetMenuItem : public CWidget {
public:
    explicit CWidgetMenuItem(uint32_t aIdentifier)
        : CWidget(aIdentifier), iButton(aIdentifier), iLabel(aIdentifier), iGraphic(aIdentifier) {}
    CWidget* Find(uint32_t aIdentifier) override;
    void SetShown(bool aShown) override;
    void Accept(CWidgetVisitor& aVisitor) override;
    CWidgetButton iButton;
    CWidgetLabel iLabel;
    CWidgetGraphic iGraphic;
};

class CWidgetMulti : public CWidget {
public:
    using CWidget::CWidget;
    ~CWidgetMulti() override;
    CWidget* Find(uint32_t aIdentifier) override;
    void SetShown(bool aShown) override;
    void Accept(CWidgetVisitor& aVisitor) override;
    CSimpleArray<CWidget*> iChildren;  // owned
};

class CWidgetMenu : public CWidget {
public:
    static constexpr int32_t KItems = 6;
    explicit CWidgetMenu(uint32_t aBase);
    CWidget* Find(uint32_t aIdentifier) override { return iItems.Find(aIdentifier); }
    void SetShown(bool aShown) override;
    void Accept(CWidgetVisitor& aVisitor) override;
    CWidgetMenuItem& Item(int32_t aIndex) { return *static_cast<CWidgetMenuItem*>(iItems.iChildren[aIndex]); }
    CWidgetMulti iItems;
};

// A screen's widget tree. The setters are what the gadget framework calls
// when a screen publishes its widget data; each converts the navigator's
// text form to UTF-8 and shows its widget.
class CWendrakeData : public CBase {
public:
    explicit CWendrakeData(int32_t aTemplate);
    ~CWendrakeData() override;

    // Starts a publication: every widget hidden.
    virtual void HideAll();
    // Walks the widget list in order.
    void Accept(CWidgetVisitor& aVisitor);
    CWidget* Find(uint32_t aIdentifier);
    int32_t Template() const { return iTemplate; }
    bool HasWidgets() const { return iWidgets.Count() > 0; }

    void SetFlashMessage(const char* aText, int32_t aRemainingMs);
    // The titled screens' texts and buttons; nothing on a bare tree.
    virtual void SetHeading(const char*) {}
    virtual void SetClockText(const char*) {}
    virtual void SetMessage(const char*) {}
    virtual void SetBottomTitle(const char*) {}  // the literal message
    virtual void SetImage(uint32_t) {}
    virtual void SetButtonText(int32_t /*aButton 1 to 3*/, const char* /*aText*/, uint32_t /*aImage*/ = 0) {}
    virtual int32_t AddMenuEntry(uint32_t, const char*, uint32_t, bool, bool) { return 0; }

protected:
    // The navigator's text (8-bit or two-byte) as UTF-8.
    static void SetText(CWidgetLabel& aLabel, const char* aText);
    CWidgetLabel* iFlash;  // also the first widget of the list
    CSimpleArray<CWidget*> iWidgets;  // owned
    int32_t iTemplate;
};

class CWendrakeDataTitled : public CWendrakeData {
public:
    enum : uint32_t {
        KFlash = 1, KMenuBase = 20, KTitle = 30, KClock = 31, KMessage = 32, KSecondMessage = 33,
        KButton = 40, KImage = 50,
    };
    static constexpr int32_t KBackHotspot = 6;
    explicit CWendrakeDataTitled(int32_t aTemplate);
    void SetHeading(const char* aText) override;
    void SetClockText(const char* aText) override;
    void SetMessage(const char* aText) override;
    void SetBottomTitle(const char* aText) override;
    void SetImage(uint32_t aImage) override;
    void SetButtonText(int32_t aButton, const char* aText, uint32_t aImage = 0) override;

protected:
    CWidgetLabel* iTitle;
    CWidgetLabel* iClock;
    CWidgetLabel* iSecondMessage;
    CWidgetLabel* iMessage;
    CWidgetGraphic* iImage;
    CWidgetButton* iButtons[3];
};

class CWendrakeDataMenu : public CWendrakeDataTitled {
public:
    static constexpr int32_t KMenuTemplate = 20;
    explicit CWendrakeDataMenu(int32_t aTemplate = KMenuTemplate);
    void HideAll() override;
    // The next free entry: 1, or 0 when all six are filled.
    int32_t AddMenuEntry(uint32_t aCommand, const char* aText, uint32_t aImage, bool aEnabled, bool aFocused) override;
    int32_t EntryCount() const { return iCount; }

private:
    CWidgetMenu* iMenu;
    int32_t iCount = 0;
};
