#include "InputTestEnvironment.h"

// Registered before main runs; gtest sets it up once around the whole run.
static ::testing::Environment* const s_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new InputTestEnvironment);
