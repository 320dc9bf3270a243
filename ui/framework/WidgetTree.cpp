/*
 * Builds the widget trees that mirror a screen and walks them for a visitor. A tree creates its
 * widgets once, in its constructors, and keeps them until it is destroyed; HideAll hides them, and
 * the setters fill and show again the ones in use. Accept then reports the widgets in the order
 * they were appended, with leaves, buttons and menu items leaving themselves out while hidden.
 * Find searches in that same order and returns the first match.
 */
#include "ui/framework/WidgetTree.h"

#include <cstring>

#include "foundation/text/Tdes.h"

// ---- widgets

CWidget* CWidget::Find(uint32_t aIdentifier) { return uint8_t(aIdentifier) == Identifier() ? this : nullptr; }

void CWidgetLabel::Accept(CWidgetVisitor& aVisitor) {
    if (iShown) aVisitor.VisitLabel(*this);
}

void CWidgetGraphic::Accept(CWidgetVisitor& aVisitor) {
    if (iShown) aVisitor.VisitGraphic(*this);
}

// Answers for the button alone and does not search its label or graphic. The base compares only
// the low byte of the identifier asked for, so 0x0105 is looked up as 0x05.
CWidget* CWidgetButton::Find(uint32_t aIdentifier) { return CWidget::Find(aIdentifier); }

// The parts carry their own shown flags, which their Accept tests, so they have to follow the
// button; otherwise a shown button would go out with nothing inside.
void CWidgetButton::SetShown(bool aShown) {
    CWidget::SetShown(aShown);
    iLabel.SetShown(aShown);
    iGraphic.SetShown(aShown);
}

// The parts are reported between BeginButton and EndButton, so a visitor can tell them from
// free-standing labels and graphics.
void CWidgetButton::Accept(CWidgetVisitor& aVisitor) {
    if (!iShown) return;
    aVisitor.BeginButton(*this);
    iGraphic.Accept(aVisitor);
    iLabel.Accept(aVisitor);
    aVisitor.EndButton(*this);
}

CWidget* CWidgetMenuItem::Find(uint32_t aIdentifier) { return CWidget::Find(aIdentifier); }

void CWidgetMenuItem::SetShown(bool aShown) {
    CWidget::SetShown(aShown);
    iButton.SetShown(aShown);
    iLabel.SetShown(aShown);
    iGraphic.SetShown(aShown);
}

void CWidgetMenuItem::Accept(CWidgetVisitor& aVisitor) {
    if (!iShown) return;
    aVisitor.BeginItem(*this);
    iButton.Accept(aVisitor);
    iLabel.Accept(aVisitor);
    iGraphic.Accept(aVisitor);
    aVisitor.EndItem(*this);
}

// The container owns its children, so a widget appended here must not be deleted elsewhere or sit
// in a second container.
CWidgetMulti::~CWidgetMulti() {
    for (CWidget* child : iChildren) delete child;
}

CWidget* CWidgetMulti::Find(uint32_t aIdentifier) {
    // A container only: its children answer.
    for (CWidget* child : iChildren)
        if (CWidget* found = child->Find(aIdentifier)) return found;
    return nullptr;
}

void CWidgetMulti::SetShown(bool aShown) {
    CWidget::SetShown(aShown);
    for (CWidget* child : iChildren) child->SetShown(aShown);
}

// The container's own flag is not tested here; each child decides by its own, which SetShown has
// passed down.
void CWidgetMulti::Accept(CWidgetVisitor& aVisitor) {
    for (CWidget* child : iChildren) child->Accept(aVisitor);
}

// All KItems entries are made up front with consecutive identifiers: the entry at index 2 gets
// aBase + 2. Filling the menu later allocates no items.
CWidgetMenu::CWidgetMenu(uint32_t aBase) : CWidget(aBase), iItems(aBase) {
    for (int32_t i = 0; i < KItems; ++i) iItems.iChildren.Append(new CWidgetMenuItem(aBase + uint32_t(i)));
}

void CWidgetMenu::SetShown(bool aShown) {
    CWidget::SetShown(aShown);
    iItems.SetShown(aShown);
}

void CWidgetMenu::Accept(CWidgetVisitor& aVisitor) {
    aVisitor.BeginMenu();
    iItems.Accept(aVisitor);
    aVisitor.EndMenu();
}

// ---- trees

CWendrakeData::CWendrakeData(int32_t aTemplate) : iFlash(new CWidgetLabel(CWendrakeDataTitled::KFlash)), iTemplate(aTemplate) {
    // The flash label enters the list before anything a derived constructor adds, so it is visited
    // first. iWidgets owns it; iFlash is only a shortcut to the same object.
    iWidgets.Append(iFlash);
}

CWendrakeData::~CWendrakeData() {
    for (CWidget* widget : iWidgets) delete widget;
}

// Texts, images and values stay in the hidden widgets until a setter overwrites them.
void CWendrakeData::HideAll() {
    for (CWidget* widget : iWidgets) widget->SetShown(false);
}

void CWendrakeData::Accept(CWidgetVisitor& aVisitor) {
    for (CWidget* widget : iWidgets) widget->Accept(aVisitor);
}

CWidget* CWendrakeData::Find(uint32_t aIdentifier) {
    for (CWidget* widget : iWidgets) {
        // A menu item's parts carry its identifier: the item itself answers.
        if (CWidget* found = widget->Find(aIdentifier)) return found;
    }
    return nullptr;
}

// Stores the text as UTF-8 and shows the label even when the text is null or empty, which blanks
// whatever it held before.
void CWendrakeData::SetText(CWidgetLabel& aLabel, const char* aText) {
    aLabel.iText.clear();
    if (aText && aText[0]) {
        const Tptr text(aText);
        // Room for three bytes per character plus four spare: a text of length 10 gets 34 bytes.
        std::string utf8(size_t(text.Length()) * 3 + 4, '\0');
        // The buffer is longer than the text usually needs, so c_str() cuts the copy at the first
        // zero byte. When the conversion returns 0, the label stays empty.
        if (text.ToUtf8(utf8.data(), int32_t(utf8.size())) != 0) aLabel.iText = utf8.c_str();
    }
    aLabel.SetShown(true);
}

void CWendrakeData::SetFlashMessage(const char* aText, int32_t aRemainingMs) {
    SetText(*iFlash, aText);
    iFlash->iValue = uint32_t(aRemainingMs);
}

CWendrakeDataTitled::CWendrakeDataTitled(int32_t aTemplate) : CWendrakeData(aTemplate) {
    // Hands the widget to iWidgets, which owns it from then on, and returns it for the typed
    // member pointer. The order of these calls is the order of visiting.
    auto add = [this](CWidget* aWidget) {
        iWidgets.Append(aWidget);
        return aWidget;
    };
    iTitle = static_cast<CWidgetLabel*>(add(new CWidgetLabel(KTitle)));
    iClock = static_cast<CWidgetLabel*>(add(new CWidgetLabel(KClock)));
    iSecondMessage = static_cast<CWidgetLabel*>(add(new CWidgetLabel(KSecondMessage)));
    iMessage = static_cast<CWidgetLabel*>(add(new CWidgetLabel(KMessage)));
    iImage = static_cast<CWidgetGraphic*>(add(new CWidgetGraphic(KImage)));
    for (int32_t b = 0; b < 3; ++b) iButtons[b] = static_cast<CWidgetButton*>(add(new CWidgetButton(KButton + uint32_t(b))));
    // The first bottom button is the way back: a remote press taps it.
    iButtons[0]->iValue = CWidget::KTapsHotspot | uint32_t(KBackHotspot);
}

void CWendrakeDataTitled::SetHeading(const char* aText) { SetText(*iTitle, aText); }
void CWendrakeDataTitled::SetClockText(const char* aText) { SetText(*iClock, aText); }
void CWendrakeDataTitled::SetMessage(const char* aText) { SetText(*iMessage, aText); }
void CWendrakeDataTitled::SetBottomTitle(const char* aText) { SetText(*iSecondMessage, aText); }

void CWendrakeDataTitled::SetImage(uint32_t aImage) {
    iImage->iImage = aImage;
    iImage->SetShown(true);
}

// Buttons are numbered from 1, so button 3 is iButtons[2]; other numbers are ignored.
void CWendrakeDataTitled::SetButtonText(int32_t aButton, const char* aText, uint32_t aImage) {
    if (aButton < 1 || aButton > 3) return;
    CWidgetButton& button = *iButtons[aButton - 1];
    button.SetShown(true);
    SetText(button.iLabel, aText);
    button.iGraphic.iImage = aImage;
}

CWendrakeDataMenu::CWendrakeDataMenu(int32_t aTemplate) : CWendrakeDataTitled(aTemplate), iMenu(new CWidgetMenu(KMenuBase)) {
    // Appended after the title widgets and buttons, so the menu is visited last.
    iWidgets.Append(iMenu);
}

void CWendrakeDataMenu::HideAll() {
    CWendrakeDataTitled::HideAll();
    // Starts the entries over: the next AddMenuEntry refills the item at index 0.
    iCount = 0;
}

int32_t CWendrakeDataMenu::AddMenuEntry(uint32_t aCommand, const char* aText, uint32_t aImage, bool aEnabled,
                                        bool aFocused) {
    // A full menu refuses the entry with 0 and leaves the existing ones untouched.
    if (iCount >= CWidgetMenu::KItems) return 0;
    CWidgetMenuItem& item = iMenu->Item(iCount++);
    item.SetShown(true);
    item.iValue = aCommand;
    item.iEnabled = aEnabled;
    item.iFocused = aFocused;
    // The entry's text and image are its button's: the button's graphic
    // goes out before its caption.
    SetText(item.iButton.iLabel, aText);
    item.iButton.iGraphic.iImage = aImage;
    item.iLabel.SetShown(false);
    item.iGraphic.SetShown(false);
    iMenu->SetShown(true);
    return 1;
}
