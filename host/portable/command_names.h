// The commands the programs name in their messages and advice. Run directly they are demo
// and setuppi; run through a launcher, which names itself in TAV_LAUNCHER (the package's tav),
// they are the launcher's own commands: "tav", "tav setup", "tav --silent".
#pragma once

#include <string>

// The command that runs the demo: "demo", or the launcher's name.
std::string DemoCommand();

// The command that runs the setup program: "setuppi", or the launcher's name and "setup".
std::string SetupCommand();
