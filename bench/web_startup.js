// The web edition's start-up in headless Chromium: the time from the start
// of loading the page to its first full frame (the bottom row drawn), over
// several fresh loads. Prints one figure per line in milliseconds. Called by
// bench/web_startup.sh; needs puppeteer-core in tests/web/node_modules.
// Usage: node bench/web_startup.js BOOK.html RUNS
'use strict';
const path = require('path');
const puppeteer = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'puppeteer-core'));
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');

(async () => {
  const [html, runs] = [path.resolve(process.argv[2]), +(process.argv[3] || 7)];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quire-web-bench-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const chromium = process.env.QUIRE_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  try {
    for (let i = 0; i < runs; ++i) {
      const page = await browser.newPage();
      await page.goto('file://' + html);
      await page.waitForFunction(() => window.quireTest && window.quireTest.firstFullFrameMs !== null, { timeout: 30000 });
      console.log((await page.evaluate(() => window.quireTest.firstFullFrameMs)).toFixed(1));
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})();
