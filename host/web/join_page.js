// join_page.js PAGE_DIR PAGE_H OUT_FILE: joins the page's modules (PAGE_DIR/*.js, from
// main.js on) into the one script the browser runs, each module in a scope of its own and
// after the modules it imports. Two modules are made here: page_h.js holds the enums and int
// constants of PAGE_H (the codes the program and the page pass), and a worklet
// (NAME.worklet.js) is imported as its source text. The modules keep to a small part of the
// standard syntax, each statement on a line of its own at the line's start:
//   import { a, b } from './name.js';       names another module exports
//   import text from './name.worklet.js';   a worklet's source
//   export function f(...) / export async function f(...) / export const c = ...
// A module shares state through the records its functions take and return, never through a
// binding that changes (so there is no export let).
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

const entry = 'main.js';
const headerModule = 'page_h.js';
const number = '(0x[0-9a-fA-F]+|\\d+)';

class JoinError extends Error {}

function fail(message) {
  throw new JoinError(message);
}

// The enums (enum class NAME : int { A = 1, ... };) and the constants (constexpr int NAME = 1;)
// of a C++ header, as a module exporting each: an enum as a frozen record of its values.
function moduleFromHeader(text, file) {
  const code = text.replace(/\/\/.*$/gm, '');
  const lines = [];
  const exports = [];
  for (const m of code.matchAll(/enum class (\w+) : int \{([^}]*)\};/g)) {
    const values = m[2].split(',').map((s) => s.trim()).filter(Boolean).map((value) => {
      const v = new RegExp(`^(\\w+) = ${number}$`).exec(value);
      if (!v) fail(`${file}: enum ${m[1]}: give each value as NAME = NUMBER, not "${value}"`);
      return `${v[1]}: ${Number(v[2])}`;
    });
    lines.push(`const ${m[1]} = Object.freeze({ ${values.join(', ')} });`);
    exports.push(m[1]);
  }
  for (const m of code.matchAll(new RegExp(`constexpr int (\\w+) = ${number};`, 'g'))) {
    lines.push(`const ${m[1]} = ${Number(m[2])};`);
    exports.push(m[1]);
  }
  if (exports.length === 0) fail(`${file}: no enum class NAME : int or constexpr int to hand the page`);
  return { file: headerModule, imports: [], exports, lines, source: file };
}

// A module's imports and exports, and its lines with each import made a const that takes
// the names from the module record and each export keyword dropped (so that the lines keep
// their numbers).
function readModule(dir, file) {
  const imports = [];
  const exports = [];
  const lines = fs.readFileSync(path.join(dir, file), 'utf8').split('\n').map((line, i) => {
    const where = `${file}:${i + 1}`;
    let m;
    if ((m = /^import \{([^}]*)\} from '\.\/([\w.-]+\.js)';$/.exec(line))) {
      const names = m[1].split(',').map((s) => s.trim()).filter(Boolean);
      imports.push({ names, from: m[2], where });
      return `const { ${names.join(', ')} } = modules['${m[2]}'];`;
    }
    if ((m = /^import (\w+) from '\.\/([\w-]+\.worklet\.js)';$/.exec(line))) {
      imports.push({ text: m[1], from: m[2], where });
      return `const ${m[1]} = worklets['${m[2]}'];`;
    }
    if ((m = /^export ((?:async )?function|const) (\w+)\b/.exec(line))) {
      exports.push(m[2]);
      return line.slice('export '.length);
    }
    if (/^(import|export)\b/.test(line)) {
      fail(`${where}: not a form this join takes (see host/web/join_page.js): ${line}`);
    }
    return line;
  });
  const duplicate = exports.find((name, i) => exports.indexOf(name) !== i);
  if (duplicate) fail(`${file}: exports ${duplicate} twice`);
  return { file, imports, exports, lines, source: path.join(dir, file) };
}

// A syntax error, told with the file and line it is on.
function checkSyntax(code, filename) {
  try {
    new vm.Script(code, { filename });
  } catch (error) {
    const at = /^(.*:\d+)$/m.exec(error.stack);
    fail(`${at ? at[1] : filename}: ${error.message}`);
  }
}

// The modules main.js needs, each after those it imports; the worklets' texts.
function orderModules(dir, header) {
  const files = new Set(fs.readdirSync(dir).filter((name) => name.endsWith('.js')));
  if (files.has(headerModule)) fail(`${path.join(dir, headerModule)}: that name is the module made from page.h`);
  if (!files.has(entry)) fail(`${dir}: no ${entry}`);
  const modules = new Map([[headerModule, header]]);
  const worklets = new Map();
  const order = [header];
  const visiting = [];
  const visit = (file) => {
    if (visiting.includes(file)) fail(`${[...visiting.slice(visiting.indexOf(file)), file].join(' imports ')}: a cycle`);
    if (modules.has(file)) return modules.get(file);
    visiting.push(file);
    const module = readModule(dir, file);
    checkSyntax(`'use strict'; (function () {${module.lines.join('\n')}\n})`, module.source); // as joined
    for (const wanted of module.imports) {
      if (!files.has(wanted.from) && wanted.from !== headerModule) fail(`${wanted.where}: there is no ${wanted.from} in ${dir}`);
      if (wanted.text) {
        const text = fs.readFileSync(path.join(dir, wanted.from), 'utf8');
        if (/[^\x00-\x7f]/.test(text)) fail(`${wanted.from}: a worklet is written in ASCII only (it becomes a base64 data: address)`);
        checkSyntax(text, path.join(dir, wanted.from));
        worklets.set(wanted.from, text);
        continue;
      }
      if (wanted.from.endsWith('.worklet.js')) fail(`${wanted.where}: a worklet is imported as text: import NAME from './${wanted.from}';`);
      const target = visit(wanted.from);
      for (const name of wanted.names) {
        if (!target.exports.includes(name)) fail(`${wanted.where}: ${wanted.from} exports no ${name}`);
      }
    }
    visiting.pop();
    modules.set(file, module);
    order.push(module);
    return module;
  };
  visit(entry);
  for (const file of files) {
    if (!modules.has(file) && !worklets.has(file)) fail(`${path.join(dir, file)}: nothing that ${entry} runs imports it`);
  }
  return { order, worklets };
}

function join(dir, headerFile) {
  const header = moduleFromHeader(fs.readFileSync(headerFile, 'utf8'), headerFile);
  const { order, worklets } = orderModules(dir, header);
  const out = [
    `// The page's script, joined by host/web/join_page.js from ${path.basename(dir)}/*.js and`,
    `// ${path.basename(headerFile)}: edit those, not this.`,
    '(function () {',
    "'use strict';",
    'const modules = {};',
    `const worklets = ${JSON.stringify(Object.fromEntries(worklets))};`,
  ];
  for (const module of order) {
    out.push('', `// ---- ${module.file}${module.file === headerModule ? ' (from ' + path.basename(headerFile) + ')' : ''}`);
    const exports = module.exports.length > 0 ? `{ ${module.exports.join(', ')} }` : '{}';
    out.push(`modules['${module.file}'] = (function () {`, ...module.lines, `return ${exports};`, '})();');
  }
  out.push('})();', '');
  const script = out.join('\n');
  checkSyntax(script, 'the joined script');
  return script;
}

function main() {
  const [dir, headerFile, outFile] = process.argv.slice(2);
  if (!dir || !headerFile || !outFile) {
    console.error('usage: node join_page.js PAGE_DIR PAGE_H OUT_FILE');
    process.exit(2);
  }
  try {
    fs.writeFileSync(outFile + '.tmp', join(dir, headerFile));
    fs.renameSync(outFile + '.tmp', outFile);
  } catch (error) {
    if (!(error instanceof JoinError) && !error.code) throw error;
    console.error('join_page.js: ' + error.message);
    process.exit(1);
  }
}

main();
