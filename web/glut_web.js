// glut_web.js - what the page adds to Emscripten's GLUT and GL emulation: a
// pop-up menu for the pointer, a finger and the keyboard, a loop that draws
// and idles once per browser frame, a canvas that follows the page's size, a
// clear failure when the browser has no WebGL, and tightly packed vertex
// arrays drawn from any first vertex. When the browser takes the WebGL
// context away and gives it back, it sets the program up again in the
// setting it had.

mergeInto(LibraryManager.library, {
  $QuennicGlut__deps: ['$GLUT', '$GL', '$GLImmediate', '$handleException'],
  // Keys reach the program through the same exit-aware call as the rest.
  $QuennicGlut__postset: 'QuennicGlut.guardKeys();',
  $QuennicGlut: {
    menus: [],          // by menu id - 1: { callback, entries: [{ label, value }] }
    currentMenu: 0,
    redisplay: false,
    reshapedWidth: -1,
    reshapedHeight: -1,
    popup: null,        // the open menu's element, if one is open
    attachedMenu: null, // the menu the button and keys open
    pointer: null,      // where the pointer last was on the page: { x, y }
    lost: false,        // the WebGL context is lost; nothing is drawn
    lostNotice: 0,      // the timer that says so if it does not come back
    culling: false,     // face culling and the front face as the program
    frontFace: 0x0901,  // last set them (GL_CCW), to set again on a restore

    // Calls into the program; exit() ends up here as an ExitStatus.
    call: function(thunk) {
      if (ABORT) return;
      try {
        thunk();
      } catch (e) {
        handleException(e);
      }
    },

    // The menu's keys go to the menu, and the program never sees them.
    guardKeys: function() {
      var onKeydown = GLUT.onKeydown;
      GLUT.onKeydown = function(event) {
        if (QuennicGlut.menuKey(event)) return;
        QuennicGlut.call(function() { onKeydown(event); });
      };
    },

    // With the menu closed, Enter, Space, the context-menu key and Shift+F10
    // open it; while it is open, every key is the menu's: Down, Tab, Up and
    // Shift+Tab move between the entries (Up does not quit then), Home and
    // End go to the first and last, Enter and Space choose, and Escape
    // closes it. True if the key was the menu's.
    menuKey: function(event) {
      var menu = QuennicGlut.attachedMenu;
      if (ABORT || !menu || event.altKey || event.ctrlKey || event.metaKey) return false;
      var popup = QuennicGlut.popup;
      if (!popup) {
        var opens = event.key == 'Enter' || event.key == ' ' || event.key == 'ContextMenu' ||
                    (event.key == 'F10' && event.shiftKey);
        if (!opens) return false;
        event.preventDefault();
        var canvas = Module['canvas'];
        var at = QuennicGlut.pointer || { x: canvas.clientWidth / 2, y: canvas.clientHeight / 2 };
        QuennicGlut.openMenu(menu, at.x, at.y);
        QuennicGlut.focusEntry(0);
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
          if (focused >= 0) QuennicGlut.choose(menu, menu.entries[focused]);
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

    choose: function(menu, entry) {
      QuennicGlut.closeMenu();
      QuennicGlut.focusCanvas();
      QuennicGlut.call(function() {
        {{{ makeDynCall('vi', 'menu.callback') }}}(entry.value);
      });
    },

    // Gives the canvas one pixel of drawing buffer per device pixel.
    fitCanvas: function() {
      var canvas = Module['canvas'];
      var scale = window.devicePixelRatio || 1;
      var width = Math.max(1, Math.round(canvas.clientWidth * scale));
      var height = Math.max(1, Math.round(canvas.clientHeight * scale));
      if (canvas.width != width) canvas.width = width;
      if (canvas.height != height) canvas.height = height;
    },

    // Records culling and the front face as the program sets them: once the
    // context is lost they can no longer be read.
    watchCulling: function(gl) {
      var enable = gl.enable, disable = gl.disable, frontFace = gl.frontFace;
      gl.enable = function(cap) {
        if (cap == gl.CULL_FACE) QuennicGlut.culling = true;
        enable.call(gl, cap);
      };
      gl.disable = function(cap) {
        if (cap == gl.CULL_FACE) QuennicGlut.culling = false;
        disable.call(gl, cap);
      };
      gl.frontFace = function(mode) {
        QuennicGlut.frontFace = mode;
        frontFace.call(gl, mode);
      };
    },

    // Keeps a lost context restorable and draws nothing while it is lost; if
    // the browser has not given it back within kLostNoticeDelay, the page
    // says so (Module.onContextLost).
    keepContext: function(canvas) {
      canvas.addEventListener('webglcontextlost', function(event) {
        event.preventDefault();
        QuennicGlut.lost = true;
        clearTimeout(QuennicGlut.lostNotice);
        QuennicGlut.lostNotice = setTimeout(function() {
          if (QuennicGlut.lost && !ABORT && Module['onContextLost']) Module['onContextLost'](true);
        }, QuennicGlut.kLostNoticeDelay);
      });
      canvas.addEventListener('webglcontextrestored', QuennicGlut.restore);
    },
    kLostNoticeDelay: 1000, // milliseconds

    // A restored context holds none of the old state: the emulation's
    // shaders and buffers are made again, the program's own set-up runs
    // again, then culling and the front face are set as they were, and the
    // next frame reshapes and draws.
    restore: function() {
      if (ABORT) return;
      clearTimeout(QuennicGlut.lostNotice);
      GLImmediate.lastRenderer = GLImmediate.currentRenderer = null;
      GLImmediate.rendererCache = GLImmediate.MapTreeLib.create();
      GL.generateTempBuffers(true, GL.currentContext);
      var culling = QuennicGlut.culling, frontFace = QuennicGlut.frontFace;
      QuennicGlut.call(function() { Module[QuennicGlut.kProgramSetUp](); });
      var gl = Module.ctx;
      if (culling) gl.enable(gl.CULL_FACE);
      else gl.disable(gl.CULL_FACE);
      gl.frontFace(frontFace);
      QuennicGlut.lost = false;
      QuennicGlut.reshapedWidth = QuennicGlut.reshapedHeight = -1;
      QuennicGlut.redisplay = true;
      if (Module['onContextLost']) Module['onContextLost'](false);
    },
    // The program's render-state set-up, init(), as web.cmake exports it.
    kProgramSetUp: '__Z4initv',

    // One pass of the loop: the browser has handled the events already, so
    // draw if a redisplay is due (reshaping first if the size changed),
    // then idle once. Nothing is drawn while the context is lost.
    pass: function() {
      if (ABORT) return;
      var canvas = Module['canvas'];
      QuennicGlut.fitCanvas();
      if (QuennicGlut.redisplay && GLUT.displayFunc && !QuennicGlut.lost) {
        if (canvas.width != QuennicGlut.reshapedWidth || canvas.height != QuennicGlut.reshapedHeight) {
          QuennicGlut.reshapedWidth = canvas.width;
          QuennicGlut.reshapedHeight = canvas.height;
          if (GLUT.reshapeFunc) {
            QuennicGlut.call(function() {
              {{{ makeDynCall('vii', 'GLUT.reshapeFunc') }}}(canvas.width, canvas.height);
            });
          }
        }
        QuennicGlut.redisplay = false;
        QuennicGlut.call(function() { {{{ makeDynCall('v', 'GLUT.displayFunc') }}}(); });
      }
      if (GLUT.idleFunc) {
        QuennicGlut.call(function() { {{{ makeDynCall('v', 'GLUT.idleFunc') }}}(); });
      }
      if (!ABORT) window.requestAnimationFrame(QuennicGlut.pass);
    },

    closeMenu: function() {
      if (!QuennicGlut.popup) return;
      QuennicGlut.popup.remove();
      QuennicGlut.popup = null;
      Module['canvas'].setAttribute('aria-expanded', 'false');
    },

    // Opens the menu with its top-left corner at the point pressed, moved
    // in only as far as it takes to keep it on the page.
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
        item.addEventListener('click', function(event) {
          event.stopPropagation();
          QuennicGlut.choose(menu, entry);
        });
        popup.appendChild(item);
      });
      // The context-menu key and Shift+F10 also ask for the browser's menu.
      popup.addEventListener('contextmenu', function(event) { event.preventDefault(); });
      popup.style.left = clientX + 'px';
      popup.style.top = clientY + 'px';
      document.body.appendChild(popup);
      var size = popup.getBoundingClientRect();
      var overRight = clientX + size.width - document.documentElement.clientWidth;
      var overBottom = clientY + size.height - document.documentElement.clientHeight;
      if (overRight > 0) popup.style.left = Math.max(0, clientX - overRight) + 'px';
      if (overBottom > 0) popup.style.top = Math.max(0, clientY - overBottom) + 'px';
      QuennicGlut.popup = popup;
      Module['canvas'].setAttribute('aria-expanded', 'true');
    },
  },

  // Emscripten's GL emulation copies a vertex array of stride 0 into a
  // buffer of its own, and only the first `count` vertices of it, so a
  // glDrawArrays from any `first` but 0 reads past what it copied. Stride 0
  // means tightly packed in GL, so say that in bytes: the emulation then
  // reads the array where it lies, from `first` on.
  glVertexPointer__deps: ['$GLEmulation', '$GLImmediate'],
  glVertexPointer: function(size, type, stride, pointer) {
    if (stride == 0) stride = size * GL.byteSizeByType[type - GL.byteSizeByTypeRoot];
    GLImmediate.setClientAttribute(GLImmediate.VERTEX, size, type, stride, pointer);
  },

  glutCreateWindow__deps: ['$GLUT', '$Browser', '$QuennicGlut', 'exit'],
  glutCreateWindow: function(name) {
    document.title = UTF8ToString(name);
    QuennicGlut.fitCanvas();
    var attributes = {
      antialias: (GLUT.initDisplayMode & 0x0080 /*GLUT_MULTISAMPLE*/) != 0,
      depth: (GLUT.initDisplayMode & 0x0010 /*GLUT_DEPTH*/) != 0,
      stencil: (GLUT.initDisplayMode & 0x0020 /*GLUT_STENCIL*/) != 0,
      alpha: (GLUT.initDisplayMode & 0x0008 /*GLUT_ALPHA*/) != 0,
    };
    Module.ctx = Browser.createContext(Module['canvas'], true, true, attributes);
    if (!Module.ctx) {
      // As a toolkit does when it finds no rendering context: say so, end
      // with status 1.
      if (Module['onToolkitFailure']) Module['onToolkitFailure']('no-webgl');
      _exit(1);
    }
    QuennicGlut.watchCulling(Module.ctx);
    QuennicGlut.keepContext(Module['canvas']);
    return 1;
  },

  glutIdleFunc__deps: ['$GLUT'],
  glutIdleFunc: function(func) {
    GLUT.idleFunc = func;
  },

  glutPostRedisplay__deps: ['$QuennicGlut'],
  glutPostRedisplay: function() {
    QuennicGlut.redisplay = true;
  },

  glutMainLoop__deps: ['$GLUT', '$QuennicGlut'],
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
  // a finger touches it (a touch counts as the left button), or a key opens
  // it (see menuKey). Any press outside an open menu, Escape, or a change of
  // the page's size closes it without a choice.
  glutAttachMenu__deps: ['$QuennicGlut'],
  glutAttachMenu: function(button) {
    var menu = QuennicGlut.menus[QuennicGlut.currentMenu - 1];
    if (!menu) return;
    QuennicGlut.attachedMenu = menu;
    var canvas = Module['canvas'];
    canvas.setAttribute('aria-haspopup', 'menu');
    canvas.setAttribute('aria-controls', 'glut-menu');
    canvas.setAttribute('aria-expanded', 'false');
    window.addEventListener('pointermove', function(event) {
      QuennicGlut.pointer = { x: event.clientX, y: event.clientY };
    }, true);
    window.addEventListener('pointerdown', function(event) {
      if (ABORT) return;
      QuennicGlut.pointer = { x: event.clientX, y: event.clientY };
      if (QuennicGlut.popup) {
        if (!QuennicGlut.popup.contains(event.target)) {
          event.preventDefault();
          QuennicGlut.closeMenu();
        }
        return;
      }
      if (event.target == canvas && event.button == button) {
        event.preventDefault();
        QuennicGlut.openMenu(menu, event.clientX, event.clientY);
      }
    }, true);
    window.addEventListener('resize', QuennicGlut.closeMenu);
    __ATEXIT__.push(QuennicGlut.closeMenu);
    canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
  },
});
