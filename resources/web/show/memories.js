// The memories of a pass and what their captions say: the photos of the show once each, or the featured
// ones the recorder asks for, in the order they were taken; their dates in the page's language and
// their places as the show names them. Free of the page: the tests run it under Node.

// The calendar day a date text begins with ("2019-07-14T10:00:00" gives 2019, 7, 14), or none when its
// first ten characters are not a valid day.
export function dayOf(text) {
  if (typeof text !== 'string')
    return null;
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(text.slice(0, 10));
  if (match === null)
    return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const leap = (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
  const lengths = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > lengths[month - 1])
    return null;
  return { year, month, day };
}

// The key a photo sorts by: its day ("2019-07-14"), or none.
function sortKey(photo) {
  const day = dayOf(photo.date);
  return day === null ? null : photo.date.slice(0, 10);
}

// The memories of a pass. `photos` are the show's photo entries (one per placed tile, so a photo may
// come more than once): each photo is taken once, by its first entry, and entries without an id are
// left out. When `featured` names any of these photos, the pass holds those alone. The memories come
// in the order they were taken; those without a day follow, in the show's order.
export function passMemories(photos, featured = []) {
  const first = new Map();
  for (const photo of Array.isArray(photos) ? photos : []) {
    if (photo !== null && typeof photo === 'object' && typeof photo.id === 'string' && photo.id !== '' && !first.has(photo.id))
      first.set(photo.id, photo);
  }
  let chosen = [...first.values()];
  const wanted = [...new Set(featured)].filter(id => first.has(id));
  if (wanted.length > 0)
    chosen = wanted.map(id => first.get(id));
  const keyed = chosen.map((photo, order) => ({ photo, order, key: sortKey(photo) }));
  keyed.sort((a, b) => {
    if (a.key === b.key)
      return a.order - b.order;
    if (a.key === null)
      return 1;
    if (b.key === null)
      return -1;
    return a.key < b.key ? -1 : 1;
  });
  return keyed.map(item => item.photo);
}

// The date of a memory as the page's language writes a day ("14 July 2019"), or the empty text.
export function dateText(date, language) {
  const day = dayOf(date);
  if (day === null)
    return '';
  const format = new Intl.DateTimeFormat(language, { year: 'numeric', month: 'long', day: 'numeric', timeZone: 'UTC' });
  return format.format(new Date(Date.UTC(day.year, day.month - 1, day.day, 12)));
}

// The place of a memory: its location's label, or the empty text.
export function placeText(location) {
  if (location === null || typeof location !== 'object' || typeof location.label !== 'string')
    return '';
  return location.label.trim();
}

// The poster's size in its own units: the canvas of a grid layout, else the extent of its tiles, else
// the canvas a layout has when it names none.
export function posterSize(show) {
  const canvas = show.canvas;
  if (Array.isArray(canvas) && canvas.length === 2 && canvas[0] > 0 && canvas[1] > 0)
    return { width: Number(canvas[0]), height: Number(canvas[1]) };
  let width = 0;
  let height = 0;
  for (const photo of Array.isArray(show.photos) ? show.photos : []) {
    if (isTile(photo)) {
      width = Math.max(width, photo.x + photo.w);
      height = Math.max(height, photo.y + photo.h);
    }
  }
  return width > 0 && height > 0 ? { width, height } : { width: 2400, height: 1697 };
}

// Whether a photo entry has a place on the poster (numbers for x, y and a positive width and height).
export function isTile(photo) {
  return ['x', 'y', 'w', 'h'].every(key => typeof photo[key] === 'number' && Number.isFinite(photo[key])) &&
         photo.w > 0 && photo.h > 0;
}
