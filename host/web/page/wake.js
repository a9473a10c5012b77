// The program's sleep, cut short: it sleeps between its turns (up to 150 ms on a still
// picture), and what the person asks of the run (a pause, a stop, a seek, a key for setup)
// is read at its next turn; run.wake, set while it sleeps, makes that turn come now.
export function wakeProgram(run) {
  if (run.wake) run.wake();
}
