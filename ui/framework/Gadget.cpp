#include "ui/framework/Gadget.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/GameEnvironment.h"
#include "app/environment/InfoForScript.h"
#include "device/PDDevice.h"
#include "device/PowerManager.h"
#include "foundation/active/Active.h"
#include "foundation/active/Memory.h"
#include "ui/framework/GadgetController.h"
#include "ui/framework/UIManager.h"

namespace {

constexpr int32_t KRepeatDelayMs = 1000;
constexpr int32_t KRepeatSlowBackdate = 800;  // next repeat after 200 ms
constexpr int32_t KRepeatFastBackdate = 875;  // next repeat after 125 ms
constexpr int32_t KLockModeBackCloses = 1;
constexpr int32_t KFocusGadget = 257;
constexpr int32_t KTextUseAlternativeController = 4662;

// The state screens read before any controller registered them.
TGadgetUiState& DefaultUiState() {
    static TGadgetUiState state;
    return state;
}

} // namespace

void THotspot::SetRect(const TRect& aRect) {
    iLeft = aRect.left;
    iTop = aRect.top;
    iRight = aRect.right;
    iBottom = aRect.bottom;
}

// ---- CGadget ------------------------------------------------------------------

CGadget::CGadget(CGameEnvironment* aEnvironment)
    : iCanvas(aEnvironment ? aEnvironment->Screen() : nullptr), iEnvironment(aEnvironment) {}

CGadget::~CGadget() = default;

TGadgetUiState& CGadget::UiState() const { return iController ? iController->UiState() : DefaultUiState(); }

int32_t CGadget::LockMode() const { return iEnvironment ? iEnvironment->LockMode() : 0; }

int64_t CGadget::Now() const { return TickCountMs(); }

void CGadget::Update() {
    if (!iEnvironment) return;
    TFlashMessage& blink = iEnvironment->FlashMessage();
    const uint32_t elapsed = uint32_t(Now()) - blink.iBlinkStart;
    const int32_t phase = 1 - int32_t((elapsed / 500) % 2);
    blink.iBlinkChanged = phase != blink.iBlinkPhase ? 1 : 0;
    blink.iBlinkPhase = phase;
}

int32_t CGadget::HandleCommand(int32_t) { return 0; }
int32_t CGadget::HandleKey(int32_t) { return 0; }
int32_t CGadget::FilterKey(int32_t) { return 0; }
int32_t CGadget::IsUsableInLockMode() { return LockMode() == 0 ? 1 : 0; }
void CGadget::TapHotspot(int32_t) {}
void CGadget::PointerDown(const TPoint& aPoint) { iGestures.PointerDown(aPoint); }
int32_t CGadget::PointerUp(const TPoint& aPoint) {
    iGestures.PointerUp(aPoint);
    return -1;
}
void CGadget::PointerMove(const TPoint& aPoint) { iGestures.PointerMove(aPoint); }
void CGadget::AdjustPointerPoint(TPoint&) {}
void CGadget::ChildResult(int32_t) {}
void CGadget::ReservedHook(int32_t) {}
const char* CGadget::GetSubStateName() { return nullptr; }

void CGadget::CloseWithResult(int32_t aCode) {
    if (!iController) return;
    iController->SetResult(aCode);
    iController->PopGadget();
}

void CGadget::Close() { CloseWithResult(0); }

void CGadget::PublishWidgetData() {
    // A publication starts from a tree with nothing shown.
    if (iWidgetBridge) iWidgetBridge->HideAll();
}

int32_t CGadget::TakesRecord(const TGadgetRecord& aRecord) const {
    return aRecord.IsA(RecordType());
}

int32_t CGadget::ProcessQueuedKey() {
    if (!iEnvironment) return 0;
    const int32_t code = iEnvironment->KeyQueue().Pop();
    if (code == 0) return 0;
    if (CPowerManager* power = iEnvironment->PowerManager()) {
        if (power->IsDimmed()) power->NoteUserActivity();
        else power->NoteShortActivity();
    }
    // Whether the key is a character typed on the host's keyboard is known
    // while it is handled, and only then.
    struct TTypedScope {
        TKeyQueue& iQueue;
        ~TTypedScope() { iQueue.ClearLastTyped(); }
    } typed{iEnvironment->KeyQueue()};
    if (FilterKey(code)) return 1;
    if (iController && iController->UIManager().HandleKey(code)) return 1;
    if (!HandleKey(code)) HandleCommand(code);
    return 1;
}

// ---- CAnyGadget: construction and the frame --------------------------------------

CAnyGadget::CAnyGadget(CGameEnvironment* aEnvironment, int32_t aHotspotCapacity)
    : CGadget(aEnvironment), iHotspotCapacity(aHotspotCapacity > 0 ? aHotspotCapacity : 0) {
    if (iHotspotCapacity > 0) {
        iHotspots = static_cast<THotspot*>(SysAllocZ(sizeof(THotspot) * size_t(iHotspotCapacity)));
        if (!iHotspots) iHotspotCapacity = 0;  // a screen without hotspots rather than a crash
    }
}

CAnyGadget::~CAnyGadget() { SysFree(iHotspots); }

int32_t CAnyGadget::Invalidate() {
    for (int32_t i = 0; i < iHotspotCount; ++i) {
        if (iHotspots[i].iFlags & KHotspotPresent) iHotspots[i].iFlags |= KHotspotRedraw;
    }
    iDirty = 1;
    return iDirty;
}

void CAnyGadget::Layout() {
    if (iEnvironment && iEnvironment->IsTestScriptActive()) UiState().iScriptNames.Clear();
}

void CAnyGadget::Update() {
    CGadget::Update();
    UpdateFlashMessage();
    UpdateAutoRepeat();
}

void CAnyGadget::UpdateFlashMessage() {
    if (!iEnvironment) return;
    TFlashMessage& flash = iEnvironment->FlashMessage();
    const bool shown = flash.iText.ByteLength() > 0;
    if (flash.iBlinkChanged && shown) {
        // The screen under the box is drawn again with each blink.
        HighlightHotspotsInRect(flash.iBox);
        if ((UiState().iFixedDisplay || flash.iBlinkPhase == 0) && Now() >= flash.iExpiry) {
            iEnvironment->ClearFlashMessage();
        }
    } else if (Now() >= flash.iExpiry) {
        iEnvironment->ShowNextQueuedFlashMessage();
    }
}

void CAnyGadget::UpdateAutoRepeat() {
    THotspot* pressed = Hotspot(iPressedHotspot);
    if (!pressed || !(pressed->iFlags & (KHotspotRepeatSlow | KHotspotRepeatFast)) || UiState().iFixedDisplay) return;
    const int64_t now = Now();
    // A clock that went back counts as elapsed.
    if (now - iPressTime < KRepeatDelayMs && now >= iPressTime) return;
    const int32_t flags = pressed->iFlags;
    const TPoint centre = pressed->Centre();
    if (!IsTouchScreenMissing()) {
        // Through the screen's own operations, so that it acts as for a new tap.
        PointerUp(centre);
        PointerDown(centre);
    }
    iPressTime = now - ((flags & KHotspotRepeatSlow) ? KRepeatSlowBackdate : KRepeatFastBackdate);
}

// ---- commands and keys ----------------------------------------------------------

int32_t CAnyGadget::HandleCommand(int32_t aCode) {
    if (aCode != KKeySelect) return 0;
    const THotspot* pressed = Hotspot(iPressedHotspot);
    if (!pressed) return iPressedHotspot;
    if (pressed->iCommand == KHotspotNoCommand) return iPressedHotspot;
    const int32_t result = OnHotspotCommand(iPressedHotspot, pressed->iCommand);
    iCommandHandled = 1;
    return result;
}

int32_t CAnyGadget::FilterKey(int32_t aKey) {
    const int32_t mode = LockMode();
    if (mode == KLockModeBackCloses && aKey == KKeyBack) {
        if (iController) {
            if (iController->OverlayMask() != 0) {
                if (CGadget* current = iController->CurrentGadget()) current->HandleCommand(KKeyBack);
            } else if (iController->CurrentGadgetId() != KFocusGadget) {
                iController->CloseAll();
            }
        }
        return 1;
    }
    if (IsUsableInLockMode()) return 0;
    FlashTextById(KTextUseAlternativeController, 1500);
    return 1;
}

int32_t CAnyGadget::IsNightMode() { return SettingsWord(386) ? 1 : 0; }
int32_t CAnyGadget::IsHotspotTouchable(const int32_t* aIndex) {
    return aIndex ? HotspotHasFlags(*aIndex, KHotspotTouchable) : 0;
}
int32_t CAnyGadget::OnHotspotCommand(int32_t, int32_t) { return 0; }

// ---- pointer ----------------------------------------------------------------------

void CAnyGadget::PointerDown(const TPoint& aPoint) {
    CGadget::PointerDown(aPoint);
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    if (index >= 0) PressHotspot(index);
    else ReleasePressedHotspot();
}

void CAnyGadget::PointerMove(const TPoint& aPoint) {
    CGadget::PointerMove(aPoint);
    const int32_t index = FindHotspotAt(aPoint, KHotspotTouchable);
    if (index >= 0) PressHotspot(index);
    else ReleasePressedHotspot();
}

int32_t CAnyGadget::PointerUp(const TPoint& aPoint) {
    CGadget::PointerUp(aPoint);
    return ReleasePressedHotspot();
}

void CAnyGadget::TapHotspot(int32_t aIndex) {
    const THotspot* hotspot = Hotspot(aIndex);
    if (!hotspot || !(hotspot->iFlags & KHotspotPresent)) return;
    const TPoint centre = hotspot->Centre();
    PointerDown(centre);
    PointerUp(centre);
}

void CAnyGadget::PressHotspot(int32_t aIndex) {
    if (aIndex == iPressedHotspot || !ValidIndex(aIndex)) return;
    if (IsHotspotPresent(iPressedHotspot)) HighlightHotspot(iPressedHotspot);  // drawn unpressed
    iPressedHotspot = aIndex;
    HighlightHotspot(aIndex);
    iPressTime = Now();
}

int32_t CAnyGadget::ReleasePressedHotspot() {
    if (iPressedHotspot < 0) return -1;
    const int32_t released = iPressedHotspot;
    if (IsHotspotPresent(released)) HighlightHotspot(released);
    iPressedHotspot = -1;
    return released;
}

int32_t CAnyGadget::SelectHotspot(int32_t aIndex) {
    if (!IsHotspotPresent(aIndex)) return 0;
    PressHotspot(aIndex);
    return 1;
}

int32_t CAnyGadget::IsPointerHeldIn(const TRect& aRect) const {
    if (IsTouchScreenMissing() || !iController) return 0;
    return iController->IsPointerHeldIn(aRect);
}

// ---- hotspots --------------------------------------------------------------------------

int32_t CAnyGadget::AddHotspot(int32_t aIndex, const TRect& aRect, int32_t aFlags, const char* aScriptName,
                               int32_t aScriptType, int32_t aCommand) {
    THotspot* hotspot = Hotspot(aIndex);
    if (!hotspot) return 0;
    hotspot->SetRect(aRect);
    hotspot->iFlags = aFlags | KHotspotPresent;
    hotspot->iCommand = aCommand;
    // Outside a test script nothing is named or described.
    hotspot->iScriptName = hotspot->iScriptText = hotspot->iScriptType = -1;
    hotspot->iStringId = nullptr;
    if (iEnvironment && iEnvironment->IsTestScriptActive()) {
        hotspot->iScriptType = aScriptType;
        RegisterHotspotName(&aIndex, aScriptName);
    }
    if (iHotspotCount < aIndex + 1) iHotspotCount = aIndex + 1;
    return aIndex + 1;
}

void CAnyGadget::SetOrAddHotspot(int32_t aIndex, const TRect& aRect, int32_t aFlags, const char* aScriptName,
                                 int32_t aScriptType) {
    if (IsHotspotPresent(aIndex)) SetHotspotRect(aIndex, aRect);
    else AddHotspot(aIndex, aRect, aFlags, aScriptName, aScriptType, KHotspotNoCommand);
}

void CAnyGadget::AddHotspotGrid(int32_t aFirst, const TRect& aRect, int32_t aColumns, int32_t aRows, int32_t aFlags,
                                int32_t aScriptType) {
    if (aColumns <= 0 || aRows <= 0) return;
    const int32_t w = aRect.right - aRect.left;
    const int32_t h = aRect.bottom - aRect.top;
    const bool named = iEnvironment && iEnvironment->IsTestScriptActive() && aScriptType != -1;
    for (int32_t r = 0; r < aRows; ++r) {
        for (int32_t c = 0; c < aColumns; ++c) {
            const int32_t index = aFirst + r * aColumns + c;
            THotspot* hotspot = Hotspot(index);
            if (!hotspot) continue;
            hotspot->iFlags = 0;
            const TRect cell(aRect.left + c * w / aColumns, aRect.top + r * h / aRows,
                             aRect.left + (c + 1) * w / aColumns, aRect.top + (r + 1) * h / aRows);
            char name[32];
            std::snprintf(name, sizeof name, "%s_%d", "SPOT", int(index));
            AddHotspot(index, cell, aFlags, named ? name : nullptr, named ? aScriptType : -1, KHotspotNoCommand);
        }
    }
}

void CAnyGadget::SetHotspotRect(int32_t aIndex, const TRect& aRect) {
    if (THotspot* hotspot = Hotspot(aIndex)) hotspot->SetRect(aRect);
}

void CAnyGadget::MoveHotspot(int32_t aIndex, int32_t aDx, int32_t aDy) {
    THotspot* hotspot = Hotspot(aIndex);
    if (!hotspot) return;
    TRect rect = hotspot->Rect();
    rect.Move(aDx, aDy);
    hotspot->SetRect(rect);
}

void CAnyGadget::RemoveHotspot(int32_t aIndex) {
    if (THotspot* hotspot = Hotspot(aIndex)) hotspot->iFlags = 0;
}

void CAnyGadget::SetHotspotCommand(int32_t aIndex, int32_t aCommand) {
    if (THotspot* hotspot = Hotspot(aIndex)) hotspot->iCommand = aCommand;
}

void CAnyGadget::ClearHotspots() {
    iHotspotCount = 0;
    iPressedHotspot = -1;
    if (iHotspots) std::memset(static_cast<void*>(iHotspots), 0, sizeof(THotspot) * size_t(iHotspotCapacity));
}

const THotspot& CAnyGadget::GetHotspot(int32_t aIndex) const {
    static const THotspot KAbsent = {};
    return ValidIndex(aIndex) ? iHotspots[aIndex] : KAbsent;
}

int32_t CAnyGadget::HotspotHasFlags(int32_t aIndex, int32_t aBits) const {
    return ValidIndex(aIndex) && (iHotspots[aIndex].iFlags & aBits) == aBits ? 1 : 0;
}

void CAnyGadget::AddHotspotFlags(int32_t aIndex, int32_t aBits) {
    if (THotspot* hotspot = Hotspot(aIndex)) hotspot->iFlags |= aBits;
}

void CAnyGadget::ClearHotspotFlags(int32_t aIndex, int32_t aBits) {
    if (THotspot* hotspot = Hotspot(aIndex)) hotspot->iFlags &= ~aBits;
}

void CAnyGadget::HighlightHotspot(int32_t aIndex) {
    THotspot* hotspot = Hotspot(aIndex);
    if (!hotspot) return;
    hotspot->iFlags |= KHotspotRedraw;
    iDirty = 1;
    if (iEnvironment && iEnvironment->IsTestScriptActive()) {
        // The redraw registers them again.
        hotspot->iStringId = nullptr;
        hotspot->iScriptText = -1;
    }
}

void CAnyGadget::UnhighlightHotspot(int32_t aIndex) { ClearHotspotFlags(aIndex, KHotspotRedraw); }

void CAnyGadget::ClearHotspotHighlights() {
    iDirty = 0;
    for (int32_t i = 0; i < iHotspotCount; ++i) {
        if (iHotspots[i].iFlags & KHotspotPresent) iHotspots[i].iFlags &= ~KHotspotRedraw;
    }
}

void CAnyGadget::HighlightHotspotsInRect(const TRect& aRect) {
    for (int32_t i = 0; i < iHotspotCount; ++i) {
        if ((iHotspots[i].iFlags & KHotspotPresent) && iHotspots[i].Rect().Intersects(aRect)) HighlightHotspot(i);
    }
}

void CAnyGadget::UnhighlightHotspotsInRect(const TRect& aRect) {
    for (int32_t i = 0; i < iHotspotCount; ++i) {
        if ((iHotspots[i].iFlags & KHotspotPresent) && iHotspots[i].Rect().Intersects(aRect)) {
            iHotspots[i].iFlags &= ~KHotspotRedraw;
        }
    }
}

int32_t CAnyGadget::IsRectOverHighlightedHotspot(const TRect& aRect) const {
    for (int32_t i = 0; i < iHotspotCount; ++i) {
        const THotspot& h = iHotspots[i];
        if ((h.iFlags & (KHotspotPresent | KHotspotRedraw)) == (KHotspotPresent | KHotspotRedraw) &&
            h.Rect().Intersects(aRect)) {
            return 1;
        }
    }
    return 0;
}

int32_t CAnyGadget::FindHotspotAt(const TPoint& aPoint, int32_t aFlags, int32_t* aDx, int32_t* aDy) const {
    const int32_t wanted = aFlags | KHotspotPresent;
    for (int32_t i = iHotspotCount - 1; i >= 0; --i) {
        const THotspot& h = iHotspots[i];
        if ((h.iFlags & wanted) != wanted || !h.Rect().Contains(aPoint)) continue;
        if (aDx) *aDx = aPoint.x - h.iLeft;
        if (aDy) *aDy = aPoint.y - h.iTop;
        return i;
    }
    return -1;
}

// ---- test-script names -------------------------------------------------------------

void CAnyGadget::SetHotspotScriptType(const int32_t* aIndex, const int32_t* aType) {
    if (!aIndex || !aType || !iEnvironment || !iEnvironment->IsTestScriptActive()) return;
    if (THotspot* hotspot = Hotspot(*aIndex)) hotspot->iScriptType = *aType;
}

void CAnyGadget::RegisterHotspotName(const int32_t* aIndex, const char* aName) {
    if (!aIndex || !iEnvironment || !iEnvironment->IsTestScriptActive()) return;
    THotspot* hotspot = Hotspot(*aIndex);
    if (!hotspot) return;
    hotspot->iScriptName = -1;
    hotspot->iScriptText = -1;
    if ((hotspot->iFlags & KHotspotPresent) && aName) hotspot->iScriptName = UiState().iScriptNames.Add(aName);
}

namespace {
bool SameIgnoringCase(const char* aA, const char* aB) {
    for (; *aA && *aB; ++aA, ++aB) {
        char a = *aA, b = *aB;
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (b >= 'A' && b <= 'Z') b = char(b + 32);
        if (a != b) return false;
    }
    return *aA == *aB;
}
} // namespace

void CAnyGadget::RegisterTextForScript(const TRect& aRect, const char* aText) {
    if (!aText || !iEnvironment || !iEnvironment->IsTestScriptActive()) return;
    const int32_t index = FindHotspotAt(aRect.Center(), 0);
    THotspot* hotspot = Hotspot(index);
    if (!hotspot) return;
    hotspot->iStringId = iEnvironment->LanguageHandler()->FindStringName(aText);
    CScriptNames& names = UiState().iScriptNames;
    const char* known = names.Get(hotspot->iScriptText);
    if (!known) {
        hotspot->iScriptText = names.Add(aText);
        return;
    }
    // A screen that draws again without laying out (an animation) draws the
    // same texts once more: each is kept once, in the order first drawn.
    for (const char* part = known;;) {
        const char* bar = std::strchr(part, '|');
        const std::string piece = bar ? std::string(part, size_t(bar - part)) : std::string(part);
        if (SameIgnoringCase(piece.c_str(), aText)) return;
        if (!bar) break;
        part = bar + 1;
    }
    hotspot->iScriptText = names.Join(hotspot->iScriptText, "|", aText);
}

int32_t CAnyGadget::HotspotHasScriptText(const int32_t* aIndex) const { return GetHotspotScriptText(aIndex) ? 1 : 0; }

const char* CAnyGadget::GetHotspotScriptText(const int32_t* aIndex) const {
    if (!aIndex || !iEnvironment || !iEnvironment->IsTestScriptActive() || !ValidIndex(*aIndex)) return nullptr;
    return UiState().iScriptNames.Get(iHotspots[*aIndex].iScriptText);
}

// ---- test-script description ------------------------------------------------------------

void CAnyGadget::DescribeForScript(CInfoForScript& aWriter) {
    aWriter.WriteMarker("GADGET_PROPERTIES");
    DescribeStateForScript(aWriter);
    aWriter.NewLine();
    aWriter.WriteMarker("HOTSPOTS_PROPERTIES");
    for (int32_t i = 0; i < iHotspotCount; ++i) {
        const THotspot& h = iHotspots[i];
        if (!(h.iFlags & KHotspotPresent) || h.iScriptType == -1) continue;
        char section[24];
        std::snprintf(section, sizeof section, "HOTSPOT_%d", int(i));
        aWriter.WriteMarker(section);
        DescribeHotspotForScript(aWriter, h, &i);
        aWriter.NewLine();
    }
    aWriter.NewLine();
    aWriter.WriteMarker("PANEL_PROPERTIES");
    DescribePanelsForScript(aWriter);
    aWriter.NewLine();
}

void CAnyGadget::DescribeStateForScript(CInfoForScript& aWriter) {
    aWriter.WriteString("name", iClassName);
    if (iEnvironment && iEnvironment->FlashMessage().iText.ByteLength() > 0) {
        aWriter.WriteString("flash_msg", iEnvironment->FlashMessage().iText.PtrZ());
    }
}

void CAnyGadget::DescribeHotspotForScript(CInfoForScript& aWriter, const THotspot& aHotspot, const int32_t* aIndex) {
    if (aHotspot.iScriptName < 0) return;
    const CScriptNames& names = UiState().iScriptNames;
    const char* name = names.Get(aHotspot.iScriptName);
    aWriter.WriteString("id", name ? name : "");
    if (aHotspot.iStringId) aWriter.WriteString("str_id", aHotspot.iStringId);
    if (const char* text = names.Get(aHotspot.iScriptText)) aWriter.WriteString("text", text);
    aWriter.WriteInt("type", aHotspot.iScriptType);
    aWriter.WriteBool("is_enabled", IsHotspotTouchable(aIndex));
    aWriter.WriteBool("is_highlighted", aIndex && *aIndex == iPressedHotspot);
    aWriter.WriteBool("is_autorepeated", (aHotspot.iFlags & (KHotspotRepeatSlow | KHotspotRepeatFast)) != 0);
    aWriter.WriteInt("x", aHotspot.iLeft);
    aWriter.WriteInt("y", aHotspot.iTop);
    aWriter.WriteInt("width", aHotspot.iRight - aHotspot.iLeft);
    aWriter.WriteInt("height", aHotspot.iBottom - aHotspot.iTop);
}

void CAnyGadget::DescribePanelsForScript(CInfoForScript&) {}

void CAnyGadget::PublishWidgetData() {
    CGadget::PublishWidgetData();
    if (!iWidgetBridge || !iEnvironment) return;
    TFlashMessage& flash = iEnvironment->FlashMessage();
    if (flash.iText.ByteLength() == 0) return;
    int64_t remaining = flash.iExpiry - Now();
    if (remaining < 0) remaining = 0;
    iWidgetBridge->SetFlashMessage(flash.iText.PtrZ(), int32_t(remaining > INT32_MAX ? INT32_MAX : remaining));
}
