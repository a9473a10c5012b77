// What a program running in the page calls: the page's side of host/web/page.h, reached
// through library_page.js, which hands each call to this record (Module.page).
import { PageControl } from './page_h.js';
import { wantsPicture, showFrame, showText, showDuePictures } from './pictures.js';
import { followAddress } from './seeks.js';
import { openOutput, writeOutput, playedFrames, pauseOutput, closeOutput, noteRetrace } from './sound.js';

export function programCalls(page) {
  const { pictures, sound, run, probe } = page;
  return {
    wantsPicture: () => wantsPicture(pictures),
    showFrame: (pixels, palette) => showFrame(pictures, pixels, palette),
    showText: (characters, attributes) => showText(pictures, characters, attributes),
    pollKey: () => (run.keys.length ? run.keys.shift() : -1),
    audioOpen: (rate, channels, bits) => openOutput(sound, rate, channels, bits),
    audioWrite: (id, heap, at, count) => writeOutput(sound, id, heap, at, count),
    audioPlayed: (id) => playedFrames(sound, id),
    audioPause: (id, paused) => {
      if (paused !== 0) showDuePictures(pictures, true); // the picture where the sound stops, at once
      pauseOutput(sound, id, paused !== 0);
    },
    audioClose: (id) => closeOutput(sound, id),
    control: () => run.control,
    // A sleep that what the person asks ends early (wakeProgram): the program reads it then,
    // not at the end of a wait that may be 150 ms long on a still picture.
    sleep: (ms, wakeUp) => {
      const woke = () => {
        clearTimeout(timer);
        run.wake = null;
        probe.wakes++;
        wakeUp();
      };
      const timer = setTimeout(woke, ms);
      run.wake = () => queueMicrotask(woke);
    },
    // Where the run stands, at each retrace it shows.
    at: (ms) => {
      run.atMs = ms;
      noteRetrace(sound);
      if (run.control === PageControl.Pause) followAddress(page);
    },
  };
}
