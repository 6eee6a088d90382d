// Printing from the handbook's web edition as a reader gets it on paper, in
// Chromium and in Firefox: Alt-P in a chapter of 218 lines prints every line
// of it, over as many pages as they take, and Ctrl-P prints the screen's
// text rather than a blank page. The printed PDF is read back with pdftotext.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const t = require('./common');

const text = fs.readFileSync(path.join(t.handbookTexts, '08-manifest.txt'), 'utf8').split('\n');
const lines = text.length - 1;

// The PDF of the page as printed: its number of pages and its text.
async function printed(page, dir, name) {
  const file = path.join(dir, name + '.pdf');
  fs.writeFileSync(file, await page.pdf({ format: 'A4' }));
  const info = execFileSync('pdfinfo', [file]).toString();
  const pages = +/^Pages:\s+([0-9]+)/m.exec(info)[1];
  return { pages, text: execFileSync('pdftotext', ['-layout', file, '-']).toString() };
}

// A line as the chapter shows it: the marks of the text taken out.
const words = (l) => l.replace(/[`|~]/g, '').replace(/\s+/g, ' ').trim();

t.run(async (browser, kind) => {
  const dir = t.scratchDir();
  // The print dialog is counted instead of shown.
  const beforeLoad = (p) => p.evaluateOnNewDocument(() => {
    window.printCalls = 0;
    window.print = () => { window.printCalls += 1; };
  });
  const { page } = await t.open(browser, t.handbookHtml, { beforeLoad, hash: '#8' });
  await t.waitFor(page, 'Top= 1/' + lines + ' ');
  await t.altKey(page, 'KeyP');
  await page.waitForFunction(() => window.printCalls === 1, { timeout: 10000 });
  const all = await printed(page, dir, 'all');
  const flat = words(all.text);
  const missing = text.slice(0, lines).map(words).filter((l) => l && !flat.includes(l));
  if (missing.length) t.fail(kind + ': ' + missing.length + ' lines not printed, the first "' + missing[0] + '"');
  if (all.pages < 3) t.fail(kind + ': ' + lines + ' lines printed on ' + all.pages + ' page(s)');
  t.ok(kind + ': Alt-P printed all ' + lines + ' lines on ' + all.pages + ' pages');

  await page.keyboard.press('PageDown');
  const screen = await t.waitFor(page, 'Top= 25/' + lines + ' ');
  await page.keyboard.down('Control');
  await page.keyboard.press('KeyP');
  await page.keyboard.up('Control');
  await page.waitForFunction(() => window.printCalls === 2, { timeout: 10000 });
  const shown = await printed(page, dir, 'screen');
  const paper = words(shown.text);
  for (const row of [screen[0], screen[12], screen[23]]) {
    if (words(row) && !paper.includes(words(row))) t.fail(kind + ': Ctrl-P did not print "' + words(row) + '"');
  }
  const last = words(text[lines - 1]);
  if (paper.includes(last) || shown.pages !== 1)
    t.fail(kind + ': Ctrl-P printed ' + shown.pages + ' pages, not the screen alone');
  t.ok(kind + ': Ctrl-P printed the screen on one page');
}, ['chromium', 'firefox']);
