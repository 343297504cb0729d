// The page's own texts in its seven languages. As in the application, the English text is the key: a
// language's file (web/texts/<code>.json) maps it to the translation, and a text with a count to its
// plural forms ("one", "other", …), English's file holding only those. The show's own texts (the
// themes and lines the project's settings give) are translated when they are the ones a project
// starts with; a text the user wrote stays as written.

// The page's texts.
export const pageTexts = [
  'Loading the show…',
  'The show could not be loaded.',
  'This scene cannot be played here.',
  'This computer cannot draw the show.',
  'Music',
  'Full screen',
  'Exit full screen',
];
// Its texts with a count, "{count}" standing for the number.
export const countedTexts = ['{count} memories'];
// The texts a new project's show starts with.
export const showTexts = [
  'A UNIVERSE OF MEMORIES',
  'EVERY MOMENT, EVERYONE YOU LOVE',
  'A LIFE OF',
  'LOVE',
  'LAUGHTER',
  'ADVENTURES',
  'MEMORIES',
  'FRIENDS & FAMILY',
  'The people who feel like home.',
  'The kind you can still hear.',
  'So many places. So many stories.',
  'Little moments. A whole universe.',
  'Every orbit leads back to you.',
  'CURATOR OF',
  'PURE LOVE',
  'DANCING',
  'For all the nights that became stories.',
];

export class Texts {
  constructor(language, catalogue) {
    this.language = language;
    this.catalogue = catalogue !== null && typeof catalogue === 'object' ? catalogue : {};
    this.plural = new Intl.PluralRules(language);
  }

  // The text in the page's language; the English text when the language has none.
  text(english) {
    const translation = this.catalogue[english];
    return typeof translation === 'string' && translation !== '' ? translation : english;
  }

  // A text with a count, in the form the count takes in the language, the count written in its digits.
  counted(english, count) {
    const forms = this.catalogue[english];
    let form = english;
    if (forms !== null && typeof forms === 'object') {
      const chosen = forms[this.plural.select(count)] ?? forms.other;
      if (typeof chosen === 'string')
        form = chosen;
    }
    return form.replace('{count}', new Intl.NumberFormat(this.language).format(count));
  }

  // One of the show's texts: translated when it is one a project starts with, each part of a text
  // joined by " · " on its own ("A UNIVERSE OF MEMORIES · 18"); other texts unchanged.
  show(text) {
    if (typeof text !== 'string')
      return '';
    return text.split(' \u00b7 ').map(part => (showTexts.includes(part) ? this.text(part) : part)).join(' \u00b7 ');
  }
}
