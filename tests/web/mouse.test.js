// The mouse in the handbook's web edition. By default, as the terminal's
// with QUIRE_MOUSE=buttons, moving it does nothing and a click is the
// button (the left one chooses the item the bar is on). With the page's
// setting, kept in the browser's storage, it works as the terminal's mouse
// does: moving it down moves the menu bar, the left button chooses, the
// wheel scrolls the chapter a line per notch, the right button leaves it.
'use strict';
const t = require('./common');

async function top(page) {
  const m = /Top= *([0-9]+)\//.exec((await t.rows(page))[24]);
  return m ? +m[1] : null;
}

t.run(async (browser) => {
  const opened = await t.open(browser, t.handbookHtml);
  const { page } = opened;
  await t.waitFor(page, 'Enter to Choose.');
  const box = await page.evaluate(() => {
    const r = document.getElementById('quire-canvas').getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  const at = (column, row) => [box.x + (column - 0.5) * box.w / 80, box.y + (row - 0.5) * box.h / 25];
  await page.mouse.move(...at(40, 13));
  await page.mouse.move(...at(40, 16), { steps: 3 });
  await new Promise((r) => setTimeout(r, 500));
  t.expectRow(await t.rows(page), 10, '►  Welcome');
  await page.mouse.down();
  await page.mouse.up();
  await t.waitFor(page, 'Top= 1/' + t.lineCount('01-welcome.txt') + ' ');
  await page.keyboard.press('Escape');
  await t.waitFor(page, 'Enter to Choose.');
  t.ok('by default moving the mouse leaves the bar, and a click chooses the item it is on');
  // The setting is a checkbox that takes its own keys: Space ticks it.
  await page.click('#quire-settings summary');
  await page.focus('#quire-mouse-moves');
  await page.keyboard.press('Space');
  const kept = await page.evaluate(() => localStorage.getItem('quire:mouse'));
  if (kept !== 'all') t.fail('the setting is kept as ' + kept);
  await page.reload();
  await t.waitFor(page, 'Enter to Choose.');
  if (!(await page.evaluate(() => document.getElementById('quire-mouse-moves').checked))) t.fail('the setting was lost');
  t.ok('the setting to move with the mouse is kept in the browser\'s storage');
  await page.mouse.move(...at(40, 13));
  await page.mouse.move(...at(40, 15), { steps: 2 });
  await t.waitFor(page, '►  Finding text');
  t.ok('moving the mouse two rows down moves the bar two items');
  await page.mouse.down();
  await page.mouse.up();
  await t.waitFor(page, 'Top= 1/');
  t.ok('the left button opens the chosen chapter');
  for (let i = 0; i < 3; ++i) await page.mouse.wheel({ deltaY: 100 });
  const until = Date.now() + 10000;
  while ((await top(page)) === 1 && Date.now() < until) await new Promise((r) => setTimeout(r, 50));
  const moved = await top(page);
  await new Promise((r) => setTimeout(r, 300));
  const settled = await top(page);
  if (settled !== 4) t.fail('three notches of the wheel moved the top line to ' + settled + ', not 4');
  t.ok('the wheel scrolls the chapter a line per notch (moved first to ' + moved + ')');
  await page.mouse.down({ button: 'right' });
  await page.mouse.up({ button: 'right' });
  await t.waitFor(page, 'Enter to Choose.');
  t.ok('the right button leaves the chapter');
  t.expectNoRequests(opened);
});
