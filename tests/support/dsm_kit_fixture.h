// A powered-on PC in virtual time with the kit started on the silent device, for tests that
// load modules. Tear-down stops the kit.
#pragma once

#include "music/kit.h"
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

class SilentKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PcPowerOn(Machine);
        DSMCard Card{};
        ASSERT_EQ(DSMInit(&Card), 0);
    }
    void TearDown() override { DSMDone(); }
    TestHost Machine;
};
