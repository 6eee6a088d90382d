// The web edition at rest in headless Chromium: for the chapter menu, a
// chapter and the find prompt, the page's timer callbacks a second and the
// share of a core its renderer's main thread takes (the task time Chromium
// reports over the time at rest), beside a plain page of the chapter's
// text. Called by bench/web_idle.sh; needs puppeteer-core in
// tests/web/node_modules.
// Usage: node bench/web_idle.js BOOK.html PLAIN.html SECONDS
'use strict';
const path = require('path');
const puppeteer = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'puppeteer-core'));
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');

function countTimers() {
  window.timerCalls = 0;
  const wrap = (f) => (typeof f === 'function' ? function () { window.timerCalls += 1; return f.apply(this, arguments); } : f);
  const setTimeoutOf = window.setTimeout;
  const setIntervalOf = window.setInterval;
  window.setTimeout = function (f, ...rest) { return setTimeoutOf.call(window, wrap(f), ...rest); };
  window.setInterval = function (f, ...rest) { return setIntervalOf.call(window, wrap(f), ...rest); };
}

async function rest(page, session, seconds) {
  await new Promise((r) => setTimeout(r, 700));
  const task = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const [t0, c0, w0] = [await task(), await page.evaluate(() => window.timerCalls), Date.now()];
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const [t1, c1, w1] = [await task(), await page.evaluate(() => window.timerCalls), Date.now()];
  const wall = (w1 - w0) / 1000;
  return { timers: ((c1 - c0) / wall).toFixed(1), cpu: ((100 * (t1 - t0)) / wall).toFixed(2) };
}

async function screenHas(page, text) {
  await page.waitForFunction((s) => {
    for (let r = 1; r <= 25; ++r) if (window.quireTest.rowText(r).includes(s)) return true;
    return false;
  }, { timeout: 30000 }, text);
}

(async () => {
  const [html, plain, seconds] = [path.resolve(process.argv[2]), path.resolve(process.argv[3]), +(process.argv[4] || 5)];
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quire-web-idle-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const chromium = process.env.QUIRE_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
  try {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(countTimers);
    const session = await page.createCDPSession();
    await session.send('Performance.enable');
    await page.goto('file://' + html);
    await screenHas(page, 'Enter to Choose.');
    const out = { menu: await rest(page, session, seconds) };
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await screenHas(page, 'Top= 1/');
    out.chapter = await rest(page, session, seconds);
    await page.keyboard.type('f');
    await screenHas(page, 'Find : ');
    out.prompt = await rest(page, session, seconds);
    await page.goto('file://' + plain);
    out.plainPage = await rest(page, session, seconds);
    for (const [where, m] of Object.entries(out)) {
      console.log(where.padEnd(10) + ' ' + m.timers.padStart(6) + ' timer callbacks/s ' + m.cpu.padStart(6) + ' % of a core');
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})();
