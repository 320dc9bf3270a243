#include "services/xmsg/XMsgArgument.h"

#include <cstring>
#include <initializer_list>

#include "services/common/OnlineCodes.h"
#include "services/xmsg/DecimalField.h"

namespace {

constexpr int32_t KStringWidth = 6;
constexpr int32_t KContentWidth = 8;
constexpr int32_t KIntegerWidth = 12;
constexpr int32_t KReadChunk = 65536;

bool IsListType(int32_t aType) {
    return aType == TXMsgArgument::EStringList || aType == TXMsgArgument::ELocation;
}

bool IsStringType(int32_t aType) {
    return aType == TXMsgArgument::EString || aType == TXMsgArgument::EXml || aType == TXMsgArgument::EMime;
}

// The piece number aIndex of aData split at aSeparator (empty past the end).
Tptr Piece(const uint8_t* aData, int32_t aLength, uint8_t aSeparator, int32_t aIndex) {
    if (aIndex < 0 || aLength <= 0) return Tptr();
    int32_t start = 0;
    for (int32_t n = 0; n < aIndex; ++n) {
        const void* hit = std::memchr(aData + start, aSeparator, size_t(aLength - start));
        if (!hit) return Tptr();
        start = int32_t(static_cast<const uint8_t*>(hit) - aData) + 1;
    }
    const void* end = std::memchr(aData + start, aSeparator, size_t(aLength - start));
    const int32_t stop = end ? int32_t(static_cast<const uint8_t*>(end) - aData) : aLength;
    return Tptr(aData + start, stop - start);
}

} // namespace

int32_t TXMsgArgument::DataOffset() const {
    switch (iType) {
    case EBoolean: case EInteger: return 1;
    case EString: case EXml: case EMime: return 1 + KStringWidth;
    case EStringList: case ELocation: return 2 + KStringWidth;
    case ETable: return 3 + KStringWidth;
    case EBuffer: return 1 + KContentWidth;
    default: return 1;
    }
}

int32_t TXMsgArgument::LengthFieldWidth() const { return iType == EBuffer ? KContentWidth : KStringWidth; }

bool TXMsgArgument::EndsInSeparator() const {
    if ((!IsListType(iType) && iType != ETable) || iWire.Length() <= DataOffset()) return false;
    const uint8_t last = iWire[iWire.Length() - 1];
    if (IsListType(iType)) return last == iWire[1];
    return last == iWire[1] || last == iWire[2];
}

int32_t TXMsgArgument::Length() const {
    if (iWire.Length() == 0) return 0;
    switch (iType) {
    case EBuffer: return 1 + KContentWidth + iContent.Length();
    case EMime: return iWire.Length() + KContentWidth + iContent.Length();
    default: return iWire.Length() - (EndsInSeparator() ? 1 : 0);
    }
}

void TXMsgArgument::Recount() {
    iItems = iRows = iColumns = 0;
    iRowIndex = -1;
    const Tptr data = Data();
    const uint8_t* p = data.Ptr();
    const int32_t n = data.ByteLength();
    if (IsListType(iType)) {
        if (n > 0) {
            iItems = 1;
            for (int32_t i = 0; i < n; ++i) iItems += p[i] == iWire[1];
        }
    } else if (iType == ETable && n > 0) {
        const uint8_t column = iWire[1], row = iWire[2];
        iRows = 1;
        int32_t cells = 1;
        for (int32_t i = 0; i < n; ++i) {
            if (p[i] == row) {
                if (cells > iColumns) iColumns = cells;
                cells = 1;
                ++iRows;
            } else if (p[i] == column) {
                ++cells;
            }
        }
        if (cells > iColumns) iColumns = cells;
    }
}

void TXMsgArgument::Clear() {
    iWire.Clear();
    iContent.Clear();
    iItems = iRows = iColumns = 0;
    iRowIndex = -1;
}

// ---- readers ------------------------------------------------------------------

bool TXMsgArgument::GetBool() const { return iWire.Length() >= 2 && iWire[1] == '1'; }

int32_t TXMsgArgument::GetInt() const {
    if (iType != EInteger || iWire.Length() < 1 + KIntegerWidth) return 0;
    int32_t value = 0;
    return ReadDecimalField(iWire.Data() + 1, KIntegerWidth, value) ? value : 0;
}

Tptr TXMsgArgument::String() const {
    if (!IsStringType(iType) || iWire.Length() <= 1 + KStringWidth) return Tptr();
    return Tptr(iWire.Data() + 1 + KStringWidth, iWire.Length() - 1 - KStringWidth);
}

Tptr TXMsgArgument::Data() const {
    if (iWire.Length() <= DataOffset()) return Tptr();
    return Tptr(iWire.Data() + DataOffset(), iWire.Length() - DataOffset());
}

Tptr TXMsgArgument::Item(int32_t aIndex) const {
    if (!IsListType(iType)) return Tptr();
    const Tptr data = Data();
    return Piece(data.Ptr(), data.ByteLength(), iWire[1], aIndex);
}

void TXMsgArgument::GetLocation(int32_t& aX, int32_t& aY) const {
    Tbuf<16> x(Item(0)), y(Item(1));
    aX = x.ToInt();
    aY = y.ToInt();
}

Tptr TXMsgArgument::TableCell(int32_t aRow, int32_t aColumn) {
    if (iType != ETable || aRow < 0 || aColumn < 0 || aRow >= iRows) return Tptr();
    const Tptr data = Data();
    if (aRow != iRowIndex) {
        const Tptr row = Piece(data.Ptr(), data.ByteLength(), iWire[2], aRow);
        iRowIndex = aRow;
        iRowStart = row.ByteLength() ? int32_t(row.Ptr() - data.Ptr()) : 0;
        iRowLength = row.ByteLength();
    }
    return Piece(data.Ptr() + iRowStart, iRowLength, iWire[1], aColumn);
}

void TXMsgArgument::GetTableCell(Tdes& aOut, int32_t aRow, int32_t aColumn) {
    const Tptr cell = TableCell(aRow, aColumn);
    aOut.CopyBytes(cell.Ptr(), cell.ByteLength());
}

void TXMsgArgument::BeginRows() {
    iNextRowStart = 0;
    iRowIndex = -1;
    iRowLength = 0;
    iCellPosition = 0;
}

int32_t TXMsgArgument::NextRow(Tdes& aOut) {
    aOut.SetLength(0);
    const Tptr data = Data();
    if (iType != ETable || iNextRowStart >= data.ByteLength()) return 0;
    const uint8_t* p = data.Ptr();
    const void* end = std::memchr(p + iNextRowStart, iWire[2], size_t(data.ByteLength() - iNextRowStart));
    const int32_t stop = end ? int32_t(static_cast<const uint8_t*>(end) - p) : data.ByteLength();
    iRowStart = iNextRowStart;
    iRowLength = stop - iNextRowStart;
    iRowIndex = iRowIndex < 0 ? 0 : iRowIndex + 1;
    iCellPosition = 0;
    iNextRowStart = stop + 1;
    aOut.CopyBytes(p + iRowStart, iRowLength);
    return iRowLength;
}

int32_t TXMsgArgument::NextCell(Tdes& aOut) {
    aOut.SetLength(0);
    if (iType != ETable || iRowIndex < 0 || iCellPosition > iRowLength) return 0;
    const uint8_t* row = Data().Ptr() + iRowStart;
    const void* end = std::memchr(row + iCellPosition, iWire[1], size_t(iRowLength - iCellPosition));
    const int32_t stop = end ? int32_t(static_cast<const uint8_t*>(end) - row) : iRowLength;
    aOut.CopyBytes(row + iCellPosition, stop - iCellPosition);
    iCellPosition = stop + 1;
    return aOut.ByteLength();
}

// ---- writers ------------------------------------------------------------------

int32_t TXMsgArgument::SetBool(int32_t aValue) {
    if (iType != EBoolean) iType = EBoolean;
    iContent.Clear();
    iWire.Clear();
    const uint8_t wire[2] = {'0', uint8_t(aValue >= '0' && aValue <= 255 ? aValue : aValue ? '1' : '0')};
    if (!iWire.Append(wire, 2)) return KErrNoMemory;
    Recount();
    return KErrNone;
}

int32_t TXMsgArgument::SetInt(int32_t aValue) {
    iType = EInteger;
    Clear();
    if (!iWire.AppendByte('1') || AppendDecimalField(iWire, aValue, KIntegerWidth) != 1) {
        iWire.Clear();
        return KErrNoMemory;
    }
    return KErrNone;
}

int32_t TXMsgArgument::SetString(const void* aBytes, int32_t aLength) {
    if (aLength < 0 || aLength > KMaxString) return KErrMalformed;
    if (!IsStringType(iType)) {
        iType = EString;
        iContent.Clear();
    }
    iWire.Clear();
    if (!iWire.Reserve(1 + KStringWidth + aLength)) return KErrNoMemory;
    iWire.AppendByte(uint8_t('0' + iType));
    AppendDecimalField(iWire, aLength, KStringWidth);
    iWire.Append(aBytes, aLength);
    Recount();
    return KErrNone;
}

int32_t TXMsgArgument::SetString(const char* aText) {
    return SetString(aText, aText ? int32_t(std::strlen(aText)) : 0);
}

int32_t TXMsgArgument::SetContent(const void* aBytes, int32_t aLength) {
    if (aLength < 0 || aLength > KMaxContent) return KErrMalformed;
    if (iType != EMime && iType != EBuffer) {
        iType = EBuffer;
        iWire.Clear();
    }
    if (iWire.Length() == 0) {
        const int32_t rc = iType == EMime ? SetString("", 0) : KErrNone;
        if (rc != KErrNone) return rc;
        if (iType == EBuffer && (!iWire.AppendByte('7') || AppendDecimalField(iWire, 0, KContentWidth) != 1)) {
            iWire.Clear();
            return KErrNoMemory;
        }
    }
    TByteBuffer content;
    if (!content.Append(aBytes, aLength)) return KErrNoMemory;
    iContent = static_cast<TByteBuffer&&>(content);
    if (iType == EBuffer) WriteDecimalField(iWire.Data() + 1, aLength, KContentWidth);
    return KErrNone;
}

int32_t TXMsgArgument::BeginTable(uint8_t aColumnSeparator, uint8_t aRowSeparator) {
    iType = ETable;
    Clear();
    const uint8_t head[3] = {'4', aColumnSeparator, aRowSeparator};
    if (!iWire.Append(head, 3) || AppendDecimalField(iWire, 0, KStringWidth) != 1) {
        iWire.Clear();
        return KErrNoMemory;
    }
    return KErrNone;
}

int32_t TXMsgArgument::BeginList(uint8_t aSeparator) {
    if (!IsListType(iType)) iType = EStringList;
    const int32_t type = iType;
    Clear();
    iType = type;
    const uint8_t head[2] = {uint8_t('0' + iType), aSeparator};
    if (!iWire.Append(head, 2) || AppendDecimalField(iWire, 0, KStringWidth) != 1) {
        iWire.Clear();
        return KErrNoMemory;
    }
    return KErrNone;
}

int32_t TXMsgArgument::AppendData(const void* aBytes, int32_t aLength, uint8_t aSeparator) {
    if (aLength < 0) return KErrMalformed;
    const uint8_t* bytes = static_cast<const uint8_t*>(aBytes);
    // A piece holding a separator would read back as several.
    for (int32_t i = 0; i < aLength; ++i) {
        if (bytes[i] == iWire[1] || (iType == ETable && bytes[i] == iWire[2])) return KErrMalformed;
    }
    const int32_t length = iWire.Length() - DataOffset() + aLength + 1;
    if (length > KMaxString) return KErrMalformed;
    if (!iWire.Reserve(iWire.Length() + aLength + 1)) return KErrNoMemory;
    iWire.Append(aBytes, aLength);
    iWire.AppendByte(aSeparator);
    WriteDecimalField(iWire.Data() + DataOffset() - KStringWidth, length, KStringWidth);
    Recount();
    return KErrNone;
}

int32_t TXMsgArgument::AppendCell(const void* aBytes, int32_t aLength) {
    if (iType != ETable || iWire.Length() < DataOffset()) return KErrMalformed;
    return AppendData(aBytes, aLength, iWire[1]);
}

int32_t TXMsgArgument::AppendCell(const char* aText) {
    return AppendCell(aText, aText ? int32_t(std::strlen(aText)) : 0);
}

void TXMsgArgument::EndRow() {
    if (iType != ETable || iWire.Length() <= DataOffset()) return;
    if (iWire[iWire.Length() - 1] == iWire[1]) {
        const uint8_t row = iWire[2];
        iWire.Overwrite(iWire.Length() - 1, &row, 1);
        Recount();
    }
}

int32_t TXMsgArgument::AppendItem(const void* aBytes, int32_t aLength) {
    if (!IsListType(iType) || iWire.Length() < DataOffset()) return KErrMalformed;
    return AppendData(aBytes, aLength, iWire[1]);
}

int32_t TXMsgArgument::SetLocation(int32_t aX, int32_t aY) {
    iType = ELocation;
    int32_t rc = BeginList(',');
    Tbuf<16> text;
    for (int32_t value : {aX, aY}) {
        if (rc != KErrNone) break;
        text.Num(value);
        rc = AppendItem(text.Ptr(), text.ByteLength());
    }
    return rc;
}

// ---- the wire form --------------------------------------------------------------

int32_t TXMsgArgument::Serialize(TByteBuffer& aOut) const {
    if (iWire.Length() == 0) return KErrNoWireText;
    const int32_t length = Length();
    if (!aOut.Reserve(aOut.Length() + length)) return KErrNoMemory;
    const int32_t start = aOut.Length();
    if (iType == EBuffer) {
        aOut.AppendByte('7');
        AppendDecimalField(aOut, iContent.Length(), KContentWidth);
        aOut.Append(iContent.Data(), iContent.Length());
        return length;
    }
    const bool dropLast = EndsInSeparator();
    aOut.Append(iWire.Data(), iWire.Length() - (dropLast ? 1 : 0));
    if (dropLast) {
        uint8_t field[KStringWidth];
        WriteDecimalField(field, iWire.Length() - 1 - DataOffset(), KStringWidth);
        aOut.Overwrite(start + DataOffset() - KStringWidth, field, KStringWidth);
    }
    if (iType == EMime) {
        AppendDecimalField(aOut, iContent.Length(), KContentWidth);
        aOut.Append(iContent.Data(), iContent.Length());
    }
    return length;
}

int32_t TXMsgArgument::ReadData(MSource& aSource, int32_t aLength, TByteBuffer& aOut) {
    // Read in pieces, so that a length beyond what the source holds fails
    // when the bytes run out instead of asking for the memory at once.
    int32_t left = aLength;
    while (left > 0) {
        const int32_t piece = left < KReadChunk ? left : KReadChunk;
        if (!aOut.Reserve(aOut.Length() + piece)) return KErrNoMemory;
        const int32_t at = aOut.Length();
        aOut.AppendFill(0, piece);
        if (!ReadExactly(aSource, aOut.Data() + at, piece)) return KErrMalformed;
        left -= piece;
    }
    return KErrNone;
}

int32_t TXMsgArgument::Parse(MSource& aSource) {
    Clear();
    iType = EUnset;
    uint8_t digit;
    if (!ReadExactly(aSource, &digit, 1) || digit < '0' || digit > '8') return KErrMalformed;
    const int32_t type = digit - '0';
    // The header: type digit, separators, the length field.
    int32_t head = 0, width = 0;
    switch (type) {
    case EBoolean: head = 2; break;
    case EInteger: head = 1 + KIntegerWidth; break;
    case EString: case EXml: case EMime: head = 1 + KStringWidth; width = KStringWidth; break;
    case EStringList: case ELocation: head = 2 + KStringWidth; width = KStringWidth; break;
    case ETable: head = 3 + KStringWidth; width = KStringWidth; break;
    case EBuffer: head = 1 + KContentWidth; width = KContentWidth; break;
    }
    TByteBuffer wire;
    if (!wire.Reserve(head)) return KErrNoMemory;
    wire.AppendByte(digit);
    wire.AppendFill(0, head - 1);
    if (!ReadExactly(aSource, wire.Data() + 1, head - 1)) return KErrMalformed;
    int32_t consumed = head;
    int32_t value = 0;
    if (type == EInteger && !ReadDecimalField(wire.Data() + 1, KIntegerWidth, value)) return KErrMalformed;
    TByteBuffer content;
    if (width) {
        int32_t length = 0;
        if (!ReadDecimalField(wire.Data() + head - width, width, length) || length < 0) return KErrMalformed;
        int32_t rc = ReadData(aSource, length, type == EBuffer ? content : wire);
        if (rc != KErrNone) return rc;
        consumed += length;
        if (type == EMime) {
            uint8_t field[KContentWidth];
            if (!ReadExactly(aSource, field, KContentWidth)) return KErrMalformed;
            int32_t contentLength = 0;
            if (!ReadDecimalField(field, KContentWidth, contentLength) || contentLength < 0) return KErrMalformed;
            rc = ReadData(aSource, contentLength, content);
            if (rc != KErrNone) return rc;
            consumed += KContentWidth + contentLength;
        }
    }
    iType = type;
    iWire = static_cast<TByteBuffer&&>(wire);
    iContent = static_cast<TByteBuffer&&>(content);
    // A buffer keeps its header with the length as written here.
    if (type == EBuffer) WriteDecimalField(iWire.Data() + 1, iContent.Length(), KContentWidth);
    Recount();
    return consumed;
}

int32_t TXMsgArgument::CopyFrom(const TXMsgArgument& aOther) {
    TByteBuffer wire;
    const int32_t length = aOther.Serialize(wire);
    if (length < 0) return length;
    CBufSource source(wire.Data(), wire.Length());
    const int32_t rc = Parse(source);
    return rc < 0 ? rc : KErrNone;
}
