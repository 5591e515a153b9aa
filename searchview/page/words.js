// The page's texts in the reader's language, from the catalogue the build puts in the page (the
// data element "hj-words": {"ru": {id: text}, "en": {id: text}}). Russian unless the address names
// another language (lang=en). A text names its values in braces ("Block {number} of {total}"); a
// value is a text, a number, a number for reading ({ v }) or a list of such parts. Under node the
// catalogue is the build's file named by HJ_WORDS_JSON.
(function (hj) {
'use strict';
const DEFAULT = 'ru';
let catalogue = { [DEFAULT]: {} }, language = DEFAULT, asked = null;

// Takes the catalogue `all` and the language `wanted` (the address's, or null): the default
// where the catalogue lacks it.
function use(all, wanted) {
  catalogue = all;
  asked = wanted && wanted in all ? wanted : null;
  language = asked || DEFAULT;
}

// Text `id`, its values still named; the id itself where the catalogue lacks it, so that a
// missing text shows and the tests see it.
function text(id) {
  const t = catalogue[language][id];
  return t === undefined ? id : t;
}

// Text `id` as parts, each {name} given its value from `values`: texts, and numbers for reading.
function parts(id, values = {}) {
  const out = [];
  const add = (p) => {
    if (Array.isArray(p)) p.forEach(add);
    else if (typeof p === 'object' && p !== null) out.push(p);
    else if (typeof out[out.length - 1] === 'string') out[out.length - 1] += String(p);
    else out.push(String(p));
  };
  for (const piece of text(id).split(/(\{[a-z0-9_]+\})/)) {
    const name = /^\{([a-z0-9_]+)\}$/.exec(piece);
    add(name && name[1] in values ? values[name[1]] : piece);
  }
  return out.filter((p) => p !== '');
}

// Text `id` with its values, as one text (no number for reading among them).
function say(id, values) {
  return parts(id, values).join('');
}

// Labels the page's elements: the text of each [data-word], the title of each [data-word-title]
// and the name of each [data-word-label] (for a screen reader); a text in `backquotes` is a key.
function label(root) {
  for (const e of root.querySelectorAll('[data-word]')) {
    const pieces = text(e.dataset.word).split('`');
    e.replaceChildren(...pieces.map((piece, k) => {
      if (k % 2 === 0) return piece;
      const key = document.createElement('kbd');
      key.textContent = piece;
      return key;
    }));
  }
  for (const e of root.querySelectorAll('[data-word-title]')) e.title = text(e.dataset.wordTitle);
  for (const e of root.querySelectorAll('[data-word-label]')) name(e, e.dataset.wordLabel);
}

// Names `element` for a screen reader by text `id`, which it keeps as its label's id.
function name(element, id) {
  element.dataset.wordLabel = id;
  element.setAttribute('aria-label', text(id));
}

// The address's part that keeps the language asked for ('' for the default one).
const addressPart = () => (asked ? 'lang=' + asked : '');

if (typeof document !== 'undefined' && document.getElementById('hj-words')) {
  const wanted = hj.address ? hj.address.parseAddress(location.hash).lang : null;
  use(JSON.parse(document.getElementById('hj-words').textContent), wanted);
  document.documentElement.lang = language;
  label(document);
} else if (typeof process !== 'undefined' && process.env.HJ_WORDS_JSON) {
  use(JSON.parse(require('fs').readFileSync(process.env.HJ_WORDS_JSON, 'utf8')), null);
}

hj.words = { use, text, parts, say, label, name, addressPart, language: () => language };
if (typeof module !== 'undefined') module.exports = hj.words;
})(globalThis.hjsearch = globalThis.hjsearch || {});
