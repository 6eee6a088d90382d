// The handbook's web edition at rest does no work but the blink: waiting
// for a key in the menu, in a chapter and at a prompt, the page's timers
// run only for a cursor that blinks (at most 4 turns a second), and the
// reader wakes only for input. How much of a core it then takes is
// measured by bench/web_idle.sh.
'use strict';
const t = require('./common');

// Every timer callback and animation frame of the page is counted.
function countTimers(page) {
  return page.evaluateOnNewDocument(() => {
    window.timerCalls = 0;
    const wrap = (f) => (typeof f === 'function' ? function () { window.timerCalls += 1; return f.apply(this, arguments); } : f);
    const setTimeoutOf = window.setTimeout;
    const setIntervalOf = window.setInterval;
    const frameOf = window.requestAnimationFrame;
    window.setTimeout = function (f, ...rest) { return setTimeoutOf.call(window, wrap(f), ...rest); };
    window.setInterval = function (f, ...rest) { return setIntervalOf.call(window, wrap(f), ...rest); };
    window.requestAnimationFrame = function (f) { return frameOf.call(window, wrap(f)); };
  });
}

// The timer callbacks in a second of rest, after the screen settled.
async function atRest(page) {
  await new Promise((r) => setTimeout(r, 700));
  const before = await page.evaluate(() => window.timerCalls);
  await new Promise((r) => setTimeout(r, 1000));
  return (await page.evaluate(() => window.timerCalls)) - before;
}

t.run(async (browser) => {
  const opened = await t.open(browser, t.handbookHtml, { beforeLoad: countTimers });
  const { page } = opened;
  await t.waitFor(page, 'Enter to Choose.');
  const counts = { menu: await atRest(page) };
  await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await t.waitFor(page, 'Top= 1/');
  counts.chapter = await atRest(page);
  await page.keyboard.type('f');
  await t.waitFor(page, 'Find : ');
  counts.prompt = await atRest(page);
  if (counts.menu > 1 || counts.chapter > 1 || counts.prompt > 5)
    t.fail('timer callbacks in a second at rest: ' + JSON.stringify(counts));
  t.ok('timer callbacks in a second at rest: ' + JSON.stringify(counts));
  t.expectNoRequests(opened);
});
