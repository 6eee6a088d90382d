// What the page says when it cannot simply start: with JavaScript off its
// <noscript> text shows; while the reader starts a loading text shows,
// which the first frame replaces; a page cut short says it is incomplete;
// a page whose book is damaged (its bytes cut, not base64, or its list of
// zeros not fitting them) says so; and
// a browser whose storage takes nothing is told once, while the book reads
// on.
'use strict';
const fs = require('fs');
const path = require('path');
const t = require('./common');

async function visibleText(page) { return page.evaluate(() => document.body.innerText); }

async function waitText(page, text) {
  const until = Date.now() + 15000;
  for (;;) {
    const shown = await visibleText(page);
    const screen = await page.evaluate(() => (window.quireTest ? Array.from({ length: 25 }, (_, i) => window.quireTest.rowText(i + 1)).join('\n') : ''));
    if (shown.includes(text) || screen.includes(text)) return;
    if (Date.now() > until) t.fail('"' + text + '" never showed; the page says:\n' + shown + '\n' + screen);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// The handbook's page with its text changed by `edit`.
function edited(dir, name, edit) {
  const file = path.join(dir, name);
  fs.writeFileSync(file, edit(fs.readFileSync(t.handbookHtml, 'latin1')), 'latin1');
  return 'file://' + file;
}

function bookText(html) {
  const at = html.indexOf('>', html.indexOf('id="quire-book"')) + 1;
  return [at, html.indexOf('</script>', at)];
}

t.run(async (browser) => {
  const dir = t.scratchDir();
  let page = await browser.newPage();
  await page.setJavaScriptEnabled(false);
  await page.goto('file://' + t.handbookHtml);
  const off = await visibleText(page);
  if (!/needs JavaScript/.test(off)) t.fail('with JavaScript off the page says: ' + JSON.stringify(off));
  t.ok('with JavaScript off: "' + /[^\n]*needs JavaScript[^\n]*/.exec(off)[0] + '"');
  await page.close();

  page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('DOMContentLoaded', () => {
      const el = document.getElementById('quire-loading');
      window.loadingSeen = el ? el.textContent : null;
    });
  });
  await page.goto('file://' + t.handbookHtml);
  await page.waitForFunction(() => window.quireTest && window.quireTest.firstFullFrameMs !== null);
  const loading = await page.evaluate(() => ({ seen: window.loadingSeen, now: (document.getElementById('quire-loading') || {}).hidden }));
  if (!/Loading/.test(loading.seen || '') || loading.now !== true) t.fail('the loading text: ' + JSON.stringify(loading));
  t.ok('"' + loading.seen + '" shows until the first frame');
  await page.close();

  // Cut in the reader's WebAssembly, in the page's script and in the
  // reader's script.
  // (Two places each, one a character after the other, so that one of
  // them cuts the base64 between its groups of four and one inside.)
  const cuts = [];
  for (const element of ['id="quire-wasm"', '<script>', 'id="quire-reader"']) for (const more of [0, 1]) cuts.push([element, more]);
  for (const [element, more] of cuts) {
    const cut = edited(dir, 'cut-' + element.replace(/\W/g, '') + more + '.html', (html) => {
      const at = html.indexOf(element);
      return html.slice(0, at + Math.floor((html.indexOf('</script>', at) - at) / 2) + more);
    });
    page = await browser.newPage();
    await page.goto(cut);
    await waitText(page, 'This page is incomplete');
    await page.close();
  }
  t.ok('a page cut short in the WebAssembly, the page\'s script or the reader says it is incomplete');

  const damaged = [
    ['cut.html', (html) => { const [a, b] = bookText(html); return html.slice(0, a) + html.slice(a, a + Math.floor((b - a) / 2)) + html.slice(b); }],
    ['not-base64.html', (html) => { const [a] = bookText(html); return html.slice(0, a + 100) + '*%*' + html.slice(a + 103); }],
    // Runs of zeros past what the bytes hold, out of order, or not numbers.
    ...['99999999,4096', '512,4096 100,4096', '512,x'].map((zeros, i) => ['zeros-' + i + '.html',
      (html) => html.replace(/data-zeros="[^"]*"/, 'data-zeros="' + zeros + '"')]),
  ];
  for (const [name, edit] of damaged) {
    page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(edited(dir, 'book-' + name, edit));
    await waitText(page, 'The book inside this page is damaged');
    if (errors.length) t.fail(name + ': the page had errors: ' + errors.join('; '));
    await page.close();
  }
  t.ok('a book cut short, not base64, or with a list of zeros that does not fit is said to be damaged');

  page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    Storage.prototype.setItem = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  });
  await page.goto('file://' + t.handbookHtml + '#2');
  await t.waitFor(page, 'Top= 1/');
  await page.keyboard.press('PageDown');
  await t.waitFor(page, 'Top= 25/');
  await page.keyboard.press('Escape');
  await t.waitFor(page, 'press a key to read it again');
  const notices = await page.evaluate(() => Array.from(document.querySelectorAll('[role="status"]:not([hidden])')).map((n) => n.textContent));
  if (notices.length !== 1 || !/storage is full or blocked/.test(notices[0])) t.fail('the notices: ' + JSON.stringify(notices));
  await page.evaluate(() => { document.getElementById('quire-mouse-moves').click(); });
  const again = await page.evaluate(() => Array.from(document.querySelectorAll('[role="status"]:not([hidden])')).map((n) => n.textContent));
  if (again.length !== 1 || again[0] !== notices[0]) t.fail('said again: ' + JSON.stringify(again));
  t.ok('storage that takes nothing is said once: "' + notices[0] + '"');
});
