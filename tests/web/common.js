// What the web edition's browser tests share: the system's Chromium started
// headless with a fresh profile, a page opened from file:// with every
// request it makes counted, and the screen read back as the page exposes it
// for tests (the rows of the text layer, the cells and their attributes).
// Each test is `node tests/web/NAME.test.js BUILD_DIR SOURCE_DIR`; it exits
// 0 when every check passed.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const buildDir = path.resolve(process.argv[2] || 'build');
const sourceDir = path.resolve(process.argv[3] || path.join(__dirname, '..', '..'));

function fail(message) {
  console.error('FAIL: ' + message);
  process.exitCode = 1;
  throw new TestFailure(message);
}

class TestFailure extends Error {}

function ok(message) { console.log('ok: ' + message); }

function chromiumPath() {
  if (process.env.QUIRE_CHROMIUM) return process.env.QUIRE_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name]).toString().trim();
    } catch (e) { /* next */ }
  }
  fail('no chromium on PATH');
  return '';
}

function scratchDir() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quire-web-'));
  scratch.push(dir);
  return dir;
}

function removeScratch() {
  for (const dir of scratch.splice(0)) fs.rmSync(dir, { recursive: true, force: true });
}

// Scratch folders made by a test, removed when it ends.
const scratch = [];

function firefoxPath() {
  if (process.env.QUIRE_FIREFOX) return process.env.QUIRE_FIREFOX;
  for (const name of ['firefox-esr', 'firefox']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name]).toString().trim();
    } catch (e) { /* next */ }
  }
  return '';
}

// Debian's Firefox through WebDriver BiDi, when it is installed.
async function launchFirefox() {
  return puppeteer.launch({
    browser: 'firefox', executablePath: firefoxPath(), headless: true, protocol: 'webDriverBiDi',
    userDataDir: scratchDir(),
  });
}

async function launch(kind = 'chromium') {
  if (kind === 'firefox') return launchFirefox();
  const profile = scratchDir();
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + profile];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: chromiumPath(), headless: true, args: args });
}

// Opens the page; `requests` collects every URL the page asks for but its
// own file.
async function open(browser, htmlPath, options = {}) {
  const page = await browser.newPage();
  await page.setViewport(options.viewport || { width: 800, height: 600 });
  const url = 'file://' + path.resolve(htmlPath);
  const requests = [];
  // Chromium holds every request until it is counted; Firefox reports them.
  const held = browser.protocol !== 'webDriverBiDi';
  if (held) await page.setRequestInterception(true);
  // (Firefox reports data: fonts of its own as well; the page's policy,
  // default-src 'none', allows it none.)
  page.on('request', (r) => {
    const own = r.url().split('#')[0] === url || (!held && r.url().startsWith('data:font/'));
    if (!own) requests.push(r.url());
    if (held) r.continue();
  });
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  if (options.beforeLoad) await options.beforeLoad(page);
  await page.goto(url + (options.hash || ''));
  await page.waitForFunction(() => window.quireTest && window.quireTest.firstFrameMs !== null, { timeout: 30000 });
  return { page, requests, errors, url };
}

async function rows(page) {
  return page.evaluate(() => {
    const out = [];
    for (let r = 1; r <= 25; ++r) out.push(window.quireTest.rowText(r));
    return out;
  });
}

// The row texts shown by the text layer itself, as the browser has them.
async function layerRows(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#quire-text .row')).map((d) => d.textContent));
}

async function cells(page) { return page.evaluate(() => window.quireTest.cells()); }

// Waits until some row holds the text; fails with the screen when it never does.
async function waitFor(page, text, timeoutMs = 15000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const screen = await rows(page);
    if (screen.some((r) => r.includes(text))) return screen;
    if (Date.now() > until) fail('"' + text + '" never showed; the screen:\n' + screen.join('\n'));
    await new Promise((r) => setTimeout(r, 50));
  }
}

function expectRow(screen, row, text) {
  if (!screen[row - 1].includes(text)) fail('row ' + row + ' lacks "' + text + '": "' + screen[row - 1] + '"');
}

function attrAt(cellBytes, column, row) { return cellBytes[2 * ((row - 1) * 80 + (column - 1)) + 1]; }
function charAt(cellBytes, column, row) { return cellBytes[2 * ((row - 1) * 80 + (column - 1))]; }

async function altKey(page, code) {
  await page.keyboard.down('Alt');
  await page.keyboard.press(code);
  await page.keyboard.up('Alt');
}

function expectNoRequests(opened) {
  if (opened.requests.length) fail('the page made requests: ' + opened.requests.join(', '));
  if (opened.errors.length) fail('the page had errors: ' + opened.errors.join('; '));
}

// Runs the test's body with a browser; a failure ends the test with exit
// code 1 once the browser is closed and the scratch folders are gone.
// With kinds ['chromium', 'firefox'] the body runs once in each browser
// (given as its second argument); Firefox is left out, said so, only when it
// is not installed.
async function run(body, kinds = ['chromium']) {
  let browser = null;
  try {
    for (const kind of kinds) {
      if (kind === 'firefox' && !firefoxPath()) {
        console.log('skip: no firefox-esr installed for the Firefox half');
        continue;
      }
      browser = await launch(kind);
      await body(browser, kind);
      await browser.close().catch(() => {});
      browser = null;
    }
  } catch (e) {
    if (!(e instanceof TestFailure)) {
      console.error('FAIL: ' + (e && e.stack ? e.stack : String(e)));
      process.exitCode = 1;
    }
  } finally {
    if (browser) await browser.close().catch(() => {});
    removeScratch();
  }
}

const handbookHtml = path.join(buildDir, 'handbook.html');
const handbookTexts = path.join(sourceDir, 'samples', 'handbook', 'texts');

function lineCount(file) {
  return fs.readFileSync(path.join(handbookTexts, file), 'utf8').split('\n').length - 1;
}

module.exports = {
  buildDir, sourceDir, fail, firefoxPath, ok, launch, open, rows, layerRows, cells, waitFor, expectRow, attrAt, charAt,
  altKey, expectNoRequests, run, handbookHtml, handbookTexts, lineCount, scratchDir,
};
