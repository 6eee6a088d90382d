// The handbook's web edition on a touch screen: the buttons for Esc, F1 and
// the Alt keys are there; a tap is the left button (it opens the chosen
// chapter), a swipe up scrolls the chapter on and a swipe down back, a tap
// of two fingers is Esc; the buttons give F1, Esc and Alt-D, and letters
// typed on the on-screen keyboard arrive, with Alt after the Alt button.
'use strict';
const t = require('./common');

async function topLine(page) {
  const screen = await t.rows(page);
  const m = /Top= *([0-9]+)\//.exec(screen[24]);
  return m ? +m[1] : null;
}

async function waitGone(page, text) {
  const until = Date.now() + 10000;
  while ((await t.rows(page)).some((r) => r.includes(text))) {
    if (Date.now() > until) t.fail('"' + text + '" stayed:\n' + (await t.rows(page)).join('\n'));
    await new Promise((r) => setTimeout(r, 50));
  }
}

async function tapButton(page, label) {
  const handle = await page.evaluateHandle((l) => Array.from(document.querySelectorAll('#quire-touch button'))
    .find((b) => b.textContent === l), label);
  await handle.tap();
}

async function waitTop(page, test, what) {
  const until = Date.now() + 10000;
  for (;;) {
    const top = await topLine(page);
    if (top !== null && test(top)) return top;
    if (Date.now() > until) t.fail(what + ': the top line is ' + top + '\n' + (await t.rows(page)).join('\n'));
    await new Promise((r) => setTimeout(r, 50));
  }
}

t.run(async (browser) => {
  const opened = await t.open(browser, t.handbookHtml, { viewport: { width: 800, height: 600, hasTouch: true } });
  const { page } = opened;
  await t.waitFor(page, 'Enter to Choose.');
  const labels = await page.evaluate(() => Array.from(document.querySelectorAll('#quire-touch button')).map((b) => b.textContent));
  for (const label of ['Esc', 'F1', 'Alt', 'Alt-P', 'Alt-D'])
    if (!labels.includes(label)) t.fail('no ' + label + ' button: ' + labels.join(' '));
  t.ok('the touch buttons: ' + labels.join(' '));

  const box = await page.evaluate(() => {
    const r = document.getElementById('quire-canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  const at = (column, row) => ({ x: box.x + (column - 0.5) * box.w / 80, y: box.y + (row - 0.5) * box.h / 25 });

  let p = at(40, 10);
  await page.touchscreen.tap(p.x, p.y);
  await t.waitFor(page, 'Welcome to Quire');
  await waitTop(page, (top) => top === 1, 'the tap');
  t.ok('a tap opens the chosen chapter');

  // A finger moving up five rows scrolls the text on.
  const rowHeight = box.h / 25;
  p = at(40, 18);
  await page.touchscreen.touchStart(p.x, p.y);
  for (let i = 1; i <= 5; ++i) await page.touchscreen.touchMove(p.x, p.y - i * rowHeight - 1);
  await page.touchscreen.touchEnd();
  const down = await waitTop(page, (top) => top > 1, 'the swipe up');
  p = at(40, 8);
  await page.touchscreen.touchStart(p.x, p.y);
  for (let i = 1; i <= 5; ++i) await page.touchscreen.touchMove(p.x, p.y + i * rowHeight + 1);
  await page.touchscreen.touchEnd();
  await waitTop(page, (top) => top < down, 'the swipe down');
  t.ok('a swipe up scrolls on (top line ' + down + '), a swipe down back');

  const session = await page.createCDPSession();
  const a = at(30, 12);
  const b = at(50, 12);
  await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: a.x, y: a.y, id: 1 }, { x: b.x, y: b.y, id: 2 }] });
  await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await t.waitFor(page, '►  Welcome');
  t.ok('a tap of two fingers is Esc');

  p = at(40, 10);
  await page.touchscreen.tap(p.x, p.y);
  // The chapter was left below its first line: the reader offers to resume.
  await t.waitFor(page, 'Resume (y/n) ?');
  await page.keyboard.type('n');
  await waitTop(page, (top) => top === 1, 'the second tap');
  await tapButton(page, 'F1');
  await t.waitFor(page, 'Find Next');
  await tapButton(page, 'Esc');
  await waitTop(page, (top) => top === 1, 'the Esc button');
  t.ok('the F1 and Esc buttons');
  await tapButton(page, 'Alt-D');
  await t.waitFor(page, 'Filename : ');
  // An empty name saves nothing.
  await page.keyboard.press('Enter');
  await waitGone(page, 'Filename : ');
  t.ok('the Alt-D button asks for a file name');
  // The on-screen keyboard's letters: F finds; after the Alt button, the
  // next letter goes with Alt.
  await page.tap('#quire-typing');
  await page.keyboard.sendCharacter('f');
  await t.waitFor(page, 'Find : ');
  await page.keyboard.press('Enter');
  await waitGone(page, 'Find : ');
  await tapButton(page, 'Alt');
  await page.focus('#quire-typing');
  await page.keyboard.sendCharacter('d');
  await t.waitFor(page, 'Filename : ');
  await page.keyboard.press('Enter');
  await waitGone(page, 'Filename : ');
  t.ok('letters typed on the on-screen keyboard, with Alt after the Alt button');
  t.expectNoRequests(opened);
  t.ok('no request outside the page');
});
