// The web edition's start-up in headless Chromium: the time from the start
// of loading the page to its first full frame (the bottom row drawn), over
// several loads, each in a new tab and again on a reload of one tab. Beside
// it the browser's own share: the time at which an empty page's one script
// runs, the same two ways, which no page can start sooner than. Prints one
// figure a line, "KIND MS", KIND one of tab, reload, empty-tab and
// empty-reload. Called by bench/web_startup.sh; needs puppeteer-core in
// tests/web/node_modules.
// Usage: node bench/web_startup.js BOOK.html RUNS
'use strict';
const path = require('path');
const puppeteer = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'puppeteer-core'));
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');

// How long a page took, by the figure it keeps.
const FIRST_FRAME = {
  ready: () => window.quireTest && window.quireTest.firstFullFrameMs !== null,
  value: () => window.quireTest.firstFullFrameMs,
};
const FIRST_SCRIPT = { ready: () => window.firstScriptMs !== undefined, value: () => window.firstScriptMs };

async function timed(page, figure, load) {
  await load();
  await page.waitForFunction(figure.ready, { timeout: 30000 });
  return page.evaluate(figure.value);
}

(async () => {
  const [html, runs] = [path.resolve(process.argv[2]), +(process.argv[3] || 7)];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quire-web-bench-'));
  const empty = path.join(profile, 'empty.html');
  fs.writeFileSync(empty, '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body>' +
    '<script>window.firstScriptMs = performance.now();</script></body></html>');
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const chromium = process.env.QUIRE_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  const pages = [['', html, FIRST_FRAME], ['empty-', empty, FIRST_SCRIPT]];
  try {
    // In a new tab each time, in turn with the empty page.
    for (let i = 0; i < runs; ++i) {
      for (const [kind, file, figure] of pages) {
        const page = await browser.newPage();
        const ms = await timed(page, figure, () => page.goto('file://' + file));
        console.log(kind + 'tab ' + ms.toFixed(1));
        await page.close();
      }
    }
    // Reloaded in a tab that has shown it once.
    for (const [kind, file, figure] of pages) {
      const page = await browser.newPage();
      await timed(page, figure, () => page.goto('file://' + file));
      for (let i = 0; i < runs; ++i) console.log(kind + 'reload ' + (await timed(page, figure, () => page.reload())).toFixed(1));
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})();
