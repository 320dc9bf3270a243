#include <gtest/gtest.h>

#include <memory>

#include "foundation/net/DynamicLibrary.h"
#include "foundation/net/MemoryPrimitives.h"
#include "foundation/net/Process.h"
#include "tests/support/Harness.h"

TEST(DynamicLibrary, LoadsALibraryAndResolvesASymbol) {
    EXPECT_STREQ(DynamicLibraryExtension(), ".so");
    TLibraryHandle math = LoadDynamicLibrary(Tptr("libm.so.6"));
    ASSERT_NE(math, nullptr);
    auto cosine = reinterpret_cast<double (*)(double)>(FindLibrarySymbol(math, Tptr("cos")));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(FindLibrarySymbol(math, Tptr("no_such_symbol_here")), nullptr);
    EXPECT_EQ(FreeDynamicLibrary(math), 1);
}

TEST(DynamicLibrary, MissingLibrariesFailCleanly) {
    EXPECT_EQ(LoadDynamicLibrary(Tptr("libno-such-library-here.so")), nullptr);
    EXPECT_EQ(LoadDynamicLibrary(Tptr("/nonexistent/folder/libm.so.6")), nullptr);
    EXPECT_EQ(LoadDynamicLibrary(Tptr("")), nullptr);
    EXPECT_EQ(FindLibrarySymbol(nullptr, Tptr("cos")), nullptr);
    EXPECT_EQ(FreeDynamicLibrary(nullptr), 0);
}

TEST(Process, DesktopProcessesStartOnceAndAlwaysRun) {
    CProcessFactory& factory = CProcessFactory::Instance();
    EXPECT_EQ(&factory, &CProcessFactory::Instance());
    std::unique_ptr<CProcess> process(factory.Create("service", "-x"));
    ASSERT_TRUE(process);
    EXPECT_EQ(process->iStarted, 0);
    EXPECT_EQ(process->IsRunning(), 1);
    process->Start();
    process->Start();
    EXPECT_EQ(process->iStarted, 1);
    process->Terminate();
    process->iStarted = 0;

    // The base class reports nothing running and launches once per start.
    struct TCounting : CProcess {
        void Launch() override { ++iLaunches; }
        void Terminate() override {}
        int32_t iLaunches = 0;
    } counting;
    counting.Start();
    counting.Start();
    EXPECT_EQ(counting.iLaunches, 1);
    EXPECT_EQ(counting.IsRunning(), 0);

    test::ScopedAllocFailure fail(1);
    EXPECT_EQ(factory.Create("service", nullptr), nullptr);
}

TEST(MemoryPrimitives, AllocationReturnsNullInsteadOfThrowing) {
    void* block = MemAlloc(16);
    ASSERT_NE(block, nullptr);
    MemFree(block);
    MemFree(nullptr);
    test::ScopedAllocFailure fail(1);
    EXPECT_EQ(MemAlloc(16), nullptr);
}
