// CScriptManager: the scripts one host (the micro browser, or the host of
// the external applications' scripts) has loaded, the statement that runs,
// the history of the statements answered with their answers, and the
// variable references "$(script.statement)" that name those answers.
//
// A host asks the manager to run a statement: the statement opens its
// screen with the manager's result code, the host waits for that code,
// collects the answer and the next action, and carries the action out. The
// manager knows nothing of where scripts come from or what an action means.
//
// CResourceManager: the images a script brings in its own resource pack,
// "<family>_<version>.chk" in the micro browser's resource folder. Loading
// a pack deletes the older packs of its family; an empty pack file counts
// as missing and is deleted, so that it is fetched again.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/environment/GadgetRecord.h"
#include "tasks/script/ScriptElements.h"

class CGameEnvironment;
class CResourceHandler;
class CSprite;

class CResourceManager {
public:
    static constexpr int32_t KResourceFolderKind = 16;  // microbrowser\resource
    explicit CResourceManager(CGameEnvironment* aEnvironment);

    // 1 when the pack aName is needed and not usable (absent, or empty and then deleted).
    int32_t IsPackMissing(const std::string& aName);
    int32_t NeedsLoad(const std::string& aName) const;
    // 1 when the pack was opened as the environment's script pack.
    int32_t LoadPack(const std::string& aName);
    // Deletes the other packs of the loaded pack's family.
    void PurgeOldPacks();
    void Unload();
    void AdjustImageRef(ScriptImageRef& aReference) const;
    // 1 for an existing image or for no image at all.
    int32_t ImageExists(const ScriptImageRef& aReference);
    const CSprite* ResolveImage(const ScriptImageRef& aReference);

    const std::string& LoadedName() const { return iLoadedName; }
    int32_t MainPackCount() const { return iMainCount; }
    // The pack's path: the resource folder, the name, ".chk".
    std::string PackPath(const std::string& aName) const;

private:
    // The pack and the item index within it; null for no image.
    CResourceHandler* PackOf(const ScriptImageRef& aReference, int32_t& aGroup);

    CGameEnvironment* iEnvironment;
    std::string iLoadedName = "_";  // equals no pack name, so the first pack always loads
    int32_t iMainCount = 0;
};

class CScriptManager : public MScriptParseHost {
public:
    static constexpr int32_t KAnswerSize = 1024;

    struct ExecutedStatement {
        std::string iScriptId, iStatementId, iAnswer;
    };

    CScriptManager(CGameEnvironment* aEnvironment, int32_t aResultCode);
    ~CScriptManager() override;
    CScriptManager(const CScriptManager&) = delete;
    CScriptManager& operator=(const CScriptManager&) = delete;

    // A script whose id equals a loaded one's (ignoring case) replaces it in place.
    void AddScript(std::unique_ptr<CScript> aScript, int32_t aMakeCurrent);
    int32_t FindScript(const std::string& aId) const;
    CScript* CurrentScript();
    std::string CurrentScriptId() const;
    std::string CurrentStatementId() const;
    CScriptStatement* CurrentStatement();
    int32_t ScriptCount() const { return int32_t(iScripts.size()); }

    // 0 done at once, 1 a screen is open, 2 cannot run.
    int32_t RunStatement(int32_t aTruncate, const std::string& aStatementId, const std::string& aScriptId);
    // 1 with the next action when the answer is valid; 0 otherwise.
    int32_t CollectAnswer(std::string& aAction);

    const std::string* LookupAnswer(const std::string& aScriptId, const std::string& aStatementId) const;
    const std::string* LookupVariable(const std::string& aName) const;
    // Every "$(name)" replaced by its answer ("???" when there is none).
    std::string Substitute(const std::string& aText) const;
    int32_t PreviousStatement(std::string& aScriptId, std::string& aStatementId) const;
    int32_t TruncateHistory(const std::string& aScriptId, const std::string& aStatementId);
    int32_t HistoryCount() const { return iTop; }
    const ExecutedStatement& HistoryEntry(int32_t aIndex) const { return iHistory[size_t(aIndex)]; }

    int32_t EnsureResources();
    // 1 when the screen opened (it returns to the host with the result code).
    int32_t OpenScreen(int32_t aGadget, TGadgetRecord aRecord);
    int32_t ResultCode() const { return iResultCode; }

    // MScriptParseHost
    int32_t RegisterText(const char* aText, int32_t aLength) override;
    void AdjustImageRef(ScriptImageRef& aReference) override { iResources.AdjustImageRef(aReference); }
    int32_t RegisterText(const std::string& aText) { return RegisterText(aText.c_str(), int32_t(aText.size())); }
    const char* GetText(int32_t aTextId) const;
    // The quick-locate flag for "ee"; -1 for every other name.
    int32_t ConditionHolds(const std::string& aName) const;
    void Reset(int32_t aClearTexts);

    const char* Answer() const { return iAnswer; }
    int32_t IsRunning() const { return iRunning; }
    CResourceManager& Resources() { return iResources; }
    CGameEnvironment* Environment() const { return iEnvironment; }

    // The words of targets and names, compared without case.
    static bool SameText(const std::string& aA, const std::string& aB);
    // Whether aText begins with aPrefix, ignoring case (the action words "go:", "script:"...).
    static bool HasPrefix(const std::string& aText, const char* aPrefix);
    // "script.statement", ".statement" or "statement" split at the first ".".
    static void SplitTarget(const std::string& aTarget, std::string& aScriptId, std::string& aStatementId);

private:
    CGameEnvironment* iEnvironment;
    CResourceManager iResources;
    int32_t iResultCode;
    std::vector<std::unique_ptr<CScript>> iScripts;
    int32_t iCurrentScript = -1;
    int32_t iCurrentStatement = -1;
    std::vector<ExecutedStatement> iHistory;
    int32_t iTop = 0;  // entries at and above it are free slots
    char iAnswer[KAnswerSize] = {};
    int32_t iRunning = 0;
};
