// The handbook's web edition opened from file://: its title screen and menu
// are the terminal reader's, row by row (the same book run in tmux), and cell
// by cell in the colours the manifest gives; the text layer holds the same
// rows; the page asks for nothing outside itself.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const t = require('./common');

// The numbers of the manifest's top level and of [chapter_defaults].
function manifestNumbers() {
  const values = {};
  for (const line of fs.readFileSync(path.join(t.sourceDir, 'samples/handbook/book.toml'), 'utf8').split('\n')) {
    const m = /^([a-z_]+)\s*=\s*([0-9]+)/.exec(line);
    if (m && values[m[1]] === undefined) values[m[1]] = +m[2];
  }
  return values;
}

// The same book in a real terminal: the screen as tmux shows it.
function terminalScreen(book) {
  const sock = 'quire-web-' + process.pid;
  const tm = (...args) => execFileSync('tmux', ['-L', sock, '-f', '/dev/null', ...args]).toString();
  try {
    tm('new-session', '-d', '-s', 'book', '-x', '80', '-y', '25',
      'cd ' + path.dirname(book) + ' && LANG=C.UTF-8 TERM=screen-256color ' + book + '; sleep 60');
    for (let i = 0; i < 100; ++i) {
      const screen = tm('capture-pane', '-p', '-t', 'book');
      if (screen.includes('Enter to Choose.')) return screen.split('\n').slice(0, 25);
      execFileSync('sleep', ['0.1']);
    }
    t.fail('the terminal reader never showed its menu');
  } finally {
    try { tm('kill-server'); } catch (e) { /* gone */ }
  }
  return [];
}

t.run(async (browser) => {
  const opened = await t.open(browser, t.handbookHtml);
  const { page } = opened;
  const screen = await t.waitFor(page, 'Enter to Choose.');
  t.expectRow(screen, 3, 'The Handbook');
  t.expectRow(screen, 10, '►  Welcome');
  t.expectRow(screen, 25, '↑↓ to scroll.  Enter to Choose.  Esc to Quit.');

  // The same manifest bound for the terminal by the build's quire-bind.
  const book = path.join(t.scratchDir(), 'handbook');
  execFileSync(path.join(t.buildDir, 'quire-bind'),
    [path.join(t.sourceDir, 'samples/handbook/book.toml'), '-o', book]);
  const terminal = terminalScreen(book);
  for (let r = 0; r < 25; ++r) {
    if (screen[r].trimEnd() !== (terminal[r] || '').trimEnd())
      t.fail('row ' + (r + 1) + ' differs from the terminal reader:\n web: ' + screen[r] + '\n tty: ' + terminal[r]);
  }
  t.ok('the title screen and menu are the terminal reader\'s, row by row');

  const layer = await t.layerRows(page);
  if (layer.join('\n') !== screen.join('\n')) t.fail('the text layer differs from the cells');
  t.ok('the text layer holds the 25 rows');
  const found = await page.evaluate(() => {
    const hit = window.find('Printing and saving');
    const selected = window.getSelection().toString();
    const range = document.createRange();
    range.selectNodeContents(document.querySelectorAll('#quire-text .row')[2]);
    window.getSelection().removeAllRanges();
    window.getSelection().addRange(range);
    return { hit, selected, row: window.getSelection().toString() };
  });
  if (!found.hit || found.selected !== 'Printing and saving') t.fail('the browser\'s find: ' + JSON.stringify(found));
  if (found.row !== screen[2]) t.fail('a selected row reads "' + found.row + '"');
  t.ok('the browser\'s find finds a menu item; a selected row is its text');

  const m = manifestNumbers();
  const c = await t.cells(page);
  const attr = (fg, bg) => (bg << 4) | fg;
  const checks = [
    ['fill', 1, 1, m.fill_char, attr(m.fill_fg, m.fill_bg)],
    ['frame corner', 5, 1, 0xC9, attr(m.box_fg, m.box_bg)],
    ['title letter Q', screen[1].indexOf('Q') + 1, 2, 'Q'.charCodeAt(0), attr(m.title_fg, m.title_bg)],
    ['bottom line', screen[24].indexOf('Enter') + 1, 25, 'E'.charCodeAt(0), attr(m.bottom_line_fg, m.bottom_line_bg)],
    ['menu bar', screen[9].indexOf('Welcome') + 1, 10, 'W'.charCodeAt(0), attr(m.menu_bar_fg, m.menu_bar_bg)],
    ['menu item', screen[10].indexOf('Reading') + 2, 11, 'e'.charCodeAt(0), attr(m.menu_item_fg, m.menu_item_bg)],
    ['menu hot key', screen[10].indexOf('Reading') + 1, 11, 'R'.charCodeAt(0), attr(m.menu_hot_fg, m.menu_item_bg)],
  ];
  for (const [what, column, row, ch, a] of checks) {
    if (t.charAt(c, column, row) !== ch || t.attrAt(c, column, row) !== a)
      t.fail(what + ' at ' + column + ',' + row + ': char ' + t.charAt(c, column, row) + ' attr ' +
        t.attrAt(c, column, row).toString(16) + ', expected char ' + ch + ' attr ' + a.toString(16));
  }
  t.ok('the cells carry the manifest\'s colours');
  t.expectNoRequests(opened);
  t.ok('no request outside the page');
});
