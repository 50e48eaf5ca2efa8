// The page's side of the web backend: builds one element per control inside
// #polycryst, mirrors what C++ reports, and hands the user's actions back to C++
// (web_window.cpp), which decides what they mean. Pictures and paint surfaces are
// drawn at most once per animation frame; the step timer runs as often as the
// browser lets it.

mergeInto(LibraryManager.library, {
  $PCW: {
    win: 0,
    els: [],       // element number -> the element holding the control
    inputs: [],    // element number -> the <input>, <button>, ... that acts, if any
    kinds: [],
    parents: [],
    tabs: [],      // page element number -> its tab button
    tabOrder: [],  // page control element number -> the tab index of its current tab
    pages: [],     // page control element number -> its page element numbers
    timers: {},
    selected: {},  // grid element number -> its chosen row, for grids whose rows are chosen
    dirtyImages: null,  // Sets, made by pcw_js_init: the library's objects are copied as text
    dirtyBoxes: null,
    frameAsked: false,
    ratio: 1,
    closed: false,
    // Kinds, as toolkit::Kind numbers them.
    K: {Window: 0, PageControl: 1, Page: 2, Label: 3, Button: 4, BitButton: 5, Radio: 6, CheckBox: 7,
        Edit: 8, GroupBox: 9, Image: 10, PaintBox: 11, StringGrid: 12, Memo: 13, Timer: 14, ProgressBar: 15},
    TabHeight: 30,

    rgb: function(c) {
      return 'rgb(' + ((c >> 16) & 255) + ',' + ((c >> 8) & 255) + ',' + (c & 255) + ')';
    },
    family: function(face) {
      if (/times/i.test(face)) return '"Times New Roman", "Liberation Serif", Times, serif';
      return 'Arial, "Liberation Sans", Helvetica, sans-serif';
    },
    elementOf: function(node) {
      for (let n = node; n; n = n.parentNode) {
        if (n.dataset && n.dataset.pcw !== undefined) return +n.dataset.pcw;
      }
      return -1;
    },
    askFrame: function() {
      if (PCW.frameAsked || PCW.closed) return;
      PCW.frameAsked = true;
      requestAnimationFrame(PCW.frame);
    },
    frame: function() {
      PCW.frameAsked = false;
      if (PCW.closed) return;
      const ratio = window.devicePixelRatio || 1;
      if (ratio !== PCW.ratio) {
        // Zoomed or moved to another screen: every canvas takes the new pixel size.
        PCW.ratio = ratio;
        for (let e = 0; e < PCW.kinds.length; ++e) {
          if (PCW.kinds[e] === PCW.K.Image) { PCW.sizeCanvas(e); PCW.dirtyImages.add(e); }
          if (PCW.kinds[e] === PCW.K.PaintBox) { PCW.sizeCanvas(e); PCW.dirtyBoxes.add(e); }
        }
      }
      const images = Array.from(PCW.dirtyImages);
      PCW.dirtyImages.clear();
      for (const e of images) PCW.drawImage(e);
      const boxes = Array.from(PCW.dirtyBoxes);
      PCW.dirtyBoxes.clear();
      for (const e of boxes) {
        if (PCW.shown(e)) _pcw_paint(PCW.win, e);
        else PCW.dirtyBoxes.add(e);  // painted when its page is shown
      }
    },
    shown: function(e) {
      for (let n = PCW.els[e]; n; n = n.parentNode) {
        if (n.hidden || (n.style && n.style.display === 'none')) return false;
        if (n.id === 'polycryst') return true;
      }
      return false;
    },
    sizeCanvas: function(e) {
      const canvas = PCW.els[e];
      const w = parseInt(canvas.style.width, 10) || 0;
      const h = parseInt(canvas.style.height, 10) || 0;
      canvas.width = Math.max(1, Math.round(w * PCW.ratio));
      canvas.height = Math.max(1, Math.round(h * PCW.ratio));
    },
    // The picture of an image, pixel for pixel, scaled without smoothing.
    drawImage: function(e) {
      const bytes = _pcw_picture_bytes(PCW.win, e);
      const w = _pcw_picture_width(PCW.win, e);
      const h = _pcw_picture_height(PCW.win, e);
      const stride = _pcw_picture_stride(PCW.win, e);
      const canvas = PCW.els[e];
      const ctx = canvas.getContext('2d');
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, canvas.width, canvas.height);
      if (!bytes || w <= 0 || h <= 0) return;
      const data = new ImageData(w, h);
      const rgba = data.data;
      for (let y = 0; y < h; ++y) {
        let from = bytes + y * stride;
        let to = y * w * 4;
        for (let x = 0; x < w; ++x) {
          rgba[to] = HEAPU8[from];
          rgba[to + 1] = HEAPU8[from + 1];
          rgba[to + 2] = HEAPU8[from + 2];
          rgba[to + 3] = 255;
          from += 3;
          to += 4;
        }
      }
      if (PCW.ratio === 1) {
        ctx.putImageData(data, 0, 0);
        return;
      }
      const plain = document.createElement('canvas');
      plain.width = w;
      plain.height = h;
      plain.getContext('2d').putImageData(data, 0, 0);
      ctx.imageSmoothingEnabled = false;
      ctx.drawImage(plain, 0, 0, Math.round(w * PCW.ratio), Math.round(h * PCW.ratio));
    },
    // Device pixels of CSS pixel x: whole pixels of the surface stay whole and meet.
    dev: function(x) { return Math.round(x * PCW.ratio); },
    // The ticks that fell due run now, one step each, as a desktop timer would have
    // delivered them; the browser's timeouts are coarser than the step timer's
    // millisecond. A long stall is not made up for, and after 10 ms the page gets its
    // turn to draw and take input.
    tick: function(e) {
      const t = PCW.timers[e];
      if (!t || !t.on || PCW.closed) return;
      const start = performance.now();
      if (t.due < start - 100) t.due = start;
      while (t.on && !PCW.closed && performance.now() >= t.due) {
        t.due += t.interval;
        _pcw_tick(PCW.win, e);
        if (performance.now() - start > 10) break;
      }
      PCW.schedule(e);
    },
    // A timeout set from a message handler is not clamped as nested timeouts are; the
    // message itself comes without delay.
    schedule: function(e) {
      const t = PCW.timers[e];
      if (!t || !t.on || t.pending) return;
      t.pending = true;
      const wait = Math.max(0, t.due - performance.now());
      t.handle = setTimeout(function() { t.channel.port2.postMessage(e); }, wait);
    },
    focusedElement: function() {
      const a = document.activeElement;
      if (!a || a === document.body) return -1;
      const e = PCW.elementOf(a);
      if (e < 0) return -1;
      const k = PCW.kinds[e];
      return (k === PCW.K.Window || k === PCW.K.PageControl || k === PCW.K.Page) ? -1 : e;
    },
    // What the user typed into an entry or a memo, handed over as it stands.
    typed: function(e, text) {
      const size = lengthBytesUTF8(text) + 1;
      const p = _malloc(size);
      stringToUTF8(text, p, size);
      _pcw_type(PCW.win, e, p);
      _free(p);
    },
    onKey: function(event) {
      if (event.key !== 'Enter' || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      if (!PCW.win || PCW.closed) return;
      const root = document.getElementById('polycryst');
      if (document.activeElement && document.activeElement !== document.body &&
          !root.contains(document.activeElement)) return;  // the page's own links
      const e = PCW.focusedElement();
      if (e >= 0 && PCW.kinds[e] === PCW.K.Memo) return;  // a new line
      event.preventDefault();  // the model decides: no click of the browser's own as well
      _pcw_key(PCW.win, 13, e);
    },

    div: function(className) {
      const el = document.createElement('div');
      el.className = className;
      return el;
    },
    // The element of a control of each kind but the timer, and the part of it that acts
    // (a button, a box, an entry) where there is one: [element, input].
    makeElement: function(e, kind, parent, name, wordWrap) {
      const K = PCW.K;
      switch (kind) {
        case K.Window: {
          const el = PCW.div('pcw-window');
          document.getElementById('polycryst').appendChild(el);
          return [el, null];
        }
        case K.PageControl: return [PCW.makePageControl(e), null];
        case K.Page: return [PCW.makePage(e, parent, name), null];
        case K.Label: return [PCW.div(wordWrap ? 'pcw-label pcw-wrap' : 'pcw-label'), null];
        case K.Button:
        case K.BitButton: {
          const button = document.createElement('button');
          button.type = 'button';
          button.className = 'pcw-button';
          button.addEventListener('click', function() { _pcw_click(PCW.win, e); });
          return [button, button];
        }
        case K.Radio:
        case K.CheckBox: return PCW.makeToggle(e, kind, parent);
        case K.Edit: {
          const input = document.createElement('input');
          input.type = 'text';
          input.className = 'pcw-edit';
          input.spellcheck = false;
          input.autocomplete = 'off';
          input.addEventListener('input', function() { PCW.typed(e, input.value); });
          return [input, input];
        }
        case K.GroupBox: return [PCW.makeGroupBox(name), null];
        case K.Image:
        case K.PaintBox: {
          const canvas = document.createElement('canvas');
          canvas.className = 'pcw-canvas';
          canvas.setAttribute('role', 'img');
          return [canvas, null];
        }
        case K.StringGrid: return [PCW.makeGrid(e), null];
        case K.Memo: {
          const memo = document.createElement('textarea');
          memo.className = 'pcw-memo';
          memo.spellcheck = false;
          memo.addEventListener('input', function() { PCW.typed(e, memo.value); });
          return [memo, memo];
        }
        case K.ProgressBar: {
          const bar = document.createElement('progress');
          bar.className = 'pcw-progress';
          bar.max = 100;
          bar.value = 0;
          return [bar, null];
        }
      }
    },
    makePageControl: function(e) {
      const el = PCW.div('pcw-pages');
      const strip = PCW.div('pcw-tabs');
      strip.setAttribute('role', 'tablist');
      el.appendChild(strip);
      PCW.pages[e] = [];
      return el;
    },
    // A page, and its tab in the strip of its page control.
    makePage: function(e, parent, name) {
      const el = PCW.div('pcw-page');
      el.setAttribute('role', 'tabpanel');
      el.style.left = '2px';
      el.style.top = PCW.TabHeight + 'px';
      el.style.width = PCW.pageWidth + 'px';
      el.style.height = PCW.pageHeight + 'px';
      const tab = document.createElement('button');
      tab.type = 'button';
      tab.className = 'pcw-tab';
      tab.setAttribute('role', 'tab');
      tab.id = name + 'Tab';
      const index = PCW.pages[parent].length;
      tab.addEventListener('click', function() { _pcw_page(PCW.win, parent, index); });
      PCW.els[parent].firstChild.appendChild(tab);
      PCW.pages[parent].push(e);
      PCW.tabs[e] = tab;
      return el;
    },
    // A radio button or a check box: [the label holding it and its caption, the box].
    makeToggle: function(e, kind, parent) {
      const radio = kind === PCW.K.Radio;
      const el = document.createElement('label');
      el.className = radio ? 'pcw-radio' : 'pcw-check';
      const input = document.createElement('input');
      input.type = radio ? 'radio' : 'checkbox';
      if (radio) input.name = 'pcw-group-' + parent;
      const caption = document.createElement('span');
      el.appendChild(input);
      el.appendChild(caption);
      // The browser has already changed the box; the model says what the click means.
      input.addEventListener('click', function(event) {
        input.checked = !!input.dataset.checked;
        _pcw_click(PCW.win, e);
      });
      return [el, input];
    },
    // A table; where its rows can be chosen, a click or an arrow key chooses one (the
    // fixed first row never) and the model says which is chosen.
    makeGrid: function(e) {
      const el = PCW.div('pcw-grid');
      const table = document.createElement('table');
      el.appendChild(table);
      el.addEventListener('click', function(event) {
        const tr = event.target.closest('tr');
        if (PCW.selected[e] === undefined || !tr || tr.rowIndex < 1) return;
        _pcw_select_row(PCW.win, e, tr.rowIndex);
      });
      el.addEventListener('keydown', function(event) {
        if (PCW.selected[e] === undefined || (event.key !== 'ArrowDown' && event.key !== 'ArrowUp')) return;
        event.preventDefault();
        const step = event.key === 'ArrowDown' ? 1 : -1;
        const row = Math.min(Math.max(PCW.selected[e] + step, 1), table.rows.length - 1);
        if (row >= 1) _pcw_select_row(PCW.win, e, row);
      });
      return el;
    },
    showSelection: function(e) {
      const table = PCW.els[e].firstChild;
      for (let r = 1; r < table.rows.length; ++r) {
        const chosen = r === PCW.selected[e];
        table.rows[r].classList.toggle('pcw-selected', chosen);
        table.rows[r].setAttribute('aria-selected', chosen ? 'true' : 'false');
      }
    },
    makeGroupBox: function(name) {
      const el = PCW.div('pcw-group');
      el.setAttribute('role', 'group');
      const caption = document.createElement('span');
      caption.className = 'pcw-legend';
      caption.id = name + 'Caption';
      el.setAttribute('aria-labelledby', caption.id);
      el.appendChild(caption);
      return el;
    },
    makeTimer: function(e) {
      const channel = new MessageChannel();
      const t = {on: false, interval: 0, due: 0, pending: false, handle: 0, channel: channel};
      channel.port1.onmessage = function() { t.pending = false; PCW.tick(e); };
      PCW.timers[e] = t;
    },
  },

  pcw_js_init__deps: ['$PCW'],
  pcw_js_init: function(win, pageWidth, pageHeight) {
    PCW.win = win;
    PCW.dirtyImages = new Set();
    PCW.dirtyBoxes = new Set();
    PCW.pageWidth = pageWidth;
    PCW.pageHeight = pageHeight;
    PCW.ratio = window.devicePixelRatio || 1;
    const root = document.getElementById('polycryst');
    root.textContent = '';
    document.addEventListener('keydown', PCW.onKey);
    window.addEventListener('resize', function() { PCW.askFrame(); });
  },

  pcw_js_create__deps: ['$PCW'],
  pcw_js_create: function(e, kind, parent, namePtr, accessiblePtr, wordWrap) {
    const K = PCW.K;
    const name = UTF8ToString(namePtr);
    const accessible = UTF8ToString(accessiblePtr);
    PCW.kinds[e] = kind;
    PCW.parents[e] = parent;
    if (kind === K.Timer) {
      PCW.makeTimer(e);
      return;
    }
    const [el, input] = PCW.makeElement(e, kind, parent, name, wordWrap);
    el.dataset.pcw = e;
    (input || el).id = name;
    if (input && input !== el) el.id = name + 'Box';
    if (accessible) (input || el).setAttribute('aria-label', accessible);
    PCW.els[e] = el;
    PCW.inputs[e] = input;
    if (kind === K.Page) {
      PCW.els[parent].appendChild(el);
    } else if (parent >= 0 && kind !== K.Window) {
      PCW.els[parent].appendChild(el);
    }
  },

  pcw_js_progress__deps: ['$PCW'],
  pcw_js_progress: function(e, position, maximum) {
    const el = PCW.els[e];
    if (!el) return;
    el.max = maximum;
    el.value = position;
  },

  pcw_js_text__deps: ['$PCW'],
  pcw_js_text: function(e, textPtr) {
    if (!PCW.els[e]) return;  // a timer has no element
    const K = PCW.K;
    const text = UTF8ToString(textPtr);
    const el = PCW.els[e];
    switch (PCW.kinds[e]) {
      case K.Window: document.title = 'polycryst'; el.setAttribute('aria-label', 'polycryst'); break;
      case K.Page: PCW.tabs[e].textContent = text.trim(); break;
      case K.Label: el.textContent = text; break;
      case K.Button: case K.BitButton: el.textContent = text; break;
      case K.Radio: case K.CheckBox: el.lastChild.textContent = text; break;
      case K.Edit: case K.Memo:
        // Typing reports the text the entry already shows: setting it would move the caret.
        if (PCW.inputs[e].value !== text) {
          PCW.inputs[e].value = text;
          if (PCW.kinds[e] === K.Memo) PCW.inputs[e].scrollTop = 0;
        }
        break;
      case K.GroupBox: el.firstChild.textContent = text; break;
    }
  },

  pcw_js_enabled__deps: ['$PCW'],
  pcw_js_enabled: function(e, on) {
    if (!PCW.els[e]) return;  // a timer has no element
    const input = PCW.inputs[e];
    if (input) input.disabled = !on;
    PCW.els[e].classList.toggle('pcw-disabled', !on);
  },

  pcw_js_visible__deps: ['$PCW'],
  pcw_js_visible: function(e, on) {
    if (!PCW.els[e]) return;  // a timer has no element
    if (PCW.kinds[e] === PCW.K.Page) {
      PCW.tabs[e].hidden = !on;
      return;
    }
    PCW.els[e].style.visibility = on ? '' : 'hidden';
  },

  pcw_js_checked__deps: ['$PCW'],
  pcw_js_checked: function(e, on) {
    if (!PCW.els[e]) return;  // a timer has no element
    const input = PCW.inputs[e];
    if (!input) return;
    input.checked = !!on;
    if (on) input.dataset.checked = '1'; else delete input.dataset.checked;
  },

  pcw_js_font__deps: ['$PCW'],
  pcw_js_font: function(e, facePtr, height, bold, colour) {
    if (!PCW.els[e]) return;  // a timer has no element
    const el = PCW.els[e];
    el.style.fontFamily = PCW.family(UTF8ToString(facePtr));
    el.style.fontSize = Math.max(height, 1) + 'px';
    el.style.fontWeight = bold ? 'bold' : 'normal';
    el.style.color = colour >= 0 ? PCW.rgb(colour) : '';
    if (PCW.kinds[e] === PCW.K.GroupBox) el.style.setProperty('--pcw-caption', Math.max(height, 1) + 'px');
  },

  pcw_js_background__deps: ['$PCW'],
  pcw_js_background: function(e, colour) {
    if (!PCW.els[e]) return;  // a timer has no element
    const K = PCW.K;
    const k = PCW.kinds[e];
    const target = (k === K.Edit || k === K.Memo) ? PCW.inputs[e] : PCW.els[e];
    target.style.backgroundColor = colour >= 0 ? PCW.rgb(colour) : '';
  },

  pcw_js_geometry__deps: ['$PCW'],
  pcw_js_geometry: function(e, left, top, width, height) {
    if (!PCW.els[e]) return;  // a timer has no element
    const K = PCW.K;
    const k = PCW.kinds[e];
    const el = PCW.els[e];
    if (k === K.Page || k === K.Timer) return;  // a page fills its page control
    if (k === K.Window) return;  // the window is as large as its page control
    el.style.left = left + 'px';
    el.style.top = top + 'px';
    const wraps = el.classList.contains('pcw-wrap');
    if (k === K.Label && !wraps) {
      el.style.minHeight = height + 'px';  // its text decides the width, as a label's does
      return;
    }
    el.style.width = width + 'px';
    el.style.height = height + 'px';
    // The window grows to hold its controls below the pages.
    const win = el.parentNode;
    if (win && win.classList.contains('pcw-window') && top + height + 6 > win.offsetHeight) {
      win.style.height = (top + height + 6) + 'px';
    }
    if (k === K.Image || k === K.PaintBox) {
      PCW.sizeCanvas(e);
      if (k === K.Image) PCW.dirtyImages.add(e); else PCW.dirtyBoxes.add(e);
      PCW.askFrame();
    }
  },

  pcw_js_grid__deps: ['$PCW'],
  pcw_js_grid: function(e, rows, columns, rowHeight, widths) {
    const table = PCW.els[e].firstChild;
    while (table.rows.length > rows || (table.rows.length > 0 && table.rows[0].cells.length !== columns)) {
      table.deleteRow(-1);
    }
    while (table.rows.length < rows) {
      const tr = table.insertRow();
      for (let c = 0; c < columns; ++c) {
        const cell = document.createElement(table.rows.length === 1 ? 'th' : 'td');
        if (table.rows.length === 1) cell.scope = 'col';
        tr.appendChild(cell);
      }
    }
    for (let r = 0; r < rows; ++r) {
      const tr = table.rows[r];
      tr.style.height = rowHeight + 'px';
      for (let c = 0; c < columns; ++c) {
        const w = HEAP32[(widths >> 2) + c];
        // A column is as wide as the layout says, and wider where a text needs it (an
        // automatic table takes a cell's width as its least).
        tr.cells[c].style.width = w + 'px';
      }
    }
    if (PCW.selected[e] !== undefined) PCW.showSelection(e);
  },

  pcw_js_select_row__deps: ['$PCW'],
  pcw_js_select_row: function(e, selectable, row) {
    const el = PCW.els[e];
    const table = el.firstChild;
    if (!selectable) {
      delete PCW.selected[e];
      return;
    }
    PCW.selected[e] = row;
    table.setAttribute('role', 'grid');
    PCW.showSelection(e);
    // The chosen row scrolled into view, up or down only.
    if (row >= 1 && row < table.rows.length) {
      const tr = table.rows[row];
      if (tr.offsetTop < el.scrollTop) el.scrollTop = tr.offsetTop;
      const below = tr.offsetTop + tr.offsetHeight - el.clientHeight;
      if (below > el.scrollTop) el.scrollTop = below;
    }
  },

  pcw_js_cell__deps: ['$PCW'],
  pcw_js_cell: function(e, column, row, textPtr) {
    const table = PCW.els[e].firstChild;
    if (row >= table.rows.length || column >= table.rows[row].cells.length) return;
    const cell = table.rows[row].cells[column];
    const text = UTF8ToString(textPtr);
    if (cell.textContent !== text) cell.textContent = text;
  },

  pcw_js_tab_order__deps: ['$PCW'],
  pcw_js_tab_order: function(e, order) {
    if (PCW.kinds[e] === PCW.K.PageControl) {
      PCW.tabOrder[e] = order;
      for (const page of PCW.pages[e] || []) {
        if (PCW.tabs[page].tabIndex >= 0) PCW.tabs[page].tabIndex = order;
      }
      return;
    }
    // A table takes the focus too, to be scrolled and read.
    (PCW.inputs[e] || PCW.els[e]).tabIndex = order;
  },

  pcw_js_page_index__deps: ['$PCW'],
  pcw_js_page_index: function(e, index) {
    const pages = PCW.pages[e] || [];
    for (let i = 0; i < pages.length; ++i) {
      const shown = i === index;
      PCW.els[pages[i]].hidden = !shown;
      PCW.tabs[pages[i]].setAttribute('aria-selected', shown ? 'true' : 'false');
      PCW.tabs[pages[i]].classList.toggle('pcw-current', shown);
      PCW.tabs[pages[i]].tabIndex = shown ? (PCW.tabOrder[e] || 0) : -1;
    }
    // A page that comes into view is painted, as a window paints what it exposes.
    const page = pages[index];
    for (let b = 0; b < PCW.kinds.length; ++b) {
      if (PCW.kinds[b] !== PCW.K.PaintBox) continue;
      for (let p = PCW.parents[b]; p >= 0; p = PCW.parents[p]) {
        if (p === page) { PCW.dirtyBoxes.add(b); break; }
      }
    }
    PCW.askFrame();
  },

  pcw_js_timer__deps: ['$PCW'],
  pcw_js_timer: function(e, on, interval) {
    const t = PCW.timers[e];
    if (!t) return;
    t.interval = interval;
    // A timer of interval 0 never fires, as on the desktop.
    const run = !!on && interval > 0;
    if (run === t.on) return;
    t.on = run;
    if (run) {
      t.due = performance.now() + interval;
      PCW.schedule(e);
    } else {
      clearTimeout(t.handle);
      t.pending = false;
    }
  },

  pcw_js_picture__deps: ['$PCW'],
  pcw_js_picture: function(e) {
    PCW.dirtyImages.add(e);
    PCW.askFrame();
  },

  pcw_js_repaint__deps: ['$PCW'],
  pcw_js_repaint: function(e) {
    PCW.dirtyBoxes.add(e);
    PCW.askFrame();
  },

  pcw_js_activate__deps: ['$PCW'],
  pcw_js_activate: function() {
    // After the browser has laid the page out, as a window is activated once shown.
    requestAnimationFrame(function() { setTimeout(function() { _pcw_activated(PCW.win); }, 0); });
  },

  pcw_js_message__deps: ['$PCW'],
  pcw_js_message: function(captionPtr, textPtr) {
    window.alert(UTF8ToString(captionPtr) + '\n\n' + UTF8ToString(textPtr));
  },

  pcw_js_input__deps: ['$PCW'],
  pcw_js_input: function(captionPtr, promptPtr, defaultPtr) {
    const answer = window.prompt(UTF8ToString(captionPtr) + '\n\n' + UTF8ToString(promptPtr),
                                 UTF8ToString(defaultPtr));
    if (answer === null) return 0;  // Cancel
    const size = lengthBytesUTF8(answer) + 1;
    const p = _malloc(size);
    stringToUTF8(answer, p, size);
    return p;
  },

  pcw_js_save: function(namePtr, typePtr, data, size) {
    const type = UTF8ToString(typePtr);
    const blob = new Blob([HEAPU8.slice(data, data + size)], {type: type});
    const url = URL.createObjectURL(blob);
    const a = document.createElement('a');
    a.href = url;
    a.download = UTF8ToString(namePtr);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 10000);
  },

  pcw_js_close__deps: ['$PCW'],
  pcw_js_close: function() {
    // A page cannot close its own tab: the program ends and says so.
    PCW.closed = true;
    for (const e in PCW.timers) clearTimeout(PCW.timers[e].handle);
    const root = document.getElementById('polycryst');
    root.textContent = '';
    const note = document.createElement('p');
    note.id = 'pcw-ended';
    note.textContent = 'polycryst has ended. Reload the page to start it again.';
    root.appendChild(note);
    const links = document.getElementById('pc-save');
    if (links) links.hidden = true;
  },

  pcw_js_begin_paint__deps: ['$PCW'],
  pcw_js_begin_paint: function(e) {
    const canvas = PCW.els[e];
    const ctx = canvas.getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
  },

  pcw_js_fill_runs__deps: ['$PCW'],
  pcw_js_fill_runs: function(e, runs, count) {
    const ctx = PCW.els[e].getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    let colour = -1;
    let at = runs >> 2;
    for (let i = 0; i < count; ++i, at += 4) {
      const x = HEAP32[at], y = HEAP32[at + 1], n = HEAP32[at + 2], c = HEAP32[at + 3];
      if (c !== colour) {
        colour = c;
        ctx.fillStyle = PCW.rgb(c);
      }
      const x0 = PCW.dev(x), y0 = PCW.dev(y);
      ctx.fillRect(x0, y0, PCW.dev(x + n) - x0, PCW.dev(y + 1) - y0);
    }
  },

  pcw_js_text_out__deps: ['$PCW'],
  pcw_js_text_out: function(e, x, y, textPtr, facePtr, height, bold, rotation, brush, colour,
                            clipX, clipY, clipWidth, clipHeight) {
    const ctx = PCW.els[e].getContext('2d');
    const text = UTF8ToString(textPtr);
    ctx.setTransform(PCW.ratio, 0, 0, PCW.ratio, 0, 0);
    ctx.save();
    ctx.beginPath();
    ctx.rect(clipX, clipY, clipWidth, clipHeight);  // the surface, or the canvas's clip within it
    ctx.clip();
    ctx.font = (bold ? 'bold ' : '') + Math.max(height, 1) + 'px ' + PCW.family(UTF8ToString(facePtr));
    ctx.textBaseline = 'alphabetic';  // the font's ascent and descent are measured from it
    const m = ctx.measureText(text);
    const ascent = m.fontBoundingBoxAscent !== undefined ? m.fontBoundingBoxAscent : height * 0.9;
    const descent = m.fontBoundingBoxDescent !== undefined ? m.fontBoundingBoxDescent : height * 0.25;
    ctx.translate(x, y);
    // Counter-clockwise on the screen: a quarter turn makes the text run upwards.
    if (rotation) ctx.rotate(-rotation * Math.PI / 180);
    ctx.fillStyle = PCW.rgb(brush);
    ctx.fillRect(0, 0, Math.ceil(m.width), Math.ceil(ascent + descent));
    ctx.fillStyle = PCW.rgb(colour);
    ctx.fillText(text, 0, ascent);
    ctx.restore();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
  },
});
