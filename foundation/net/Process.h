// Service processes. The desktop build starts nothing: a managed process
// reports that it runs from the moment it exists.
#pragma once
#include <cstdint>

#include "foundation/active/Base.h"

class CProcess : public CBase {
public:
    // Launches once; later calls do nothing until the owner clears iStarted.
    virtual void Start();
    ~CProcess() override = default;
    virtual void Launch() = 0;
    virtual void Terminate() = 0;
    virtual int32_t IsRunning() const { return 0; }

    uint8_t iStarted = 0;
};

class CManagedProcess : public CProcess {
public:
    void Launch() override {}
    void Terminate() override {}
    int32_t IsRunning() const override { return 1; }
};

class CProcessFactory : public CBase {
public:
    // The process-wide factory, created on first use, released at exit.
    static CProcessFactory& Instance();
    // A new process object (null when out of memory); the desktop build
    // uses neither the command nor its arguments.
    CProcess* Create(const char* aCommand, const char* aArguments);
};
