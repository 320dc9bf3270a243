#include "reflection/focus/FocusTemplate.h"

#include <cstdio>
#include <cstring>

#include "device/files/FileManager.h"
#include "foundation/active/Errors.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/Tdes.h"

namespace reflection::focus {

namespace {

constexpr int32_t KKindFocus = 72;
constexpr uint32_t KHeaderSize = 12;
constexpr uint32_t KTableHeaderSize = 8;
constexpr uint32_t KLayoutRecordSize = 8;
constexpr uint32_t KControlRecordSize = 12;
constexpr uint32_t KPropertyHeaderSize = 8;
constexpr uint32_t KMaxNumericLength = 4;
// A template is a few kilobytes; a file beyond this is not one.
constexpr long KMaxTemplateFile = 16 * 1024 * 1024;

uint32_t Le32(const uint8_t* aBytes) {
    return uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 | uint32_t(aBytes[3]) << 24;
}

uint32_t LittleEndian(const uint8_t* aBytes, uint8_t aLength) {
    uint32_t value = 0;
    for (int32_t i = aLength - 1; i >= 0; --i) value = value << 8 | aBytes[i];
    return value;
}

// A sequential reader with absolute seeks, failing on any read past the end.
class TCursor {
public:
    TCursor(const uint8_t* aBytes, size_t aLength) : iBytes(aBytes), iLength(aLength) {}
    bool Seek(uint32_t aOffset) {
        if (aOffset > iLength) return false;
        iPos = aOffset;
        return true;
    }
    const uint8_t* Take(size_t aCount) {
        if (aCount > iLength - iPos) return nullptr;
        const uint8_t* at = iBytes + iPos;
        iPos += aCount;
        return at;
    }

private:
    const uint8_t* iBytes;
    size_t iLength;
    size_t iPos = 0;
};

} // namespace

uint32_t CFocusProperty::TypeOfCode(uint8_t aCode) {
    switch (aCode) {
        case 1: return EFocusText;
        case 2: case 7: case 130: case 131: case 154: case 155: return EFocusUint16;
        case 3: case 148: case 151: case 175: return EFocusBool;
        case 4: case 5: case 6: case 128: case 129: return EFocusInt16;
        case 8: case 133: case 134: case 144: case 145: case 146: case 149: case 150: case 153: case 156:
        case 157: case 160: case 163: case 164: case 165: case 166: case 167: case 168: return EFocusUint8;
        case 132: case 147: return EFocusUint32;
        default: return EFocusNone;
    }
}

int32_t CFocusProperty::Decode(uint8_t aCode, uint8_t aLength, const uint8_t* aBytes) {
    iHasValue = false;
    iValue = TFocusValue();
    if (aLength == 0 || !aBytes) return 0;
    const uint32_t type = TypeOfCode(aCode);
    iValue.iType = type;
    switch (type) {
        case EFocusText: iValue.iText.assign(reinterpret_cast<const char*>(aBytes), aLength); break;
        case EFocusBool: iValue.iDatum = aBytes[0] == 1 ? 1 : 0; break;
        case EFocusNone: break;
        default: iValue.iDatum = LittleEndian(aBytes, aLength > KMaxNumericLength ? KMaxNumericLength : aLength); break;
    }
    iHasValue = true;
    return 1;
}

CFocusControl::CFocusControl(const CFocusControl& aOther) : CBase() {
    std::memcpy(iRecord, aOther.iRecord, sizeof iRecord);
    iWord = aOther.iWord;
    for (const CFocusProperty* property : aOther.iProperties)
        if (AddProperty(*property) != KErrNone) break;
}

int32_t CFocusControl::AddProperty(const CFocusProperty& aProperty) {
    CFocusProperty* copy = new CFocusProperty(aProperty);
    if (!copy) return KErrNoMemory;
    if (iProperties.Append(copy) != KErrNone) {
        delete copy;
        return KErrNoMemory;
    }
    iFlowDone = false;
    return KErrNone;
}

const TFocusRect& CFocusControl::BoundingRect() {
    if (iRectDone) return iRect;
    iRectDone = true;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t seen = 0;
    for (const CFocusProperty* p : iProperties) {
        if (!p->iHasValue) continue;
        switch (p->iCode) {
            case KFocusLeft: left = p->iValue.Signed(); seen |= 1; break;
            case KFocusTop: top = p->iValue.Signed(); seen |= 2; break;
            case KFocusWidth: width = p->iValue.Signed(); seen |= 4; break;
            case KFocusHeight: height = p->iValue.Signed(); seen |= 8; break;
            default: break;
        }
        if (seen == 15) break;
    }
    iRect = {left, top, left + width, top + height};
    return iRect;
}

bool CFocusControl::IsSelectableType(uint8_t aType) {
    switch (aType) {
        case KFocusButton: case KFocusSlider: case KFocusCheckBox: case KFocusInput: case KFocusNextButton:
        case KFocusRadioGroup: case KFocusList: return true;
        default: return false;
    }
}

bool CFocusControl::OverlapsHorizontally(CFocusControl& aOther) {
    const TFocusRect a = BoundingRect(), b = aOther.BoundingRect();
    if (a.IsEmpty() || b.IsEmpty()) return false;
    return a.iLeft < b.iRight && b.iLeft < a.iRight;
}

bool CFocusControl::OverlapsVertically(CFocusControl& aOther) {
    const TFocusRect a = BoundingRect(), b = aOther.BoundingRect();
    if (a.IsEmpty() || b.IsEmpty()) return false;
    return a.iTop < b.iBottom && b.iTop < a.iBottom;
}

void CFocusControl::BuildFlowIndexes() {
    if (iFlowDone) return;
    for (int32_t& index : iFlow) index = -1;
    for (int32_t i = 0; i < iProperties.Count(); ++i) {
        const uint8_t code = iProperties[i]->iCode;
        if (code >= KFocusFlowUp && code <= KFocusFlowLockLeft && iFlow[code - KFocusFlowUp] < 0)
            iFlow[code - KFocusFlowUp] = i;
    }
    iFlowDone = true;
}

void CFocusControl::SetControlFlow(uint8_t aCode, uint8_t aTarget) {
    if (aCode < KFocusFlowUp || aCode > KFocusFlowLockLeft) return;
    BuildFlowIndexes();
    const int32_t index = iFlow[aCode - KFocusFlowUp];
    if (index < 0) {
        CFocusProperty property(aCode, 1);
        property.Decode(aCode, 1, &aTarget);
        if (AddProperty(property) == KErrNone) {
            BuildFlowIndexes();
        }
        return;
    }
    CFocusProperty& existing = *iProperties[index];
    if (!existing.iHasValue || existing.iValue.Unsigned() == 0) existing.Decode(aCode, 1, &aTarget);
}

uint8_t CFocusControl::ControlFlow(uint8_t aCode) {
    if (aCode < KFocusFlowUp || aCode > KFocusFlowLockLeft) return 0;
    BuildFlowIndexes();
    const int32_t index = iFlow[aCode - KFocusFlowUp];
    if (index < 0 || !iProperties[index]->iHasValue) return 0;
    return uint8_t(iProperties[index]->iValue.iDatum);
}

bool CFocusControl::HasTabLinks() { return (ControlFlow(KFocusFlowUp) & ControlFlow(KFocusFlowDown)) != 0; }

bool CFocusControl::HasDirectionLinks() {
    return (ControlFlow(KFocusFlowLeft) & ControlFlow(KFocusFlowRight) & ControlFlow(KFocusFlowLockRight) &
            ControlFlow(KFocusFlowLockLeft)) != 0;
}

CFocusLayout::CFocusLayout(const CFocusLayout& aOther) : CBase(), iWord0(aOther.iWord0), iWord1(aOther.iWord1) {
    for (CFocusControl* control : const_cast<CFocusLayout&>(aOther).iControls) {
        CFocusControl* copy = new CFocusControl(*control);
        if (!copy) break;
        if (iControls.Append(copy) != KErrNone) {
            delete copy;
            break;
        }
    }
}

int32_t CFocusBinaryAPI::ReadBytes(const uint8_t* aBytes, size_t aLength) {
    const int32_t result = DoRead(aBytes, aLength);
    if (!result) iLayouts.Reset();
    return result;
}

int32_t CFocusBinaryAPI::DoRead(const uint8_t* aBytes, size_t aLength) {
    TCursor in(aBytes, aLength);
    const uint8_t* header = in.Take(KHeaderSize);
    if (!header) return 0;
    std::memcpy(iHeader, header, KHeaderSize);
    if (!in.Seek(Le32(header + 8))) return 0;
    const uint8_t* table = in.Take(KTableHeaderSize);
    if (!table) return 0;
    std::memcpy(iTableHeader, table, KTableHeaderSize);
    const int32_t layouts = table[2];
    if (layouts > KFocusMaxLayouts) return 0;
    iLayouts.Reset();
    if (iLayouts.Reserve(layouts) != KErrNone) return 0;
    for (int32_t i = 0; i < layouts; ++i) {
        const uint8_t* record = in.Take(KLayoutRecordSize);
        if (!record) return 0;
        CFocusLayout* layout = new CFocusLayout(Le32(record), Le32(record + 4));
        if (!layout) return 0;
        iLayouts.Append(layout);
    }
    for (CFocusLayout* layout : iLayouts) {
        if (!in.Seek(layout->ControlOffset())) return 0;
        for (int32_t c = 0; c < layout->ControlCount(); ++c) {
            const uint8_t* record = in.Take(KControlRecordSize);
            if (!record) return 0;
            CFocusControl* control = new CFocusControl();
            if (!control) return 0;
            std::memcpy(control->iRecord, record, 8);
            control->iWord = Le32(record + 8);
            if (layout->Controls().Append(control) != KErrNone) {
                delete control;
                return 0;
            }
        }
    }
    // The property headers follow the last layout's control records.
    for (CFocusLayout* layout : iLayouts)
        for (CFocusControl* control : layout->Controls())
            for (int32_t p = 0; p < control->PropertyCount(); ++p) {
                const uint8_t* h = in.Take(KPropertyHeaderSize);
                if (!h) return 0;
                CFocusProperty* property = new CFocusProperty(h[0], h[1]);
                if (!property) return 0;
                std::memcpy(property->iKept, h + 2, 6);
                if (control->Properties().Append(property) != KErrNone) {
                    delete property;
                    return 0;
                }
            }
    for (CFocusLayout* layout : iLayouts)
        for (CFocusControl* control : layout->Controls())
            for (CFocusProperty* property : control->Properties()) {
                const uint8_t* bytes = in.Take(property->iLength);
                if (!bytes) return 0;
                // A number wider than 32 bits is no value of ours.
                const uint32_t type = CFocusProperty::TypeOfCode(property->iCode);
                if (type != EFocusText && type != EFocusNone && property->iLength > KMaxNumericLength) return 0;
                property->Decode(property->iCode, property->iLength, bytes);
            }
    return 1;
}

int32_t CFocusBinaryAPI::Read(const char* aPath) {
    std::FILE* file = std::fopen(aPath, "rb");
    if (!file) return 0;
    std::vector<uint8_t> bytes;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
    if (size < 0 || size > KMaxTemplateFile || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return 0;
    }
    bytes.resize(size_t(size));
    const bool read = size == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read) return 0;
    return ReadBytes(bytes.data(), bytes.size());
}

std::vector<char> FocusTemplatePath(uint16_t aNumber) {
    char name[32];
    std::snprintf(name, sizeof name, "Template%d.fba", int(aNumber));
    Tbuf<32> file;
    file.CopyZ(name);
    Tbuf<512> resolved;
    CFileManager::ResolveFile(KKindFocus, file, &resolved);
    const TOsPath path(resolved);
    const char* text = path.Get();
    return std::vector<char>(text, text + std::strlen(text) + 1);
}

} // namespace reflection::focus
