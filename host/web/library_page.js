// The calls a program makes into its page (host/web/page.h). The page's record of them
// (page/program_calls.js) is handed to each instance of the module as Module.page.
mergeInto(LibraryManager.library, {
  WebPageWantsPicture: function () {
    return Module['page'].wantsPicture();
  },
  WebPageShowFrame: function (pixels, palette) {
    Module['page'].showFrame(HEAPU8.subarray(pixels, pixels + 320 * 200),
                             HEAPU8.subarray(palette, palette + 768));
  },
  WebPageShowText: function (characters, attributes) {
    Module['page'].showText(HEAPU32.subarray(characters >> 2, (characters >> 2) + 80 * 25),
                            HEAPU8.subarray(attributes, attributes + 80 * 25));
  },
  WebPagePollKey: function () {
    return Module['page'].pollKey();
  },
  WebPageAudioOpen: function (rate, channels, bits) {
    return Module['page'].audioOpen(rate, channels, bits);
  },
  WebPageAudioWrite: function (output, frames, count) {
    Module['page'].audioWrite(output, HEAPU8, frames, count);
  },
  WebPageAudioPlayed: function (output) {
    return Module['page'].audioPlayed(output);
  },
  WebPageAudioPause: function (output, paused) {
    Module['page'].audioPause(output, paused);
  },
  WebPageAudioClose: function (output) {
    Module['page'].audioClose(output);
  },
  WebPageControl: function () {
    return Module['page'].control();
  },
  WebPageSleep: function (ms) {
    Asyncify.handleSleep((wakeUp) => Module['page'].sleep(ms, wakeUp));
  },
  WebPageAt: function (ms) {
    Module['page'].at(ms);
  },
});
