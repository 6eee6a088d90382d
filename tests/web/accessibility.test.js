// The handbook's web edition as a screen reader meets it: the document's
// title is the book's and its language the page's; the reader's element
// has the focus and a label that says F1 gives the keys; the chapter menu
// is a list box whose selected option is the focus's active descendant;
// the live region says what changed for the reader (the selected item, the
// lines after a scroll, a prompt, a window's text) and never the fill or
// the frames; axe-core finds nothing serious or critical; the cursor does
// not blink when motion is to be reduced, and forced colours leave the
// text layer transparent over the canvas.
'use strict';
const fs = require('fs');
const path = require('path');
const t = require('./common');

const lines = t.lineCount('02-reading.txt');
const chapters = (fs.readFileSync(path.join(t.sourceDir, 'samples/handbook/book.toml'), 'utf8')
  .match(/^\[\[chapter\]\]/gm) || []).length;
const FRAMES = /[\u2500-\u259f►◄]/;

// Waits until the live region says exactly `text`.
async function announced(page, text) {
  const until = Date.now() + 10000;
  let now = '';
  while ((now = await page.evaluate(() => document.getElementById('quire-live').textContent)) !== text) {
    if (Date.now() > until) t.fail('the live region says "' + now + '", not "' + text + '"');
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function settledLive(page) {
  await new Promise((r) => setTimeout(r, 700));
  return page.evaluate(() => document.getElementById('quire-live').textContent);
}

async function axe(page, where) {
  const source = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
  await page.evaluate(source);
  const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => v.id + ': ' + v.nodes.map((n) => n.target.join(' ')).join(', ')));
  if (violations.length) t.fail('axe at ' + where + ': ' + violations.join('; '));
  t.ok('axe-core: nothing serious or critical at ' + where);
}

// The colours of the cursor's cell on the canvas over a second.
async function cursorSamples(page) {
  return page.evaluate(async () => {
    const c = window.quireTest.cursor();
    const ctx = document.getElementById('quire-canvas').getContext('2d');
    const out = new Set();
    for (let i = 0; i < 12; ++i) {
      out.add(Array.from(ctx.getImageData((c.column - 1) * 8, (c.row - 1) * 16, 8, 16).data).join(','));
      await new Promise((r) => setTimeout(r, 100));
    }
    return out.size;
  });
}

t.run(async (browser) => {
  const opened = await t.open(browser, t.handbookHtml);
  const { page } = opened;
  await t.waitFor(page, 'Enter to Choose.');
  const doc = await page.evaluate(() => {
    const focus = document.activeElement;
    return {
      title: document.title, lang: document.documentElement.lang, focus: focus.id, tabIndex: focus.tabIndex,
      label: focus.getAttribute('aria-label') || '', inApplication: !!focus.closest('[role="application"]'),
    };
  });
  if (doc.title !== 'QUIRE — The Handbook — Reading books that travel inside their reader, and binding your own')
    t.fail('the document title is "' + doc.title + '"');
  if (doc.lang !== 'en') t.fail('the language is "' + doc.lang + '"');
  t.ok('the title is the book\'s ("' + doc.title + '"), the language en');
  if (!doc.inApplication || doc.tabIndex < 0 || !/F1/.test(doc.label))
    t.fail('the focus is on "' + doc.focus + '" (tabindex ' + doc.tabIndex + ', label "' + doc.label + '")');
  t.ok('the focus is in the reader, labelled "' + doc.label + '"');

  const title = await settledLive(page);
  if (FRAMES.test(title) || title.length > 400) t.fail('the title screen is announced as ' + JSON.stringify(title));
  t.ok('the title screen is announced without fill or frames (' + title.length + ' characters)');
  await axe(page, 'the chapter menu');

  await page.keyboard.press('ArrowDown');
  await announced(page, 'Reading keys, 2 of ' + chapters);
  const menu = await page.evaluate(() => {
    const list = document.querySelector('[role="listbox"]');
    const options = list ? Array.from(list.querySelectorAll('[role="option"]')) : [];
    const selected = options.filter((o) => o.getAttribute('aria-selected') === 'true');
    return {
      count: options.length, selected: selected.map((o) => o.textContent),
      active: document.activeElement.getAttribute('aria-activedescendant'), selectedId: selected.length ? selected[0].id : null,
    };
  });
  if (menu.count !== chapters || menu.selected.join() !== 'Reading keys' || !menu.active || menu.active !== menu.selectedId)
    t.fail('the menu as a list box: ' + JSON.stringify(menu));
  t.ok('the menu is a list box of ' + menu.count + ' options, "Reading keys" selected and active');

  await page.keyboard.press('Enter');
  await announced(page, 'Lines 1 to 24 of ' + lines);
  await page.keyboard.press('PageDown');
  await announced(page, 'Lines 25 to 48 of ' + lines);
  const listed = await page.evaluate(() => ({
    list: !!document.querySelector('[role="listbox"]:not([hidden])'),
    active: document.activeElement.getAttribute('aria-activedescendant'),
  }));
  if (listed.list || listed.active) t.fail('the menu is still a list box in the chapter: ' + JSON.stringify(listed));
  t.ok('in the chapter: its lines are announced, the list box is gone');
  await axe(page, 'a chapter');

  await page.keyboard.type('f');
  await announced(page, 'Find :');
  // With motion reduced the cursor stays lit; else it blinks.
  if ((await cursorSamples(page)) < 2) t.fail('the cursor does not blink');
  await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  await page.waitForFunction(() => matchMedia('(prefers-reduced-motion: reduce)').matches);
  await new Promise((r) => setTimeout(r, 300));
  if ((await cursorSamples(page)) !== 1) t.fail('the cursor blinks with motion reduced');
  t.ok('the find prompt is announced; its cursor blinks, but not when motion is reduced');
  await page.keyboard.press('Escape');
  await page.keyboard.press('F1');
  const help = await settledLive(page);
  if (!help.includes('Find Next') || FRAMES.test(help)) t.fail('the help is announced as ' + JSON.stringify(help));
  t.ok('the help window is announced by its text');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await t.waitFor(page, 'Enter to Choose.');

  // The hypertext chapter's word list and a definition.
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await t.waitFor(page, 'Top= 1/');
  await page.keyboard.type('h');
  const words = (await t.rows(page)).filter((r) => /│[ ►] {2}\S/.test(r)).length;
  await announced(page, 'hypertext, 1 of ' + words);
  await page.keyboard.press('ArrowDown');
  await announced(page, 'dictionary, 2 of ' + words);
  await page.keyboard.press('Enter');
  const definition = await settledLive(page);
  if (!definition.startsWith('The dictionary is the part of a book') || FRAMES.test(definition))
    t.fail('the definition is announced as ' + JSON.stringify(definition));
  t.ok('the word list and the definition are announced: "' + definition.slice(0, 60) + '..."');
  await page.keyboard.press('Escape');

  const session = await page.createCDPSession();
  await session.send('Emulation.setEmulatedMedia', { features: [{ name: 'forced-colors', value: 'active' }] });
  await page.waitForFunction(() => matchMedia('(forced-colors: active)').matches);
  const layer = await page.evaluate(() => {
    const row = document.querySelector('#quire-text .row');
    const s = getComputedStyle(row);
    return { color: s.color, border: s.borderTopStyle, decoration: s.textDecorationLine };
  });
  if (!/rgba\(0, 0, 0, 0\)|transparent/.test(layer.color) || layer.border !== 'none')
    t.fail('with forced colours the text layer is ' + JSON.stringify(layer));
  t.ok('forced colours leave the text layer transparent');
  t.expectNoRequests(opened);
});
