// Commands in the web edition: a book's opening and closing commands, a
// command chapter and a definition that runs a program cannot start in a
// browser, and the reader goes on as it does on a terminal when a command
// cannot be started. The same book runs in the terminal reader (in tmux,
// in a folder without the programs) and every screen is compared row by row.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const t = require('./common');
const books = require('./books');

const MANIFEST = `title_lines = ["External programs", "", ""]
opening_command = "./opening one"
closing_command = "./closing two"

[[chapter]]
title = "Show pictures"
text = "# ./vorpix one.pcx two.pcx"

[[chapter]]
title = "Words"
text = "Press H for the|show|word."

[[dictionary.entry]]
word = "show"
text = " # ./define.sh"
`;

// The steps: keys for tmux and for the browser, and the text each waits for.
const STEPS = [
  { tmux: [], browser: [], wait: 'Enter to Choose.' },
  { tmux: ['Enter'], browser: ['Enter'], wait: '►  Show pictures', settle: true },
  { tmux: ['Down', 'Enter'], browser: ['ArrowDown', 'Enter'], wait: 'Press H for the' },
  { tmux: ['h'], browser: ['h'], wait: 'Press H for the', settle: true },
  { tmux: ['q'], browser: ['q'], wait: '►  Words' },
];

function tmuxScreens(book, dir) {
  const sock = 'quire-web-cmd-' + process.pid;
  const tm = (...args) => execFileSync('tmux', ['-L', sock, '-f', '/dev/null', ...args]).toString();
  const screens = [];
  try {
    tm('new-session', '-d', '-s', 'book', '-x', '80', '-y', '25',
      'cd ' + dir + ' && LANG=C.UTF-8 TERM=screen-256color ' + book + '; echo $? > ' + dir + '/rc; sleep 60');
    for (const step of STEPS) {
      if (step.tmux.length) tm('send-keys', '-t', 'book', ...step.tmux);
      execFileSync('sleep', [step.settle ? '1' : '0.3']);
      let screen = '';
      for (let i = 0; i < 50; ++i) {
        screen = tm('capture-pane', '-p', '-t', 'book');
        if (screen.includes(step.wait)) break;
        execFileSync('sleep', ['0.1']);
      }
      screens.push(screen.split('\n').slice(0, 25).map((r) => r.trimEnd()));
    }
    tm('send-keys', '-t', 'book', 'Escape');
    for (let i = 0; i < 50 && !fs.existsSync(dir + '/rc'); ++i) execFileSync('sleep', ['0.1']);
  } finally {
    try { tm('kill-server'); } catch (e) { /* gone */ }
  }
  return screens;
}

t.run(async (browser) => {
  const dir = t.scratchDir();
  fs.writeFileSync(path.join(dir, 'book.toml'), MANIFEST);
  const book = path.join(dir, 'cmdbook');
  execFileSync(path.join(t.buildDir, 'quire-bind'), [path.join(dir, 'book.toml'), '-o', book]);
  const html = books.toWebEdition(book, path.join(dir, 'cmdbook.html'));
  const terminal = tmuxScreens(book, dir);

  const opened = await t.open(browser, html);
  const { page } = opened;
  for (let s = 0; s < STEPS.length; ++s) {
    for (const key of STEPS[s].browser) {
      if (key.length === 1) await page.keyboard.type(key); else await page.keyboard.press(key);
    }
    if (STEPS[s].settle) await new Promise((r) => setTimeout(r, 1000));
    const screen = (await t.waitFor(page, STEPS[s].wait)).map((r) => r.trimEnd());
    for (let r = 0; r < 25; ++r) {
      if (screen[r] !== (terminal[s][r] || ''))
        t.fail('step ' + s + ', row ' + (r + 1) + ':\n web: ' + screen[r] + '\n tty: ' + terminal[s][r]);
    }
  }
  t.ok('the opening command, a command chapter and a definition command fail as on a terminal');
  await page.keyboard.press('Escape');
  await t.waitFor(page, 'the book has ended; press a key to read it again');
  const ended = await page.evaluate(() => window.quireTest.ended);
  const rc = +fs.readFileSync(path.join(dir, 'rc'), 'utf8');
  if (ended.code !== rc) t.fail('the web run ended with ' + ended.code + ', the terminal run with ' + rc);
  t.ok('the closing command fails too and the run ends with the terminal\'s exit code ' + rc);
  t.expectNoRequests(opened);
  fs.rmSync(dir, { recursive: true, force: true });
});
