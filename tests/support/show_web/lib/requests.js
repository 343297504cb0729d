// Requests over the show's scheme as the show page makes them: XHR, since the web engine's fetch()
// does not reach a custom scheme.
export function request(url, type, headers = {}) {
  return new Promise(resolve => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.responseType = type;
    for (const [name, value] of Object.entries(headers))
      xhr.setRequestHeader(name, value);
    xhr.onload = () => resolve({ status: xhr.status, body: xhr.response, range: xhr.getResponseHeader('Content-Range') });
    xhr.onerror = () => resolve({ status: xhr.status, error: true });
    xhr.send();
  });
}

export function hex(buffer) {
  return Array.from(new Uint8Array(buffer), b => b.toString(16).padStart(2, '0')).join('');
}
