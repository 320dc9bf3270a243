#include "sdk/commands/SdkIdler.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "app/GameEnvironment.h"
#include "foundation/files/FileScanner.h"
#include "foundation/files/OsPath.h"
#include "foundation/text/CharClass.h"
#include "render/renderer/MapRenderer.h"
#include "routing/RouteBuilder.h"
#include "sdk/commands/PelmarFileLayer.h"
#include "ui/framework/GadgetController.h"

namespace {

constexpr const char* KMarkerSuffix = ".finished";
constexpr int32_t KMaxMarkerName = 255;

// Digits only, no sign, no leading zero (but "0"), within 32 bits: other
// forms would name another request than the one the marker stands for.
bool ReadPlainDecimal(const std::string& aText, uint32_t& aOut) {
    if (aText.empty() || aText.size() > 10) return false;
    if (aText.size() > 1 && aText[0] == '0') return false;
    uint64_t value = 0;
    for (char c : aText) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > 0xFFFFFFFFull) return false;
    aOut = uint32_t(value);
    return true;
}

bool SameName(const std::string& aA, const char* aB) {
    if (aA.size() != std::strlen(aB)) return false;
    for (size_t i = 0; i < aA.size(); ++i) {
        if (FoldByte(uint8_t(aA[i])) != FoldByte(uint8_t(aB[i]))) return false;
    }
    return true;
}

}  // namespace

bool IsBusyDrawingOrPlanning(CGameEnvironment& aEnvironment) {
    // The renderer not yet past its completing phase, or the route builder
    // at work, or the user-interface manager's client. (Not the
    // environment's own report: it counts recent user activity, and a
    // running script is user activity, so a script would wait for good.)
    const CMapRenderer* renderer = aEnvironment.MapRenderer();
    if (renderer && renderer->Phase() <= CMapRenderer::KPhaseCompleting) return true;
    if (CRouteBuilder* builder = aEnvironment.GetRouteBuilder(); builder && builder->IsActive()) return true;
    auto* controller = dynamic_cast<CGadgetController*>(aEnvironment.GetGadgetController());
    return controller && controller->IsUIManagerActive();
}

CBridgeCommandIdler* NewSdkIdler(CGameEnvironment& aEnvironment) { return new CSDKIdler(aEnvironment); }

CSDKIdler::CSDKIdler(CGameEnvironment& aEnvironment) : iEnvironment(aEnvironment), iDispatcher(&aEnvironment) {}

CSDKIdler::~CSDKIdler() { iDispatcher.ForgetChannel(&iHostChannel); }

bool CSDKIdler::ParseMarkerName(const char* aName, TMarker& aOut) {
    if (!aName) return false;
    const std::string name(aName);
    const size_t suffix = std::strlen(KMarkerSuffix);
    if (name.size() > size_t(KMaxMarkerName) || name.size() <= suffix) return false;
    if (name.compare(name.size() - suffix, suffix, KMarkerSuffix) != 0) return false;
    const std::string stem = name.substr(0, name.size() - suffix);
    const size_t first = stem.find('.');
    const size_t second = first == std::string::npos ? first : stem.find('.', first + 1);
    const size_t third = second == std::string::npos ? second : stem.find('.', second + 1);
    if (third == std::string::npos) return false;
    aOut.iSender = stem.substr(0, first);
    aOut.iReceiver = stem.substr(first + 1, second - first - 1);
    if (aOut.iReceiver.empty() || !SameName(aOut.iReceiver, CPelmarFileLayer::KServerName)) return false;
    if (!CPelmarFileLayer::IsValidName(aOut.iSender.c_str())) return false;
    return ReadPlainDecimal(stem.substr(second + 1, third - second - 1), aOut.iProcess) &&
           ReadPlainDecimal(stem.substr(third + 1), aOut.iSequence);
}

void CSDKIdler::RunL() {
    After(KPassIntervalMs);
    if (iEnvironment.IsExitRequested()) return;
    // Message handling never holds up a map drawing or a route search.
    if (IsBusyDrawingOrPlanning(iEnvironment)) {
        ++iSkipped;
        return;
    }
    ScanFolder();
}

int32_t CSDKIdler::ScanFolder() {
    Tbuf<512> folder;
    CPelmarFileLayer::Folder(folder);
    std::vector<TMarker> markers;
    {
        CFileScanner scanner(folder, CFileScanner::KFilesOnly);
        for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
            Tptr name;
            entry->iPath->Mid(name, entry->iNameStart);
            Tbuf<512> text(name);
            TMarker marker;
            if (ParseMarkerName(text.PtrZ(), marker)) markers.push_back(marker);
        }
    }
    int32_t answered = 0;
    for (const TMarker& marker : markers) {
        // A request that stops the program is the last one taken.
        if (iEnvironment.IsExitRequested()) break;
        Answer(marker);
        ++answered;
    }
    return answered;
}

void CSDKIdler::Answer(const TMarker& aMarker) {
    std::unique_ptr<CPelmarFileLayer> layer(
        CPelmarFileLayer::New(aMarker.iReceiver.c_str(), aMarker.iSender.c_str(), aMarker.iProcess));
    if (!layer) return;
    layer->Receive(new CPelmarFileLayer::CSession(aMarker.iSequence));
    CPelmarFileLayer::CSession ticket(aMarker.iSequence);
    iDispatcher.HandleCommand(*layer, &ticket);
    iDispatcher.ForgetChannel(layer.get());
    // The request is gone; a reply that could not be written is lost, and
    // the log says so. A command that answers later (the confirmation
    // dialog, when the driver answers) has sent none now, which is no loss.
    if (layer->ReplyState() == CPelmarFileLayer::EReplyLost) {
        Tbuf<1024> reply;
        layer->MessagePath(reply, layer->OwnName(), layer->PeerName(), aMarker.iSequence, 0);
        std::fprintf(stderr, "CSDKIdler: the reply %s could not be written\n", TOsPath(reply).Get());
    }
}

void CSDKIdler::QueueHostCommand(const char* aText, NavigatorCommandReply* aReply, int32_t aValue) {
    iHostChannel.QueueCommand(aText, aReply, aValue);
}

void CSDKIdler::DeliverHostCommand() {
    if (iEnvironment.IsExitRequested()) return;
    iHostChannel.DeliverPending(iDispatcher);
}
