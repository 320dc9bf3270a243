#include "ui/generic/TextBrowser.h"

#include <algorithm>
#include <cstring>

#include "device/ModelRules.h"
#include "device/PDDevice.h"
#include "graphics/canvas/Canvas.h"
#include "graphics/canvas/Sprite.h"
#include "graphics/fonts/SpriteFont.h"
#include "graphics/images/ImageFiles.h"

namespace {
constexpr int32_t KMaxRowsPerPage = 15;
int32_t IsPhoneModel() { return IsModelId3000To3999(); }
constexpr int32_t KImageMargin = 25;
} // namespace

// ---- the page's view of the screen ---------------------------------------------------------

int32_t CGenericTextBrowser::TTextResourceManager::DefaultFontSize() {
    return iBrowser->iRecord ? iBrowser->iRecord->iFontSize : 4;
}

const CSpriteFont* CGenericTextBrowser::TTextResourceManager::Font(int32_t aIndex) { return iBrowser->RunFont(aIndex); }

int32_t CGenericTextBrowser::TTextResourceManager::LineWidth() {
    const int32_t w = iBrowser->iCanvas ? iBrowser->iCanvas->Width() : 0;
    // The scroll buttons take their column once the page is longer than one.
    const int32_t h = iBrowser->iCanvas ? iBrowser->iCanvas->Height() : 0;
    if (iBrowser->iScrollBar && h > 120 && !IsPhoneModel()) return w - iBrowser->SideWidth();
    return w;
}

int32_t CGenericTextBrowser::TTextResourceManager::ScreenHeight() {
    return iBrowser->iCanvas ? iBrowser->iCanvas->Height() : 0;
}

void CGenericTextBrowser::TTextResourceManager::SetLineCount(int32_t aCount) {
    iBrowser->iScrollBar = iBrowser->iPageSize < aCount ? 1 : 0;
}

int32_t CGenericTextBrowser::TTextResourceManager::NearestColour(int32_t aRed, int32_t aGreen, int32_t aBlue) {
    return iBrowser->MakeColour(aRed, aGreen, aBlue);
}

CSprite* CGenericTextBrowser::TTextResourceManager::LoadImage(const char* aPath) {
    CCanvas* canvas = iBrowser->iCanvas;
    if (!canvas || !aPath || !*aPath) return nullptr;
    Tbuf<260> path;
    path.CopyZ(aPath);
    return LoadImageFile(path, TPoint(canvas->Width(), canvas->Height()), canvas->Palette(), 16, nullptr);
}

int32_t CGenericTextBrowser::TTextResourceManager::ResolveImagePath(std::string& aPath) {
    const TParamsTextBrowser* record = iBrowser->iRecord;
    if (!record || record->iImageFolder.Length() == 0) return 0;
    if (aPath.size() < 2 || aPath[1] == ':' || aPath[0] == '.' || aPath[0] == '/' || aPath[0] == '\\') return 0;
    std::string folder(reinterpret_cast<const char*>(record->iImageFolder.Ptr()), record->iImageFolder.Length());
    if (!folder.empty() && folder.back() != '/') folder += '/';
    aPath = folder + aPath;
    return 1;
}

int32_t CGenericTextBrowser::TTextResourceManager::IsTwoByteText() {
    const TParamsTextBrowser* record = iBrowser->iRecord;
    return record && record->iPlainText && record->iTwoByteText ? 1 : 0;
}

// ---- the screen ------------------------------------------------------------------------------

CGenericTextBrowser::CGenericTextBrowser(CGameEnvironment* aEnvironment) : CGenericBrowserGadget(aEnvironment) {
    iClassName = "CGenericTextBrowser";
}

CGenericTextBrowser::~CGenericTextBrowser() = default;

const CSpriteFont* CGenericTextBrowser::RunFont(int32_t aSize) const { return GetFont(std::clamp(aSize, 0, 9)); }

void CGenericTextBrowser::Start(void* aParameters) {
    iRecord = static_cast<TParamsTextBrowser*>(aParameters);
    SetFlags(KBrowseList);
    SetFlags2(0);
    SetExtraButtons(-1, -1);
    Prepare();
    if (!iRecord) return;
    SetBusy(iRecord->iBusy);
    SetTitle(-1, iRecord->iButton1Text, 0);
    if (iRecord->iHeading) SetMessageText(iRecord->iHeading);
    SetTitleColourScheme(iRecord->iTitleColourScheme);
}

void CGenericTextBrowser::InitList() {
    SetFlags(KBrowseList);
    SetSearchText("");
    if (iRecord) SetDoneButtonText(iRecord->iButton1Text);
}

void CGenericTextBrowser::Layout() {
    // The browser's own re-layouts (a new item count) keep the page.
    if (iInLayout || !iRecord) {
        CGenericBrowserGadget::Layout();
        return;
    }
    iInLayout = 1;
    const int32_t remembered = iFirstShown;
    if (iLayout) iLayout->Clear();
    if (!iResources) iResources = std::make_unique<TTextResourceManager>(this);
    if (!iLayout) iLayout = std::make_unique<CRichTextLayout>(iResources.get(), iRecord->iFontSize, iRecord->iTextColour);
    if (!iRecord->iPage || !*iRecord->iPage ||
        !iLayout->Load(iRecord->iPage, iRecord->iFontSize, iRecord->iPlainText)) {
        iInLayout = 0;
        Close();
        return;
    }
    SetFixedPageSize(1);
    SetCompactRowLimit(KMaxRowsPerPage);  // the rows are text lines, not list items
    CGenericBrowserGadget::Layout();
    // Rows as tall as the largest text of the page.
    const CSpriteFont* font = RunFont(std::max(iRecord->iFontSize, iLayout->LargestFontSize()));
    iTextRowHeight = std::max((font ? font->Height() : 10) + 2, iRecord->iMinRowHeight);
    const int32_t listHeight = IsHotspotPresent(KListArea) ? RectHeight(GetHotspot(KListArea).Rect()) : 0;
    SetPageSize(std::clamp(listHeight / std::max(iTextRowHeight, 1), 1, KMaxRowsPerPage));
    CGenericBrowserGadget::Layout();
    iLayout->Layout(iPageSize + 1);
    iItemCount = 0;  // the count is new: the browser lays its rows out again
    SetItemCount(iLayout->LineCount(), 0);
    iRowWidth = IsHotspotPresent(KFirstRow) ? RectWidth(GetHotspot(KFirstRow).Rect()) : 0;
    iRunCapacity = iLayout->LongestLine() * 2 + 4;
    iRunBuffer.reset(new char[iRunCapacity + 1]);
    if (remembered < iItemCount) iFirstShown = remembered;
    iLastFirstShown = iFirstShown;
    iInLayout = 0;
}

int32_t CGenericTextBrowser::HandleCommand(int32_t aCode) {
    if (aCode == KKeySelect) {
        Close();
        return 1;
    }
    return CGenericBrowserGadget::HandleCommand(aCode);
}

void CGenericTextBrowser::Close() {
    if (iLayout) iLayout->Clear();
    iRunBuffer.reset();
    CGenericBrowserGadget::Close();
}

void CGenericTextBrowser::SelectItem(int32_t aRow) {
    if (!iLayout || aRow < 0 || aRow >= iLayout->LineCount()) return;
    TRichTextLine record;
    iLayout->StyleAtLine(aRow, record);
    char buffer[256];
    bool more = record.iStart < record.iEnd;
    while (more) {
        more = iLayout->NextRun(buffer, sizeof buffer, record);
        if (!(record.iFlags & KRichLink) || record.iImageRun) continue;
        if (record.iLinkTarget[0] == '#') {
            const int32_t line = iLayout->FindAnchor(record.iLinkTarget + 1);
            if (line >= 0) {
                iFirstShown = std::min(line, std::max(iItemCount - 1, 0));
                Invalidate();
            }
            return;
        }
        if (iRecord) {
            std::strncpy(iRecord->iLinkTarget, record.iLinkTarget, sizeof iRecord->iLinkTarget - 1);
            iRecord->iLinkTarget[sizeof iRecord->iLinkTarget - 1] = 0;
        }
        Close();
        return;
    }
}

void CGenericTextBrowser::KeepImageRowsWhole(int32_t* aFirstShown) {
    // A page does not start inside an image: back to the image's first row.
    if (!iLayout || !aFirstShown) return;
    while (*aFirstShown > 0 && iLayout->LineAt(*aFirstShown).iImageOffset < 0) --*aFirstShown;
    iLastFirstShown = *aFirstShown;
}

void CGenericTextBrowser::OnScrolledBack(int32_t* aFirstShown) { KeepImageRowsWhole(aFirstShown); }

void CGenericTextBrowser::OnScrolledForward(int32_t* aFirstShown) { KeepImageRowsWhole(aFirstShown); }

void CGenericTextBrowser::DrawItem(const TRect& aRect, int32_t aLine, int32_t, int32_t aFocused) {
    if (!iLayout || !iCanvas || !iRunBuffer || aLine >= iLayout->LineCount()) return;
    CCanvas& canvas = *iCanvas;
    TRichTextLine record;
    iLayout->StyleAtLine(aLine, record);
    TRect rect = aRect;
    const int32_t textWidth = RectWidth(rect);
    const int32_t indent = std::min(record.iIndent, textWidth);
    rect.left += 2 * indent;
    const TRichTextLine& line = iLayout->LineAt(aLine);
    if (record.iAlignment == KRichAlignCentre) {
        rect.left += (RectWidth(rect) - line.iWidth) / 2;
        rect.right = rect.left + line.iWidth + 1;
    } else if (record.iAlignment == KRichAlignRight) {
        rect.left = std::max(rect.left, rect.right - line.iWidth);
    }
    if (record.iBullet) {
        const CSpriteFont* font = RunFont(record.iFontSize);
        const int32_t w = font ? font->CharWidth('*') : 6;
        if (!line.iContinuation) {
            int32_t x = rect.left + w / 2 + 1;
            if (indent > 0) x -= 2 * w;
            canvas.FillCircle(TPoint(x, (rect.top + rect.bottom) / 2), std::max(w / 2, 1), record.iColour);
        }
        if (indent == 0) rect.left += w + 8;
    }
    const TRect list = GetHotspot(KListArea).Rect();
    // An image is read from its file for every row it shows in.
    if (line.iHasImage && line.iImageValid) {
        CSprite* sprite = iResources->LoadImage(line.iImageSource.c_str());
        if (sprite) {
            const int32_t maxWidth = RectWidth(list) - 2 * KImageMargin;
            const int32_t width = std::min(sprite->Width(), maxWidth);
            const int32_t top = rect.top + line.iImageOffset;
            canvas.SetClip(aRect);
            canvas.DrawSpriteStretched(TRect(rect.left + line.iImageX, top, rect.left + line.iImageX + width,
                                             top + sprite->Height()),
                                       sprite, -1, 1);
            canvas.ResetClip();
            CSprite::Free(sprite);
        }
    }
    if (line.iImageOffset < 0) return;
    bool more = record.iStart < record.iEnd;
    int32_t x = rect.left;
    while (more) {
        more = iLayout->NextRun(iRunBuffer.get(), iRunCapacity, record);
        if (record.iImageRun) {
            if (!line.iImageValid) {  // its source text stands in for it
                Tptr text(iRunBuffer.get());
                const CSpriteFont* font = RunFont(record.iFontSize);
                canvas.DrawTextLine(text, x, rect.top + 1, font, 0);
            }
            x += record.iWidth;
            continue;
        }
        if (!iRunBuffer[0]) continue;
        const int32_t colour = (record.iFlags & KRichLink) ? KLinkColour : aFocused ? 0 : record.iColour;
        SetTextColours(colour, ListColour(aFocused ? 36 : 34));
        const CSpriteFont* font = RunFont(record.iFontSize);
        Tbuf<512> text;
        if (iResources->IsTwoByteText()) text.CopyZ(">>");
        text.AppendBytes(iRunBuffer.get(), int32_t(std::strlen(iRunBuffer.get())));
        const int32_t y = rect.top + std::max(0, (RectHeight(rect) - (font ? font->Height() : 10)) / 2);
        canvas.DrawTextLine(text, x, y, font, 0);
        if (record.iFlags & KRichBold) canvas.DrawTextLine(text, x + 1, y, font, 0);
        const int32_t under = y + (font ? font->Height() : 10);
        if (record.iFlags & KRichLink) canvas.DrawHLine(x, under, record.iWidth, KLinkColour);
        else if (record.iFlags & KRichUnderline) canvas.DrawHLine(x, under, record.iWidth, record.iColour);
        x += record.iWidth;
    }
    ResetTextStyle();
}
