// INT, TERM and HUP while a module plays or renders: noted instead of ending the process at
// once, so that the run can give the terminal back and remove what it has not finished.
#pragma once

void CatchStopSignals();
void ReleaseStopSignals();
// The signal that arrived since CatchStopSignals, or 0.
int StopSignal();
