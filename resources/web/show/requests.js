// Requests of the page. The show's own scheme carries documents over XMLHttpRequest (the web engine's
// fetch() does not reach it), and pictures through image elements.

// The document at a path of the show, parsed; fails with the request's status (0 when the scheme
// refused or failed the request).
export function requestJSON(path) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest();
    request.open('GET', path);
    request.responseType = 'json';
    request.addEventListener('load', () => {
      if (request.status >= 200 && request.status < 300 && request.response !== null)
        resolve(request.response);
      else
        reject(new Error(`${path} answered ${request.status}`));
    });
    request.addEventListener('error', () => reject(new Error(`${path} failed`)));
    request.send();
  });
}

// The picture at a path, decoded; fails when it cannot be loaded.
export function loadImage(path) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.decoding = 'async';
    image.addEventListener('load', () => {
      image.decode().then(() => resolve(image), () => resolve(image));
    });
    image.addEventListener('error', () => reject(new Error(`${path} could not be loaded`)));
    image.src = path;
  });
}

// The first of the pictures that loads, in order.
export async function loadFirstImage(paths) {
  let failure = new Error('no picture');
  for (const path of paths) {
    if (typeof path !== 'string' || path === '')
      continue;
    try {
      return await loadImage(path);
    } catch (error) {
      failure = error;
    }
  }
  throw failure;
}

// A promise that settles with the given one, or with `fallback` after `milliseconds`.
export function withTimeout(promise, milliseconds, fallback = null) {
  return new Promise(resolve => {
    const timer = setTimeout(() => resolve(fallback), milliseconds);
    promise.then(value => {
      clearTimeout(timer);
      resolve(value);
    }, () => {
      clearTimeout(timer);
      resolve(fallback);
    });
  });
}
