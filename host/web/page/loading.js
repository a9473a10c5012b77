// Loading: the module, the demo's data, the poster and the scene times, fetched from beside
// the page, or taken from the page itself when it was saved as one file (pack_page.js).

// The demo's data: the current folder of each of its runs holds these.
export const dataFiles = ['kiksa.tav', 'leka.tav', 'galzarit.tav', 'bambrz.tav', 'city.tav', 'kakka.tav'];

// A page saved as one file carries its files in tavFiles (base64); otherwise they are
// fetched from beside the page.
export function fetchBytes(name) {
  const packed = window.tavFiles && window.tavFiles[name];
  if (packed) return Promise.resolve(Uint8Array.from(atob(packed), (c) => c.charCodeAt(0)).buffer);
  return fetch(name).then((r) => {
    if (!r.ok) throw new Error(name + ': ' + r.status + ' ' + r.statusText);
    return r.arrayBuffer();
  }, () => {
    throw new Error(location.protocol === 'file:'
      ? 'this browser does not let a page opened from disk read ' + name +
        '; open tav.html instead, or serve the folder (./web.sh --serve)'
      : name + ' could not be fetched (is the server still running?)');
  });
}

// Everything is fetched and compiled at once, while the poster waits for the first click:
// the compiled module, the data as [name, bytes] pairs, the poster (null without one: the
// page still works, with a black poster) and the text of data/scenes.txt, where the scenes
// start and the song ends in a run with the setup program's defaults (from the native demo
// at build time).
export function startLoading() {
  const compiled = fetchBytes('tav.wasm').then((bytes) => WebAssembly.compile(bytes));
  const data = Promise.all(dataFiles.map((name) =>
    fetchBytes('data/' + name).then((bytes) => [name, new Uint8Array(bytes)])));
  const poster = fetchBytes('poster.png')
    .then((bytes) => createImageBitmap(new Blob([bytes], { type: 'image/png' })))
    .catch(() => null);
  const sceneTimes = fetchBytes('data/scenes.txt').then((bytes) => new TextDecoder().decode(bytes));
  return { compiled, data, poster, sceneTimes };
}
