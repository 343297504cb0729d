// The texts over the scene: the title of the opening and the closing, a memory's date and place, and an
// overview's theme. Each frame sets what shows and how strongly; nothing moves by itself, so that a
// recorded frame shows the same as the live one. Texts of the show enter as text, never as markup: a
// show travels between people in packages.
import { dateText, placeText } from './memories.js';

// Sets an element's text only when it changes.
function setText(element, text) {
  if (element.textContent !== text)
    element.textContent = text;
}

function setOpacity(element, opacity) {
  const value = opacity > 0.001 ? opacity.toFixed(3) : '0';
  if (element.style.opacity !== value)
    element.style.opacity = value;
  element.hidden = value === '0';
}

export class Overlay {
  // `show` is the show document, `memories` the photo entries of the pass, `texts` the page's Texts;
  // `switches` say whether dates and places show.
  constructor(document, show, memories, texts, switches) {
    this.show = show;
    this.memories = memories;
    this.texts = texts;
    this.switches = switches;
    const find = id => document.getElementById(id);
    this.title = find('title');
    this.titleEyebrow = find('titleEyebrow');
    this.titleName = find('titleName');
    this.titleLine = find('titleLine');
    this.titleFooter = find('titleFooter');
    this.caption = find('caption');
    this.captionDate = find('captionDate');
    this.captionPlace = find('captionPlace');
    this.theme = find('theme');
    this.themeEyebrow = find('themeEyebrow');
    this.themeTitle = find('themeTitle');
    this.themeLine = find('themeLine');
    this.shown = { title: null, memory: null, group: null };
  }

  // Shows what the scene answered for a frame (see GalaxyScene.draw).
  update(frame) {
    this.updateTitle(frame.title);
    this.updateCaption(frame.caption);
    this.updateTheme(frame.theme);
  }

  updateTitle(title) {
    if (title === null) {
      setOpacity(this.title, 0);
      return;
    }
    if (this.shown.title !== title.kind) {
      this.shown.title = title.kind;
      const texts = this.show.texts ?? {};
      const name = typeof this.show.title === 'string' && this.show.title !== '' ? this.show.title : texts.name ?? '';
      setText(this.titleName, name);
      if (title.kind === 'opening') {
        setText(this.titleEyebrow, this.texts.show(texts.welcome_eyebrow));
        setText(this.titleLine, this.texts.show(texts.welcome_line));
        setText(this.titleFooter, '');
      } else {
        setText(this.titleEyebrow, this.texts.counted('{count} memories', this.memories.length));
        setText(this.titleLine, typeof this.show.caption === 'string' ? this.show.caption : '');
        setText(this.titleFooter, typeof texts.footer === 'string' ? texts.footer : '');
      }
      this.title.dataset.kind = title.kind;
    }
    setOpacity(this.title, title.opacity);
  }

  updateCaption(caption) {
    if (caption === null) {
      setOpacity(this.caption, 0);
      return;
    }
    if (this.shown.memory !== caption.memory) {
      this.shown.memory = caption.memory;
      const photo = this.memories[caption.memory] ?? {};
      setText(this.captionDate, this.switches.dates ? dateText(photo.date, this.switches.language) : '');
      setText(this.captionPlace, this.switches.places ? placeText(photo.location) : '');
      this.captionDate.hidden = this.captionDate.textContent === '';
      this.captionPlace.hidden = this.captionPlace.textContent === '';
    }
    const empty = this.captionDate.hidden && this.captionPlace.hidden;
    setOpacity(this.caption, empty ? 0 : caption.opacity);
  }

  updateTheme(theme) {
    const themes = Array.isArray(this.show.texts?.themes) ? this.show.texts.themes.filter(Array.isArray) : [];
    if (theme === null || themes.length === 0) {
      setOpacity(this.theme, 0);
      return;
    }
    if (this.shown.group !== theme.group) {
      this.shown.group = theme.group;
      const [title, line] = themes[theme.group % themes.length];
      setText(this.themeEyebrow, this.texts.show(this.show.texts.theme_eyebrow));
      setText(this.themeTitle, this.texts.show(title));
      setText(this.themeLine, this.texts.show(line));
    }
    setOpacity(this.theme, theme.opacity);
  }
}
