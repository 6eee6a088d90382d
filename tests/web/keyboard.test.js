// The keyboard in the handbook's web edition: the keys the reader never
// acts on are left to the browser (its reload, full screen, tools, history,
// menus and focus keys) while the reader's own keys are taken; an input
// method's text arrives once it is committed, never the words being
// composed; a keyboard's Backspace that comes only as an input event
// deletes; characters of the code page's control codes are typed as
// characters; and after the book has ended a key starts it again.
'use strict';
const t = require('./common');

const lines = t.lineCount('02-reading.txt');

// Presses the key with its modifiers; whether the page kept the browser
// from acting on it.
async function taken(page, key, modifiers = []) {
  await page.evaluate(() => { window.keysKept = []; });
  for (const m of modifiers) await page.keyboard.down(m);
  await page.keyboard.press(key);
  for (const m of modifiers.slice().reverse()) await page.keyboard.up(m);
  return page.evaluate(() => window.keysKept.length > 0);
}

// Every key stroke the page keeps from the browser is noted.
function notePreventedKeys(page) {
  return page.evaluateOnNewDocument(() => {
    window.keysKept = [];
    const preventDefault = Event.prototype.preventDefault;
    Event.prototype.preventDefault = function () {
      if (this.type === 'keydown') window.keysKept.push(this.key);
      return preventDefault.call(this);
    };
  });
}

async function compose(session, steps) {
  for (const text of steps) {
    await session.send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  }
  await session.send('Input.insertText', { text: steps[steps.length - 1] });
}

t.run(async (browser) => {
  const opened = await t.open(browser, t.handbookHtml, { hash: '#2', beforeLoad: notePreventedKeys });
  const { page } = opened;
  await t.waitFor(page, 'Top= 1/' + lines + ' ');
  const browserKeys = [['F2'], ['F5'], ['F11'], ['F12'], ['Tab'], ['Tab', ['Shift']], ['ArrowLeft', ['Alt']],
    ['ArrowRight', ['Alt']], ['Home', ['Alt']], ['KeyF', ['Alt']], ['KeyE', ['Alt']], ['F1', ['Shift']]];
  for (const [key, modifiers] of browserKeys) {
    const focus = await page.evaluate(() => document.activeElement.id);
    if (await taken(page, key, modifiers)) t.fail((modifiers || []).join('-') + ' ' + key + ' was kept from the browser');
    // Tab moves the focus on; the reader takes it back.
    if (key === 'Tab' && focus) await page.focus('#' + focus);
  }
  const screen = await t.rows(page);
  t.expectRow(screen, 25, 'Top= 1/' + lines + ' ');
  t.ok('F2, F5, F11, F12, Tab, Shift-Tab, Alt-Left, Alt-Right, Alt-Home, Alt-F, Alt-E and Shift-F1 are the browser\'s');
  for (const [key, modifiers] of [['PageDown'], ['PageUp'], ['KeyM'], ['KeyM']]) {
    if (!(await taken(page, key, modifiers))) t.fail(key + ' was not taken');
  }
  t.ok('the reader\'s keys are taken');

  const session = await page.createCDPSession();
  await page.keyboard.type('f');
  await t.waitFor(page, 'Find : ');
  await compose(session, ['e', 'é']);
  await compose(session, ['c', 'ca', 'caf', 'cafe']);
  // What was typed at the prompt: up to the first two blanks.
  const typed = (row) => row.slice(row.indexOf('Find : ') + 7).split('  ')[0];
  let find = (await t.waitFor(page, 'Find : écafe')).find((r) => r.includes('Find : '));
  if (typed(find) !== 'écafe') t.fail('the composed text came as "' + typed(find) + '"');
  t.ok('composed text arrives once committed: ' + typed(find));
  // A phone keyboard's Backspace: no key, only the deletion it asks for.
  await page.evaluate(() => {
    document.activeElement.dispatchEvent(new InputEvent('beforeinput',
      { inputType: 'deleteContentBackward', bubbles: true, cancelable: true }));
  });
  const until = Date.now() + 10000;
  while (typed(find = (await t.rows(page)).find((r) => r.includes('Find : ')) || '') !== 'écaf') {
    if (Date.now() > until) t.fail('after the deletion the prompt has "' + typed(find) + '"');
    await new Promise((r) => setTimeout(r, 50));
  }
  t.ok('a deletion without a key deletes: ' + typed(find));
  // The section sign and the pilcrow have the code page's control codes
  // 21 and 20: typed, they are characters of the text, as on a terminal.
  await page.keyboard.type('§¶');
  find = (await t.waitFor(page, 'Find : écaf§¶')).find((r) => r.includes('Find : '));
  t.ok('the section sign and the pilcrow are typed: ' + typed(find));
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await t.waitFor(page, 'press a key to read it again');
  await page.keyboard.press('KeyX');
  await page.waitForFunction(() => window.quireTest && window.quireTest.ended === null && window.quireTest.frames > 0);
  await t.waitFor(page, 'Top= 1/' + lines + ' ');
  t.ok('after the end a key starts the book again');
  t.expectNoRequests(opened);
});
