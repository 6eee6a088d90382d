// The handbook's web edition read with keys as on a terminal: a chapter
// opened from the menu and paged (PgDn, End, Home, the arrows), a find with
// its hit shown in the find colours and the next hit, the H key's word list
// and a definition window, F1's help, and back to the menu with Esc.
'use strict';
const fs = require('fs');
const path = require('path');
const t = require('./common');

const text = fs.readFileSync(path.join(t.handbookTexts, '02-reading.txt'), 'utf8').split('\n');
const lines = text.length - 1;
const hits = text.map((l, i) => (/mouse/i.test(l) ? i + 1 : 0)).filter((n) => n);
const clamp = (top) => Math.min(top, lines - 23);
// A line as the pager shows it: the back-quotes of highlighted text come
// out, the bars around a hypertext word become blanks (a literal line, with
// a tilde, is shown as it stands).
const shown = (l) => (l.includes('~') ? l : l.replace(/`/g, '').replace(/\|/g, ' '));

t.run(async (browser) => {
  const opened = await t.open(browser, t.handbookHtml);
  const { page } = opened;
  await t.waitFor(page, 'Enter to Choose.');
  await page.keyboard.press('ArrowDown');
  await t.waitFor(page, '►  Reading keys');
  await page.keyboard.press('Enter');
  let screen = await t.waitFor(page, 'Top= 1/' + lines + ' ');
  t.expectRow(screen, 2, 'Reading keys');
  const keys = [['PageDown', 25], ['ArrowDown', 26], ['ArrowUp', 25], ['End', lines - 23], ['Home', 1]];
  for (const [key, top] of keys) {
    await page.keyboard.press(key);
    screen = await t.waitFor(page, 'Top= ' + top + '/' + lines + ' ');
    t.expectRow(screen, 1, shown(text[top - 1]).slice(0, 20).trim());
  }
  t.ok('a chapter paged with PgDn, the arrows, End and Home');

  await page.keyboard.type('f');
  await t.waitFor(page, 'Find : ');
  // A typed letter outside ASCII arrives as its code page 437 byte.
  const session = await page.createCDPSession();
  await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'é', code: 'KeyE', text: 'é' });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'é', code: 'KeyE' });
  screen = await t.waitFor(page, 'Find : é');
  const typed = await t.cells(page);
  const findRow = screen.findIndex((r) => r.includes('Find : é')) + 1;
  if (t.charAt(typed, screen[findRow - 1].indexOf('Find : é') + 8, findRow) !== 130) t.fail('é is not byte 130');
  await page.keyboard.press('Backspace');
  // AltGr, reported as Ctrl and Alt, types its character.
  await session.send('Input.dispatchKeyEvent', { type: 'keyDown', key: '@', code: 'KeyQ', modifiers: 3, text: '@' });
  await session.send('Input.dispatchKeyEvent', { type: 'keyUp', key: '@', code: 'KeyQ', modifiers: 3 });
  await t.waitFor(page, 'Find : @');
  await page.keyboard.press('Backspace');
  t.ok('é typed as byte 130, AltGr-Q as @');
  await page.keyboard.type('mouse');
  await page.keyboard.press('Enter');
  let top = clamp(hits[0]);
  screen = await t.waitFor(page, 'Top= ' + top + '/' + lines + ' ');
  const row = hits[0] - top + 1;
  t.expectRow(screen, row, 'mouse');
  const c = await t.cells(page);
  const column = screen[row - 1].toLowerCase().indexOf('mouse') + 1;
  const hitAttr = t.attrAt(c, column, row);
  const textAttr = t.attrAt(c, column + 6 > 80 ? column - 2 : column + 6, row);
  for (let i = 0; i < 5; ++i) {
    if (t.attrAt(c, column + i, row) !== hitAttr) t.fail('the hit is not in one colour');
  }
  // The hit is yellow on red, the text the manifest's light grey on blue.
  if (hitAttr !== 0x4E || textAttr !== 0x17)
    t.fail('the hit is in ' + hitAttr.toString(16) + ', the text in ' + textAttr.toString(16));
  t.ok('a find shows its hit in colour ' + hitAttr.toString(16) + ' on text in ' + textAttr.toString(16));
  await page.keyboard.type('n');
  top = clamp(hits[1]);
  screen = await t.waitFor(page, 'Top= ' + top + '/' + lines + ' ');
  t.expectRow(screen, hits[1] - top + 1, 'mouse');
  t.ok('the next hit');

  await page.keyboard.press('F1');
  screen = await t.waitFor(page, 'Find Next');
  await page.keyboard.press('Escape');
  await t.waitFor(page, 'Top= ' + top + '/');
  t.ok('F1 shows the help');
  await page.keyboard.press('Escape');
  await t.waitFor(page, '►  Reading keys');

  // The Hypertext chapter: its word list and a definition.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await t.waitFor(page, '►  Hypertext');
  await page.keyboard.press('Enter');
  await t.waitFor(page, 'Top= 1/');
  await page.keyboard.type('h');
  screen = await t.waitFor(page, '►  hypertext');
  // The list opens where the menu's list was (the manifest's menu_top_row).
  t.expectRow(screen, 10, '│►  hypertext         ◄│');
  t.expectRow(screen, 11, '│   dictionary         │');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  screen = await t.waitFor(page, 'The dictionary is the part of a book');
  t.expectRow(screen, 10, '╔═══════════════════════════════════════════════╗');
  t.ok('H lists the words and a definition window opens');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await t.waitFor(page, 'Top= 1/');
  await page.keyboard.type('q');
  await t.waitFor(page, '►  Hypertext');
  await page.keyboard.press('Escape');
  screen = await t.waitFor(page, 'the book has ended; press a key to read it again');
  t.ok('Esc on the menu ends the book: the end screen');
  t.expectNoRequests(opened);
  t.ok('no request outside the page');
});
