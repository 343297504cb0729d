// The show page. It loads the show of a project (or of a show package) from the "studio" scheme, plays
// its pass in the galaxy scene and, for a recorder, answers the global object `plenRender`:
//   ready()        resolves to true once the page can be recorded, or to the text of what failed;
//   start()        puts the pass at its beginning and draws it;
//   step(seconds)  moves the pass on by that many seconds and resolves once that frame is drawn into
//                  the page, without waiting for the display's next frame: the recorder waits for the
//                  picture to reach it, so it records at its own pace, not at the screen's;
//   pass()         {done, index, total, remaining}: whether the pass is over, the memory under way
//                  (from 1) of how many, and the seconds left.
// The root element's classes say where the page stands ("loading", "ready", "failed"); #loadError
// holds the text of a failure. With render=1 time moves only by step(); otherwise the pass plays in a
// loop. How the picture is sized for a recording: `width` makes the drawing that many device pixels
// wide, else `dpr` sets the device pixel ratio.
import { passMemories } from './show/memories.js';
import { readSwitches } from './show/query.js';
import { requestJSON } from './show/requests.js';
import { Texts } from './show/texts.js';
import { passAt, passPlan } from './show/timing.js';

const switches = readSwitches(location.search);
const root = document.documentElement;
root.lang = switches.language;
root.classList.toggle('render', switches.render);
if (matchMedia('(prefers-reduced-motion: reduce)').matches)
  switches.gentle = true;

// A failure whose text the page shows as it is.
class PageFailure extends Error {}

let settle;
const readiness = new Promise(resolve => { settle = resolve; });
const state = { plan: null, scene: null, overlay: null, clock: 0, failure: null };
// Steps run one after another, whoever calls them.
let queue = Promise.resolve();

// Resolves after the browser has put the frame drawn before on the screen.
function nextFrame() {
  return new Promise(resolve => requestAnimationFrame(() => resolve()));
}

function draw(seconds) {
  state.overlay.update(state.scene.draw(state.plan, seconds));
}

async function drawReady(seconds) {
  await state.scene.prepare(state.plan, seconds);
  draw(seconds);
}

window.plenRender = {
  ready: () => readiness,
  start: () => {
    queue = queue.then(async () => {
      if ((await readiness) !== true)
        return false;
      state.clock = 0;
      await drawReady(0);
      await nextFrame();
      return true;
    });
    return queue;
  },
  step: seconds => {
    queue = queue.then(async () => {
      if ((await readiness) !== true)
        return false;
      state.clock += Math.max(Number(seconds) || 0, 0);
      await drawReady(state.clock);
      return true;
    });
    return queue;
  },
  pass: () => {
    if (state.plan === null)
      return { done: false, index: 0, total: 0, remaining: null };
    const at = passAt(state.plan, state.clock);
    return { done: at.done, index: at.index, total: at.total, remaining: at.remaining };
  },
};

function fail(message) {
  state.failure = message;
  document.getElementById('loadError').textContent = message;
  document.getElementById('loading').hidden = true;
  root.classList.remove('loading', 'ready');
  root.classList.add('failed');
  settle(message);
}

// Live, the pass plays in real time and starts again when it is over.
function play() {
  let last = null;
  const frame = now => {
    const elapsed = last === null ? 0 : Math.min((now - last) / 1000, 0.25);
    last = now;
    state.clock += elapsed;
    if (state.clock >= state.plan.seconds)
      state.clock = 0;
    draw(state.clock);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
}

async function main() {
  const catalogue = await requestJSON(`/web/texts/${switches.language}.json`).catch(() => ({}));
  const texts = new Texts(switches.language, catalogue);
  document.getElementById('loading').textContent = texts.text('Loading the show…');
  if (switches.mode !== 'classic')
    throw new PageFailure(texts.text('This scene cannot be played here.'));

  let show;
  try {
    show = await requestJSON('/api/show');
  } catch {
    throw new PageFailure(texts.text('The show could not be loaded.'));
  }
  if (show === null || typeof show !== 'object' || Array.isArray(show))
    throw new PageFailure(texts.text('The show could not be loaded.'));
  if (typeof show.error === 'string')
    throw new PageFailure(show.error);
  const memories = passMemories(show.photos, switches.featured);
  if (memories.length === 0)
    throw new PageFailure(texts.text('The show could not be loaded.'));
  state.plan = passPlan(memories.length, switches.pace);

  let GalaxyScene;
  let Overlay;
  try {
    ({ GalaxyScene } = await import('./show/galaxy.js'));
    ({ Overlay } = await import('./show/overlay.js'));
  } catch {
    throw new PageFailure(texts.text('The show could not be loaded.'));
  }
  const canvas = document.getElementById('scene');
  try {
    state.scene = new GalaxyScene(canvas, show, memories, {
      gentle: switches.gentle, render: switches.render, pixelRatio: switches.dpr, width: switches.width,
    });
  } catch {
    throw new PageFailure(texts.text('This computer cannot draw the show.'));
  }
  state.overlay = new Overlay(document, show, memories, texts, switches);
  window.addEventListener('resize', () => {
    state.scene.resize();
    if (switches.render)
      draw(state.clock);
  });
  await state.scene.load();
  await Promise.all(['400 1em "Show Sans"', 'italic 400 1em "Show Serif"'].map(font => document.fonts.load(font).catch(() => {})));

  await drawReady(0);
  await nextFrame();
  document.getElementById('loading').hidden = true;
  root.classList.remove('loading');
  root.classList.add('ready');
  if (!switches.render) {
    const { setUpControls } = await import('./show/controls.js');
    setUpControls(document, texts);
    play();
  }
  settle(true);
}

main().catch(error => {
  fail(error instanceof PageFailure ? error.message : String(error?.message ?? error));
});
