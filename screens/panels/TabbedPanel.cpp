#include "screens/panels/TabbedPanel.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "graphics/canvas/Canvas.h"
#include "ui/framework/Gadget.h"

void CTabbedPanelSettings::Reset() {
    CPanelSettings::Reset();
    for (CPanel*& tab : iTabs) tab = nullptr;
    iHotspot = -1;
}

const CTabbedPanelSettings* CTabbedPanel::TabbedSettings() const {
    return dynamic_cast<const CTabbedPanelSettings*>(iSettings);
}

CPanel* CTabbedPanel::CurrentTabPanel() const {
    const CTabbedPanelSettings* settings = TabbedSettings();
    if (!settings || iCurrentTab < 0 || iCurrentTab >= iTabCount) return nullptr;
    return settings->iTabs[iCurrentTab];
}

void CTabbedPanel::SetSettings(CPanelSettings* aSettings) {
    iSettings = aSettings;
    iTabCount = 0;
    if (const CTabbedPanelSettings* settings = TabbedSettings()) {
        for (CPanel* tab : settings->iTabs) {
            if (!tab) break;
            tab->SetContainer(this);
            ++iTabCount;
        }
        iCurrentTab = settings->iInitialTab;
    }
    if (iSettings) iSettings->iChanged = 1;
}

void CTabbedPanel::Layout() {
    CPanel::Layout();
    const TPanelStyle& style = Style();
    style.TabImages(0, iImageSet, iLeftCap, iMiddle, iRightCap, iSeparator);
    TRect strip = iOuter;
    strip.Grow(style.iInsetX + 2, 0);
    const CSprite* separator = iImageSet >= 0 ? Image(iImageSet, iSeparator) : nullptr;
    const CSprite* cap = iImageSet >= 0 ? Image(iImageSet, iLeftCap) : nullptr;
    const int32_t separatorWidth = separator ? separator->Width() : 0;
    const int32_t stripHeight = cap ? cap->Height() : KPanelTabStripHeight;
    const int32_t count = iTabCount > 0 ? iTabCount : 1;
    iTabWidth = ((strip.right - strip.left) - (count - 1) * separatorWidth) / count;
    if (iSettings) iSettings->iChanged = 0;
    iStrip = TRect(strip.left, strip.top, strip.right, strip.top + stripHeight);
    CCanvas* screen = iEnvironment ? iEnvironment->Screen() : nullptr;
    const int32_t screenWidth = screen ? screen->Width() : 0;
    for (int32_t i = 0; i < iTabCount; ++i) {
        const int32_t left = strip.left + i * (iTabWidth + separatorWidth);
        iTabRects[i] = TRect(left, strip.top, left + iTabWidth, strip.top + stripHeight);
        if (i == iTabCount - 1) iTabRects[i].right = strip.right;
    }
    for (int32_t i = 0; i < iTabCount; ++i) {
        TRect touch = iTabRects[i];
        touch.Grow(4, 4);
        if (touch.top < 0) touch.top = 0;
        if (touch.left < 0) {
            touch.left = 0;
        } else if (touch.right >= screenWidth) {
            touch.right = screenWidth - 1;
        }
        iTabTouch[i] = touch;
    }
}

void CTabbedPanel::DrawTab(const TRect& aRect, int32_t aSelected) {
    CCanvas* canvas = Canvas();
    int32_t set = -1, left = -1, middle = -1, right = -1, separator = -1;
    if (!canvas || !Style().TabImages(aSelected, set, left, middle, right, separator)) return;
    const CSprite* leftCap = Image(set, left);
    const CSprite* rightCap = Image(set, right);
    const CSprite* tile = Image(set, middle);
    const int32_t w = leftCap ? leftCap->Width() : 0;
    const TRect clip = canvas->Clip();
    if (tile && tile->Width() > 0) {
        canvas->SetClipX(std::max(clip.left, aRect.left + w), std::min(clip.right, aRect.right - w));
        for (int32_t x = aRect.left + w; x < aRect.right - w; x += tile->Width()) {
            canvas->DrawSprite(TPoint(x, aRect.top), tile, 0);
        }
        canvas->SetClip(clip);
    }
    if (leftCap) canvas->DrawSprite(TPoint(aRect.left, aRect.top), leftCap, 0);
    if (rightCap) canvas->DrawSprite(TPoint(aRect.right - w, aRect.top), rightCap, 0);
}

void CTabbedPanel::DrawTabIcon(const CPanel* aPanel, const TRect& aRect) {
    const auto* titled = dynamic_cast<const CTitledPanel*>(aPanel);
    const CTitledPanelSettings* settings = titled ? titled->TitledSettings() : nullptr;
    CCanvas* canvas = Canvas();
    if (!settings || !canvas) return;
    const int32_t set = settings->iTabIcon.iSet != -1 ? settings->iTabIcon.iSet : settings->iTitleIcon.iSet;
    const int32_t frame = settings->iTabIcon.iFrame != -1 ? settings->iTabIcon.iFrame : settings->iTitleIcon.iFrame;
    if (set < 0) return;
    const CSprite* image = Image(set, frame);
    if (!image) return;
    const int32_t x = aRect.left + ((aRect.right - aRect.left - image->Width()) >> 1);
    const int32_t y = aRect.top + ((aRect.bottom - aRect.top - image->Height()) >> 1);
    canvas->DrawSprite(TPoint(x, y), image, KPanelImageKeyed);
}

void CTabbedPanel::Draw(CSprite* aTarget) {
    if (iSettings && iSettings->iChanged) {
        Layout();
        iSettings->iChanged = 0;
    }
    CCanvas* canvas = Canvas();
    CAnyGadget* screen = Screen();
    if (!canvas || !screen) return;
    if (aTarget && !canvas->IsRedirected()) canvas->BeginDrawToSprite(aTarget);
    CPanel* current = CurrentTabPanel();
    const bool partial = current && current->IsPartialRedraw();
    const TRect saved = canvas->Clip();
    if (partial) {
        TRect bounds = current->GetBounds();
        bounds.Intersect(saved);
        canvas->SetClip(bounds);
    }
    const TPanelStyle& style = Style();
    const int32_t stripHeight = style.TabStripHeight(screen);
    if (!partial) {
        // The frame below the strip: the tabs take the strip's rows.
        const TRect clip = canvas->Clip();
        canvas->SetClip(TRect(clip.left, std::max(clip.top, iOuter.top + stripHeight), clip.right, clip.bottom));
    }
    screen->DrawPanelFrame(iOuter, style.iId, 0, CAnyGadget::TPanelStyle{stripHeight, style.iInsetX});
    canvas->SetClip(saved);
    const CTabbedPanelSettings* settings = TabbedSettings();
    const CSprite* separator = iImageSet >= 0 ? Image(iImageSet, iSeparator) : nullptr;
    for (int32_t i = 0; i < iTabCount; ++i) {
        DrawTab(iTabRects[i], i == iCurrentTab);
        if (iTabCount > 1 && settings) DrawTabIcon(settings->iTabs[i], iTabRects[i]);
        if (i + 1 < iTabCount && separator) {
            const TRect& next = iTabRects[i + 1];
            canvas->DrawSprite(TPoint(next.left - separator->Width(), next.bottom - separator->Height()), separator,
                               0);
        }
    }
    if (current) current->Draw(nullptr);
    iPartialRedraw = 0;
    if (IsFeatureOn(KFeatureHighlightHotspots)) DrawHotspotOutlines();
}

int32_t CTabbedPanel::HandlePointerDown(const TPoint& aPoint) { return HandlePointerMove(aPoint); }

int32_t CTabbedPanel::HandlePointerMove(const TPoint& aPoint) {
    CPanel* current = CurrentTabPanel();
    if (!iSettings || !current) return 0;
    if (current->HandlePointerMove(aPoint)) return 1;
    return iOuter.Contains(aPoint) ? 1 : 0;
}

int32_t CTabbedPanel::HandlePointerUp(const TPoint& aPoint) {
    for (int32_t i = 0; i < iTabCount; ++i) {
        if (iTabTouch[i].Contains(aPoint)) {
            NextTab();
            return 1;
        }
    }
    return 0;
}

void CTabbedPanel::NextTab() {
    if (iTabCount <= 0) return;
    iCurrentTab = (iCurrentTab + 1) % iTabCount;
    if (CPanel* current = CurrentTabPanel()) current->SetJustShown(1);
    if (iSettings) iSettings->iChanged = 1;
}

TRect CTabbedPanel::TabTouchRect(const CPanel* aPanel) const {
    const CTabbedPanelSettings* settings = TabbedSettings();
    if (settings) {
        for (int32_t i = 0; i < iTabCount; ++i) {
            if (settings->iTabs[i] == aPanel) return iTabTouch[i];
        }
    }
    return TRect();
}

void CTabbedPanel::DrawHotspotOutlines() {
    for (int32_t i = 0; i < iTabCount; ++i) DrawOutline(iTabTouch[i]);
    if (CPanel* current = CurrentTabPanel()) current->DrawHotspotOutlines();
}

int32_t CTabbedPanel::DescribeForScript(CInfoForScript& aWriter) {
    CPanel::DescribeForScript(aWriter);
    aWriter.WriteBool("is_container", 1);
    aWriter.WriteInt("tabs_count", iTabCount);
    return 1;
}

void CTabbedPanel::DescribeHotspotsForScript(CInfoForScript& aWriter) {
    const CTabbedPanelSettings* settings = TabbedSettings();
    WritePanelHotspot(aWriter, settings ? settings->iHotspot : -1, "TAB_ADVANCE", nullptr, nullptr, 0, iStrip);
}
