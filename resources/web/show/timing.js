// The timetable of the classic pass: an opening, the memories one by one with an overview of the poster
// after every twelve (and after the last few), and a closing. The lengths follow the recorder's
// estimate of a pass at the show's pace to the second, so that the length the export sheet announces
// is the length the video gets. Free of the page: the tests run it under Node.

export const openingSeconds = 10;
export const closingSeconds = 10;
export const memoriesPerOverview = 12;

// Seconds of one memory and of one overview at a pace (seconds per memory). Above pace 9 an overview
// keeps a fixed length; below, it shrinks with the pace, but never under five seconds.
export function paceTimes(pace) {
  return {
    memory: pace,
    overview: pace <= 9 ? Math.max(Math.round((12 * pace) / 14), 5) : 12,
  };
}

// The seconds a pass of `count` memories lasts at the pace, rounded up to a whole second; 0 without
// memories.
export function passSeconds(count, pace) {
  if (count < 1)
    return 0;
  const times = paceTimes(pace);
  const overviews = Math.ceil(count / memoriesPerOverview);
  return Math.ceil(times.memory * count + openingSeconds + closingSeconds + times.overview * overviews);
}

// The segments of a pass in order, each {kind, start, length} with `memory` (0-based) for a memory and
// `group` for an overview. The closing takes up what rounding adds, so the segments end at passSeconds.
export function passPlan(count, pace) {
  const seconds = passSeconds(count, pace);
  const segments = [];
  if (count < 1)
    return { count: 0, seconds: 0, segments };
  const times = paceTimes(pace);
  let start = 0;
  const add = (kind, length, extra = {}) => {
    segments.push({ kind, start, length, ...extra });
    start += length;
  };
  add('opening', openingSeconds);
  for (let first = 0; first < count; first += memoriesPerOverview) {
    const end = Math.min(first + memoriesPerOverview, count);
    for (let memory = first; memory < end; memory++)
      add('memory', times.memory, { memory });
    add('overview', times.overview, { group: first / memoriesPerOverview });
  }
  add('closing', seconds - start);
  return { count, seconds, segments };
}

// Where a pass stands at a time (seconds from its start): the segment under way and its number, how far
// into it (0 to 1), the memory under way counted from 1 (0 before the first; it stays at the last one
// shown through an overview), the seconds left and whether the pass is over.
export function passAt(plan, seconds) {
  const time = Math.max(0, seconds);
  const done = time >= plan.seconds;
  const segments = plan.segments;
  let number = segments.length - 1;
  if (!done) {
    let low = 0;
    let high = segments.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (segments[middle].start <= time)
        low = middle;
      else
        high = middle - 1;
    }
    number = low;
  }
  const segment = number >= 0 ? segments[number] : null;
  let index = 0;
  if (done) {
    index = plan.count;
  } else {
    for (let i = number; i >= 0; i--) {
      if (segments[i].kind === 'memory') {
        index = segments[i].memory + 1;
        break;
      }
    }
  }
  const progress = segment === null || done ? 1 : segment.length > 0 ? (time - segment.start) / segment.length : 1;
  return {
    segment,
    number,
    progress: Math.min(Math.max(progress, 0), 1),
    index,
    total: plan.count,
    remaining: Math.max(plan.seconds - time, 0),
    done,
  };
}
