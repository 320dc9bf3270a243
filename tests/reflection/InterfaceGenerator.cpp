#include "InterfaceGenerator.h"

#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "reflection/core/WireFormat.h"
#include "reflection/interfaces/Marshal.h"
#include "reflection/interfaces/MethodTable.h"

using namespace reflection;

namespace reflection_test {

namespace {

// The records of the interfaces: their names, their types in the table's
// notation and the names of their members in layout order. A variant field
// of a record is laid out in place: its kind, then the fields of every kind
// (a name used by several kinds is one member). "name:type" holds a member in
// another type than its wire kind; "name:held" a short text held as its
// length byte and bytes.
struct TRecordName {
    const char* iName;
    const char* iSignature;
    const char* iMembers;
    uint16_t iOnly;  // 0, or the one interface the record belongs to
};

const TRecordName KRecords[] = {
    {"TRouteOption", "{u16 u32}", "iOption iValue", 0},
    {"TRouteSummary", "{u32 u32 u32 u32 u32 u32 [u32] [{u16 u32}]}",
     "iLength iTime iSecondTime iAllFlags iFirstFlags iLastFlags iViaFlags iOptions", 0},
    {"TRouteExtra", "{u16 u32 u32 u32}", "iField1 iField2 iField3 iField4", 0},
    {"TRouteLocations", "{u32 u32 [u32]}", "iDeparture iDestination iVia", 0},
    {"TRouteItem", "<1: u32 u32 text text u32 | 2: u32 text>",
     "iKind:int32_t iValue1 iValue2 iText1 iText2 iValue3 iValue1 iText1", 0},
    {"TManoeuvreStep", "{u8 u8}", "iFirst iSecond", 0},
    {"TRouteInstruction", "{u32 u32 u8 [{u8 u8}] text text text}",
     "iDistance iTime iRightHand iManoeuvre iRoadNumber iRoadDescription iSignpost", 0},
    {"TWgs84Position", "{i32 i32}", "iLatitude iLongitude", 0},
    {"TLocationAddress", "{text text text text <1: text | 2: text>}",
     "iCountry iCity iThird iStreet iKind:int32_t iDetail iDetail", 0},
    {"TLocationValue", "{u32 u16}", "iLocation iValue", 0},
    {"TSearchArea", "{u32 <1: u32>}", "iRange iCentre:int32_t iLocation", 0},
    {"TLocationDetails", "{?u32 text text}", "iNumber iName iSecondLine", 0},
    {"TSettingsValue", "<1: bool | 2: i32 | 3: stext>", "iType:int32_t iValue:int32_t iValue:int32_t iText:held", 40},
    {"TSettingValue", "<1: bool | 2: i32 | 3: stext>", "iType:int32_t iValue:int32_t iValue:int32_t iText", 0},
    {"TAttribute", "{text text}", "iName iValue", 0},
    {"THidUsage", "{u8 <0: u16 | 1: u16 | 2: u16 u16 u16>}",
     "iUsage iKind:int32_t iValue1 iValue1 iValue1 iValue2 iValue3", 0},
    {"THidDevice", "{u8 ?text [{u8 <0: u16 | 1: u16 | 2: u16 u16 u16>}]}", "iDevice iName iUsages", 0},
    {"THidReport", "{u8 u8 <0: [u16]6 u8 | 1: u8 u8 u8 i8 i8 | 2: u8 u16 u16>}",
     "iDevice iReport iKind:int32_t iKeys iModifiers iButtons iByte2 iByte3 iDx iDy iState iX iY", 0},
    {"TSensorEntry", "{u16 u16 u16 u8}", "iSensor iValue1 iValue2 iFlags", 0},
    {"TSensorSample", "{u64 [i16]}", "iTime iValues", 0},
    {"TFocusValue", "<1: bool | 2: i8 | 3: u8 | 4: i16 | 5: u16 | 6: i32 | 7: u32 | 8: text>",
     "iType:int32_t iValue:int32_t iValue:int32_t iValue:int32_t iValue:int32_t iValue:int32_t iValue:int32_t "
     "iValue:int32_t iText",
     0},
};

[[noreturn]] void Fail(const std::string& aWhy) { throw std::runtime_error(aWhy); }

std::string Canon(const TType& aType) {
    switch (aType.iKind) {
    case EUint8: return "u8";
    case EUint16: return "u16";
    case EUint32: return "u32";
    case EUint64: return "u64";
    case EInt8: return "i8";
    case EInt16: return "i16";
    case EInt32: return "i32";
    case EBool: return "bool";
    case EText: return "text";
    case EShortText: return "stext";
    case ELongText: return "ltext";
    case EByteArray: return "b" + std::to_string(aType.iSize);
    case EList: return "[" + Canon(aType.iItems[0]) + "]" + (aType.iSize != KMaxListEntries8 ? std::to_string(aType.iSize) : "");
    case EOptional: return "?" + Canon(aType.iItems[0]);
    case ERecord: {
        std::string out = "{";
        for (const TType& item : aType.iItems) out += Canon(item) + " ";
        return out + "}";
    }
    case EVariant: {
        std::string out = "<";
        for (const auto& [kind, fields] : aType.iCases) {
            out += std::to_string(kind) + ":";
            for (const TType& item : fields) out += " " + Canon(item);
            out += "|";
        }
        return out + ">";
    }
    }
    return "?";
}

bool IsText(const TType& aType) { return aType.iKind == EText || aType.iKind == ELongText || aType.iKind == EShortText; }
bool IsNamed(const TType& aType) { return aType.iKind == ERecord || aType.iKind == EVariant; }

std::string Number(uint32_t aValue) { return std::to_string(aValue); }

struct TSlot {
    std::string iMember;
    TType iType;
    std::string iHeld;  // "", a type, or "held"
};
struct TField {
    bool iVariant = false;
    TSlot iSlot;  // the field, or the variant's kind
    std::vector<std::pair<uint8_t, std::vector<TSlot>>> iCases;
};
struct TRecord {
    std::string iName;
    std::string iCanon;
    uint16_t iOnly;
    TType iType;
    std::vector<TField> iFields;  // a variant record: one variant field
    std::vector<std::pair<std::string, std::string>> iMembers;  // name, C++ type, in layout order
};

class CGenerator {
public:
    CGenerator() {
        for (const TRecordName& name : KRecords) AddRecord(name);
    }

    TGeneratedInterfaces Generate() {
        TGeneratedInterfaces out;
        out.iHeader = Header();
        out.iSource = Source();
        return out;
    }

private:
    const TRecord* Find(const TType& aType) const {
        const std::string canon = Canon(aType);
        const TRecord* general = nullptr;
        for (const TRecord& record : iRecords) {
            if (record.iCanon != canon) continue;
            if (record.iOnly == iInterface) return &record;
            if (record.iOnly == 0) general = &record;
        }
        if (!general) Fail("no record name for " + canon);
        return general;
    }

    std::string CType(const TType& aType) const {
        switch (aType.iKind) {
        case EUint8: return "uint8_t";
        case EUint16: return "uint16_t";
        case EUint32: return "uint32_t";
        case EUint64: return "uint64_t";
        case EInt8: return "int8_t";
        case EInt16: return "int16_t";
        case EInt32: return "int32_t";
        case EBool: return "bool";
        case EText: case EShortText: case ELongText: return "const char*";
        case EByteArray: return "const uint8_t*";
        case EList: return "TList<" + CType(aType.iItems[0]) + ">";
        case EOptional: return IsText(aType.iItems[0]) ? "const char*" : "const " + CType(aType.iItems[0]) + "*";
        case ERecord: case EVariant: return Find(aType)->iName;
        }
        return "?";
    }

    void AddRecord(const TRecordName& aName) {
        TRecord record;
        record.iName = aName.iName;
        record.iOnly = aName.iOnly;
        std::vector<TType> types = ParseSignature(aName.iSignature);
        if (types.size() != 1 || !IsNamed(types[0])) Fail(std::string("not a record: ") + aName.iSignature);
        record.iType = types[0];
        record.iCanon = Canon(record.iType);
        iInterface = aName.iOnly;
        std::vector<std::pair<std::string, std::string>> names;
        std::istringstream words(aName.iMembers);
        for (std::string word; words >> word;) {
            const size_t colon = word.find(':');
            names.emplace_back(word.substr(0, colon), colon == std::string::npos ? "" : word.substr(colon + 1));
        }
        size_t next = 0;
        auto take = [&](const TType& aType) {
            if (next >= names.size()) Fail(record.iName + ": too few member names");
            TSlot slot{names[next].first, aType, names[next].second};
            ++next;
            std::string type = slot.iHeld == "held" ? "uint8_t[256]" : slot.iHeld.empty() ? CType(aType) : slot.iHeld;
            bool known = false;
            for (const auto& member : record.iMembers)
                if (member.first == slot.iMember) {
                    if (member.second != type) Fail(record.iName + ": " + slot.iMember + " held in two types");
                    known = true;
                }
            if (!known) record.iMembers.emplace_back(slot.iMember, type);
            return slot;
        };
        auto variant = [&](const TType& aType) {
            TField field;
            field.iVariant = true;
            TType kind;
            kind.iKind = EUint8;
            field.iSlot = take(kind);
            for (const auto& [number, types] : aType.iCases) {
                std::vector<TSlot> slots;
                for (const TType& type : types) {
                    if (IsNamed(type)) Fail(record.iName + ": a record inside a variant");
                    slots.push_back(take(type));
                }
                field.iCases.emplace_back(number, slots);
            }
            return field;
        };
        if (record.iType.iKind == EVariant) {
            record.iFields.push_back(variant(record.iType));
        } else {
            for (const TType& type : record.iType.iItems) {
                if (type.iKind == EVariant) {
                    record.iFields.push_back(variant(type));
                } else {
                    TField field;
                    field.iSlot = take(type);
                    record.iFields.push_back(field);
                }
            }
        }
        if (next != names.size()) Fail(record.iName + ": too many member names");
        iRecords.push_back(record);
        iInterface = 0;
    }

    // --- typed value to coded value

    std::string ValueExpr(const TType& aType, const std::string& aExpr, const std::string& aHeld, int aDepth) const {
        const std::string item = "aItem" + Number(uint32_t(aDepth));
        switch (aType.iKind) {
        case EText: case ELongText: return "TextValue(" + aExpr + ")";
        case EShortText: return aHeld == "held" ? "ShortTextValue(" + aExpr + ")" : "TextValue(" + aExpr + ")";
        case EByteArray: return "BytesValue(" + aExpr + ", " + Number(aType.iSize) + ")";
        case EList:
            return "ListValue(" + aExpr + ", [&](const " + CType(aType.iItems[0]) + "& " + item + ") { return " +
                   ValueExpr(aType.iItems[0], item, "", aDepth + 1) + "; })";
        case EOptional:
            if (IsText(aType.iItems[0])) return "OptionalText(" + aExpr + ")";
            return "OptionalValue(" + aExpr + ", [&](const " + CType(aType.iItems[0]) + "& " + item + ") { return " +
                   ValueExpr(aType.iItems[0], item, "", aDepth + 1) + "; })";
        case ERecord: case EVariant: return "ToValue(" + aExpr + ")";
        default: return "IntValue(" + aExpr + ")";
        }
    }

    // --- coded value to typed value: one statement

    std::string Assign(const std::string& aTarget, const TType& aType, const std::string& aValue, const std::string& aHeld,
                       int aDepth) const {
        const std::string value = "aValue" + Number(uint32_t(aDepth));
        const std::string out = "aOut" + Number(uint32_t(aDepth));
        const std::string lambda = "[&](const TValue& " + value + ", ";
        switch (aType.iKind) {
        case EText: case ELongText: return aTarget + " = TextOf(" + aValue + ");";
        case EShortText:
            return aHeld == "held" ? "ShortTextOf(" + aValue + ", " + aTarget + ");" : aTarget + " = TextOf(" + aValue + ");";
        case EByteArray: return aTarget + " = BytesOf(" + aValue + ");";
        case EList: {
            const std::string element = CType(aType.iItems[0]);
            return aTarget + " = ListOf<" + element + ">(" + aValue + ", aStore, " + lambda + element + "& " + out + ") { " +
                   Assign(out, aType.iItems[0], value, "", aDepth + 1) + " });";
        }
        case EOptional: {
            if (IsText(aType.iItems[0])) return aTarget + " = OptionalTextOf(" + aValue + ");";
            const std::string element = CType(aType.iItems[0]);
            return aTarget + " = OptionalOf<" + element + ">(" + aValue + ", aStore, " + lambda + element + "& " + out +
                   ") { " + Assign(out, aType.iItems[0], value, "", aDepth + 1) + " });";
        }
        case ERecord: case EVariant: return "FromValue(" + aValue + ", " + aTarget + ", aStore);";
        default: {
            const std::string held = aHeld.empty() ? CType(aType) : aHeld;
            return aTarget + " = IntOf<" + held + ">(" + aValue + ");";
        }
        }
    }

    std::string VariantToValue(const TField& aField) const {
        std::string out = "[&]() -> TValue {\n        switch (uint8_t(aRecord." + aField.iSlot.iMember + ")) {\n";
        for (const auto& [number, slots] : aField.iCases) {
            out += "        case " + Number(number) + ": return TValue::Variant(" + Number(number) + ", {";
            for (size_t i = 0; i < slots.size(); ++i)
                out += (i ? ", " : "") + ValueExpr(slots[i].iType, "aRecord." + slots[i].iMember, slots[i].iHeld, 1);
            out += "});\n";
        }
        out += "        default: return TValue::Variant(uint8_t(aRecord." + aField.iSlot.iMember + "), {});\n        }\n    }()";
        return out;
    }

    std::string VariantFromValue(const TField& aField, const std::string& aValue) const {
        std::string out = "    aRecord." + aField.iSlot.iMember + " = int32_t(" + aValue + ".iInt);\n";
        out += "    switch (uint8_t(aRecord." + aField.iSlot.iMember + ")) {\n";
        for (const auto& [number, slots] : aField.iCases) {
            out += "    case " + Number(number) + ":\n";
            for (size_t i = 0; i < slots.size(); ++i)
                out += "        " +
                       Assign("aRecord." + slots[i].iMember, slots[i].iType, aValue + ".iItems[" + Number(uint32_t(i)) + "]",
                              slots[i].iHeld, 1) +
                       "\n";
            out += "        break;\n";
        }
        out += "    default: break;\n    }\n";
        return out;
    }

    std::string RecordCode(const TRecord& aRecord) {
        iInterface = aRecord.iOnly;
        std::string out = "TValue ToValue(const " + aRecord.iName + "& aRecord) {\n";
        if (aRecord.iType.iKind == EVariant) {
            out += "    return " + VariantToValue(aRecord.iFields[0]) + ";\n}\n\n";
        } else {
            out += "    return TValue::Record({\n";
            for (const TField& field : aRecord.iFields)
                out += "        " +
                       (field.iVariant ? VariantToValue(field)
                                       : ValueExpr(field.iSlot.iType, "aRecord." + field.iSlot.iMember, field.iSlot.iHeld, 1)) +
                       ",\n";
            out += "    });\n}\n\n";
        }
        out += "void FromValue(const TValue& aValue, " + aRecord.iName + "& aRecord, CDecodeStore& aStore) {\n";
        if (aRecord.iType.iKind == EVariant) {
            out += VariantFromValue(aRecord.iFields[0], "aValue");
        } else {
            out += "    if (aValue.iItems.size() != " + Number(uint32_t(aRecord.iFields.size())) + ") return;\n";
            for (size_t i = 0; i < aRecord.iFields.size(); ++i) {
                const TField& field = aRecord.iFields[i];
                const std::string value = "aValue.iItems[" + Number(uint32_t(i)) + "]";
                if (field.iVariant) out += VariantFromValue(field, value);
                else out += "    " + Assign("aRecord." + field.iSlot.iMember, field.iSlot.iType, value, field.iSlot.iHeld, 1) + "\n";
            }
        }
        out += "    (void)aStore;\n}\n\n";
        iInterface = 0;
        return out;
    }

    // --- the interfaces

    static std::string SideName(int32_t aSide) { return aSide == EFemale ? "Female" : "Male"; }
    std::string ClassName(const TInterfaceRow& aInterface, int32_t aSide) const {
        return std::string("I") + aInterface.iName + SideName(aSide);
    }

    std::vector<const TMethodRow*> Methods(uint16_t aInterface, int32_t aSide) const {
        std::vector<const TMethodRow*> rows;
        for (int32_t i = 0; i < MethodCount(); ++i)
            if (MethodAt(i).iInterface == aInterface && MethodAt(i).iImplementedBy == aSide) rows.push_back(&MethodAt(i));
        return rows;
    }

    std::string ArgumentType(const TType& aType) const {
        return IsNamed(aType) ? "const " + CType(aType) + "*" : CType(aType);
    }

    std::string Parameters(const TInterfaceRow& aInterface, const TMethodRow& aRow, bool aNamed) const {
        const int32_t other = aRow.iImplementedBy == EFemale ? EMale : EFemale;
        std::string out = ClassName(aInterface, other) + "* aCaller";
        const std::vector<TType>& types = ArgumentTypes(aRow);
        for (size_t i = 0; i < types.size(); ++i) {
            out += ", " + ArgumentType(types[i]);
            if (aNamed) out += " aArgument" + Number(uint32_t(i + 1));
        }
        return out;
    }

    std::string InterfaceClass(const TInterfaceRow& aInterface, int32_t aSide) const {
        const std::string name = ClassName(aInterface, aSide);
        const std::string other = ClassName(aInterface, aSide == EFemale ? EMale : EFemale);
        std::string out = "class " + name + " : public IInterfaceSide {\npublic:\n";
        out += "    static constexpr uint16_t KInterface = " + Number(aInterface.iNumber) + ";\n";
        out += "    static constexpr int32_t KRole = E" + SideName(aSide) + ";\n\n";
        out += "    ~" + name + "() override = default;\n";
        out += "    virtual int32_t RegisterPeer(" + other + "* aPeer) = 0;\n";
        out += "    virtual int32_t UnregisterPeer(" + other + "* aPeer) = 0;\n";
        for (const TMethodRow* row : Methods(aInterface.iNumber, aSide)) {
            out += "    // " + Number(row->iNumber) + (row->iSignature[0] ? std::string(": ") + row->iSignature : std::string()) +
                   "\n";
            out += "    virtual int32_t " + std::string(row->iName) + "(" + Parameters(aInterface, *row, false) + ") = 0;\n";
        }
        return out + "};\n\n";
    }

    std::string ProxyName(const TInterfaceRow& aInterface, int32_t aSide) const {
        return std::string("Ci") + aInterface.iName + SideName(aSide) + "Proxy";
    }

    std::string ProxyClass(const TInterfaceRow& aInterface, int32_t aSide) const {
        const std::string name = ProxyName(aInterface, aSide);
        const std::string side = ClassName(aInterface, aSide);
        const std::string other = ClassName(aInterface, aSide == EFemale ? EMale : EFemale);
        std::string out = "class " + name + " : public CInterfaceProxy, public " + side + " {\npublic:\n";
        out += "    " + name + "() : CInterfaceProxy(" + Number(aInterface.iNumber) + ", E" + SideName(aSide) + ") {}\n\n";
        out += "    int32_t RegisterPeer(" + other + "* aPeer) override;\n";
        out += "    int32_t UnregisterPeer(" + other + "* aPeer) override;\n";
        for (const TMethodRow* row : Methods(aInterface.iNumber, aSide))
            out += "    int32_t " + std::string(row->iName) + "(" + Parameters(aInterface, *row, true) + ") override;\n";
        out += "\n    IInterfaceSide* AsSide() override { return static_cast<" + side + "*>(this); }\n";
        out += "    int32_t PairWithLocal(IInterfaceSide* aLocal) override;\n";
        out += "    int32_t UnpairFromLocal(IInterfaceSide* aLocal) override;\n\n";
        out += "protected:\n";
        out += "    int32_t Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) override;\n";
        return out + "};\n\n";
    }

    std::string ProxyCode(const TInterfaceRow& aInterface, int32_t aSide) {
        iInterface = aInterface.iNumber;
        const std::string name = ProxyName(aInterface, aSide);
        const std::string side = ClassName(aInterface, aSide);
        const std::string other = ClassName(aInterface, aSide == EFemale ? EMale : EFemale);
        std::string out;
        if (aSide == EFemale) {
            // Stands for a remote Female: its peer is a local Male, which
            // registers the proxy itself.
            out += "int32_t " + name + "::RegisterPeer(" + other + "* aPeer) {\n    StorePeer(aPeer);\n    return 0;\n}\n\n";
            out += "int32_t " + name + "::UnregisterPeer(" + other + "*) {\n    ForgetPeer();\n    return 0;\n}\n\n";
            out += "int32_t " + name + "::PairWithLocal(IInterfaceSide* aLocal) {\n    return static_cast<" + other +
                   "*>(aLocal)->RegisterPeer(this);\n}\n\n";
            out += "int32_t " + name + "::UnpairFromLocal(IInterfaceSide* aLocal) {\n    return static_cast<" + other +
                   "*>(aLocal)->UnregisterPeer(this);\n}\n\n";
        } else {
            out += "int32_t " + name + "::RegisterPeer(" + other + "* aPeer) {\n    if (StorePeer(aPeer)) aPeer->RegisterPeer(this);\n    return 0;\n}\n\n";
            out += "int32_t " + name + "::UnregisterPeer(" + other + "*) {\n    " + other + "* peer = static_cast<" + other +
                   "*>(PeerSide());\n    if (!peer) return 0;\n    peer->UnregisterPeer(this);\n    ForgetPeer();\n    return 0;\n}\n\n";
            out += "int32_t " + name + "::PairWithLocal(IInterfaceSide* aLocal) {\n    return RegisterPeer(static_cast<" + other +
                   "*>(aLocal));\n}\n\n";
            out += "int32_t " + name + "::UnpairFromLocal(IInterfaceSide* aLocal) {\n    return UnregisterPeer(static_cast<" +
                   other + "*>(aLocal));\n}\n\n";
        }
        for (const TMethodRow* row : Methods(aInterface.iNumber, aSide)) {
            out += "int32_t " + name + "::" + row->iName + "(" + Parameters(aInterface, *row, true) + ") {\n";
            const std::vector<TType>& types = ArgumentTypes(*row);
            std::string values;
            for (size_t i = 0; i < types.size(); ++i) {
                const std::string argument = "aArgument" + Number(uint32_t(i + 1));
                if (IsNamed(types[i])) {
                    out += "    if (!" + argument + ") return KReflectionCoding;\n";
                    values += (i ? ", " : "") + ValueExpr(types[i], "*" + argument, "", 1);
                } else {
                    values += (i ? ", " : "") + ValueExpr(types[i], argument, "", 1);
                }
            }
            out += "    (void)aCaller;\n    return SendNumber(" + Number(row->iNumber) + ", {" + values + "});\n}\n\n";
        }
        out += "int32_t " + name + "::Deliver(const TMethodRow& aMethod, const TArguments& aArguments, CDecodeStore& aStore) {\n";
        const std::vector<const TMethodRow*> delivered = Methods(aInterface.iNumber, aSide == EFemale ? EMale : EFemale);
        if (delivered.empty()) {
            out += "    (void)aMethod;\n    (void)aArguments;\n    (void)aStore;\n    return KReflectionNotSent;\n}\n\n";
            iInterface = 0;
            return out;
        }
        out += "    (void)aStore;\n    " + other + "* peer = static_cast<" + other + "*>(PeerSide());\n";
        out += "    switch (aMethod.iNumber) {\n";
        for (const TMethodRow* row : delivered) {
            const std::vector<TType>& types = ArgumentTypes(*row);
            out += "    case " + Number(row->iNumber) + ": {\n";
            std::string call = "peer->" + std::string(row->iName) + "(this";
            for (size_t i = 0; i < types.size(); ++i) {
                const std::string value = "aArguments[" + Number(uint32_t(i)) + "]";
                const std::string local = "argument" + Number(uint32_t(i + 1));
                if (IsNamed(types[i])) {
                    out += "        const " + CType(types[i]) + "* " + local + " = RecordOf<" + CType(types[i]) + ">(" + value +
                           ", aStore);\n";
                } else {
                    out += "        " + CType(types[i]) + " " + local + ";\n";
                    out += "        " + Assign(local, types[i], value, "", 1) + "\n";
                }
                call += ", " + local;
            }
            out += "        return " + call + ");\n    }\n";
        }
        out += "    default: return KReflectionNotSent;\n    }\n}\n\n";
        iInterface = 0;
        return out;
    }

    std::string Header() {
        std::string out =
            "// Written out from the method table (reflection/interfaces/MethodTable.cpp) by\n"
            "// tests/reflection/InterfaceGenerator.cpp; test ReflectionGenerated checks that\n"
            "// it still matches the table, and NAV_ACCEPT_GOLDEN=1 rewrites it. Do not edit.\n"
            "//\n"
            "// For every interface: the records of its arguments, the two interface\n"
            "// classes I<Name>Female and I<Name>Male (each method's first argument is\n"
            "// the calling object of the other side, then the arguments in wire order;\n"
            "// 0 accepted, anything else a failure that stays local), and the proxies\n"
            "// generated::Ci<Name>FemaleProxy and Ci<Name>MaleProxy that stand for a\n"
            "// remote end. A text is NUL-terminated and never absent; an optional value\n"
            "// is a pointer, null when absent; a list is a count and a pointer; a\n"
            "// received text, list or record lives only until the method returns.\n"
            "#pragma once\n#include <cstdint>\n\n#include \"reflection/interfaces/Proxy.h\"\n\nnamespace reflection {\n\n";
        for (const TRecord& record : iRecords) {
            out += "struct " + record.iName + " {\n";
            for (const auto& [member, type] : record.iMembers) {
                if (type == "uint8_t[256]") {
                    out += "    uint8_t " + member + "[256] = {};  // the length byte, then the bytes\n";
                    continue;
                }
                const bool pointer = type.back() == '*';
                const bool aggregate = type.rfind("TList<", 0) == 0 || type[0] == 'T';
                out += "    " + type + " " + member + (pointer ? " = nullptr" : aggregate ? " = {}" : " = 0") + ";\n";
            }
            out += "};\n";
            out += "TValue ToValue(const " + record.iName + "& aRecord);\n";
            out += "void FromValue(const TValue& aValue, " + record.iName + "& aRecord, CDecodeStore& aStore);\n\n";
        }
        for (int32_t i = 0; i < InterfaceCount(); ++i)
            out += "class I" + std::string(InterfaceAt(i).iName) + "Female;\nclass I" + InterfaceAt(i).iName + "Male;\n";
        out += "\n";
        for (int32_t i = 0; i < InterfaceCount(); ++i) {
            iInterface = InterfaceAt(i).iNumber;
            out += InterfaceClass(InterfaceAt(i), EFemale);
            out += InterfaceClass(InterfaceAt(i), EMale);
        }
        iInterface = 0;
        out += "namespace generated {\n\n";
        for (int32_t i = 0; i < InterfaceCount(); ++i) {
            iInterface = InterfaceAt(i).iNumber;
            out += ProxyClass(InterfaceAt(i), EFemale);
            out += ProxyClass(InterfaceAt(i), EMale);
        }
        iInterface = 0;
        out += "} // namespace generated\n\n";
        out += "// The proxy of the catalogue's interface in that role, or null for an\n// interface outside it.\n";
        out += "CInterfaceProxy* NewProxy(uint16_t aInterface, int32_t aRole);\n\n} // namespace reflection\n";
        return out;
    }

    std::string Source() {
        std::string out = "// Written out from the method table; see Generated.h. Do not edit.\n"
                          "#include \"reflection/interfaces/Generated.h\"\n\nnamespace reflection {\n\n";
        for (const TRecord& record : iRecords) out += RecordCode(record);
        out += "namespace generated {\n\n";
        for (int32_t i = 0; i < InterfaceCount(); ++i) {
            out += ProxyCode(InterfaceAt(i), EFemale);
            out += ProxyCode(InterfaceAt(i), EMale);
        }
        out += "} // namespace generated\n\n";
        out += "CInterfaceProxy* NewProxy(uint16_t aInterface, int32_t aRole) {\n    const bool female = aRole == EFemale;\n";
        out += "    switch (aInterface) {\n";
        for (int32_t i = 0; i < InterfaceCount(); ++i) {
            const TInterfaceRow& row = InterfaceAt(i);
            out += "    case " + Number(row.iNumber) + ":\n        if (female) return new generated::" + ProxyName(row, EFemale) +
                   "();\n        return new generated::" + ProxyName(row, EMale) + "();\n";
        }
        out += "    default: return nullptr;\n    }\n}\n\n} // namespace reflection\n";
        return out;
    }

    std::vector<TRecord> iRecords;
    uint16_t iInterface = 0;  // the interface being written, for its own records
};

} // namespace

TGeneratedInterfaces GenerateInterfaces() { return CGenerator().Generate(); }

} // namespace reflection_test
