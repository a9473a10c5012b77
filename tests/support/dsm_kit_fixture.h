// A powered-on PC in virtual time with the kit started on the silent device, for tests that
// load modules. Tear-down stops the kit.
#pragma once

#include "music/kit.h"
#include "pc/host.h"

#include <gtest/gtest.h>

struct VirtualHost : Host {
    TimeMode Mode() const override { return TimeMode::Virtual; }
};

class SilentKitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        PcPowerOn(Machine);
        DSMCard Card{};
        ASSERT_EQ(DSMInit(&Card), 0);
    }
    void TearDown() override { DSMDone(); }
    VirtualHost Machine;
};
