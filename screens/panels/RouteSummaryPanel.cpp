#include "screens/panels/RouteSummaryPanel.h"

#include <algorithm>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "foundation/active/Active.h"
#include "graphics/canvas/Canvas.h"
#include "screens/panels/TabbedPanel.h"
#include "ui/framework/Gadget.h"

void CRouteSummaryPanelValues::Reset() {
    Tdes* texts[] = {&iCity, &iStreet, &iTravelTime, &iDelay, &iDistance, &iProgressCaption, &iPreviousText,
                     &iPreviousTime, &iPreviousDelay, &iPreviousDistance, &iRouteType, &iHistoricalSpeed};
    for (Tdes* text : texts) text->SetLength(0);
    iProgressPercent = -1;
    iNotReady = 0;
    iRedraw = 1;
    iRouteKind = 1;
    iAlert = 0;
}

CRouteSummaryPanel::CRouteSummaryPanel(CGameEnvironment* aEnvironment) : CTitledPanel(aEnvironment) {
    iJustShown = 1;
}

const CRouteSummaryPanelValues* CRouteSummaryPanel::Values() const {
    return dynamic_cast<const CRouteSummaryPanelValues*>(iValues);
}

void CRouteSummaryPanel::SetValues(CPanelValues* aValues) {
    iValues = aValues;
    Layout();
    const CRouteSummaryPanelValues* values = Values();
    iPartialRedraw = values && !(values->iRedraw || iJustShown || !values->iNotReady) ? 1 : 0;
}

bool CRouteSummaryPanel::IsFullDraw() const {
    const CRouteSummaryPanelValues* values = Values();
    return !values || values->iRedraw || iJustShown || !values->iNotReady;
}

// ---- layout ------------------------------------------------------------------------------------------

void CRouteSummaryPanel::LayoutAddress() {
    const CRouteSummaryPanelValues* values = Values();
    const TPanelStyle& style = Style();
    TRect& c = iContent;
    auto join = [&](const char* aSeparator) {
        iAddress.SetLength(0);
        if (!values) return;
        iAddress.Copy(values->iStreet);
        iAddress.Append(Tptr(aSeparator));
        iAddress.Append(values->iCity);
    };
    join("|");
    // Street and city on lines of their own unless that takes more than
    // three lines: then one after the other.
    TPanelTextBox box;
    box.iWidth = c.right - c.left;
    box.iHeight = c.bottom - c.top;
    box.iLineLimit = 3;
    box.iFontSize = style.iTitleFont;
    if (!box.Fit(iAddress, Screen())) {
        join(", ");
        box = FitText(iAddress, c.right - c.left, c.bottom - c.top, 3, style.iTitleFont);
    }
    iAddressFont = box.iFontSize;
    iAddressRect = CentredAt(c, c.top, box.Size());
    iAddressRect.bottom += 5;
    c.top = iAddressRect.bottom;
}

void CRouteSummaryPanel::LayoutDelayLine() {
    const CRouteSummaryPanelValues* values = Values();
    TRect& c = iContent;
    iIncludedRect = iDelayRect = iDelayImageRect = TRect();
    iIncludedDropped = 0;
    if (!values || values->iDelay.Length() == 0) {
        c.top += 5;
        return;
    }
    const CSprite* image = GetNoTrafficSprite();
    const TPoint imageSize = image ? image->Size() : TPoint();
    if (image && (c.right - c.left < imageSize.x || c.bottom - c.top < imageSize.y)) return;
    const TPanelStyle& style = Style();
    Tptr included(Screen() ? Screen()->GetText(KTextIncluded) : "");
    const int32_t width = c.right - c.left, height = c.bottom - c.top;
    int32_t includedFont = FitText(included, width, height, 1, style.iTitleFont).iFontSize;
    int32_t delayFont = FitText(values->iDelay, width, height, 1, style.iTitleFont).iFontSize;
    TPoint includedSize, delaySize;
    auto measure = [&]() {
        includedSize = iIncludedDropped ? TPoint()
                                        : FitText(included, width, height, 1, includedFont, includedFont).Size();
        delaySize = FitText(values->iDelay, width, height, 1, delayFont, delayFont).Size();
    };
    measure();
    auto lineWidth = [&]() { return includedSize.x + imageSize.x + delaySize.x + 8; };
    auto lineHeight = [&]() { return std::max(includedSize.y, std::max(imageSize.y, delaySize.y)); };
    while (lineWidth() > width || lineHeight() > height) {
        if (includedFont >= 2 || delayFont >= 2) {
            if (includedFont >= 2) --includedFont;
            if (delayFont >= 2) --delayFont;
        } else if (!iIncludedDropped) {
            iIncludedDropped = 1;
        } else {
            break;
        }
        measure();
    }
    iIncludedFont = includedFont;
    iDelayFont = delayFont;
    const int32_t h = lineHeight();
    int32_t x = c.left + ((width - lineWidth()) >> 1);
    auto place = [&](const TPoint& aSize) {
        const int32_t y = c.top + ((h - aSize.y) >> 1);
        const TRect r(x, y, x + aSize.x, y + aSize.y);
        x += aSize.x + 4;
        return r;
    };
    iIncludedRect = place(includedSize);
    iDelayImageRect = place(imageSize);
    iDelayRect = place(delaySize);
    c.top += h;
}

void CRouteSummaryPanel::LayoutFigures() {
    const CRouteSummaryPanelValues* values = Values();
    const TPanelStyle& style = Style();
    Tbuf<4> empty;
    iTimeRect = PlaceCentred(values ? static_cast<const Tdes&>(values->iTravelTime) : empty, 1, style.iTextFont,
                             iTimeFont);
    LayoutDelayLine();
    iDistanceRect = PlaceCentred(values ? static_cast<const Tdes&>(values->iDistance) : empty, 1, style.iTextFont,
                                 iDistanceFont);
    iDistanceRect.bottom += 5;
    iContent.top += 5;
    iMiddleBottom = iDistanceRect.bottom;
}

void CRouteSummaryPanel::LayoutProgress() {
    const CRouteSummaryPanelValues* values = Values();
    const TPanelStyle& style = Style();
    TRect& c = iContent;
    iAnimationRect = iBarRect = iBarFrameRect = iCaptionRect = TRect();
    if (values && IsFeatureOn(KFeatureInstructionsInBackground)) {
        auto caption = [&]() {
            iCaptionColour = Colour(style.iHighlightColour);
            const TPanelTextBox box =
                FitText(values->iProgressCaption, c.right - c.left, c.bottom - c.top, 3, style.iTitleFont, -1, 1);
            iCaptionFont = box.iFontSize;
            iCaptionRect = TRect(c.left, c.top, c.right, c.top + box.iHeight);
            c.top += box.iHeight + 1;
        };
        if (values->iProgressKind == 2) {
            const CSprite* image = Image(KAnimationImages, 6);
            iAnimationRect = CentredAt(c, c.top + 2, image ? image->Size() : TPoint());
            c.top += (iAnimationRect.bottom - iAnimationRect.top) + 4;
            caption();
        } else {
            caption();
            const bool images = style.ButtonImages(iBarSet, iBarLeft, iBarMiddle, iBarRight);
            const CSprite* left = images ? Image(iBarSet, iBarLeft) : nullptr;
            iBarImageSize = left ? left->Size() : TPoint();
            const int32_t h = iBarImageSize.y;
            iBarWidth = (c.right - c.left) * 9 / 10;
            iBarHeight = h > 1 ? h * 7 / 10 : 20;
            iBarRect = CentredAt(c, c.top + 4, TPoint(iBarWidth, iBarHeight));
            if (images) {
                iBarFrameRect = iBarRect;
                iBarFrameRect.Grow(4, (h - iBarHeight) / 2);
                c.top += h + 4;
            } else {
                c.top += iBarHeight + 4;
            }
        }
    }
    iMiddleBottom = c.top;
}

void CRouteSummaryPanel::LayoutPreviousRoute() {
    const CRouteSummaryPanelValues* values = Values();
    const TPanelStyle& style = Style();
    TRect& c = iContent;
    const int32_t width = c.right - c.left;
    TPanelTextBox box = FitText(values->iPreviousText, width, c.bottom - c.top, 1, style.iTitleFont);
    iPreviousFont = box.iFontSize;
    iPreviousTextRect = TRect(c.left, c.top, c.right, c.top + box.iHeight);
    c.top += box.iHeight;
    const bool delay = values->iPreviousDelay.Length() > 0;
    const CSprite* image = delay ? GetNoTrafficSprite() : nullptr;
    const TPoint imageSize = image ? image->Size() : TPoint();
    Tbuf<80> combined(values->iPreviousTime);
    if (delay) combined.Append(values->iPreviousDelay);
    const int32_t lineWidth = delay ? width - imageSize.x - 9 : width;
    const int32_t font = FitText(combined, lineWidth, c.bottom - c.top, 1, style.iTitleFont).iFontSize;
    const TPoint time = FitText(values->iPreviousTime, lineWidth, c.bottom - c.top, 1, font, font).Size();
    const TPoint delaySize =
        delay ? FitText(values->iPreviousDelay, lineWidth, c.bottom - c.top, 1, font, font).Size() : TPoint();
    const TPoint shownImage = delay ? TPoint(imageSize.x, std::max(0, imageSize.y - 2)) : TPoint();
    const int32_t h = std::max(time.y, shownImage.y);
    const int32_t total = time.x + (delay ? 6 + shownImage.x + 3 + delaySize.x : 0);
    int32_t x = c.left + ((width - total) >> 1);
    auto place = [&](const TPoint& aSize, int32_t aGap) {
        const int32_t y = c.top + ((h - aSize.y) >> 1);
        const TRect r(x, y, x + aSize.x, y + aSize.y);
        x += aSize.x + aGap;
        return r;
    };
    iPreviousTimeRect = place(time, 6);
    iPreviousImageRect = delay ? place(shownImage, 3) : TRect();
    iPreviousDelayRect = delay ? place(delaySize, 0) : TRect();
    c.top += h;
    iPreviousDistanceRect = TRect();
    if (values->iPreviousDistance.Length() > 0) {
        box = FitText(values->iPreviousDistance, width, c.bottom - c.top, 1, font, font);
        iPreviousDistanceRect = TRect(c.left, c.top, c.right, c.top + box.iHeight);
        c.top += box.iHeight;
    }
}

void CRouteSummaryPanel::LayoutRouteType() {
    const CRouteSummaryPanelValues* values = Values();
    const TPanelStyle& style = Style();
    iDescriptionColour = Colour(values->iAlert ? style.iAlertColour : style.iHighlightColour);
    iRouteTypeRect = PlaceCentred(values->iRouteType, 2, style.iTitleFont, iRouteTypeFont);
    iDescriptionRect = TRect();
    if (values->iHistoricalSpeed.Length() > 0) {
        int32_t font = 0;
        iDescriptionRect = PlaceCentred(values->iHistoricalSpeed, 3, style.iTitleFont, font);
    }
}

void CRouteSummaryPanel::Layout() {
    CTitledPanel::Layout();
    const TPanelStyle& style = Style();
    iTextColour = Colour(style.iTextColour);
    iHighlightColour = Colour(style.iHighlightColour);
    const CRouteSummaryPanelValues* values = Values();
    LayoutAddress();
    if (values && values->iNotReady) {
        LayoutProgress();
    } else {
        LayoutFigures();
    }
    const int32_t routeKind = values ? values->iRouteKind : 1;
    if (values) {
        if (routeKind == 0) {
            LayoutPreviousRoute();
        } else {
            LayoutRouteType();
        }
    }
    iFreeHeight = std::max(0, iContent.bottom - iContent.top);
    const int32_t u = iFreeHeight / 6;
    iAddressOffset = TPoint(0, u);
    iFirstSeparatorOffset = TPoint(0, 2 * u);
    iMiddleOffset = iProgressOffset = TPoint(0, 3 * u);
    iSecondSeparatorOffset = TPoint(0, 4 * u);
    iBottomOffset = routeKind == 1 ? TPoint(0, iFreeHeight - 5) : TPoint(0, 5 * u);
    iSeparator[0] = iAddressRect.bottom + 2 * u - 3;
    iSeparator[1] = iMiddleBottom + 4 * u - 3;
    for (int32_t i = 0; i < 2; ++i) {
        if (iPreviousSeparator[i] != -1 && iSeparator[i] != iPreviousSeparator[i]) iJustShown = 1;
        iPreviousSeparator[i] = iSeparator[i];
    }
    if (iSettings) iSettings->iChanged = 0;
}

// ---- drawing -----------------------------------------------------------------------------------------

void CRouteSummaryPanel::DrawProgress(bool aFull) {
    const CRouteSummaryPanelValues* values = Values();
    CCanvas* canvas = Canvas();
    if (!values || !canvas) return;
    const bool background = IsFeatureOn(KFeatureInstructionsInBackground);
    if (background && values->iProgressKind == 2) {
        const CSprite* frame = Image(KAnimationImages, 6 + int32_t((TickCountMs() / 1000) % 12));
        const TPoint size = frame ? frame->Size() : TPoint();
        const int32_t x = iAnimationRect.left + ((iAnimationRect.right - iAnimationRect.left - size.x) >> 1);
        canvas->DrawSprite(TPoint(x + iProgressOffset.x, iAnimationRect.top + iProgressOffset.y), frame, 1);
    }
    DrawColouredText(values->iProgressCaption, iCaptionRect, iCaptionFont, 0x62, iCaptionColour, iProgressOffset);
    if (!background || values->iProgressKind == 2) return;
    TRect bar = iBarRect;
    bar.MoveBy(iProgressOffset);
    if (aFull && iBarSet >= 0) {
        TRect frame = iBarFrameRect;
        frame.MoveBy(iProgressOffset);
        const CSprite* left = Image(iBarSet, iBarLeft);
        const CSprite* middle = Image(iBarSet, iBarMiddle);
        const CSprite* right = Image(iBarSet, iBarRight);
        const int32_t leftWidth = left ? left->Width() : 0;
        const int32_t rightWidth = right ? right->Width() : 0;
        for (int32_t x = frame.left + leftWidth; middle && x < frame.right - rightWidth; ++x) {
            canvas->DrawSprite(TPoint(x, frame.top), middle, 0);
        }
        if (left) canvas->DrawSprite(TPoint(frame.left, frame.top), left, 0);
        if (right) canvas->DrawSprite(TPoint(frame.right - rightWidth, frame.top), right, 0);
    }
    const TRgb accent = Style().AccentRgb();
    const int32_t percent = std::clamp(values->iProgressPercent, 0, 100);
    const int32_t width = percent * iBarWidth / 100;
    const int32_t from = aFull ? 0 : std::min(iDrawnWidth, width);
    if (width > from) {
        canvas->FillRect(TRect(bar.left + from, bar.top, bar.left + width, bar.top + iBarHeight),
                         Colour(accent), KFlatFill);
    }
    iDrawnWidth = width;
    iDrawnPercent = values->iProgressPercent;
}

void CRouteSummaryPanel::Draw(CSprite* aTarget) {
    BeginDraw();
    if (iSettings && iSettings->iChanged) Layout();
    const CRouteSummaryPanelValues* values = Values();
    CCanvas* canvas = Canvas();
    if (!canvas) return;
    const bool notReady = values && values->iNotReady;
    // A bar that went back, or a first progress picture, starts again: the
    // whole panel is drawn.
    if (notReady && (values->iProgressPercent < iDrawnPercent || !iDrawnAsProgress)) iJustShown = 1;
    const bool full = IsFullDraw();
    if (full) {
        iDrawnWidth = 0;
        iDrawnPercent = -1;
    }
    if (!iContainer || iContainer->TabCount() == 1) {
        const TRect saved = canvas->Clip();
        if (!full) {
            TRect bounds = GetBounds();
            bounds.Intersect(saved);
            canvas->SetClip(bounds);
        }
        CTitledPanel::Draw(aTarget);
        canvas->SetClip(saved);
    }
    if (!values) {
        EndDraw();
        return;
    }
    if (full) {
        DrawColouredText(iAddress, iAddressRect, iAddressFont, 0x62, iTextColour, iAddressOffset);
        DrawDottedLine(iSeparator[0], iContent.left, iContent.right);
    }
    if (notReady) {
        DrawProgress(full);
        iDrawnAsProgress = 1;
    } else {
        iDrawnAsProgress = 0;
        DrawColouredText(values->iTravelTime, iTimeRect, iTimeFont, 0x62, iTextColour, iMiddleOffset);
        DrawColouredText(values->iDistance, iDistanceRect, iDistanceFont, 0x62, iTextColour, iMiddleOffset);
        if (values->iDelay.Length() > 0) {
            if (!iIncludedDropped && Screen()) {
                DrawColouredText(Tptr(Screen()->GetText(KTextIncluded)), iIncludedRect, iIncludedFont, 0x62,
                                 iHighlightColour, iMiddleOffset);
            }
            DrawColouredText(values->iDelay, iDelayRect, iDelayFont, 0x62, iHighlightColour, iMiddleOffset);
            if (const CSprite* image = GetNoTrafficSprite(); image && !iDelayImageRect.IsEmpty()) {
                canvas->DrawSprite(TPoint(iDelayImageRect.left + iMiddleOffset.x, iDelayImageRect.top + iMiddleOffset.y),
                                   image, 1);
            }
        }
    }
    if (full) {
        DrawDottedLine(iSeparator[1], iContent.left, iContent.right);
        if (values->iRouteKind == 0) {
            DrawColouredText(values->iPreviousText, iPreviousTextRect, iPreviousFont, 2, iTextColour, iBottomOffset);
            DrawColouredText(values->iPreviousTime, iPreviousTimeRect, iPreviousFont, 2, iHighlightColour,
                             iBottomOffset);
            DrawColouredText(values->iPreviousDelay, iPreviousDelayRect, iPreviousFont, 2, iHighlightColour,
                             iBottomOffset);
            DrawColouredText(values->iPreviousDistance, iPreviousDistanceRect, iPreviousFont, 2, iHighlightColour,
                             iBottomOffset);
            if (values->iPreviousDelay.Length() > 0) {
                if (const CSprite* image = GetNoTrafficSprite()) {
                    canvas->DrawSprite(TPoint(iPreviousImageRect.left + iBottomOffset.x,
                                              iPreviousImageRect.top + iBottomOffset.y),
                                       image, 1);
                }
            }
        } else {
            DrawColouredText(values->iRouteType, iRouteTypeRect, iRouteTypeFont, 2, iTextColour, iBottomOffset);
            DrawColouredText(values->iHistoricalSpeed, iDescriptionRect, iRouteTypeFont, 0x62, iDescriptionColour,
                             iBottomOffset);
        }
    }
    EndDraw();
}

int32_t CRouteSummaryPanel::DescribeForScript(CInfoForScript& aWriter) {
    DescribeTitle(aWriter);
    CRouteSummaryPanelValues empty;
    const CRouteSummaryPanelValues& v = Values() ? *Values() : empty;
    auto string = [&](const char* aName, const Tdes& aText) { WritePanelText(aWriter, aName, aText); };
    string("summary_address_street", v.iStreet);
    string("summary_address_city", v.iCity);
    if (v.iNotReady) {
        aWriter.WriteInt("summary_progress_percentage", v.iProgressPercent);
        string("summary_progress_caption", v.iProgressCaption);
    } else {
        string("summary_travel_time", v.iTravelTime);
        string("summary_delay_time", v.iDelay);
        string("summary_distance", v.iDistance);
    }
    if (v.iRouteKind == 0) {
        string("summary_original_travel_text", v.iPreviousText);
        string("summary_original_travel_time", v.iPreviousTime);
        string("summary_original_delay_time", v.iPreviousDelay);
        string("summary_original_distance", v.iPreviousDistance);
    } else {
        string("summary_type_of_route", v.iRouteType);
        string("summary_zeph_route_description", v.iHistoricalSpeed);
    }
    return 1;
}

int32_t CRouteSummaryPanel::HandlePointerMove(const TPoint&) { return 0; }

int32_t CRouteSummaryPanel::HandlePointerUp(const TPoint& aPoint) {
    if (!iOuter.Contains(aPoint) || !iContainer) return 0;
    iContainer->NextTab();
    return 1;
}

TRect CRouteSummaryPanel::GetBounds() const {
    TRect r = iCaptionRect;
    r.MoveBy(iProgressOffset);
    return r;
}

void CRouteSummaryPanel::DrawHotspotOutlines() {
    TRect r = iOuter;
    if (iContainer) r.top += Style().TabStripHeight(Screen());
    DrawOutline(r);
}
