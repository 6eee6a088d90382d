// Reading positions in the browser's storage, in Chromium and in Firefox: a
// stored value the reader did not write (not base64, too short, empty) is
// thrown away and the book starts afresh; two books of one name in
// different folders keep positions of their own; and the position of the
// open chapter is kept when the page is hidden or closed, not only when the
// chapter is left.
'use strict';
const path = require('path');
const t = require('./common');
const books = require('./books');

// Where the page keeps the positions of the book inside `html`: under the
// book's identity, its trailing sum and its name.
function positionsKey(html) {
  const { name, bytes } = books.bookOfPage(html);
  const sum = bytes.readUInt32LE(bytes.length - 4).toString(16).padStart(8, '0');
  return 'quire:' + name + '.BMK:' + sum;
}

// Waits until the position stored for the chapter is `top`.
async function waitStored(page, key, chapter, top, what) {
  const until = Date.now() + 10000;
  let now = null;
  while ((now = await storedTop(page, key, chapter)) !== top) {
    if (Date.now() > until) t.fail(what + ': the stored position is ' + now + ', not ' + top);
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function storedTop(page, key, chapter) {
  const kept = await page.evaluate((k) => localStorage.getItem(k), key);
  if (kept === null) return null;
  const bytes = Buffer.from(kept, 'base64');
  if (bytes.length !== 500) t.fail('the positions under ' + key + ' are ' + bytes.length + ' bytes');
  return bytes.readInt16LE((chapter - 1) * 2);
}

// Opens the only chapter of a long book; `resume` answers the question
// when the reader asks it.
async function openLong(browser, html, resume) {
  const opened = await t.open(browser, html, { hash: '#1' });
  await opened.page.waitForFunction(() => {
    for (let r = 1; r <= 25; ++r) if (/\/100 |Resume \(y\/n\)/.test(window.quireTest.rowText(r))) return true;
    return false;
  }, { timeout: 15000 });
  const asked = (await t.rows(opened.page)).some((r) => r.includes('Resume (y/n) ?'));
  if (asked) {
    if (!resume) t.fail(path.dirname(html) + ': asked to resume a chapter never read here');
    await opened.page.keyboard.type(resume);
  }
  return { page: opened.page, asked };
}

async function damagedValues(browser, kind) {
  const key = positionsKey(t.handbookHtml);
  const cases = [['not base64', '*** not base64 ***'], ['4 bytes', 'AAAAAA=='], ['empty', '']];
  for (const [what, value] of cases) {
    const beforeLoad = (p) => p.evaluateOnNewDocument((k, v) => {
      // Only the book's page (Firefox runs this on about:blank as well).
      if (location.protocol !== 'file:') return;
      if (!sessionStorage.getItem('planted')) localStorage.setItem(k, v);
      sessionStorage.setItem('planted', '1');
    }, key, value);
    const opened = await t.open(browser, t.handbookHtml, { beforeLoad, hash: '#2' });
    const screen = await t.waitFor(opened.page, 'Top= 1/');
    if (screen.some((r) => r.includes('Resume'))) t.fail(kind + ', ' + what + ': asked to resume');
    if ((await storedTop(opened.page, key, 2)) !== null) t.fail(kind + ', ' + what + ': the value was kept');
    await opened.page.keyboard.press('PageDown');
    await t.waitFor(opened.page, 'Top= 25/');
    await opened.page.keyboard.press('Escape');
    await waitStored(opened.page, key, 2, 25, kind + ', ' + what);
    t.expectNoRequests(opened);
    await opened.page.evaluate(() => localStorage.clear());
    await opened.page.close();
    t.ok(kind + ': a stored value ' + what + ' is thrown away; the book opens and keeps a new position');
  }
}

async function twoBooksOfOneName(browser, kind, dir) {
  const a = books.longWebEdition(path.join(dir, 'a'), 'first', path.join(dir, 'a', 'book.html'));
  const b = books.longWebEdition(path.join(dir, 'b'), 'second', path.join(dir, 'b', 'book.html'));
  let open = await openLong(browser, a, null);
  await open.page.keyboard.press('PageDown');
  await t.waitFor(open.page, 'Top= 25/100 ');
  await open.page.keyboard.press('Escape');
  await waitStored(open.page, positionsKey(a), 1, 25, kind + ', the first book');
  await open.page.close();
  open = await openLong(browser, b, null);
  await t.waitFor(open.page, 'Top= 1/100 ');
  await open.page.keyboard.press('PageDown');
  await open.page.keyboard.press('PageDown');
  await t.waitFor(open.page, 'Top= 49/100 ');
  await open.page.keyboard.press('Escape');
  await waitStored(open.page, positionsKey(b), 1, 49, kind + ', the second book');
  await open.page.close();
  open = await openLong(browser, a, 'y');
  if (!open.asked) t.fail(kind + ': the first book forgot its position');
  await t.waitFor(open.page, 'Top= 25/100 ');
  await open.page.close();
  t.ok(kind + ': two books named book.html keep positions of their own (25 and 49)');
  return a;
}

// The chapter is not left: the page is hidden, then reloaded.
async function keptWhenHidden(browser, kind, html) {
  const key = positionsKey(html);
  const open = await openLong(browser, html, 'n');
  await t.waitFor(open.page, 'Top= 1/100 ');
  await open.page.keyboard.press('PageDown');
  await open.page.keyboard.press('PageDown');
  await open.page.keyboard.press('PageDown');
  await t.waitFor(open.page, 'Top= 73/100 ');
  await open.page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitStored(open.page, key, 1, 73, kind + ', hidden at line 73');
  await open.page.evaluate(() => { delete document.visibilityState; });
  await open.page.keyboard.press('ArrowUp');
  await t.waitFor(open.page, 'Top= 72/100 ');
  await open.page.reload();
  await t.waitFor(open.page, 'Resume (y/n) ?');
  await open.page.keyboard.type('y');
  await t.waitFor(open.page, 'Top= 72/100 ');
  await open.page.close();
  t.ok(kind + ': the position is kept when the page is hidden (73) and when it is reloaded (72)');
}

t.run(async (browser, kind) => {
  await damagedValues(browser, kind);
  const dir = t.scratchDir();
  const first = await twoBooksOfOneName(browser, kind, dir);
  await keptWhenHidden(browser, kind, first);
}, ['chromium', 'firefox']);
