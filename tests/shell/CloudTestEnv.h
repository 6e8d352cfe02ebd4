#pragma once
// Shared set-up of the tests that talk to the cloud stand-in: a temporary data root, the
// driven clock (retries never wait), no proxy for the loopback address, and a running
// stand-in.

#include "support/CloudStandIn.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

class TCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FHadNoProxy = qEnvironmentVariableIsSet("no_proxy");
        FNoProxy = qgetenv("no_proxy");
        qputenv("no_proxy", "127.0.0.1,localhost");
        ASSERT_TRUE(FCloud.Running()) << FCloud.Program().toStdString();
    }
    void TearDown() override
    {
        if (FHadNoProxy)
            qputenv("no_proxy", FNoProxy);
        else
            qunsetenv("no_proxy");
    }

    TTestDataRoot FRoot;
    TFakeClock FClock;
    TCloudStandIn FCloud;

private:
    bool FHadNoProxy = false;
    QByteArray FNoProxy;
};
