// The request error report "ruzevuerror.txt" (data file 35): an entry of
// label lines and value lines (CRLF) for every failed request that was not
// cancelled or finished quietly, appended while the file is shorter than
// 51,200 bytes.
#include <cstdio>
#include <cstring>

#include "device/PDDevice.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/GameFile.h"
#include "foundation/time/WallClock.h"
#include "services/common/ServicesHost.h"
#include "services/identity/RuzevuManager.h"
#include "services/request/Request.h"
#include "services/request/RequestHandler.h"
#include "services/xmsg/XMsgReply.h"

namespace {

constexpr int32_t KReportFile = 35;
constexpr int32_t KReportLimit = 51200;
constexpr int32_t KValueSize = 128;  // value lines are formatted in this many bytes
constexpr int32_t KOsVersion = 1000;

class TReport {
public:
    explicit TReport(TByteBuffer& aOut) : iOut(aOut) {}
    void Label(const char* aLabel) { Raw(aLabel, int32_t(std::strlen(aLabel))), Raw("\r\n", 2); }
    // A value line cut to the formatting buffer.
    void Value(const char* aText) {
        int32_t length = int32_t(std::strlen(aText));
        if (length > KValueSize - 1) length = KValueSize - 1;
        Raw(aText, length);
        Raw("\r\n", 2);
    }
    void Value(const Tdes& aText) {
        char text[KValueSize];
        aText.CopyToBuffer(text, sizeof text);
        Value(text);
    }
    void Number(int32_t aValue) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(aValue));
        Value(text);
    }
    // Written whole, not through the formatting buffer.
    void Raw(const void* aBytes, int32_t aLength) { iOut.Append(aBytes, aLength); }
    void Pair(const char* aLabel, const char* aValue) {
        Label(aLabel);
        Value(aValue);
    }

private:
    TByteBuffer& iOut;
};

const char* TypeName(int32_t aType) {
    static const char* const KNames[] = {"boolean", "integer", "string", "stringlist", "table",
                                         "mime", "XML", "buffer", "location"};
    return aType >= 0 && aType <= 8 ? KNames[aType] : "undefined";
}

} // namespace

void FormatReportTimestamp(const TDateTime& aTime, int32_t aQuality, char* aOut, int32_t aSize) {
    TDateTime time = aTime;
    if (aQuality == 2) {
        time = TDateTime();
        time.iYear = 1970;
    }
    std::snprintf(aOut, size_t(aSize), "%04d-%02d-%02dT%02d:%02d:%02dZ%s", int(time.iYear), int(time.iMonth + 1),
                  int(time.iDay + 1), int(time.iHour), int(time.iMinute), int(time.iSecond),
                  aQuality == 5 || aQuality == 6 ? "" : " (unreliable)");
}

void CRequestHandler::WriteErrorReport(bool aShown) {
    Tbuf<520> path(CFileManager::GetFilePath(KReportFile));
    if (!path.ByteLength()) return;
    const int32_t size = FileSize(path);
    if (size >= KReportLimit) return;

    TByteBuffer entry;
    TReport report(entry);
    report.Label("[[[START]]]");
    CPDDevice& device = CPDDevice::Instance();
    const Tptr model = device.ProductName();
    report.Label("[device-description]");
    if (model.ByteLength()) report.Value(model);
    else report.Value("<UNKNOWN>");
    uint8_t serial[128];
    int32_t serialLength = int32_t(sizeof serial);
    report.Label("[device-serial]");
    if (device.GetSerialNumber(serial, &serialLength) && serialLength > 0) {
        report.Raw(serial, serialLength);
        report.Raw("\r\n", 2);
    } else {
        report.Value("<UNKNOWN>");
    }
    report.Pair("[application-version]", "9.510");
    report.Pair("[application-buildnumber]", "1234792");
    report.Label("[application-osversion]");
    report.Number(KOsVersion);
    TDateTime now;
    const int32_t quality = GetClockDateTime(now, 0);
    char stamp[64];
    FormatReportTimestamp(now, quality, stamp, int32_t(sizeof stamp));
    report.Pair("[timestamp]", stamp);
    const bool server = iStatus == ERequestServerError, client = iStatus == ERequestClientError;
    report.Label("[error-type]");
    report.Number(server ? 1 : client ? 2 : 0);
    report.Label("[error-number]");
    report.Number(server || client ? iDetail : iStatus);
    report.Pair("[error-message]", server ? "Pelmar server error" : client ? "Pelmar client error" : "Pelmar general error");
    report.Pair("[error-shown-to-user]", aShown ? "YES" : "NO");

    report.Label("[request-url]");
    if (iRequest) {
        report.Raw("http://", 7);
        report.Raw(iRequest->iHost.Ptr(), iRequest->iHost.ByteLength());
        report.Raw(iRequest->iQuery.Data(), iRequest->iQuery.Length());
        report.Raw("\r\n", 2);
    } else {
        report.Value("<UNKNOWN>");
    }
    Tbuf<40> name, key;
    CPXRuzevuManager* identity = iOwner ? iOwner->Identity() : nullptr;
    if (iRequest && identity) {
        identity->Directory().ServiceName(iRequest->GetServiceId(), name);
        identity->Directory().KeyName(iRequest->GetServiceId(), key);
    }
    report.Label("[request-service]");
    report.Value(name);
    report.Label("[request-region]");
    report.Value(key);
    report.Label("[request-api]");
    if (iRequest) report.Value(iRequest->iServiceCode);
    else report.Value("");
    report.Label("[request-method]");
    if (iRequest) report.Value(iRequest->iCommandCode);
    else report.Value("");
    report.Pair("[request-streaming]", !iRequest ? "" : iRequest->iStream ? "YES" : "NO");

    report.Label("[reply]");
    if (!iReply) {
        report.Value("<UNKNOWN>");
    } else {
        report.Label("[reply-errorcode]");
        report.Number(iReply->GetStatus());
        report.Label("[reply-number-arguments]");
        report.Number(iReply->GetArgumentCount());
        for (int32_t i = 0; i < iReply->GetArgumentCount(); ++i) {
            const TXMsgArgument& argument = *iReply->GetArgument(i);
            char label[48];
            std::snprintf(label, sizeof label, "[reply-argument-%d]", int(i + 1));
            report.Label(label);
            std::snprintf(label, sizeof label, "[reply-argument-%d-length]", int(i + 1));
            report.Label(label);
            report.Number(argument.Length());
            std::snprintf(label, sizeof label, "[reply-argument-%d-type]", int(i + 1));
            report.Pair(label, TypeName(argument.GetType()));
            std::snprintf(label, sizeof label, "[reply-argument-%d-value]", int(i + 1));
            report.Label(label);
            switch (argument.GetType()) {
            case TXMsgArgument::EBoolean: report.Value(argument.GetBool() ? "TRUE" : "FALSE"); break;
            case TXMsgArgument::EInteger: report.Number(argument.GetInt()); break;
            case TXMsgArgument::EString: {
                const Tptr text = argument.String();
                if (text.ByteLength() > 0) {
                    report.Raw(text.Ptr(), text.ByteLength());
                    report.Raw("\r\n", 2);
                } else {
                    report.Value("<EMPTY>");
                }
                break;
            }
            default: report.Value("<NOT IMPLEMENTED>"); break;
            }
        }
    }
    WriteResponseToReport(entry);
    report.Label("[[[END]]]");

    RGameFile file;
    if (file.OpenWrite(path, nullptr, true) != 0 && file.OpenWrite(path) != 0) return;
    file.Write(entry.Data(), entry.Length());
    file.Close();
}
