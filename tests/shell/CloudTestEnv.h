#pragma once
// Shared set-up of the tests that talk to the cloud stand-in: a temporary data root, the
// driven clock (retries never wait), no proxy for the loopback address, and a running
// stand-in.

#include "support/CloudStandIn.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

class TCloudTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FCloud.Running()) << FCloud.Program().toStdString(); }

    TEnvVar FNoProxy{"no_proxy", "127.0.0.1,localhost"};
    TTestDataRoot FRoot;
    TFakeClock FClock;
    TCloudStandIn FCloud;
};
