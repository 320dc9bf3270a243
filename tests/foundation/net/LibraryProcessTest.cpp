/*
 * Tests loading a shared library by absolute path, process objects made by a factory, and raw
 * allocation. Failures are expected as null or 0 results rather than exceptions, with a scoped
 * helper making allocations fail on purpose.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/net/DynamicLibrary.h"
#include "foundation/net/MemoryPrimitives.h"
#include "foundation/net/Process.h"
#include "tests/support/Harness.h"

TEST(DynamicLibrary, LoadsALibraryByPathAndResolvesASymbol) {
    EXPECT_STREQ(DynamicLibraryExtension(), ".so");
    TLibraryHandle library = LoadDynamicLibrary(Tptr(NAV_TEST_LIBRARY));
    ASSERT_NE(library, nullptr);
    // The cast has to match the real signature, as nothing checks it. The plain name resolves
    // because the library exports the function with C linkage.
    auto answer = reinterpret_cast<int32_t (*)()>(FindLibrarySymbol(library, Tptr("NavTestLibraryAnswer")));
    ASSERT_NE(answer, nullptr);
    // Called before the library is freed; afterwards the pointer may lead to unmapped code.
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(FindLibrarySymbol(library, Tptr("no_such_symbol_here")), nullptr);
    EXPECT_EQ(FreeDynamicLibrary(library), 1);
}

// Only an explicit absolute path is loaded; a name the loader would search
// for is refused even when such a library exists, and every failure says why.
TEST(DynamicLibrary, RefusesNamesAndFailsCleanly) {
    struct Case { const char* name; const char* reason; };
    const Case cases[] = {
        {"libm.so.6", "absolute path"},
        {"./libm.so.6", "absolute path"},
        {"lib/libm.so.6", "absolute path"},
        {"", "absolute path"},
        {"/nonexistent/folder/libm.so.6", "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing restarts for each case, so a message is matched against its own name and
        // reason.
        testing::internal::CaptureStderr();
        EXPECT_EQ(LoadDynamicLibrary(Tptr(c.name)), nullptr);
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(std::string("Cannot load library \"") + c.name + "\""), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    // A null handle, as a failed load returns it, is accepted by both calls.
    EXPECT_EQ(FindLibrarySymbol(nullptr, Tptr("cos")), nullptr);
    EXPECT_EQ(FreeDynamicLibrary(nullptr), 0);
}

TEST(Process, DesktopProcessesStartOnceAndAlwaysRun) {
    CProcessFactory& factory = CProcessFactory::Instance();
    EXPECT_EQ(&factory, &CProcessFactory::Instance());
    std::unique_ptr<CProcess> process(factory.Create("service", "-x"));
    ASSERT_TRUE(process);
    EXPECT_EQ(process->iStarted, 0);
    // Already 1 before Start: this kind of process counts as running whether or not it was
    // started.
    EXPECT_EQ(process->IsRunning(), 1);
    process->Start();
    process->Start();
    EXPECT_EQ(process->iStarted, 1);
    process->Terminate();
    process->iStarted = 0;

    // The base class reports nothing running and launches once per start.
    struct TCounting : CProcess {
        // Reached through the base class's Start, which has to skip the second launch.
        void Launch() override { ++iLaunches; }
        void Terminate() override {}
        int32_t iLaunches = 0;
    } counting;
    counting.Start();
    counting.Start();
    EXPECT_EQ(counting.iLaunches, 1);
    EXPECT_EQ(counting.IsRunning(), 0);

    // Created last, so that it hits the factory's allocation and not the ones above.
    test::ScopedAllocFailure fail(1);
    EXPECT_EQ(factory.Create("service", nullptr), nullptr);
}

TEST(MemoryPrimitives, AllocationReturnsNullInsteadOfThrowing) {
    void* block = MemAlloc(16);
    ASSERT_NE(block, nullptr);
    MemFree(block);
    // Freeing null does nothing, so callers need no test of their own.
    MemFree(nullptr);
    test::ScopedAllocFailure fail(1);
    EXPECT_EQ(MemAlloc(16), nullptr);
}
