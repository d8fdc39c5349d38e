// glut_web.js - what the page adds to Emscripten's GLUT and GL emulation: a
// pop-up menu, a loop that draws and idles once per browser frame, a canvas
// that follows the page's size, a clear failure when the browser has no
// WebGL, and tightly packed vertex arrays drawn from any first vertex.

mergeInto(LibraryManager.library, {
  $QuennicGlut__deps: ['$GLUT', '$handleException'],
  // Keys reach the program through the same exit-aware call as the rest.
  $QuennicGlut__postset: 'QuennicGlut.guardKeys();',
  $QuennicGlut: {
    menus: [],          // by menu id - 1: { callback, entries: [{ label, value }] }
    currentMenu: 0,
    redisplay: false,
    reshapedWidth: -1,
    reshapedHeight: -1,
    popup: null,        // the open menu's element, if one is open

    // Calls into the program; exit() ends up here as an ExitStatus.
    call: function(thunk) {
      if (ABORT) return;
      try {
        thunk();
      } catch (e) {
        handleException(e);
      }
    },

    guardKeys: function() {
      var onKeydown = GLUT.onKeydown;
      GLUT.onKeydown = function(event) {
        QuennicGlut.call(function() { onKeydown(event); });
      };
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

    // One pass of the loop: the browser has handled the events already, so
    // draw if a redisplay is due (reshaping first if the size changed),
    // then idle once.
    pass: function() {
      if (ABORT) return;
      var canvas = Module['canvas'];
      QuennicGlut.fitCanvas();
      if (QuennicGlut.redisplay && GLUT.displayFunc) {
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
    },

    // Opens the menu with its top-left corner at the point pressed, moved
    // in only as far as it takes to keep it on the page.
    openMenu: function(menu, clientX, clientY) {
      QuennicGlut.closeMenu();
      var popup = document.createElement('div');
      popup.className = 'glut-menu';
      popup.setAttribute('role', 'menu');
      menu.entries.forEach(function(entry) {
        var item = document.createElement('button');
        item.type = 'button';
        item.setAttribute('role', 'menuitem');
        item.textContent = entry.label;
        item.addEventListener('click', function(event) {
          event.stopPropagation();
          QuennicGlut.closeMenu();
          QuennicGlut.call(function() {
            {{{ makeDynCall('vi', 'menu.callback') }}}(entry.value);
          });
        });
        popup.appendChild(item);
      });
      popup.style.left = clientX + 'px';
      popup.style.top = clientY + 'px';
      document.body.appendChild(popup);
      var size = popup.getBoundingClientRect();
      var overRight = clientX + size.width - document.documentElement.clientWidth;
      var overBottom = clientY + size.height - document.documentElement.clientHeight;
      if (overRight > 0) popup.style.left = Math.max(0, clientX - overRight) + 'px';
      if (overBottom > 0) popup.style.top = Math.max(0, clientY - overBottom) + 'px';
      QuennicGlut.popup = popup;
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
  // or a finger touches it (a touch counts as the left button). Any press
  // outside an open menu, Escape, or a change of the page's size closes it
  // without a choice.
  glutAttachMenu__deps: ['$QuennicGlut'],
  glutAttachMenu: function(button) {
    var menu = QuennicGlut.menus[QuennicGlut.currentMenu - 1];
    if (!menu) return;
    var canvas = Module['canvas'];
    window.addEventListener('pointerdown', function(event) {
      if (ABORT) return;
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
    window.addEventListener('keydown', function(event) {
      if (event.key == 'Escape') QuennicGlut.closeMenu();
    }, true);
    window.addEventListener('resize', QuennicGlut.closeMenu);
    __ATEXIT__.push(QuennicGlut.closeMenu);
    canvas.addEventListener('contextmenu', function(event) { event.preventDefault(); });
  },
});
