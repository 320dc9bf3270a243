// The records of the external command interface: a message file's bytes
// parsed into fields (with and without the copy flag, in the inline buffer
// and in a reserved one), dispatched through the command table (a
// dispatcher without an environment, as every handler must survive), and
// the bytes taken as a marker's name.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "sdk/commands/CsvArguments.h"
#include "sdk/commands/MicroBrowserSdk.h"
#include "sdk/commands/SdkIdler.h"

namespace {

// Every field is a NUL-terminated text inside the record's buffer.
void Walk(CCsvArguments& aRecord) {
    size_t total = 0;
    for (int32_t i = 0; i < aRecord.FieldCount(); ++i) {
        const char* field = aRecord.Field(i);
        if (!field) __builtin_trap();
        total += std::strlen(field);
    }
    if (aRecord.Field(aRecord.FieldCount()) != nullptr) __builtin_trap();
    (void)total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static const bool checked = [] {
        CCsvArguments record('|', 1);
        std::memcpy(record.Text(), "\xEF\xBB\xBFGetSdkVersionInfo|x|", 23);
        record.Text()[23] = 0;
        record.Parse();
        fuzz::ExpectBase(record.FieldCount() == 2, "a record of two fields");
        return true;
    }();
    (void)checked;
    if (aSize > (1 << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(aData), aSize);
    for (int32_t copy = 0; copy < 2; ++copy) {
        // As the file layer reads a small file: into the inline buffer.
        CCsvArguments small('|', copy);
        const size_t inline_bytes = aSize < size_t(CCsvArguments::KInlineText) ? aSize : CCsvArguments::KInlineText - 1;
        std::memcpy(small.Text(), text.data(), inline_bytes);
        small.Text()[inline_bytes] = 0;
        small.Parse();
        Walk(small);
        // As a large file: a reserved buffer of its size.
        CCsvArguments large('|', copy);
        if (large.Reserve(int32_t(aSize) + 1)) {
            std::memcpy(large.Text(), text.data(), aSize);
            large.Text()[aSize] = 0;
            large.Parse();
            Walk(large);
        }
    }
    // Through the dispatcher: every request gets a reply.
    CMicroBrowserSDKController runner(nullptr);
    const char* reply = nullptr;
    runner.Run(text.c_str(), reply);
    if (!reply) __builtin_trap();
    // The bytes as a marker's name.
    CSDKIdler::TMarker marker;
    const std::string name = text.substr(0, text.find('\0'));
    if (CSDKIdler::ParseMarkerName(name.c_str(), marker)) {
        if (marker.iSender.empty() || marker.iSender.find_first_of("./\\") != std::string::npos) __builtin_trap();
    }
    return 0;
}
