// The show page's parts that need no page, under Node (node --test): the pass's timetable, the
// memories of a pass and their captions, the switches, and the page's texts in its languages.
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const web = join(dirname(fileURLToPath(import.meta.url)), '../../../resources/web');
const { passAt, passPlan, passSeconds, paceTimes } = await import(join(web, 'show/timing.js'));
const { dateText, dayOf, passMemories, placeText, posterSize } = await import(join(web, 'show/memories.js'));
const { readSwitches } = await import(join(web, 'show/query.js'));
const { Texts, countedTexts, pageTexts, showTexts } = await import(join(web, 'show/texts.js'));

test('a pass lasts what the estimate of the classic scene says', () => {
  const cases = [
    // [memories, pace, seconds]
    [1, 14, 46], [12, 14, 200], [13, 14, 226], [25, 14, 406], [100, 5, 565], [0, 14, 0], [1, 9, 37],
    [12, 9, 136], [13, 10, 174], [3, 1, 28], [24, 10, 284], [7, 30, 242],
  ];
  for (const [count, pace, seconds] of cases) {
    assert.equal(passSeconds(count, pace), seconds, `${count} memories at pace ${pace}`);
    const plan = passPlan(count, pace);
    assert.equal(plan.seconds, seconds, `plan of ${count} at ${pace}`);
    const last = plan.segments.at(-1);
    if (count > 0)
      assert.equal(last.start + last.length, seconds, `segments of ${count} at ${pace} end with the pass`);
  }
  // The overview shrinks with the pace up to pace 9 and is twelve seconds from pace 10 on.
  assert.deepEqual([1, 5, 6, 9, 10, 40].map(pace => paceTimes(pace).overview), [5, 5, 5, 8, 12, 12]);
});

test('the segments follow one another: opening, memories, an overview after every twelve, closing', () => {
  const plan = passPlan(25, 14);
  const kinds = plan.segments.map(segment => segment.kind === 'memory' ? `m${segment.memory}` : segment.kind);
  const memories = n => Array.from({ length: n }, (_, i) => `m${i}`);
  assert.deepEqual(kinds, ['opening', ...memories(12), 'overview', ...memories(24).slice(12), 'overview', 'm24', 'overview', 'closing']);
  for (let i = 1; i < plan.segments.length; i++)
    assert.equal(plan.segments[i].start, plan.segments[i - 1].start + plan.segments[i - 1].length);
});

test('the pass reports the memory under way, the seconds left and its end', () => {
  const plan = passPlan(13, 14);  // 226 s: opening 10, memories 14 each, overviews 12
  const cases = [
    // [seconds, index, remaining, done]
    [0, 0, 226, false], [9.99, 0, 216.01, false], [10, 1, 216, false], [23.9, 1, 202.1, false], [24, 2, 202, false],
    [185, 12, 41, false],  // the first overview, after the twelfth
    [190, 13, 36, false], [215, 13, 11, false], [225.5, 13, 0.5, false], [226, 13, 0, true], [400, 13, 0, true],
    [-3, 0, 226, false],
  ];
  for (const [seconds, index, remaining, done] of cases) {
    const at = passAt(plan, seconds);
    assert.equal(at.index, index, `index at ${seconds}`);
    assert.equal(at.total, 13);
    assert.ok(Math.abs(at.remaining - remaining) < 1e-9, `remaining at ${seconds}: ${at.remaining}`);
    assert.equal(at.done, done, `done at ${seconds}`);
  }
  assert.equal(passAt(plan, 185).segment.kind, 'overview');
  assert.equal(passAt(plan, 30).progress, 6 / 14);
});

test('a pass holds each photo once, or the featured ones, in the order they were taken', () => {
  const photos = [
    { id: 'b', date: '2019-07-14T10:00:00' }, { id: 'a', date: '2001-01-01' }, { id: 'b', date: '2019-07-14' },
    { id: '', date: '1990-01-01' }, { date: '1991-01-01' }, { id: 'c' }, { id: 'd', date: '2019-02-29' },
    { id: 'e', date: '1999-12-31' },
  ];
  const ids = list => list.map(photo => photo.id);
  assert.deepEqual(ids(passMemories(photos)), ['e', 'a', 'b', 'c', 'd']);
  assert.deepEqual(ids(passMemories(photos, ['c', 'b', 'x', 'b'])), ['b', 'c']);
  // Featured ids of none of the photos: the whole show.
  assert.deepEqual(ids(passMemories(photos, ['x'])), ['e', 'a', 'b', 'c', 'd']);
  assert.deepEqual(passMemories(null), []);
});

test('captions say the day in the page language and the place as the show names it', () => {
  const cases = [
    ['2019-07-14T10:00:00', 'en', 'July 14, 2019'], ['2019-07-14', 'nl', '14 juli 2019'],
    ['2019-07-14', 'de', '14. Juli 2019'], ['2000-02-29', 'fr', '29 février 2000'],
    ['2019-02-29', 'en', ''], ['1900-02-29', 'en', ''], ['2019-13-01', 'en', ''], ['2019-7-14', 'en', ''],
    [null, 'en', ''], [20190714, 'en', ''],
  ];
  for (const [date, language, text] of cases)
    assert.equal(dateText(date, language), text, `${date} in ${language}`);
  assert.deepEqual(dayOf('2020-02-29'), { year: 2020, month: 2, day: 29 });
  assert.equal(placeText({ label: ' Rome, Italy ' }), 'Rome, Italy');
  assert.equal(placeText(null), '');
  assert.equal(placeText({ label: 3 }), '');
});

test('the poster is the grid canvas, else the extent of its tiles', () => {
  assert.deepEqual(posterSize({ canvas: [3508, 2480], photos: [] }), { width: 3508, height: 2480 });
  assert.deepEqual(posterSize({ photos: [{ x: 0, y: 0, w: 10, h: 20 }, { x: 30, y: 5, w: 10, h: 10 }, { x: null }] }),
                   { width: 40, height: 20 });
  assert.deepEqual(posterSize({}), { width: 2400, height: 1697 });
});

test('the switches take what the recorder and the window give, and fall back where they make no sense', () => {
  const switches = readSwitches('?render=1&lang=nl&mode=classic&pace=9&gentle=1&dates=0&places=1&featured=p1,p2&width=1920&dpr=2.0');
  assert.deepEqual(switches, {
    render: true, language: 'nl', mode: 'classic', pace: 9, gentle: true, dates: false, places: true,
    featured: ['p1', 'p2'], width: 1920, dpr: 2,
  });
  const window = readSwitches('?lang=de&scenes=classic');
  assert.equal(window.render, false);
  assert.equal(window.mode, 'classic');
  assert.equal(window.pace, 14);
  assert.equal(window.dates, true);
  const odd = readSwitches('?lang=zh&mode=journey&pace=0&width=-5&dpr=x');
  assert.equal(odd.language, 'en');
  assert.equal(odd.mode, 'journey');
  assert.equal(odd.pace, 14);
  assert.equal(odd.width, null);
  assert.equal(odd.dpr, null);
});

test('every language has every text of the page, and its counted texts every form', () => {
  const folder = join(web, 'texts');
  const languages = readdirSync(folder).filter(name => name.endsWith('.json')).map(name => name.slice(0, -5)).sort();
  assert.deepEqual(languages, ['de', 'en', 'es', 'fr', 'it', 'nl', 'pt']);
  for (const language of languages) {
    const catalogue = JSON.parse(readFileSync(join(folder, `${language}.json`), 'utf8'));
    const expected = language === 'en' ? [...countedTexts] : [...pageTexts, ...showTexts, ...countedTexts];
    assert.deepEqual(Object.keys(catalogue).sort(), expected.sort(), language);
    assert.deepEqual(Object.keys(catalogue), Object.keys(catalogue).sort(), `${language} is sorted`);
    const rules = new Intl.PluralRules(language).resolvedOptions().pluralCategories;
    for (const key of countedTexts) {
      for (const form of rules.filter(category => category !== 'many'))
        assert.ok(typeof catalogue[key][form] === 'string' && catalogue[key][form].includes('{count}'), `${language} ${key} ${form}`);
    }
  }
  const dutch = new Texts('nl', JSON.parse(readFileSync(join(folder, 'nl.json'), 'utf8')));
  assert.equal(dutch.counted('{count} memories', 1), '1 herinnering');
  assert.equal(dutch.counted('{count} memories', 1250), '1.250 herinneringen');
  assert.equal(dutch.show('A UNIVERSE OF MEMORIES \u00b7 18'), 'EEN UNIVERSUM VAN HERINNERINGEN \u00b7 18');
  assert.equal(dutch.show('Our own words'), 'Our own words');
  assert.equal(dutch.text('Not a text of the page'), 'Not a text of the page');
});
