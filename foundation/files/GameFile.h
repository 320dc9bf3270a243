// RGameFile: the handle through which the system reads and writes its data
// files (a buffered stream of the C library, opened by path). RTextFile: text
// files that may start with the UTF-8 byte-order mark EF BB BF; in that case
// positions and sizes are counted behind the mark and text is converted
// between UTF-8 and the system's text form.
//
// Results: open failures -1, write failures -23, position and size failures
// -9000. Opening a handle that is open closes the old stream first.
#pragma once
#include <cstdint>
#include <cstdio>

class Tdes;
class COpenFileRegistry;

class RGameFile {
public:
    RGameFile() = default;
    virtual ~RGameFile();
    RGameFile(const RGameFile&) = delete;
    RGameFile& operator=(const RGameFile&) = delete;

    // Reading, binary ("rb"); a registry, when given, lists the file.
    virtual int32_t Open(const Tdes& aPath, COpenFileRegistry* aRegistry = nullptr);
    // Writing: "wb" (created or truncated), or with aUpdate "rb+" at the end.
    virtual int32_t OpenWrite(const Tdes& aPath, COpenFileRegistry* aRegistry = nullptr, bool aUpdate = false);
    virtual int32_t Close();  // the stream's close result; 0 when not open
    virtual int32_t IsOpen() const { return iOpen; }
    virtual int32_t Seek(int32_t aPosition);  // from the start: 0, or non-zero
    virtual int32_t Read(void* aBuffer, int32_t aLength);  // bytes read, 0 at the end
    // One line with its line end, or aSize - 1 bytes, NUL-terminated: the
    // length in bytes, -1 at the end of the file.
    virtual int32_t ReadLine(char* aBuffer, int32_t aSize);
    // The next line whole, without its line end ("\n" or "\r\n"): its
    // length in bytes, -1 at the end of the file. A line longer than
    // aSize - 1 bytes is read to its end all the same, and its length is
    // returned with only its first aSize - 1 bytes in aBuffer (NUL-terminated),
    // so that the next call reads the next line.
    int32_t ReadWholeLine(char* aBuffer, int32_t aSize);
    virtual int32_t Tell();
    // Size in bytes; measured once for a file opened for reading.
    virtual int32_t Size();
    virtual int32_t Write(const void* aData, int32_t aLength);  // 0 or -23
    virtual int32_t WriteLine(const char* aText);  // the text and "\r\n": 0 or -23
    virtual int32_t Flush();  // 1 when flushed, else 0
    virtual int32_t Attribute() const { return iAttribute; }
    // The path stored for this file in its registry; empty when not listed.
    virtual const Tdes& RegisteredPath() const;
    // Remembers aRegistry and looks up the file's entry: its index or -1.
    virtual int32_t AttachRegistry(COpenFileRegistry* aRegistry);

    int32_t WriteFlag() const { return iWriteFlag; }

protected:
    // The stream's raw byte positions, also for text files with a mark.
    int32_t RawSize();
    int32_t RawTell();
    int32_t FinishOpen(const Tdes& aPath, COpenFileRegistry* aRegistry);

    COpenFileRegistry* iRegistry = nullptr;
    int32_t iOpen = 0;
    int32_t iSizeCache = -2;  // -2 none (closed or writing), -1 not measured yet
    int32_t iRegistryIndex = -1;
    std::FILE* iStream = nullptr;
    int32_t iWriteFlag = 0;
    int32_t iAttribute = 0;

    friend class COpenFileRegistry;
};

class RTextFile : public RGameFile {
public:
    RTextFile() = default;
    ~RTextFile() override;

    int32_t Open(const Tdes& aPath, COpenFileRegistry* aRegistry = nullptr) override;
    // Writes the mark into a new or truncated file; with aUpdate, an existing
    // file without the mark gets it in front of its content.
    int32_t OpenWrite(const Tdes& aPath, COpenFileRegistry* aRegistry = nullptr, bool aUpdate = false) override;
    int32_t Seek(int32_t aPosition) override;
    int32_t Read(void* aBuffer, int32_t aLength) override;  // ReadText with conversion
    int32_t Tell() override;
    int32_t Size() override;
    // Two-byte text (starting with ">>") is written as UTF-8.
    int32_t Write(const void* aData, int32_t aLength) override;
    int32_t WriteLine(const char* aText) override;
    // Reads aSize bytes; after the mark they are decoded from UTF-8 into the
    // system's text form when aConvert is set. The bytes taken from the file
    // (a dropped mark not counted); 0 when no work block could be had.
    virtual int32_t ReadText(void* aBuffer, int32_t aSize, bool aConvert);
    // One line, at most the capacity of aLine: the bytes read; at the end of
    // the file aLine is emptied and the result is -1 (0 for a file with the mark).
    virtual int32_t ReadLine(Tdes& aLine);
    using RGameFile::ReadLine;

    int32_t IsUtf8() const { return iUtf8; }

private:
    int32_t iUtf8 = 0;
};
