// The page's switches, read from its address:
//   render=1        recording: time moves only when the recorder steps it, nothing plays by itself;
//   lang            the language of the page's texts and dates (en, nl, es, de, fr, pt, it; else en);
//   mode            the scene (only "classic" plays); without it the first of `scenes`, else classic;
//   scenes          the scenes the application offers, joined by ",";
//   pace            seconds per memory, a whole number from 1 (default 14);
//   gentle=1        smaller and slower moves;
//   dates=0         no dates under the memories;
//   places=0        no places under the memories;
//   featured        the ids of the photos the pass holds, joined by ",";
//   width           recording: the width of the picture in device pixels;
//   dpr             the device pixel ratio to draw at (default the screen's).
// Free of the page: the tests run it under Node.

export const languages = ['en', 'nl', 'es', 'de', 'fr', 'pt', 'it'];
export const defaultPace = 14;

function positiveNumber(text) {
  if (text === null || !/^\d+(\.\d+)?$/.test(text))
    return null;
  const value = Number(text);
  return value > 0 ? value : null;
}

function list(text) {
  return text === null ? [] : text.split(',').filter(item => item !== '');
}

export function readSwitches(search) {
  const query = new URLSearchParams(search);
  const language = query.get('lang');
  const scenes = list(query.get('scenes'));
  const pace = query.get('pace');
  return {
    render: query.get('render') === '1',
    language: languages.includes(language) ? language : 'en',
    mode: query.get('mode') ?? scenes[0] ?? 'classic',
    pace: pace !== null && /^\d+$/.test(pace) && Number(pace) >= 1 ? Number(pace) : defaultPace,
    gentle: query.get('gentle') === '1',
    dates: query.get('dates') !== '0',
    places: query.get('places') !== '0',
    featured: list(query.get('featured')),
    width: positiveNumber(query.get('width')),
    dpr: positiveNumber(query.get('dpr')),
  };
}
