// The runs of the programs: each from power-on in a fresh instance of the module (compiled
// once), as DOS loaded a program afresh, with SOUND.CFG in the browser's storage; and what
// the person asks of a run (pause, stop; seeks are in seeks.js), which the program reads at
// its next retrace (PageControl).
import { PageControl, PageProgram } from './page_h.js';
import { reachBar, showBar, showTime, showPauseButton } from './bar.js';
import { showPoster } from './display.js';
import { dropPictures } from './pictures.js';
import { learnRunTrace, forgetRunTimes } from './scene_times.js';
import { followAddress } from './seeks.js';
import { songMs } from './sound.js';
import { wakeProgram } from './wake.js';

const storageFolder = '/tav';

// The run: the program that runs ('demo', 'setup' or null), what it is asked to do, where a
// seek starts the next run, where the run stands (ms of the PC's time, at the last retrace
// it showed) and the keys that wait for the setup program (BIOS codes).
export function createRun() {
  return { program: null, control: PageControl.Go, nextStart: null, atMs: 0, keys: [], wake: null };
}

export function togglePause(page) {
  const run = page.run;
  if (run.program !== 'demo' || run.control === PageControl.Stop || run.control === PageControl.Seek) return;
  run.control = run.control === PageControl.Pause ? PageControl.Go : PageControl.Pause;
  wakeProgram(run);
  showPauseButton(page);
  followAddress(page);
  showBar(page);
}

export function stopRun(page) {
  if (page.run.program !== 'demo') return;
  page.run.control = PageControl.Stop;
  wakeProgram(page.run);
}

// SOUND.CFG lives in the browser's storage: the current folder of every run is kept there.
function mountStorage(instance, files) {
  const FS = instance.FS;
  FS.mkdir(storageFolder);
  FS.mount(FS.filesystems.IDBFS, {}, storageFolder);
  instance.addRunDependency('storage');
  FS.syncfs(true, (error) => {
    if (error) console.warn('The browser storage cannot be read: ' + error);
    FS.chdir(storageFolder);
    for (const [name, bytes] of files) FS.writeFile(name, bytes);
    instance.removeRunDependency('storage');
  });
}

function saveStorage(instance) {
  return new Promise((resolve) => instance.FS.syncfs(false, (error) => {
    if (error) console.warn('The browser storage cannot be written: ' + error);
    resolve();
  }));
}

// The configuration of a module instance for a run of program: the compiled module, the
// page's calls, the program's console and its files. Its standard output's last line goes
// into out.line (code points) and, once whole, out.last.
function moduleConfig(page, program, compiled, files, out) {
  const config = {
    page: page.calls,
    instantiateWasm: (imports, done) => {
      WebAssembly.instantiate(compiled, imports).then((instance) => done(instance));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => {
      if (/^(scene|end) /.test(text)) {
        page.probe.trace.push({ line: text, songMs: songMs(page.sound) });
        const control = page.run.control;
        learnRunTrace(page.times, text, control !== PageControl.Go && control !== PageControl.Pause);
      }
      console.log(text);
    },
    // The program's standard output, in code page 437: onto its text screen, and logged.
    stdout: (c) => {
      if (c === null) return;
      const b = c & 0xFF;
      config._WebConsoleByte(b);
      if (b === 10) {
        endLine(out);
        out.line = [];
      } else if (b !== 13) {
        out.line.push(config._WebCp437ToUnicode(b));
      }
    },
    preRun: [() => mountStorage(config, program === 'demo' ? files : [])],
  };
  return config;
}

function endLine(out) {
  out.last = String.fromCodePoint(...out.line);
  console.log(out.last);
}

// How the page looks while program runs.
function showRunning(page, program, start) {
  const { elements } = page;
  showPauseButton(page);
  if (document.activeElement) document.activeElement.blur();
  elements.frame.classList.remove('poster', 'ended');
  elements.frame.classList.toggle('setup', program === 'setup');
  reachBar(page, true);
  document.body.classList.toggle('keys', program === 'setup' &&
    (navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches));
  if (!start || !start.seek) {
    elements.status.textContent = program === 'demo' ? 'Starting the demo...' : 'Starting the setup...';
  }
  if (start && start.note) elements.status.textContent = start.note;
  showBar(page);
}

// Runs a program ('demo' or 'setup') from power-on in a fresh instance of the module; the
// demo shown from start ({ ms, scene, paused, seek }) when given.
export async function startRun(page, program, start) {
  const { run, probe, elements } = page;
  if (run.program) return;
  run.program = program;
  run.control = start && start.paused ? PageControl.Pause : PageControl.Go;
  if (program === 'setup') forgetRunTimes(page.times);
  if (start) run.atMs = start.scene ? page.times.starts.get(start.scene) || run.atMs : start.ms;
  showRunning(page, program, start);
  const out = { line: [], last: '' };
  try {
    if (program === 'demo' && !(start && start.seek)) {
      probe.clickAt = performance.now();
      probe.firstPictureAt = 0;
    }
    const [compiled, files] = await Promise.all([page.loading.compiled, page.loading.data]);
    const instance = await createTavPc(moduleConfig(page, program, compiled, files, out));
    elements.status.textContent = start && start.note ? start.note : '';
    const exitStatus = await instance.ccall('WebRun', 'number',
      ['number', 'number', 'number', 'number'], [program === 'demo' ? PageProgram.Demo : PageProgram.Setup,
        page.options.virtualTime ? 1 : 0, start ? start.ms : 0, start ? start.scene : 0], { async: true });
    if (out.line.length) endLine(out);
    if (program === 'setup') await saveStorage(instance);
    if (run.control === PageControl.Seek) return; // the run goes on from the new moment (finally, below)
    probe.ended.push({ program, status: exitStatus });
    console.log(program + ' ended with status ' + exitStatus);
    elements.status.textContent = program === 'setup'
      ? 'Setup ended' + (out.last ? ': ' + out.last.trim() : '') + (exitStatus !== 0 ? ' (status ' + exitStatus + ')' : '')
      : exitStatus === 0 ? '' : 'The demo ended with status ' + exitStatus + '.';
  } catch (error) {
    elements.status.textContent = 'The ' + program + ' failed: ' + error.message;
    console.error(error);
  } finally {
    endRun(page);
  }
}

// After a run: the next one when a seek asked for it, else the poster (after Stop) or the
// last picture under the play control.
function endRun(page) {
  const { run, elements } = page;
  dropPictures(page.pictures);
  const stopped = run.control === PageControl.Stop;
  const again = run.control === PageControl.Seek ? run.nextStart : null;
  run.nextStart = null;
  run.program = null;
  run.control = PageControl.Go;
  if (again) {
    page.times.scene = 0;
    startRun(page, 'demo', again);
    return;
  }
  followAddress(page);
  reachBar(page, false);
  document.body.classList.remove('keys');
  if (stopped) {
    dropPictures(page.pictures);
    showPoster(page.display);
  } else {
    elements.frame.classList.add('poster', 'ended');
  }
  showTime(page);
}
