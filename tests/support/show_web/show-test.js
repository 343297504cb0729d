// The test page's entry points; the test runs them and reads window.results.
import { request, hex } from 'requests';

const results = {};
window.results = results;

// Keeps what a request gave under a name: its status, and its body as text, JSON or hex bytes.
window.load = async (name, url, type, headers) => {
  const answer = await request(url, type, headers);
  if (answer.body instanceof ArrayBuffer)
    answer.body = hex(answer.body);
  results[name] = answer;
};

// Keeps only the status and the byte count of what a request gave: for large answers.
window.loadSize = async (name, url) => {
  const answer = await request(url, 'arraybuffer');
  results[name] = { status: answer.status, error: answer.error === true, size: answer.body ? answer.body.byteLength : 0 };
};

window.showPhoto = url => {
  const image = document.getElementById('photo');
  image.onload = () => { results.photo = { width: image.naturalWidth, height: image.naturalHeight }; };
  image.onerror = () => { results.photo = { error: true }; };
  image.src = url;
};

// Plays the video to its end, then seeks back into it and plays on.
window.playVideo = async url => {
  const video = document.getElementById('video');
  const event = (name, ms) => new Promise(resolve => {
    const timer = setTimeout(() => resolve(false), ms);
    video.addEventListener(name, () => { clearTimeout(timer); resolve(true); }, { once: true });
  });
  video.src = url;
  try {
    await video.play();
  } catch (error) {
    results.video = { error: String(error), code: video.error && video.error.code };
    return;
  }
  const ended = await event('ended', 10000);
  const duration = video.duration;
  video.currentTime = 0.5;
  const seeked = await event('seeked', 5000);
  const seekedTo = video.currentTime;
  await video.play();
  const playing = await event('timeupdate', 5000);
  video.pause();
  results.video = { ended, duration, seeked, seekedTo, playing, width: video.videoWidth, height: video.videoHeight };
};

// A frame of another origin (sandboxed: an opaque one) that asks for a file of the show.
window.askFromFrame = url => {
  const frame = document.createElement('iframe');
  frame.sandbox = 'allow-scripts';
  frame.srcdoc = '<img src="' + url + '" onload="parent.postMessage(\'loaded\', \'*\')" ' +
                 'onerror="parent.postMessage(\'refused\', \'*\')">';
  window.addEventListener('message', event => { results.frame = event.data; }, { once: true });
  document.body.appendChild(frame);
};

// A request that the test stops before its answer comes.
let held = null;
window.startHeld = url => {
  results.held = [];
  held = new XMLHttpRequest();
  held.open('GET', url);
  for (const name of ['load', 'error', 'abort'])
    held.addEventListener(name, () => results.held.push(name));
  held.send();
};
window.stopHeld = () => held.abort();

results.module = 'loaded';
document.getElementById('state').textContent = 'ready';
