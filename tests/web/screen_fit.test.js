// How the page shows the screen: at the largest whole scale that fits the
// window, centred, crisp (no smoothing), on the colour most of the screen's
// background has; what blinks is shown blinking; the rows that change are
// announced politely to screen readers; and Ctrl+Pause is the Ctrl-Break,
// whose exit report shows as in the terminal before the end screen.
'use strict';
const t = require('./common');

t.run(async (browser) => {
  const opened = await t.open(browser, t.handbookHtml, { viewport: { width: 1400, height: 900 } });
  const { page } = opened;
  await t.waitFor(page, 'Enter to Choose.');
  const fit = await page.evaluate(() => {
    const r = document.getElementById('quire-canvas').getBoundingClientRect();
    const style = getComputedStyle(document.getElementById('quire-canvas'));
    return { scale: window.quireTest.scale(), x: r.left, y: r.top, w: r.width, h: r.height,
      rendering: style.imageRendering, background: getComputedStyle(document.body).backgroundColor };
  });
  if (fit.scale !== 2 || fit.w !== 1280 || fit.h !== 800) t.fail('in 1400x900 the screen is ' + JSON.stringify(fit));
  if (Math.abs(fit.x - 60) > 1 || Math.abs(fit.y - 50) > 1) t.fail('the screen is not centred: ' + JSON.stringify(fit));
  if (fit.rendering !== 'pixelated') t.fail('the canvas is drawn ' + fit.rendering);
  if (fit.background !== 'rgb(0, 0, 170)') t.fail('the window is filled with ' + fit.background);
  await page.setViewport({ width: 500, height: 400 });
  await page.waitForFunction(() => window.quireTest.scale() < 2, { timeout: 5000 }).catch(() => {});
  const small = await page.evaluate(() => window.quireTest.scale());
  if (!(small < 1 && Math.abs(small * 640 - 500) < 1)) t.fail('in 500x400 the scale is ' + small);
  await page.setViewport({ width: 1400, height: 900 });
  t.ok('scale 2 in 1400x900, centred, crisp, on the fill colour; a small window scales below 1');

  // A blinking cell, shown through the page's own drawing: its foreground
  // comes and goes.
  const blinkAt = await page.evaluate(() => {
    const cells = window.quireTest.cells();
    cells[1] = 0x8F;  // top-left cell: blinking white on black
    cells[0] = 219;   // a full block
    window.Module.quireHost.present(cells, 1, 1, 0, 6, 7);
    return true;
  });
  if (!blinkAt) t.fail('no blinking cell');
  const seen = new Set();
  for (let i = 0; i < 12; ++i) {
    seen.add(await page.evaluate(() => {
      const data = document.getElementById('quire-canvas').getContext('2d').getImageData(3, 7, 1, 1).data;
      return data[0] + ',' + data[1] + ',' + data[2];
    }));
    await new Promise((r) => setTimeout(r, 100));
  }
  if (!seen.has('255,255,255') || !seen.has('0,0,0')) t.fail('a blinking cell showed only ' + Array.from(seen).join(' '));
  t.ok('a blinking cell blinks');

  // The changed rows, announced.
  await page.keyboard.press('ArrowDown');
  await t.waitFor(page, '►  Reading keys');
  await new Promise((r) => setTimeout(r, 600));
  const live = await page.evaluate(() => {
    const el = document.getElementById('quire-live');
    return { polite: el.getAttribute('aria-live'), text: el.textContent };
  });
  if (live.polite !== 'polite' || !live.text.includes('Reading keys')) t.fail('the live region: ' + JSON.stringify(live));
  t.ok('the changed rows are announced politely');

  // The browser's shortcuts that the reader uses are kept from the browser;
  // the ones it has no use for stay the browser's.
  // (Listened to on the focus, after the page's own listener there.)
  await page.evaluate(() => {
    window.kept = [];
    document.activeElement.addEventListener('keydown', (e) => window.kept.push([e.key, e.ctrlKey, e.altKey, e.defaultPrevented]));
  });
  const shortcuts = [[['F1'], true], [['Alt', 'KeyD'], true], [['Alt', 'KeyP'], true], [['Alt', 'KeyF'], false],
    [['Control', 'KeyF'], false], [['Control', 'KeyC'], false]];
  for (const [keys] of shortcuts) {
    for (const k of keys) await page.keyboard.down(k);
    for (const k of keys.slice().reverse()) await page.keyboard.up(k);
  }
  const kept = (await page.evaluate(() => window.kept)).filter(([key]) => key !== 'Alt' && key !== 'Control');
  shortcuts.forEach(([keys, prevented], i) => {
    if (!kept[i] || kept[i][3] !== prevented) t.fail(keys.join('+') + ': ' + JSON.stringify(kept[i]) + ', expected kept ' + prevented);
  });
  t.ok('F1, Alt-D and Alt-P are kept from the browser; Alt-F, Ctrl-F and Ctrl-C are left to it');
  await t.waitFor(page, 'Enter to Choose.');

  await page.keyboard.down('Control');
  await page.keyboard.press('Pause');
  await page.keyboard.up('Control');
  await t.waitFor(page, 'Abnormal exit: - BREAK Key pressed.');
  await page.keyboard.press('Enter');
  await t.waitFor(page, 'the book has ended; press a key to read it again');
  const ended = await page.evaluate(() => window.quireTest.ended);
  if (ended.code !== 1) t.fail('the run after Ctrl-Break ended with ' + ended.code);
  t.ok('Ctrl+Pause ends the run with the exit report, then the end screen');
  t.expectNoRequests(opened);
});
