// Ends the test program's engine application after the last test, as Terminate would at the
// end of a run.
#include "EffectsFixture.h"

namespace
{
class ApplicationEnvironment : public ::testing::Environment
{
public:
    void TearDown() override
    {
        EffectsTestApplication*& application = TestApplicationSlot();
        if (application == nullptr)
            return;
        application->Terminate();
        delete application;
        application = nullptr;
        g_pRunningApplication = nullptr;
    }
};

::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);
} // namespace
