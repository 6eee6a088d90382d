// The handbook's web edition on a phone of 360 by 640 pixels: zoom is
// allowed; the touch bar has a button for every reader action, labelled,
// all of them on the screen (they wrap), and a labelled box for typing;
// the buttons act (page down, end, home, a line down, find, go to line,
// find in book); a word composed on the phone's keyboard arrives once, as
// it was committed; a portrait screen too small for the text offers to turn
// the phone.
'use strict';
const t = require('./common');

const lines = t.lineCount('02-reading.txt');
const ACTIONS = ['Esc', 'Enter', 'F1', '↑', '↓', 'PgUp', 'PgDn', 'Home', 'End', 'Find', 'Next', 'Go to line',
  'Find in book', 'Words', 'More', 'Print screen', 'Alt-P', 'Alt-D', 'Alt', 'Yes', 'No'];

async function tapButton(page, label) {
  const handle = await page.evaluateHandle((l) => Array.from(document.querySelectorAll('#quire-touch button'))
    .find((b) => b.textContent === l), label);
  if (!(await handle.evaluate((b) => !!b))) t.fail('no button ' + label);
  await handle.tap();
}

async function waitTop(page, top) { await t.waitFor(page, 'Top= ' + top + '/' + lines + ' '); }

t.run(async (browser) => {
  const viewport = { width: 360, height: 640, hasTouch: true, isMobile: true, deviceScaleFactor: 2 };
  const opened = await t.open(browser, t.handbookHtml, { viewport, hash: '#2' });
  const { page } = opened;
  await waitTop(page, 1);
  const setUp = await page.evaluate(() => ({
    viewport: document.querySelector('meta[name="viewport"]').content,
    touchAction: getComputedStyle(document.getElementById('quire-screen')).touchAction,
    hint: (document.getElementById('quire-turn') || {}).textContent || '',
  }));
  if (/user-scalable\s*=\s*(no|0)|maximum-scale\s*=\s*1(\.0)?\b/.test(setUp.viewport) || setUp.touchAction === 'none')
    t.fail('zoom is turned off: ' + JSON.stringify(setUp));
  if (!/turn/i.test(setUp.hint)) t.fail('no hint to turn the phone: ' + JSON.stringify(setUp.hint));
  t.ok('zoom is allowed (' + setUp.viewport + ', touch-action ' + setUp.touchAction + '); the page says "' + setUp.hint + '"');

  const bar = await page.evaluate(() => {
    const buttons = Array.from(document.querySelectorAll('#quire-touch button')).map((b) => {
      const r = b.getBoundingClientRect();
      return { text: b.textContent, label: b.getAttribute('aria-label') || b.textContent, left: r.left, right: r.right, bottom: r.bottom };
    });
    const box = document.getElementById('quire-typing');
    const labels = box && box.labels ? Array.from(box.labels).map((l) => l.textContent) : [];
    const r = box.getBoundingClientRect();
    return { buttons, labels, box: { left: r.left, right: r.right }, width: innerWidth, height: innerHeight };
  });
  const texts = bar.buttons.map((b) => b.text);
  const missing = ACTIONS.filter((a) => !texts.includes(a));
  if (missing.length) t.fail('no button for ' + missing.join(', ') + ': ' + texts.join(' '));
  const outside = bar.buttons.filter((b) => b.left < 0 || b.right > bar.width || b.bottom > bar.height);
  if (outside.length) t.fail('off the screen at 360 pixels: ' + outside.map((b) => b.text).join(', '));
  if (!bar.labels.join('').trim() || bar.box.left < 0 || bar.box.right > bar.width)
    t.fail('the typing box: ' + JSON.stringify(bar));
  t.ok(bar.buttons.length + ' buttons, all on a screen of 360 pixels; the box is labelled "' + bar.labels.join() + '"');

  for (const [label, top] of [['PgDn', 25], ['↓', 26], ['End', lines - 23], ['PgUp', lines - 47], ['Home', 1]]) {
    await tapButton(page, label);
    await waitTop(page, top);
  }
  await tapButton(page, 'Go to line');
  await t.waitFor(page, 'Line # ');
  await tapButton(page, 'Esc');
  await tapButton(page, 'Find');
  await t.waitFor(page, 'Find : ');
  t.ok('the buttons page, go to a line and find');

  // A word composed on the phone's keyboard in the labelled box.
  await page.focus('#quire-typing');
  const session = await page.createCDPSession();
  for (const text of ['c', 'ca', 'caf', 'cafe'])
    await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  await session.send('Input.insertText', { text: 'cafe' });
  const screen = await t.waitFor(page, 'Find : cafe');
  const row = screen.find((r) => r.includes('Find : '));
  if (row.slice(row.indexOf('Find : ') + 7).split('  ')[0] !== 'cafe') t.fail('composed on the phone: ' + row);
  t.ok('a word composed on the phone arrives as "cafe"');
  await tapButton(page, 'Esc');
  await waitTop(page, 1);

  await page.evaluate(() => { window.quireTest.keys.length = 0; });
  await tapButton(page, 'Find in book');
  const sent = await page.evaluate(() => window.quireTest.keys.slice());
  if (JSON.stringify(sent) !== JSON.stringify([[47, 0]])) t.fail('Find in book sent ' + JSON.stringify(sent));
  t.ok('Find in book sends the key /');
  t.expectNoRequests(opened);
});
