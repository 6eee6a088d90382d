// What a browser does its own way, in the handbook's web edition: Alt-D
// saves the chapter as a download under the typed name (the browser's own
// download, its bytes the chapter's lines as UTF-8 text with LF line ends,
// as a saved chapter is in a UTF-8 locale); P and Alt-P open the print
// dialog with the screen's and the chapter's text; the reading positions
// are kept in localStorage under the book's name and sum, 500 bytes as in the
// positions file, and the reader offers to resume after a reload.
'use strict';
const fs = require('fs');
const path = require('path');
const t = require('./common');
const books = require('./books');

const text = fs.readFileSync(path.join(t.handbookTexts, '02-reading.txt'), 'utf8').split('\n');
const lines = text.length - 1;

async function waitForFile(file, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  while (Date.now() < until) {
    if (fs.existsSync(file) && fs.statSync(file).size > 0) return fs.readFileSync(file);
    await new Promise((r) => setTimeout(r, 100));
  }
  t.fail('no download ' + file);
  return null;
}

t.run(async (browser) => {
  const downloads = t.scratchDir();
  const session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  // The print dialog is counted instead of shown.
  const beforeLoad = (p) => p.evaluateOnNewDocument(() => {
    window.printCalls = 0;
    window.print = () => { window.printCalls += 1; };
  });
  const opened = await t.open(browser, t.handbookHtml, { beforeLoad });
  const { page } = opened;
  await t.waitFor(page, 'Enter to Choose.');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await t.waitFor(page, 'Top= 1/' + lines + ' ');

  // Alt-D: the typed name, then the browser's download.
  await t.altKey(page, 'KeyD');
  await t.waitFor(page, 'Filename : ');
  await page.keyboard.type('keys.txt');
  await page.keyboard.press('Enter');
  const saved = (await waitForFile(path.join(downloads, 'keys.txt'))).toString('utf8');
  // The chapter's lines, the marks of the text taken out, one per line.
  if (saved.includes('\r')) t.fail('the download has CR line ends');
  const savedLines = saved.split('\n');
  if (savedLines.length < lines) t.fail('the download has ' + savedLines.length + ' lines, the chapter ' + lines);
  for (let n = 1; n <= lines; ++n) {
    const words = text[n - 1].replace(/[`|]/g, '').trim().slice(0, 12);
    if (!savedLines[n - 1].includes(words)) t.fail('line ' + n + ' of the download: "' + savedLines[n - 1] + '"');
  }
  t.ok('Alt-D downloads the chapter as keys.txt (' + saved.length + ' bytes)');

  // P prints the screen, Alt-P the chapter: the print dialog opens each time.
  await t.waitFor(page, 'Top= 1/');
  await page.keyboard.type('p');
  await page.waitForFunction(() => window.printCalls === 1, { timeout: 10000 });
  await t.altKey(page, 'KeyP');
  await page.waitForFunction(() => window.printCalls === 2, { timeout: 10000 });
  const prints = await page.evaluate(() => window.quireTest.prints);
  const screenLines = prints[0].split('\f')[0].split('\n');
  if (screenLines.length !== 24 || !screenLines[1].includes('Reading keys'))
    t.fail('P printed ' + screenLines.length + ' lines: ' + JSON.stringify(screenLines.slice(0, 3)));
  const allLines = prints[1].split('\f')[0].split('\n');
  if (allLines.length !== lines) t.fail('Alt-P printed ' + allLines.length + ' lines of ' + lines);
  const shown = await page.evaluate(() => document.querySelectorAll('#quire-printout .page').length);
  if (shown < 1) t.fail('no page for the print dialog');
  t.ok('P and Alt-P open the print dialog with 24 and ' + lines + ' lines');

  // A position kept: the page left at line 25, the chapter left, the page reloaded.
  await page.keyboard.press('PageDown');
  await t.waitFor(page, 'Top= 25/' + lines + ' ');
  await page.keyboard.press('Escape');
  await t.waitFor(page, '►  Reading keys');
  const { bytes: book } = books.bookOfPage(t.handbookHtml);
  const key = 'quire:handbook.BMK:' + book.readUInt32LE(book.length - 4).toString(16).padStart(8, '0');
  const kept = await page.evaluate((k) => localStorage.getItem(k), key);
  if (kept === null) t.fail('no reading positions in localStorage');
  const bytes = Buffer.from(kept, 'base64');
  if (bytes.length !== 500) t.fail('the positions are ' + bytes.length + ' bytes, not 500');
  if (bytes.readUInt16LE(2) !== 25) t.fail('chapter 2 kept line ' + bytes.readUInt16LE(2));
  t.ok('the positions are in localStorage: 500 bytes, chapter 2 at line 25');
  await page.reload();
  await page.waitForFunction(() => window.quireTest && window.quireTest.firstFrameMs !== null);
  await t.waitFor(page, 'Enter to Choose.');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await t.waitFor(page, 'You have already started this Chapter. Resume (y/n) ?');
  await page.keyboard.type('y');
  await t.waitFor(page, 'Top= 25/' + lines + ' ');
  t.ok('after a reload the reader resumes at line 25');
  t.expectNoRequests(opened);
  t.ok('no request outside the page');
});
