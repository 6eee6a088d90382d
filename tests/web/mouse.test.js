// The mouse in the handbook's web edition, as the terminal's mouse works:
// moving it down moves the menu bar, the left button chooses, the wheel
// scrolls the chapter a line per notch, the right button leaves it.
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
