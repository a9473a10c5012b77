// The join of the page's modules (host/web/join_page.js) on small module sets: a good set
// runs in order, each module once, with page.h's codes and a worklet's text; a set with a
// fault is refused with the file and line of the fault. Needs only node.
'use strict';
const assert = require('assert');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const vm = require('vm');

const joinScript = path.join(__dirname, '../../host/web/join_page.js');

const header = `
enum class PageControl : int {
    Go = 0,   // go on
    Seek = 3, // again from another moment
};
enum class PageProgram : int { Demo = 0, Setup = 1 };
constexpr int PageTypedKey = 0x10000;
`;

// main.js imports a.js and b.js, which both import counted.js: it runs once, before them.
const goodModules = {
  'main.js': [
    "import { PageControl, PageProgram, PageTypedKey } from './page_h.js';",
    "import { fromA } from './a.js';",
    "import { fromB, later } from './b.js';",
    "import ringText from './ring.worklet.js';",
    'globalThis.result = { PageControl, PageProgram, PageTypedKey, fromA, fromB, ringText,',
    '  later: later(), runs: globalThis.runs };',
  ].join('\n'),
  'a.js': "import { counted } from './counted.js';\nexport const fromA = 'a' + counted();",
  'b.js': [
    "import { counted } from './counted.js';",
    "export const fromB = 'b' + counted();",
    'export async function later() { return 1; }',
  ].join('\n'),
  'counted.js': [
    'globalThis.runs = (globalThis.runs || 0) + 1;',
    'let calls = 0; // private to the module',
    'export function counted() { return ++calls; }',
  ].join('\n'),
  'ring.worklet.js': "class Ring extends AudioWorkletProcessor {}\nregisterProcessor('ring', Ring);\n",
};

// Joins modules (file name -> text) with the header; { status, stderr, script }.
function join(modules, headerText = header) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'join-page-'));
  try {
    fs.mkdirSync(path.join(folder, 'page'));
    for (const [name, text] of Object.entries(modules)) {
      if (text !== null) fs.writeFileSync(path.join(folder, 'page', name), text);
    }
    fs.writeFileSync(path.join(folder, 'page.h'), headerText);
    const out = path.join(folder, 'page.js');
    const run = spawnSync(process.execPath, [joinScript, path.join(folder, 'page'), path.join(folder, 'page.h'), out],
      { encoding: 'utf8' });
    return { status: run.status, stderr: run.stderr, script: fs.existsSync(out) ? fs.readFileSync(out, 'utf8') : null };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

async function checkGoodSet() {
  const joined = join(goodModules);
  assert.strictEqual(joined.status, 0, joined.stderr);
  const context = {};
  vm.runInNewContext(joined.script, context);
  const r = context.result;
  assert.deepStrictEqual({ ...r.PageControl }, { Go: 0, Seek: 3 });
  assert.ok(Object.isFrozen(r.PageControl), 'an enum cannot be changed');
  assert.deepStrictEqual({ ...r.PageProgram }, { Demo: 0, Setup: 1 });
  assert.strictEqual(r.PageTypedKey, 0x10000);
  assert.deepStrictEqual([r.fromA, r.fromB, r.runs], ['a1', 'b2', 1], 'counted.js runs once, before a.js and b.js');
  assert.strictEqual(await r.later, 1);
  assert.strictEqual(r.ringText, goodModules['ring.worklet.js']);
  assert.ok(!('calls' in context) && !('counted' in context), 'nothing of a module leaks into the global scope');
}

// Each fault, made in the good set, and what the join must say about it.
const faults = [
  ['a name the module does not export', { 'a.js': "import { uncounted } from './counted.js';\nexport const fromA = 1;" },
    'a.js:1: counted.js exports no uncounted'],
  ['a module that is not there', { 'a.js': "import { x } from './gone.js';\nexport const fromA = 1;" },
    'a.js:1: there is no gone.js'],
  ['modules that import each other', { 'counted.js': "import { fromA } from './a.js';\nexport function counted() {}" },
    'a.js imports counted.js imports a.js: a cycle'],
  ['an export that can change', { 'counted.js': 'export let counted = 0;' }, 'counted.js:1: not a form this join takes'],
  ['a default export', { 'counted.js': 'export default function counted() {}' }, 'counted.js:1: not a form this join takes'],
  ['a module nothing imports', { 'spare.js': 'export const spare = 1;' }, 'spare.js: nothing that main.js runs imports it'],
  ['a syntax error', { 'b.js': "import { counted } from './counted.js';\nexport const fromB = (;\n" }, 'b.js:2: '],
  ['what strict mode forbids', { 'b.js': "import { counted } from './counted.js';\nexport const fromB = 010;\nexport function later() {}\n" },
    'b.js:2: Octal literals are not allowed in strict mode'],
  ['a local name that an import has', { 'a.js': "import { counted } from './counted.js';\nfunction counted() {}\nexport const fromA = 1;" },
    "a.js:2: Identifier 'counted' has already been declared"],
  ['a worklet imported by name', { 'a.js': "import { Ring } from './ring.worklet.js';\nexport const fromA = 1;" },
    'a.js:1: a worklet is imported as text'],
  ['a worklet that is not ASCII', { 'ring.worklet.js': '// \u00e4\n' }, 'ring.worklet.js: a worklet is written in ASCII only'],
  ['no main.js', { 'main.js': null }, 'no main.js'],
];

function checkFaults() {
  for (const [what, change, said] of faults) {
    const joined = join({ ...goodModules, ...change });
    assert.strictEqual(joined.status, 1, `${what}: refused`);
    assert.ok(joined.stderr.includes(said), `${what}: says "${said}", not: ${joined.stderr}`);
    assert.strictEqual(joined.script, null, `${what}: no script written`);
  }
  const badHeader = join(goodModules, 'enum class PageControl : int { Go, Seek = 3 };');
  assert.ok(badHeader.status === 1 && badHeader.stderr.includes('enum PageControl: give each value as NAME = NUMBER, not "Go"'),
    badHeader.stderr);
}

checkGoodSet().then(() => {
  checkFaults();
  console.log(`join_page: a good set joined and run in order; ${faults.length + 1} faults refused with their place`);
}).catch((error) => {
  console.error('join_page test FAILED: ' + (error.stack || error));
  process.exit(1);
});
