// The handbook's web edition at device pixel ratios 1, 1.25, 2 and 3 in a
// window of 1280 by 720: the screen takes the largest scale that fits and
// whose device pixels per cell pixel are whole, so strokes stay even; and
// the page's address takes the chapter in every form the reader's argument
// does (#2, #0002, #$2, #+3).
'use strict';
const t = require('./common');

t.run(async (browser) => {
  for (const ratio of [1, 1.25, 2, 3]) {
    const { page } = await t.open(browser, t.handbookHtml,
      { viewport: { width: 1280, height: 720, deviceScaleFactor: ratio } });
    await t.waitFor(page, 'Enter to Choose.');
    const fit = await page.evaluate(() => ({
      scale: window.quireTest.scale(), width: document.getElementById('quire-canvas').getBoundingClientRect().width,
      ratio: devicePixelRatio, roomW: innerWidth, roomH: innerHeight,
    }));
    const devicePixels = fit.scale * fit.ratio;
    const next = (Math.round(devicePixels) + 1) / fit.ratio;
    if (Math.abs(devicePixels - Math.round(devicePixels)) > 1e-9 || fit.scale * 640 > fit.roomW || fit.scale * 400 > fit.roomH ||
        (next * 640 <= fit.roomW && next * 400 <= fit.roomH) || Math.abs(fit.width - 640 * fit.scale) > 0.5)
      t.fail('at ratio ' + ratio + ': ' + JSON.stringify(fit));
    t.ok('ratio ' + ratio + ': scale ' + fit.scale.toFixed(3) + ', ' + devicePixels + ' device pixels a pixel, ' + fit.width.toFixed(0) + ' wide');
    await page.close();
  }
  const chapters = [['#2', 'Reading keys', t.lineCount('02-reading.txt')], ['#0002', 'Reading keys', t.lineCount('02-reading.txt')],
    ['#$2', 'Reading keys', t.lineCount('02-reading.txt')], ['#+3', 'Finding text', t.lineCount('03-finding.txt')]];
  for (const [hash, title, lines] of chapters) {
    const { page } = await t.open(browser, t.handbookHtml, { hash });
    const screen = await t.waitFor(page, 'Top= 1/' + lines + ' ');
    t.expectRow(screen, 2, title);
    await page.close();
  }
  t.ok('the address opens the chapter as the argument does: ' + chapters.map((c) => c[0]).join(' '));
});
