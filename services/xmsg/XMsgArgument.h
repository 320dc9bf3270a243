// One typed argument of an XMsg message. It keeps its wire text (type
// digit, header and data) and, for mime and buffer arguments, the content
// block apart; items, rows and columns are counted from the data.
//
//   '0' boolean    one byte, '1' true                        2
//   '1' integer    12-byte decimal field                      13
//   '2' string     6-byte length L, L bytes                   7 + L
//   '3' list       separator, 6-byte length L, L bytes        8 + L
//   '4' table      column and row separators, length, bytes   9 + L
//   '5' mime       6-byte L1, text, 8-byte L2, content        15 + L1 + L2
//   '6' XML        as a string                                7 + L
//   '7' buffer     8-byte length L, L bytes of content        9 + L
//   '8' location   as a list; items 0 and 1 are x and y       8 + L
#pragma once
#include <cstdint>

#include "foundation/text/Tdes.h"
#include "services/common/ByteBuffer.h"
#include "services/xmsg/ByteSource.h"

class TXMsgArgument {
public:
    enum TType : int32_t {
        EBoolean = 0, EInteger = 1, EString = 2, EStringList = 3, ETable = 4, EMime = 5, EXml = 6, EBuffer = 7,
        ELocation = 8, EUnset = 255
    };
    static constexpr int32_t KMaxString = 999999;       // what a 6-digit length field holds
    static constexpr int32_t KMaxContent = 99999999;    // what an 8-digit length field holds

    explicit TXMsgArgument(int32_t aType = EUnset) : iType(aType) {}
    TXMsgArgument(const TXMsgArgument&) = delete;
    TXMsgArgument& operator=(const TXMsgArgument&) = delete;

    int32_t GetType() const { return iType; }
    // The wire length (a list or table ending in its separator counts one
    // byte less, as it is written without it); 0 without data.
    int32_t Length() const;
    int32_t Items() const { return iItems; }      // of a list or location
    int32_t Columns() const { return iColumns; }  // of a table: the most cells in a row
    int32_t Rows() const { return iRows; }

    // ---- readers
    bool GetBool() const;
    int32_t GetInt() const;
    // The text of a string, XML or mime argument (a view on the argument's
    // own bytes; empty when the length is not positive).
    Tptr String() const;
    void GetString(Tdes& aOut) const { aOut.CopyBytes(String().Ptr(), String().ByteLength()); }
    // A list's or location's data, a table's data.
    Tptr Data() const;
    const uint8_t* Content() const { return iContent.Data(); }
    int32_t ContentLength() const { return iContent.Length(); }
    // The table cell at (row, column), counted from 0; empty outside the
    // table. The row is cut out once and kept until another row is asked for.
    Tptr TableCell(int32_t aRow, int32_t aColumn);
    void GetTableCell(Tdes& aOut, int32_t aRow, int32_t aColumn);
    // Items 0 and 1 read as decimal numbers.
    void GetLocation(int32_t& aX, int32_t& aY) const;
    // The list item at aIndex; empty past the last.
    Tptr Item(int32_t aIndex) const;
    // A walk over a table: each call gives the next row or the next cell of
    // the current row; an empty result ends the walk.
    void BeginRows();
    int32_t NextRow(Tdes& aOut);
    int32_t NextCell(Tdes& aOut);

    // ---- writers (each replaces what the argument held): 0, -4 when memory
    // ran out, -6 when a length does not fit its field
    int32_t SetBool(int32_t aValue);
    int32_t SetInt(int32_t aValue);
    int32_t SetString(const void* aBytes, int32_t aLength);
    int32_t SetString(const char* aText);
    int32_t SetContent(const void* aBytes, int32_t aLength);
    int32_t BeginTable(uint8_t aColumnSeparator, uint8_t aRowSeparator);
    int32_t AppendCell(const void* aBytes, int32_t aLength);
    int32_t AppendCell(const char* aText);
    void EndRow();
    // A list or location: its separator, then items.
    int32_t BeginList(uint8_t aSeparator);
    int32_t AppendItem(const void* aBytes, int32_t aLength);
    int32_t SetLocation(int32_t aX, int32_t aY);

    // ---- the wire form
    // Appends the argument's wire form (a final separator of a list,
    // location or table dropped): the wire length, -4, or -2 without data.
    int32_t Serialize(TByteBuffer& aOut) const;
    // Reads one argument form: the bytes consumed, -6 malformed, -4 out of memory.
    int32_t Parse(MSource& aSource);
    // A normalised copy (written and read back): 0 or the error.
    int32_t CopyFrom(const TXMsgArgument& aOther);
    void Clear();

private:
    int32_t DataOffset() const;  // where the data starts in the wire text
    int32_t LengthFieldWidth() const;
    int32_t AppendData(const void* aBytes, int32_t aLength, uint8_t aSeparator);
    int32_t ReadData(MSource& aSource, int32_t aLength, TByteBuffer& aOut);
    void Recount();
    bool EndsInSeparator() const;

    int32_t iType;
    int32_t iItems = 0;
    int32_t iColumns = 0;
    int32_t iRows = 0;
    TByteBuffer iWire;
    TByteBuffer iContent;
    // The table walk: the row kept (its start, length and index, -1 none)
    // and the next cell's position in it.
    int32_t iRowIndex = -1;
    int32_t iRowStart = 0;
    int32_t iRowLength = 0;
    int32_t iCellPosition = 0;
    int32_t iNextRowStart = 0;
};
