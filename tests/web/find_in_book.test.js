// Finding in the whole book with "/" in a web edition, by keyboard: the
// prompt on row 25, the list of hits under its heading, Esc back to the same
// menu, Enter opening a chapter at the hit in the find colours, and "/" from
// the pager of another chapter; then the same search in a DOS book's web
// edition.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const t = require('./common');
const books = require('./books');

const page = path.join(t.buildDir, 'web-reader', 'quire-page.html');

// N lines "Line k", line `at` reading "Line at with the WORD".
function numbered(count, word, at) {
  const lines = [];
  for (let k = 1; k <= count; ++k) lines.push(k === at ? 'Line ' + k + ' with the ' + word : 'Line ' + k);
  return lines.join('\n') + '\n';
}

function webEdition(dir) {
  fs.writeFileSync(path.join(dir, 'kitchen.txt'), numbered(60, 'kettle', 40));
  fs.writeFileSync(path.join(dir, 'garden.txt'), numbered(30, 'KETTLE', 7));
  fs.writeFileSync(path.join(dir, 'book.toml'),
    'title_lines = ["Finding in the book", "", ""]\n\n' +
    '[[chapter]]\ntitle = "Kitchen"\nfile = "kitchen.txt"\n\n' +
    '[[chapter]]\ntitle = "Run the kettle"\ntext = "# echo kettle"\n\n' +
    '[[chapter]]\ntitle = "Garden"\nfile = "garden.txt"\n');
  const html = path.join(dir, 'find.html');
  execFileSync(path.join(t.buildDir, 'quire-bind'),
    [path.join(dir, 'book.toml'), '--web', '-o', html, '--page', page]);
  return html;
}

async function findInBook(p, text) {
  await p.keyboard.press('/');
  const screen = await t.waitFor(p, 'Find in book : ');
  await p.keyboard.type(text);
  await p.keyboard.press('Enter');
  return screen;
}

t.run(async (browser) => {
  const opened = await t.open(browser, webEdition(t.scratchDir()));
  const p = opened.page;
  const menu = await t.waitFor(p, '►  Kitchen');

  const prompt = await findInBook(p, 'kettle');
  if (!prompt[24].startsWith('Find in book : ')) t.fail('row 25 is "' + prompt[24] + '"');
  let screen = await t.waitFor(p, "2 lines in 2 chapters hold 'kettle'");
  if (!screen.some((r) => r.includes('►  Kitchen  line 40  Line 40 with the kettle'))) t.fail('no Kitchen hit');
  if (!screen.some((r) => r.includes('Garden  line 7  Line 7 with the KETTLE'))) t.fail('no Garden hit');
  if (screen.some((r) => r.includes('Run the kettle  line'))) t.fail('the command chapter is listed');
  t.ok('the prompt on row 25, then the list under its heading');

  await p.keyboard.press('Escape');
  await t.waitFor(p, 'Enter to Choose.');
  await new Promise((r) => setTimeout(r, 200));
  screen = await t.rows(p);
  if (screen.join('\n') !== menu.join('\n')) t.fail('Esc gave another screen:\n' + screen.join('\n'));
  t.ok('Esc in the list gives the menu back as it was');

  await findInBook(p, 'kettle');
  await t.waitFor(p, "2 lines in 2 chapters hold 'kettle'");
  await p.keyboard.press('ArrowDown');
  await p.keyboard.press('Enter');
  screen = await t.waitFor(p, 'Top= 7/30');
  t.expectRow(screen, 1, 'Line 7 with the KETTLE');
  const cells = await t.cells(p);
  for (let column = 17; column <= 22; ++column) {
    if (t.attrAt(cells, column, 1) !== 0x4e) t.fail('column ' + column + ' of the hit is not yellow on red');
  }
  t.ok('Enter opens the chapter at the hit in the find colours');

  await p.keyboard.press('Escape');
  await t.waitFor(p, '►  Garden');
  await p.keyboard.press('Home');
  await t.waitFor(p, '►  Kitchen');
  await p.keyboard.press('Enter');
  await t.waitFor(p, 'Top= 1/60');
  await findInBook(p, 'kettle');
  await t.waitFor(p, "2 lines in 2 chapters hold 'kettle'");
  await p.keyboard.press('Enter');
  screen = await t.waitFor(p, 'Top= 37/60');
  t.expectRow(screen, 4, 'Line 40 with the kettle');
  t.ok('"/" from the pager opens the hit of the same search');
  t.expectNoRequests(opened);

  // A DOS program's book, turned into a web edition: the same search.
  const dir = t.scratchDir();
  const dos = await t.open(browser, books.toWebEdition(books.dosBook(dir), path.join(dir, 'dosbook.html')));
  await t.waitFor(dos.page, '►  One');
  await findInBook(dos.page, 'CHAPTER');
  screen = await t.waitFor(dos.page, "2 lines in 2 chapters hold 'CHAPTER'");
  if (!screen.some((r) => r.includes('Two  line 1  The second chapter.'))) t.fail('no hit in the DOS book');
  await dos.page.keyboard.press('End');
  await dos.page.keyboard.press('Enter');
  screen = await t.waitFor(dos.page, 'Top= 1/1');
  t.expectRow(screen, 1, 'The second chapter.');
  t.ok('a DOS book\'s web edition finds in the whole book too');
  t.expectNoRequests(dos);
});
