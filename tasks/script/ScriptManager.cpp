#include "tasks/script/ScriptManager.h"

#include <cstring>

#include "app/GameEnvironment.h"
#include "device/files/FileManager.h"
#include "foundation/files/FileHelpers.h"
#include "foundation/files/FileScanner.h"
#include "foundation/text/CharClass.h"
#include "graphics/GameFrame/FRAMECOMMON/ResourceHandler.h"
#include "graphics/canvas/Sprite.h"
#include "ui/framework/GadgetController.h"

namespace {

std::string Folded(const std::string& aText) {
    std::string out = aText;
    for (char& c : out) c = char(FoldByte(uint8_t(c)));
    return out;
}

bool BeginsWithIgnoringCase(const std::string& aText, const std::string& aPrefix) {
    return aText.size() >= aPrefix.size() && Folded(aText.substr(0, aPrefix.size())) == Folded(aPrefix);
}

}  // namespace

// ---- resource packs --------------------------------------------------------------------------------

CResourceManager::CResourceManager(CGameEnvironment* aEnvironment) : iEnvironment(aEnvironment) {
    CResourceHandler* main = aEnvironment ? aEnvironment->GetMainResourceHandler() : nullptr;
    iMainCount = main ? main->GroupCount() : 0;
}

std::string CResourceManager::PackPath(const std::string& aName) const {
    Tbuf<512> path;
    CFileManager::GetDirectoryPath(KResourceFolderKind, &path);
    return std::string(path.CStr()) + aName + ".chk";
}

int32_t CResourceManager::IsPackMissing(const std::string& aName) {
    if (aName.empty()) return 0;
    Tbuf<512> path;
    path.CopyZ(PackPath(aName).c_str());
    if (!CFileExistsCache::Instance().FileExists(path)) return 1;
    const int32_t size = FileSize(path);
    if (size < 0) return 0;  // present but unreadable: counted as present
    if (size == 0) {
        // An empty pack is a failed download: it goes, so that it is fetched again.
        CFileExistsCache::Instance().Forget(path);
        FileDelete(path);
        return 1;
    }
    return 0;
}

int32_t CResourceManager::NeedsLoad(const std::string& aName) const {
    return !aName.empty() && !CScriptManager::SameText(aName, iLoadedName) ? 1 : 0;
}

int32_t CResourceManager::LoadPack(const std::string& aName) {
    if (aName.empty() || !iEnvironment) return 0;
    Tbuf<512> path;
    path.CopyZ(PackPath(aName).c_str());
    if (!CFileExistsCache::Instance().FileExists(path)) return 0;
    const int32_t opened = iEnvironment->OpenScriptResourcePack(path);
    if (opened) iLoadedName = aName;
    PurgeOldPacks();
    return opened;
}

void CResourceManager::PurgeOldPacks() {
    if (iLoadedName.empty() || iLoadedName == "_") return;
    const size_t bar = iLoadedName.find('_');
    const std::string family = bar == std::string::npos ? iLoadedName : iLoadedName.substr(0, bar);
    const std::string current = iLoadedName + ".chk";
    Tbuf<512> folder;
    CFileManager::GetDirectoryPath(KResourceFolderKind, &folder);
    std::vector<std::string> doomed;
    {
        CFileScanner scanner(folder, CFileScanner::KFilesOnly);
        for (CFileScanner::TEntry* entry = scanner.First(); entry; entry = scanner.Next()) {
            const std::string path(entry->iPath->CStr());
            const std::string name = path.substr(size_t(entry->iNameStart));
            if (CScriptManager::SameText(name, current) || !BeginsWithIgnoringCase(name, family)) continue;
            doomed.push_back(path);
        }
    }
    for (const std::string& path : doomed) {
        Tbuf<512> file;
        file.CopyZ(path.c_str());
        CFileExistsCache::Instance().Forget(file);
        FileDelete(file);
    }
}

void CResourceManager::Unload() {
    if (iEnvironment) iEnvironment->CloseScriptResourcePack();
    iLoadedName.clear();
}

void CResourceManager::AdjustImageRef(ScriptImageRef& aReference) const {
    if (!aReference.iMainPack && aReference.iItem >= 0) aReference.iItem += iMainCount;
}

CResourceHandler* CResourceManager::PackOf(const ScriptImageRef& aReference, int32_t& aGroup) {
    aGroup = aReference.iItem;
    if (!iEnvironment) return nullptr;
    if (aReference.iMainPack) return iEnvironment->GetMainResourceHandler();
    aGroup -= iMainCount;
    return iEnvironment->ScriptResourcePack();
}

int32_t CResourceManager::ImageExists(const ScriptImageRef& aReference) {
    if (aReference.IsNone()) return 1;
    return ResolveImage(aReference) ? 1 : 0;
}

const CSprite* CResourceManager::ResolveImage(const ScriptImageRef& aReference) {
    if (aReference.IsNone()) return nullptr;
    int32_t group = 0;
    CResourceHandler* pack = PackOf(aReference, group);
    if (!pack || group < 0 || group >= pack->GroupCount()) return nullptr;
    if (aReference.iSubImage >= pack->ItemCount(group)) return nullptr;
    const uint8_t* item = pack->GetItem(group, aReference.iSubImage);
    if (!item || item[0] != EPackItemSprite) return nullptr;
    return CSprite::FromBytes(item);
}

// ---- the manager ---------------------------------------------------------------------------------------

CScriptManager::CScriptManager(CGameEnvironment* aEnvironment, int32_t aResultCode)
    : iEnvironment(aEnvironment), iResources(aEnvironment), iResultCode(aResultCode) {}

CScriptManager::~CScriptManager() = default;

bool CScriptManager::SameText(const std::string& aA, const std::string& aB) {
    return aA.size() == aB.size() && Folded(aA) == Folded(aB);
}

bool CScriptManager::HasPrefix(const std::string& aText, const char* aPrefix) {
    return BeginsWithIgnoringCase(aText, aPrefix);
}

void CScriptManager::SplitTarget(const std::string& aTarget, std::string& aScriptId, std::string& aStatementId) {
    const size_t dot = aTarget.find('.');
    if (dot == std::string::npos) {
        aScriptId.clear();
        aStatementId = aTarget;
        return;
    }
    aScriptId = aTarget.substr(0, dot);
    aStatementId = aTarget.substr(dot + 1);
}

void CScriptManager::AddScript(std::unique_ptr<CScript> aScript, int32_t aMakeCurrent) {
    if (!aScript) return;
    int32_t index = FindScript(aScript->iId);
    if (index >= 0) {
        iScripts[size_t(index)] = std::move(aScript);
    } else {
        iScripts.push_back(std::move(aScript));
        index = int32_t(iScripts.size()) - 1;
    }
    if (aMakeCurrent) {
        iCurrentScript = index;
        iCurrentStatement = -1;
    } else if (index == iCurrentScript) {
        iCurrentStatement = -1;  // the statement belonged to the script replaced
    }
}

int32_t CScriptManager::FindScript(const std::string& aId) const {
    for (size_t i = 0; i < iScripts.size(); ++i) {
        if (SameText(iScripts[i]->iId, aId)) return int32_t(i);
    }
    return -1;
}

CScript* CScriptManager::CurrentScript() {
    return iCurrentScript >= 0 && iCurrentScript < int32_t(iScripts.size()) ? iScripts[size_t(iCurrentScript)].get()
                                                                              : nullptr;
}

CScriptStatement* CScriptManager::CurrentStatement() {
    CScript* script = CurrentScript();
    if (!script || iCurrentStatement < 0 || iCurrentStatement >= script->StatementCount()) return nullptr;
    return script->Statement(iCurrentStatement);
}

std::string CScriptManager::CurrentScriptId() const {
    auto* self = const_cast<CScriptManager*>(this);
    CScript* script = self->CurrentScript();
    return script ? script->iId : std::string();
}

std::string CScriptManager::CurrentStatementId() const {
    auto* self = const_cast<CScriptManager*>(this);
    CScriptStatement* statement = self->CurrentStatement();
    return statement ? statement->iId : std::string();
}

int32_t CScriptManager::RunStatement(int32_t aTruncate, const std::string& aStatementId,
                                     const std::string& aScriptId) {
    if (iRunning) return 2;
    const int32_t scriptIndex = aScriptId.empty() ? iCurrentScript : FindScript(aScriptId);
    if (scriptIndex < 0 || scriptIndex >= int32_t(iScripts.size())) return 2;
    CScript* script = iScripts[size_t(scriptIndex)].get();
    const int32_t index = script->FindStatement(aStatementId);
    if (index < 0) return 2;
    iCurrentScript = scriptIndex;
    iCurrentStatement = index;
    CScriptStatement* statement = script->Statement(index);
    if (aTruncate) TruncateHistory(script->iId, statement->iId);
    // The flag goes up before the run: a screen may close inside its own
    // start, and its host then collects the answer at once.
    iRunning = 1;
    const int32_t result = statement->Run(*this);
    if (result == 2) iRunning = 0;
    return result;
}

int32_t CScriptManager::CollectAnswer(std::string& aAction) {
    aAction.clear();
    if (!iRunning) return 0;
    iRunning = 0;
    iAnswer[0] = 0;
    CScriptStatement* statement = CurrentStatement();
    if (!statement) return 0;
    const int32_t valid = statement->Answer(*this, iAnswer, KAnswerSize, aAction);
    if (!valid) iAnswer[0] = 0;
    ExecutedStatement entry{CurrentScriptId(), statement->iId, iAnswer};
    if (iTop == int32_t(iHistory.size())) iHistory.push_back(std::move(entry));
    else iHistory[size_t(iTop)] = std::move(entry);
    ++iTop;
    return valid;
}

const std::string* CScriptManager::LookupAnswer(const std::string& aScriptId, const std::string& aStatementId) const {
    const std::string script = aScriptId.empty() ? CurrentScriptId() : aScriptId;
    const std::string statement = aStatementId.empty() ? CurrentStatementId() : aStatementId;
    for (int32_t i = iTop - 1; i >= 0; --i) {
        const ExecutedStatement& entry = iHistory[size_t(i)];
        if (SameText(entry.iScriptId, script) && SameText(entry.iStatementId, statement)) return &entry.iAnswer;
    }
    return nullptr;
}

const std::string* CScriptManager::LookupVariable(const std::string& aName) const {
    std::string script, statement;
    SplitTarget(aName, script, statement);
    return LookupAnswer(script, statement);
}

std::string CScriptManager::Substitute(const std::string& aText) const {
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t open = aText.find("$(", at);
        if (open == std::string::npos) break;
        const size_t close = aText.find(')', open + 2);
        if (close == std::string::npos) break;
        out.append(aText, at, open - at);
        const std::string* answer = LookupVariable(aText.substr(open + 2, close - open - 2));
        out += answer ? *answer : std::string("???");
        at = close + 1;
    }
    out.append(aText, at, std::string::npos);
    return out;
}

int32_t CScriptManager::PreviousStatement(std::string& aScriptId, std::string& aStatementId) const {
    aScriptId.clear();
    aStatementId.clear();
    if (iTop < 2) return 0;
    const ExecutedStatement& entry = iHistory[size_t(iTop - 2)];
    aScriptId = entry.iScriptId;
    aStatementId = entry.iStatementId;
    return 1;
}

int32_t CScriptManager::TruncateHistory(const std::string& aScriptId, const std::string& aStatementId) {
    for (int32_t i = iTop - 1; i >= 0; --i) {
        const ExecutedStatement& entry = iHistory[size_t(i)];
        if (!SameText(entry.iScriptId, aScriptId) || !SameText(entry.iStatementId, aStatementId)) continue;
        // The slots stay for reuse; their texts go.
        for (int32_t j = i; j < iTop; ++j) iHistory[size_t(j)] = ExecutedStatement();
        iTop = i;
        return 1;
    }
    return 0;
}

int32_t CScriptManager::EnsureResources() {
    CScript* script = CurrentScript();
    if (!script || script->iPackName.empty() || !iResources.NeedsLoad(script->iPackName)) return 1;
    return iResources.LoadPack(script->iPackName);
}

int32_t CScriptManager::OpenScreen(int32_t aGadget, TGadgetRecord aRecord) {
    CGadgetControllerInterface* controller = iEnvironment ? iEnvironment->GetGadgetController() : nullptr;
    if (!controller) return 0;
    auto* stack = dynamic_cast<CGadgetController*>(controller);
    if (stack && stack->StackDepth() >= CGadgetController::KMaxStackDepth) return 0;
    controller->PushGadget(aGadget, aRecord, iResultCode, 0);
    return controller->HasGadget(aGadget) ? 1 : 0;
}

int32_t CScriptManager::RegisterText(const char* aText, int32_t aLength) {
    if (!iEnvironment || !aText) return -1;
    const int32_t id = iEnvironment->LanguageHandler()->StringPool().Add(aText, aLength, 1);
    return id < CStringPool::KDefaultBase ? -1 : id;
}

const char* CScriptManager::GetText(int32_t aTextId) const {
    return iEnvironment && aTextId >= 0 ? iEnvironment->LanguageHandler()->String(aTextId) : "";
}

int32_t CScriptManager::ConditionHolds(const std::string& aName) const {
    if (!SameText(aName, "ee")) return -1;
    return iEnvironment ? iEnvironment->QuickLocateFlag() : 0;
}

void CScriptManager::Reset(int32_t aClearTexts) {
    iResources.Unload();
    iScripts.clear();
    iCurrentScript = iCurrentStatement = -1;
    iHistory.clear();
    iTop = 0;
    iAnswer[0] = 0;
    iRunning = 0;
    if (aClearTexts && iEnvironment) iEnvironment->LanguageHandler()->StringPool().Clear();
}

// ---- the script's statements -------------------------------------------------------------------------

const std::string* CScript::FirstStatementId() {
    if (iStartAt) {
        iStartAt = 0;
        if (!iStartAtId.empty()) return &iStartAtId;
    }
    return iStatements.empty() ? nullptr : &iStatements.front()->iId;
}

int32_t CScript::FindStatement(const std::string& aId) {
    std::string wanted = aId;
    if (iStartAt) {
        iStartAt = 0;
        wanted = iStartAtId;
    }
    for (size_t i = 0; i < iStatements.size(); ++i) {
        if (CScriptManager::SameText(iStatements[i]->iId, wanted)) return int32_t(i);
    }
    return -1;
}
