// glut_web.js - the page's GLUT: the GLUT calls the program makes, over the
// browser. A window that is the page's canvas, its WebGL context made
// through gl_web.js; a loop that draws and idles once per browser frame; a
// canvas that follows the page's size; the special keys; a pop-up menu for
// the pointer, a finger and the keyboard; and a clear failure when the
// browser has no WebGL. The page hears of the first frame drawn, of each
// choice and of a lost context through its Module's hooks. When the
// browser takes the WebGL context away and gives it back, the page's GL
// sets itself up again and the next frame reshapes and draws.
//
// A GLUT call the program might make that is not here is a link error.

mergeInto(LibraryManager.library, {
  $QuennicGlut__deps: ['$QuennicGL', '$quennicFitToLimit', '$handleException'],
  $QuennicGlut: {
    displayMode: 0,
    displayFunc: 0,
    reshapeFunc: 0,
    specialFunc: 0,
    idleFunc: 0,
    menus: [],          // by menu id - 1: { callback, entries: [{ label, value }] }
    currentMenu: 0,
    redisplay: false,
    reshapedWidth: -1,
    reshapedHeight: -1,
    popup: null,        // the open menu's element, if one is open
    openedAt: null,     // the point it was opened at, in the page's pixels: { x, y }
    openedBy: null,     // the pointer whose press opened it, while that press lasts
    openedWhen: -Infinity, // when that press went down, in the events' milliseconds
    dragged: false,     // whether that press has moved off its point, to choose where it is released
    attachedMenu: null, // the menu the button and keys open
    pointer: null,      // where the pointer last was on the page: { x, y }
    pressed: null,      // what the latest press went down on, until its click
    lostNotice: 0,      // the timer that says so if it does not come back
    fittedTo: {},       // the page's size in device pixels, and the context, the canvas was fitted to
    drawn: false,       // whether a frame has been drawn yet (Module.onFirstFrame once it has)

    // Calls into the program; exit() ends up here as an ExitStatus.
    call: function(thunk) {
      if (ABORT) return;
      try {
        thunk();
      } catch (e) {
        handleException(e);
      }
    },

    // The special keys by the browser's names, as GLUT numbers them.
    kSpecialKeys: {
      F1: 1, F2: 2, F3: 3, F4: 4, F5: 5, F6: 6, F7: 7, F8: 8, F9: 9, F10: 10, F11: 11, F12: 12,
      ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103, PageUp: 104, PageDown: 105,
      Home: 106, End: 107, Insert: 108,
    },

    // The menu's keys go to the menu, and the program never sees them; the
    // special keys go to the program with where the pointer is on the
    // canvas. NOTE: the function keys keep what the browser does with them
    // too (reload, full screen, its tools); the program sees them as well.
    onKeydown: function(event) {
      if (QuennicGlut.menuKey(event)) return;
      var key = QuennicGlut.kSpecialKeys[event.key];
      if (key === undefined || !QuennicGlut.specialFunc || ABORT) return;
      if (key > 12) event.preventDefault();
      var canvas = Module['canvas'];
      var box = canvas.getBoundingClientRect();
      var at = QuennicGlut.pointer || { x: box.left, y: box.top };
      var x = Math.round((at.x - box.left) * canvas.width / Math.max(1, box.width));
      var y = Math.round((at.y - box.top) * canvas.height / Math.max(1, box.height));
      QuennicGlut.call(function() {
        {{{ makeDynCall('viii', 'QuennicGlut.specialFunc') }}}(key, x, y);
      });
    },

    // With the menu closed, Enter, Space, the context-menu key and Shift+F10
    // open it; while it is open, every key is the menu's: Down, Tab, Up and
    // Shift+Tab move between the entries (Up does not quit then), Home and
    // End go to the first and last, Enter and Space choose, and Escape
    // closes it. A key held down opens the menu once and chooses nothing:
    // only its repeats of a move do anything. True if the key was the menu's.
    menuKey: function(event) {
      var menu = QuennicGlut.attachedMenu;
      if (ABORT || !menu || event.altKey || event.ctrlKey || event.metaKey) return false;
      var popup = QuennicGlut.popup;
      if (!popup) {
        var opens = event.key == 'Enter' || event.key == ' ' || event.key == 'ContextMenu' ||
                    (event.key == 'F10' && event.shiftKey);
        if (!opens) return false;
        event.preventDefault();
        if (!event.repeat) QuennicGlut.openMenuAtPointer(menu);
        return true;
      }
      var items = popup.querySelectorAll('[role=menuitem]');
      var focused = Array.prototype.indexOf.call(items, document.activeElement);
      var count = items.length;
      // WebKitGTK names Shift+Tab "Unidentified"; the key is still Tab.
      var key = event.code == 'Tab' ? 'Tab' : event.key;
      // One entry on or back, round at the ends; from none, the first or last.
      var move = function(step) {
        QuennicGlut.focusEntry(focused < 0 ? (step > 0 ? 0 : count - 1) : (focused + count + step) % count);
      };
      switch (key) {
        case 'ArrowDown':
          move(1);
          break;
        case 'ArrowUp':
          move(-1);
          break;
        case 'Tab':
          move(event.shiftKey ? -1 : 1);
          break;
        case 'Home':
          QuennicGlut.focusEntry(0);
          break;
        case 'End':
          QuennicGlut.focusEntry(count - 1);
          break;
        case 'Enter':
        case ' ':
          if (focused >= 0 && !event.repeat) QuennicGlut.choose(menu, menu.entries[focused]);
          break;
        case 'Escape':
          QuennicGlut.closeMenu();
          QuennicGlut.focusCanvas();
          break;
        default:
          return true;
      }
      event.preventDefault();
      return true;
    },

    // Opens the menu where the pointer last was, or at the canvas's centre,
    // its first entry focused: for a key, or a click that no press made.
    openMenuAtPointer: function(menu) {
      var box = Module['canvas'].getBoundingClientRect();
      var at = QuennicGlut.pointer || { x: box.left + box.width / 2, y: box.top + box.height / 2 };
      QuennicGlut.openMenu(menu, at.x, at.y);
      QuennicGlut.focusEntry(0);
    },

    // A click chooses an entry only if its press went down on that entry, so
    // that the click of the tap that opened the menu, landing on whatever
    // entry is now under the finger, chooses nothing. A click that no press
    // made (a screen reader's activation, a script's click()) chooses the
    // entry, or on the canvas opens the menu as Enter does.
    onClick: function(event) {
      var pressed = QuennicGlut.pressed;
      QuennicGlut.pressed = null;
      var menu = QuennicGlut.attachedMenu;
      var popup = QuennicGlut.popup;
      if (ABORT || !menu) return;
      if (popup) {
        var items = Array.prototype.slice.call(popup.querySelectorAll('[role=menuitem]'));
        var index = items.indexOf(event.target);
        if (index >= 0 && (pressed === null || pressed === event.target)) QuennicGlut.choose(menu, menu.entries[index]);
        return;
      }
      if (pressed === null && event.target == Module['canvas']) QuennicGlut.openMenuAtPointer(menu);
    },

    focusEntry: function(index) {
      var items = QuennicGlut.popup.querySelectorAll('[role=menuitem]');
      items[index].focus();
    },

    // NOTE: focus comes back to the canvas without a focus ring: the canvas
    // is the whole page, and a ring would draw over the picture being
    // watched. Tabbing to it shows the ring as usual.
    focusCanvas: function() {
      Module['canvas'].focus({ focusVisible: false });
    },

    // Tells the page (Module.onMenuChoice) the settings once the program has
    // taken the choice, unless it ended.
    choose: function(menu, entry) {
      QuennicGlut.closeMenu();
      QuennicGlut.focusCanvas();
      QuennicGlut.call(function() {
        {{{ makeDynCall('vi', 'menu.callback') }}}(entry.value);
      });
      if (!ABORT && Module['onMenuChoice']) Module['onMenuChoice'](QuennicGL.settings());
    },

    // Gives the canvas one pixel of drawing buffer per device pixel, or as
    // many as the GL can hold: a page whose size in device pixels is past
    // the GL's largest viewport, or past the drawing buffer the browser
    // gives, gets a canvas scaled down whole, keeping the page's shape, which
    // the page's style stretches back over the page. Resizing the canvas
    // only when the page's size changes keeps the drawing buffer as it is
    // from frame to frame.
    fitCanvas: function() {
      var canvas = Module['canvas'];
      // A CSS zoom on the page makes each of the canvas's CSS pixels larger.
      var scale = (window.devicePixelRatio || 1) * (canvas.currentCSSZoom || 1);
      var width = Math.max(1, Math.round(canvas.clientWidth * scale));
      var height = Math.max(1, Math.round(canvas.clientHeight * scale));
      var gl = QuennicGL.gl;
      var fitted = QuennicGlut.fittedTo;
      if (fitted.width == width && fitted.height == height && fitted.gl == gl) return;
      QuennicGlut.fittedTo = { width: width, height: height, gl: gl };
      var limit = QuennicGL.maxViewport || [Infinity, Infinity];
      QuennicGlut.sizeCanvas(quennicFitToLimit(width, height, limit[0], limit[1]));
      // A browser may give less than the viewport allows (Chromium and
      // WebKit cut off the long side, Firefox halves both); asked for what
      // it gave, in the page's shape, it gives all of it.
      for (var tries = 0; gl && !gl.isContextLost() && tries < 3; ++tries) {
        if (gl.drawingBufferWidth >= canvas.width && gl.drawingBufferHeight >= canvas.height) break;
        QuennicGlut.sizeCanvas(quennicFitToLimit(canvas.width, canvas.height,
                                                 gl.drawingBufferWidth, gl.drawingBufferHeight));
      }
    },

    sizeCanvas: function(size) {
      var canvas = Module['canvas'];
      if (canvas.width != size.width) canvas.width = size.width;
      if (canvas.height != size.height) canvas.height = size.height;
    },

    // The size of the drawing buffer the browser gave; the canvas's own
    // before there is a context.
    drawingSize: function() {
      var gl = QuennicGL.gl;
      if (gl && !gl.isContextLost()) return { width: gl.drawingBufferWidth, height: gl.drawingBufferHeight };
      var canvas = Module['canvas'];
      return { width: canvas.width, height: canvas.height };
    },

    // Keeps a lost context restorable and draws nothing while it is lost; if
    // the browser has not given it back within kLostNoticeDelay, the page
    // says so (Module.onContextLost).
    keepContext: function(canvas) {
      canvas.addEventListener('webglcontextlost', function(event) {
        event.preventDefault();
        clearTimeout(QuennicGlut.lostNotice);
        QuennicGlut.lostNotice = setTimeout(function() {
          if (QuennicGL.lost && !ABORT && Module['onContextLost']) Module['onContextLost'](true);
        }, QuennicGlut.kLostNoticeDelay);
      });
      canvas.addEventListener('webglcontextrestored', QuennicGlut.restore);
    },
    kLostNoticeDelay: 1000, // milliseconds

    // The page's GL sets the restored context up as the program left it,
    // and the next frame reshapes and draws.
    restore: function() {
      if (ABORT) return;
      clearTimeout(QuennicGlut.lostNotice);
      QuennicGL.restore();
      QuennicGlut.fittedTo = {};
      QuennicGlut.reshapedWidth = QuennicGlut.reshapedHeight = -1;
      QuennicGlut.redisplay = true;
      if (Module['onContextLost']) Module['onContextLost'](false);
    },

    // One pass of the loop: the browser has handled the events already, so
    // draw if a redisplay is due (reshaping first if the size changed),
    // then idle once. Nothing is drawn while the context is lost.
    pass: function() {
      if (ABORT) return;
      QuennicGlut.fitCanvas();
      if (QuennicGlut.redisplay && QuennicGlut.displayFunc && !QuennicGL.lost) {
        var size = QuennicGlut.drawingSize();
        if (size.width != QuennicGlut.reshapedWidth || size.height != QuennicGlut.reshapedHeight) {
          QuennicGlut.reshapedWidth = size.width;
          QuennicGlut.reshapedHeight = size.height;
          if (QuennicGlut.reshapeFunc) {
            QuennicGlut.call(function() {
              {{{ makeDynCall('vii', 'QuennicGlut.reshapeFunc') }}}(size.width, size.height);
            });
          }
        }
        QuennicGlut.redisplay = false;
        QuennicGlut.call(function() { {{{ makeDynCall('v', 'QuennicGlut.displayFunc') }}}(); });
        if (!QuennicGlut.drawn) {
          QuennicGlut.drawn = true;
          if (!ABORT && Module['onFirstFrame']) Module['onFirstFrame']();
        }
      }
      if (QuennicGlut.idleFunc) {
        QuennicGlut.call(function() { {{{ makeDynCall('v', 'QuennicGlut.idleFunc') }}}(); });
      }
      if (!ABORT) window.requestAnimationFrame(QuennicGlut.pass);
    },

    closeMenu: function() {
      if (!QuennicGlut.popup) return;
      QuennicGlut.popup.remove();
      QuennicGlut.popup = null;
      var canvas = Module['canvas'];
      canvas.removeAttribute('aria-controls');
      if (canvas.hasAttribute('aria-haspopup')) canvas.setAttribute('aria-expanded', 'false');
    },

    // At the end the menu is closed, and the canvas no longer says it opens one.
    detachMenu: function() {
      QuennicGlut.closeMenu();
      var canvas = Module['canvas'];
      canvas.removeAttribute('aria-haspopup');
      canvas.removeAttribute('aria-expanded');
    },

    // Opens the menu with its top-left corner at the point pressed, moved
    // in only as far as it takes to keep it on the page, beside the canvas
    // in the page's structure. The pointer moving onto an entry focuses it,
    // so that one entry is marked, the one Enter chooses; a press on the
    // menu between its entries leaves the focus where it is.
    openMenu: function(menu, clientX, clientY) {
      QuennicGlut.closeMenu();
      var popup = document.createElement('div');
      popup.className = 'glut-menu';
      popup.id = 'glut-menu';
      popup.setAttribute('role', 'menu');
      popup.setAttribute('aria-label', document.title);
      menu.entries.forEach(function(entry) {
        var item = document.createElement('button');
        item.type = 'button';
        item.tabIndex = -1;
        item.setAttribute('role', 'menuitem');
        item.textContent = entry.label;
        item.addEventListener('pointermove', function() {
          if (document.activeElement != item) item.focus({ focusVisible: false });
        });
        popup.appendChild(item);
      });
      var keepFocus = function(event) {
        if (event.target == popup) event.preventDefault();
      };
      popup.addEventListener('pointerdown', keepFocus);
      popup.addEventListener('mousedown', keepFocus);
      // The context-menu key and Shift+F10 also ask for the browser's menu.
      popup.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      Module['canvas'].parentNode.appendChild(popup);
      QuennicGlut.popup = popup;
      QuennicGlut.openedAt = { x: clientX, y: clientY };
      QuennicGlut.openedWhen = -Infinity;
      QuennicGlut.placeMenu();
      Module['canvas'].setAttribute('aria-controls', popup.id);
      Module['canvas'].setAttribute('aria-expanded', 'true');
    },

    // Puts the open menu's top-left corner at the point it was opened at,
    // or, where there is no room on the canvas (which is the page) to the
    // right or below, its right or bottom edge, as a desktop's menus open:
    // the point stays at a corner, with no entry under it. Where there is
    // no room on either side, the menu is moved in only as far as it takes
    // to stay on the page. Again whenever the page's size changes (zoom,
    // rotation), so that the menu and its focused entry stay. The point and
    // the boxes are in the page's pixels, the menu's place in its own CSS
    // pixels, which a CSS zoom on the page makes larger. NOTE: an engine
    // that does not report that zoom (currentCSSZoom) places the menu as if
    // there were none.
    placeMenu: function() {
      var popup = QuennicGlut.popup;
      if (!popup) return;
      var zoom = popup.currentCSSZoom || 1;
      var page = Module['canvas'].getBoundingClientRect();
      var at = QuennicGlut.openedAt;
      // Measured at the page's corner, with all the page's width to fill.
      popup.style.left = page.left / zoom + 'px';
      popup.style.top = page.top / zoom + 'px';
      var size = popup.getBoundingClientRect();
      // Where the menu starts along one side of the page, from `start` to
      // `end`, for a point that a change of the page's size may have left
      // past it.
      var place = function(point, length, start, end) {
        point = Math.min(Math.max(point, start), end);
        if (point + length <= end) return point;
        if (point - length >= start) return point - length;
        return Math.max(start, end - length);
      };
      popup.style.left = place(at.x, size.width, page.left, page.right) / zoom + 'px';
      popup.style.top = place(at.y, size.height, page.top, page.bottom) / zoom + 'px';
    },

    // The menu entry at a point of the page, or -1.
    entryAt: function(x, y) {
      var items = Array.prototype.slice.call(QuennicGlut.popup.querySelectorAll('[role=menuitem]'));
      var under = document.elementFromPoint(x, y);
      return items.findIndex(function(item) { return item.contains(under); });
    },

    // Whether a point is within a finger's width of the one the menu was
    // opened at.
    nearOpening: function(x, y) {
      var at = QuennicGlut.openedAt;
      return Math.hypot(x - at.x, y - at.y) < QuennicGlut.kDragSlop;
    },

    // A press of the menu's button that comes that near, within a double
    // tap's time of the press that opened the menu, is the second half of a
    // double tap or click: it chooses nothing and leaves the menu open.
    secondOfDouble: function(event) {
      return event.timeStamp - QuennicGlut.openedWhen < QuennicGlut.kDoubleTapTime &&
             QuennicGlut.nearOpening(event.clientX, event.clientY);
    },
    kDoubleTapTime: 500, // milliseconds
    // How far, in the page's pixels, a press moves before it counts as a drag.
    kDragSlop: 16,

    // The buttons' bits in a pointer event's `buttons`, by its `button`.
    kButtonBits: [1, 4, 2, 8, 16],
  },

  // The program's arguments are its own; the page has no GLUT options.
  glutInit__deps: ['$QuennicGlut'],
  glutInit: function(argcp, argv) {
    window.addEventListener('keydown', QuennicGlut.onKeydown, true);
  },

  // NOTE: the window is the page, whose size is the browser's.
  glutInitWindowSize: function(width, height) {
  },

  glutInitDisplayMode__deps: ['$QuennicGlut'],
  glutInitDisplayMode: function(mode) {
    QuennicGlut.displayMode = mode;
  },

  glutCreateWindow__deps: ['$QuennicGlut', '$QuennicGL', 'exit'],
  glutCreateWindow: function(name) {
    document.title = UTF8ToString(name);
    QuennicGlut.fitCanvas();
    var mode = QuennicGlut.displayMode;
    var attributes = {
      antialias: (mode & 0x0080 /*GLUT_MULTISAMPLE*/) != 0,
      depth: (mode & 0x0010 /*GLUT_DEPTH*/) != 0,
      stencil: (mode & 0x0020 /*GLUT_STENCIL*/) != 0,
      alpha: (mode & 0x0008 /*GLUT_ALPHA*/) != 0,
    };
    Module['ctx'] = QuennicGL.createContext(Module['canvas'], attributes);
    if (!Module['ctx']) {
      // As a toolkit does when it finds no rendering context: say so, end
      // with status 1.
      if (Module['onToolkitFailure']) Module['onToolkitFailure']('no-webgl');
      _exit(1);
    }
    QuennicGlut.keepContext(Module['canvas']);
    // Fitted again, now within what the context holds.
    QuennicGlut.fitCanvas();
    return 1;
  },

  // The browser shows each frame once it is drawn.
  glutSwapBuffers: function() {
  },

  glutGet__deps: ['$QuennicGlut'],
  glutGet: function(what) {
    switch (what) {
      case 102: // GLUT_WINDOW_WIDTH
        return QuennicGlut.drawingSize().width;
      case 103: // GLUT_WINDOW_HEIGHT
        return QuennicGlut.drawingSize().height;
      default:
        throw new Error('glutGet: 0x' + what.toString(16) + ' is not something this page\'s GLUT knows');
    }
  },

  // Sizes the drawing buffer; the page's next fit of the canvas to its
  // size may change it again. NOTE: the page keeps the canvas within what
  // the GL holds, so the program, which asks for this only past that, does
  // not ask for it here.
  glutReshapeWindow__deps: ['$QuennicGlut'],
  glutReshapeWindow: function(width, height) {
    var canvas = Module['canvas'];
    canvas.width = width;
    canvas.height = height;
    QuennicGlut.redisplay = true;
  },

  glutDisplayFunc__deps: ['$QuennicGlut'],
  glutDisplayFunc: function(func) {
    QuennicGlut.displayFunc = func;
  },

  glutReshapeFunc__deps: ['$QuennicGlut'],
  glutReshapeFunc: function(func) {
    QuennicGlut.reshapeFunc = func;
  },

  glutSpecialFunc__deps: ['$QuennicGlut'],
  glutSpecialFunc: function(func) {
    QuennicGlut.specialFunc = func;
  },

  glutIdleFunc__deps: ['$QuennicGlut'],
  glutIdleFunc: function(func) {
    QuennicGlut.idleFunc = func;
  },

  glutPostRedisplay__deps: ['$QuennicGlut'],
  glutPostRedisplay: function() {
    QuennicGlut.redisplay = true;
  },

  glutMainLoop__deps: ['$QuennicGlut'],
  glutMainLoop: function() {
    // The display callback's registration asks for the first frame.
    QuennicGlut.redisplay = true;
    window.requestAnimationFrame(QuennicGlut.pass);
    throw 'unwind';
  },

  glutCreateMenu__deps: ['$QuennicGlut'],
  glutCreateMenu: function(callback) {
    QuennicGlut.menus.push({ callback: callback, entries: [] });
    QuennicGlut.currentMenu = QuennicGlut.menus.length;
    return QuennicGlut.currentMenu;
  },

  glutAddMenuEntry__deps: ['$QuennicGlut'],
  glutAddMenuEntry: function(label, value) {
    var menu = QuennicGlut.menus[QuennicGlut.currentMenu - 1];
    if (menu) menu.entries.push({ label: UTF8ToString(label), value: value });
  },

  // Opens the current menu when the given button goes down on the canvas,
  // a finger touches it (a touch counts as the left button), a key opens it
  // (see menuKey) or a click that no press made (see onClick), its first
  // entry focused so that a screen reader goes into it. The press that opened
  // it, dragged onto an entry and released there, chooses it. Any press
  // outside an open menu, a press of another button, or Escape, closes it
  // without a choice, leaving focus on the canvas; a change of the page's
  // size keeps it open, on the page.
  glutAttachMenu__deps: ['$QuennicGlut'],
  glutAttachMenu: function(button) {
    var menu = QuennicGlut.menus[QuennicGlut.currentMenu - 1];
    if (!menu) return;
    QuennicGlut.attachedMenu = menu;
    var canvas = Module['canvas'];
    canvas.setAttribute('aria-haspopup', 'menu');
    canvas.setAttribute('aria-expanded', 'false');
    var dismiss = function(event) {
      event.preventDefault();
      QuennicGlut.closeMenu();
      QuennicGlut.focusCanvas();
    };
    // A press of another button while one is down comes as a move.
    window.addEventListener('pointermove', function(event) {
      QuennicGlut.pointer = { x: event.clientX, y: event.clientY };
      if (ABORT || !QuennicGlut.popup) return;
      var chorded = event.button > 0 && (event.buttons & QuennicGlut.kButtonBits[event.button]) != 0;
      if (chorded && event.button != button) return dismiss(event);
      if (event.pointerId !== QuennicGlut.openedBy) return;
      QuennicGlut.dragged = QuennicGlut.dragged || !QuennicGlut.nearOpening(event.clientX, event.clientY);
      // The entry under a finger, which holds no hover, is marked as the
      // pointer's is.
      var index = QuennicGlut.entryAt(event.clientX, event.clientY);
      if (index >= 0) QuennicGlut.focusEntry(index);
    }, true);
    window.addEventListener('pointerdown', function(event) {
      if (ABORT) return;
      QuennicGlut.pointer = { x: event.clientX, y: event.clientY };
      QuennicGlut.pressed = event.target;
      var popup = QuennicGlut.popup;
      if (popup) {
        var onMenu = popup.contains(event.target);
        if (event.button == button && QuennicGlut.secondOfDouble(event)) {
          // Its click then lands on no entry it was pressed on.
          QuennicGlut.pressed = popup;
          if (!onMenu) event.preventDefault();
        } else if (event.button != button || !onMenu) {
          dismiss(event);
        }
        return;
      }
      if (event.target == canvas && event.button == button) {
        event.preventDefault();
        QuennicGlut.openMenu(menu, event.clientX, event.clientY);
        QuennicGlut.openedBy = event.pointerId;
        QuennicGlut.openedWhen = event.timeStamp;
        QuennicGlut.dragged = false;
        QuennicGlut.focusEntry(0);
      }
    }, true);
    window.addEventListener('pointerup', function(event) {
      if (event.pointerId !== QuennicGlut.openedBy) return;
      QuennicGlut.openedBy = null;
      if (ABORT || !QuennicGlut.popup || !QuennicGlut.dragged) return;
      var index = QuennicGlut.entryAt(event.clientX, event.clientY);
      if (index >= 0) QuennicGlut.choose(menu, menu.entries[index]);
    }, true);
    // A press the browser takes over makes no click; if it opened the menu,
    // it was the first finger of a pinch, not a tap, and the menu goes.
    window.addEventListener('pointercancel', function(event) {
      QuennicGlut.pressed = null;
      if (event.pointerId !== QuennicGlut.openedBy) return;
      QuennicGlut.openedBy = null;
      if (!QuennicGlut.popup) return;
      QuennicGlut.closeMenu();
      QuennicGlut.focusCanvas();
    }, true);
    window.addEventListener('click', QuennicGlut.onClick, true);
    window.addEventListener('resize', QuennicGlut.placeMenu);
    __ATEXIT__.push(QuennicGlut.detachMenu);
    canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
  },
});
