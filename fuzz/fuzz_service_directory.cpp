// The service directory: the text the directory server sends (a block per
// service: its name, "key|value" lines, an empty line), its lookups for
// every service and for names taken from the input, the copy kept in the
// identity's serial stream, and the directory's location files in the data
// folder ("servicediscovery.txt", "ambroskdiscovery.txt": a host line and a
// path line). The input's first byte chooses: an odd one takes the rest as
// the text itself, an even one damages a valid directory.
// fuzz-runs: 1000
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "device/HostValues.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/OsPath.h"
#include "foundation/stream/SerialStream.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzServicesHost.h"
#include "services/directory/ServiceDiscovery.h"

namespace {

const char KBase[] =
    "ServiceDiscovery\nSDRegion|http://127.0.0.1:8080/proxy/directory.php\n\n"
    "WEATHER\nWEATHER|http://127.0.0.1:8080/weather\nWEATHER|http://127.0.0.1:8081/weather\n\n"
    "TRAFFIC\nTRAFFIC|http://127.0.0.1:8080/traffic\n\n"
    "FUELPRICES\nFUELPRICESEUROPE|http://127.0.0.1:8080/fuel\n\n"
    "AMBROSK\nAMBROSK|127.0.0.1:8090\n\n";

const std::string& Folder() {
    static const std::string folder = fuzz::ScratchPath("data") + "/";
    return folder;
}

// Every service's address and its id read back from its name and key.
int32_t LookUpAll(CServiceDiscovery& aDirectory) {
    int32_t found = 0;
    for (int32_t service = 0; service <= 34; ++service) {
        const Tdes& url = aDirectory.ServiceUrl(service);
        found += url.ByteLength() > 0;
        Tbuf<40> name, key;
        aDirectory.ServiceName(service, name);
        aDirectory.KeyName(service, key);
        (void)aDirectory.ServiceIdFor(name, key);
    }
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    static TFolderHostValues host = [] {
        std::error_code ignored;
        std::filesystem::create_directories(Folder(), ignored);
        return TFolderHostValues(Folder().c_str());
    }();
    SetHostValues(&host);
    static fuzz::TServicesHost services;
    static const bool based = [] {
        CServiceDiscovery directory;
        directory.SetHost(&services);
        directory.SetTrafficNames(Tptr("TRAFFIC"), Tptr("TRAFFIC"));
        fuzz::ExpectBase(directory.SetText(reinterpret_cast<const uint8_t*>(KBase), int32_t(sizeof KBase - 1)) == 1,
                         "directory text");
        fuzz::ExpectBase(directory.ServiceUrl(17).ByteLength() > 0, "the traffic service's address");
        return true;
    }();
    (void)based;

    std::vector<uint8_t> text;
    if (aSize > 0 && (aData[0] & 1)) text.assign(aData + 1, aData + aSize);
    else {
        const std::string damaged = fuzz::Damaged(std::string(KBase), aData, aSize);
        text.assign(damaged.begin(), damaged.end());
    }
    {
        CServiceDiscovery directory;
        directory.SetHost(&services);
        directory.SetTrafficNames(Tptr("TRAFFIC"), Tptr("TRAFFIC"));
        if (directory.SetText(text.data(), int32_t(text.size())) == 1) {
            LookUpAll(directory);
            // Names and keys from the input: the first two lines.
            Tbuf<64> name, key;
            size_t at = 0, line = 0;
            for (size_t i = 0; i < text.size() && line < 2; ++i) {
                if (text[i] != '\n') continue;
                (line == 0 ? name : key).CopyBytes(text.data() + at, int32_t(std::min<size_t>(i - at, 60)));
                at = i + 1;
                ++line;
            }
            (void)directory.Lookup(name, key);
            (void)directory.Lookup(name, name);
        }
        // The copy the identity keeps, written and read back, then the
        // input itself as that copy.
        std::vector<uint8_t> buffer(text.size() + 64);
        CSerialStream out;
        if (out.OpenMemory(true, buffer.data(), int32_t(buffer.size())) == 0) {
            directory.Serialize(out);
            const bool written = out.Error() == 0;
            const int32_t used = out.Close();
            CServiceDiscovery back;
            CSerialStream in;
            if (written && used > 0 && in.OpenMemory(false, buffer.data(), used) == 0) {
                back.Serialize(in);
                // (An empty text is kept as none.)
                if (in.Error() != 0 || std::strcmp(back.Text(), directory.Text()) != 0) __builtin_trap();
            }
        }
        fuzz::TStreamInput stored(aData, aSize);
        CServiceDiscovery kept;
        CSerialStream in;
        if (in.OpenMemory(false, stored.iData, stored.iSize) == 0) kept.Serialize(in);
    }
    // The location files: the input's text split into the two.
    const size_t half = text.size() / 2;
    fuzz::WriteFile(TOsPath(CFileManager::GetFilePath(CServiceDiscovery::KDirectoryFile)).Get(), text.data(), half);
    fuzz::WriteFile(TOsPath(CFileManager::GetFilePath(CServiceDiscovery::KBackEndDirectoryFile)).Get(),
                    text.data() + half, text.size() - half);
    CFileExistsCache::Instance().Clear();
    {
        CServiceDiscovery directory;
        directory.SetHost(&services);
        (void)directory.DirectorySource();
        for (int32_t file : {CServiceDiscovery::KDirectoryFile, CServiceDiscovery::KBackEndDirectoryFile}) {
            const Tdes& url = directory.DirectoryUrl(file);
            if (url.ByteLength() < 7 || url.ByteLength() > CServiceDiscovery::KResultSize) __builtin_trap();
        }
    }
    SetHostValues(nullptr);
    return 0;
}
