// SPDX-License-Identifier: GPL-3.0-or-later
// The phone page's script: draws the remote from the service's buttons,
// presses through the press endpoint, and follows the service's events (every
// press's result, every change of the registry). The access token comes from
// the address's fragment, which no request carries, and goes in a header.
'use strict';

const page = JSON.parse(document.getElementById('page-data').textContent);
const T = page.texts;
const token = new URLSearchParams(location.hash.slice(1)).get('token') || '';
const statusLine = document.getElementById('status');
const remote = document.getElementById('remote');

// The registry as last heard: makers per group, who has which button, the
// USER comments.
let registry = { makers: { TV: [], VTR: [], USER: [] }, registered: {}, users: {} };
// The channel pad's target, as the window's: the TV first.
let padTarget = 'TV';
const selects = {};

function say(text) { statusLine.textContent = text; }

function headers(extra) {
  return Object.assign({ Authorization: 'Bearer ' + token }, extra || {});
}

function groupCaption(group) { return group === 'TV' ? T.tv : group === 'VTR' ? T.vtr : T.user; }
function groupOf(category) { return category === 'USER' ? 'USER' : category.replace(/[12]$/, ''); }

function rememberedMaker(group) {
  try { return localStorage.getItem('zecon.maker.' + group); } catch (e) { return null; }
}
function remember(group, maker) {
  try { localStorage.setItem('zecon.maker.' + group, maker); } catch (e) { /* private browsing */ }
}
function makerOf(group) { return selects[group] ? selects[group].value : ''; }

function userCaption(maker, number) {
  const comments = registry.users[maker];
  return comments && comments[number - 1] ? comments[number - 1] : '';
}
function captionOf(category, number, maker) {
  if (category === 'USER') return userCaption(maker, number) || String(number);
  const panel = page.panels[category === 'VTR1' ? 'TV1' : category];
  const button = panel && panel[number - 1];
  return button ? button.caption : String(number);
}
// What a button is called, on its label and on the status line: its caption
// and its panel.
function labelOf(category, number, maker) {
  return captionOf(category, number, maker) + ' (' + groupCaption(groupOf(category)) + ')';
}

function has(maker, category, number) {
  const numbers = (registry.registered[maker] || {})[category];
  return !!numbers && numbers.indexOf(number) >= 0;
}

async function press(category, number) {
  const maker = makerOf(category === 'TV1' || category === 'VTR1' ? padTarget : groupOf(category));
  const label = labelOf(category, number, maker);
  say(label + ': ' + T.waiting);
  await send('/api/press', { maker: maker, category: category, number: number }, label);
}

async function send(path, body, label) {
  try {
    const answer = await fetch(path, {
      method: 'POST', cache: 'no-store',
      headers: headers({ 'Content-Type': 'application/json' }), body: JSON.stringify(body),
    });
    if (answer.status === 401) { say(T.wrongToken); return; }
    const result = await answer.json();
    say(label + ': ' + (result.result || result.error || answer.statusText));
  } catch (e) {
    say(label + ': ' + T.disconnected);
  }
}

function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// One button of a panel. `category` may be a function: the channel pad's
// buttons follow its target.
function key(category, number) {
  const button = el('button');
  button.type = 'button';
  button.dataset.number = String(number);
  button.addEventListener('click', () => press(typeof category === 'function' ? category() : category, number));
  button.refresh = () => {
    const cat = typeof category === 'function' ? category() : category;
    const maker = makerOf(cat === 'TV1' || cat === 'VTR1' ? padTarget : groupOf(cat));
    const panel = page.panels[cat === 'VTR1' ? 'TV1' : cat];
    const shown = panel ? panel[number - 1] : null;
    button.dataset.category = cat;
    button.classList.toggle('unset', !has(maker, cat, number));
    button.setAttribute('aria-label', labelOf(cat, number, maker));
    if (shown && shown.picture) {
      if (!button.firstChild) {
        const picture = el('span');
        picture.setAttribute('aria-hidden', 'true');
        // The program's own pictures, not the registry's text.
        picture.innerHTML = page.pictures[shown.picture];
        const title = picture.querySelector('title');
        if (title) title.remove();
        button.appendChild(picture);
      }
    } else {
      button.textContent = cat === 'USER' ? userCaption(maker, number) : shown.caption;
    }
  };
  return button;
}

function makerBox(group, onChange) {
  const select = el('select');
  select.setAttribute('aria-label', groupCaption(group) + ' ' + T.maker);
  select.addEventListener('change', () => { remember(group, select.value); onChange(); });
  selects[group] = select;
  return select;
}

function fillMakers() {
  for (const group of ['TV', 'VTR', 'USER']) {
    const select = selects[group];
    const makers = registry.makers[group] || [];
    const wanted = select.value || rememberedMaker(group);
    select.replaceChildren(...makers.map((maker) => { const o = el('option', '', maker); o.value = maker; return o; }));
    if (makers.indexOf(wanted) >= 0) select.value = wanted;
    else if (makers.length) select.value = makers[0];
  }
}

const keys = [];
function panel(title, parts) {
  const section = el('section');
  const heading = el('h2');
  const name = el('span', 'title', title);
  name.id = 'panel-' + keys.length + '-' + Math.random().toString(36).slice(2);
  heading.appendChild(name);
  section.setAttribute('aria-labelledby', name.id);
  section.appendChild(heading);
  for (const part of parts) section.appendChild(part);
  remote.appendChild(section);
  return { section: section, heading: heading, name: name };
}
function keyRow(className, category, numbers) {
  const row = el('div', className);
  for (const n of numbers) {
    const button = key(category, n);
    keys.push(button);
    row.appendChild(button);
  }
  return row;
}

function build() {
  const refresh = () => keys.forEach((k) => k.refresh());
  // TV: the power, the volume, the maker.
  panel(T.tv, [
    makerBox('TV', refresh),
    keyRow('keys', 'TV2', [1]),
    el('h3', '', T.volume),
    keyRow('keys', 'TV2', [2, 3, 4]),
  ]);
  // The channel pad: the TV's or the VTR's, switched as the window's.
  const pad = () => (padTarget === 'TV' ? 'TV1' : 'VTR1');
  const numbers = [];
  for (let n = 1; n <= 12; ++n) numbers.push(n);
  const channel = panel(T.tv, [keyRow('keys', pad, numbers), keyRow('keys', pad, [13, 14, 15])]);
  const toggle = el('button', 'switch', T['switch']);
  toggle.type = 'button';
  toggle.addEventListener('click', () => {
    padTarget = padTarget === 'TV' ? 'VTR' : 'TV';
    channel.name.textContent = groupCaption(padTarget);
    refresh();
  });
  channel.heading.appendChild(toggle);
  // VTR: the power, the tape's pictures, the maker.
  panel(T.vtr, [makerBox('VTR', refresh), keyRow('keys', 'VTR2', [1]), keyRow('keys', 'VTR2', [2, 3, 4, 5, 6, 7])]);
  // The user buttons, captioned by their entries' comments.
  const users = [];
  for (let n = 1; n <= page.userButtons; ++n) users.push(n);
  const clock = el('button', 'clock', T.clock);
  clock.type = 'button';
  clock.addEventListener('click', () => {
    say(T.clock + ': ' + T.waiting);
    send('/api/clock', {}, T.clock);
  });
  panel(T.user, [makerBox('USER', refresh), keyRow('keys two', 'USER', users)]);
  remote.appendChild(clock);
}

function show(buttons) {
  registry = buttons;
  fillMakers();
  keys.forEach((k) => k.refresh());
}

function onEvent(block) {
  let name = 'message';
  let data = '';
  for (const line of block.split('\n')) {
    if (line.startsWith('event:')) name = line.slice(6).trim();
    else if (line.startsWith('data:')) data += line.slice(5).trimStart();
  }
  if (!data) return;
  const event = JSON.parse(data);
  if (name === 'registry') show(event);
  if (name === 'press') {
    const label = event.clock ? T.clock
      : labelOf(event.button.category, event.button.number, event.button.maker);
    say(label + ': ' + event.result);
  }
}

// The buttons, then the events; again after a lost connection, so that
// nothing said meanwhile is missed.
async function connect() {
  try {
    const answer = await fetch('/api/buttons', { headers: headers(), cache: 'no-store' });
    if (answer.status === 401) { say(T.wrongToken); return; }
    if (!answer.ok) throw new Error(answer.statusText);
    show(await answer.json());
    const events = await fetch('/api/events', { headers: headers(), cache: 'no-store' });
    if (events.status === 401) { say(T.wrongToken); return; }
    if (!events.ok || !events.body) throw new Error(events.statusText);
    document.documentElement.dataset.live = '1';
    const reader = events.body.pipeThrough(new TextDecoderStream()).getReader();
    let text = '';
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      text += value;
      for (let end; (end = text.indexOf('\n\n')) >= 0; text = text.slice(end + 2)) onEvent(text.slice(0, end));
    }
  } catch (e) {
    // Said below; tried again.
  }
  delete document.documentElement.dataset.live;
  say(T.disconnected);
  setTimeout(connect, 3000);
}

build();
if (!token) {
  say(T.noToken);
} else {
  connect();
}
