// A DOS program with a book appended, turned into a web edition by
// quire-bind web and read:
// its title screen, a chapter opened and left, the end screen; the address
// with a chapter number opens that chapter at once. A copy damaged after
// packaging shows the self-check's warning as on a terminal. quire-bind web
// and the packager's own command refuse a file whose trailing sum does not
// match (one byte changed) and a file that holds no book.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { spawnSync } = require('child_process');
const t = require('./common');
const books = require('./books');

t.run(async (browser) => {
  const dir = t.scratchDir();
  const dos = books.dosBook(dir);
  const html = books.toWebEdition(dos, path.join(dir, 'dosbook.html'));
  const opened = await t.open(browser, html);
  const { page } = opened;
  let screen = await t.waitFor(page, 'S M A L L');
  t.expectRow(screen, 3, 'A book of two chapters');
  await t.waitFor(page, '►  One');
  await page.keyboard.press('Enter');
  screen = await t.waitFor(page, 'The first chapter.');
  await page.keyboard.press('Escape');
  await t.waitFor(page, '►  One');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await t.waitFor(page, 'The second chapter.');
  await page.keyboard.press('Escape');
  await t.waitFor(page, '►  Two');
  await page.keyboard.press('Escape');
  await t.waitFor(page, 'the book has ended; press a key to read it again');
  t.expectNoRequests(opened);
  t.ok('the DOS book reads in the browser: title, both chapters, the end screen');

  // A chapter number in the address opens that chapter at once, as the
  // reader's argument does; leaving it ends the run.
  await page.goto('file://' + html + '#2');
  await page.reload();
  await page.waitForFunction(() => window.quireTest && window.quireTest.firstFrameMs !== null);
  await t.waitFor(page, 'The second chapter.');
  await page.keyboard.press('Escape');
  await t.waitFor(page, 'the book has ended; press a key to read it again');
  t.ok('BOOK.html#2 opens chapter 2 directly');
  t.expectNoRequests(opened);

  // A page made by hand around a damaged copy, as the packager never would.
  const damaged = Buffer.from(fs.readFileSync(dos));
  damaged[100] ^= 1;
  const template = fs.readFileSync(books.page, 'utf8');
  const fill = (text, marker, value) => {
    const at = text.indexOf(marker);
    return text.slice(0, at) + value + text.slice(at + marker.length);
  };
  let handMade = fill(template, '@QUIRE_BOOK_TITLE@', 'damaged.exe');
  handMade = fill(handMade, '@QUIRE_BOOK_TITLE@', 'damaged.exe');
  handMade = fill(handMade, '@QUIRE_BOOK_NAME@', 'damaged.exe');
  handMade = fill(handMade, '@QUIRE_BOOK_ZEROS@', '');  // every byte in the page
  handMade = fill(handMade, '@QUIRE_BOOK_BYTES@', zlib.deflateSync(damaged).toString('base64'));
  const damagedHtml = path.join(dir, 'damaged.html');
  fs.writeFileSync(damagedHtml, handMade);
  await page.goto('file://' + damagedHtml);
  await page.waitForFunction(() => window.quireTest && window.quireTest.firstFrameMs !== null);
  screen = await t.waitFor(page, 'damaged has failed the self-verification test!!');
  t.expectRow(screen, 8, ' WARNING!!! ');
  await page.keyboard.press('Enter');
  await t.waitFor(page, 'the book has ended; press a key to read it again');
  const ended = await page.evaluate(() => window.quireTest.ended);
  if (ended.code !== 0) t.fail('the damaged copy ended with ' + ended.code);
  t.ok('a damaged copy shows the self-check warning and ends with exit code 0');

  const refusals = [
    ['a changed byte', (f) => { f[100] ^= 1; }, 'trailing sum does not match'],
    ['no book', (f) => f.subarray(0, 1024), 'holds no book'],
  ];
  for (const [what, change, message] of refusals) {
    const file = Buffer.from(fs.readFileSync(dos));
    const changed = change(file) || file;
    const bad = path.join(dir, 'bad.exe');
    fs.writeFileSync(bad, changed);
    const out = path.join(dir, 'bad.html');
    for (const [tool, args] of [[books.bind, ['web']], [books.webEdition, []]]) {
      const r = spawnSync(tool, [...args, bad, '-o', out, '--page', books.page]);
      if (r.status !== 1 || !r.stderr.toString().includes(message) || fs.existsSync(out))
        t.fail(path.basename(tool) + ', ' + what + ': exit ' + r.status + ', "' + r.stderr + '"');
      t.ok(path.basename(tool) + ' refuses a file with ' + what);
    }
  }
  fs.rmSync(dir, { recursive: true, force: true });
});
