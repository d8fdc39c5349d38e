// gl_web.js - the page's GL: the fixed-function calls the program makes, and
// only those, over WebGL 1. The state the program sets is kept here, so that
// glIsEnabled reads it back and a new context after a lost one gets it all
// again; drawing goes through one shader that fills each draw with the
// current colour. Matrices are column-major float32: each call works them
// in double, in the order written here, and stores float32. Angles are in
// degrees, as GL takes them.
//
// A call the program might make that is not here is a link error; a value
// these calls do not take throws an error that names the call.

mergeInto(LibraryManager.library, {
  $QuennicGL__postset: 'QuennicGL.reset();',
  $QuennicGL: {
    gl: null,             // the canvas's WebGLRenderingContext
    lost: false,          // the context is lost: nothing is drawn
    maxViewport: null,    // MAX_VIEWPORT_DIMS, read once the context is made

    // What the program has set.
    caps: null,           // by capability: enabled or not
    depthFunc: 0x0201,    // GL_LESS
    frontFace: 0x0901,    // GL_CCW
    clearColor: null,
    clearDepth: 1,
    viewport: null,       // [x, y, width, height], or null until set
    colour: null,         // RGBA, each clamped to [0, 1]
    matrices: null,       // [modelview, projection]
    versions: null,       // bumped on every change of each matrix
    matrixMode: 0,        // index into matrices
    vertexArray: false,   // GL_VERTEX_ARRAY enabled
    vertexSize: 4,
    vertexStride: 0,      // in bytes, as given (0: tightly packed)
    vertexPointer: 0,

    // What this context holds; null when it has to be made again.
    program: null,
    buffer: null,
    uniforms: null,       // { modelView, projection, colour } locations
    uploaded: null,       // the words in `buffer`, copied from the heap's
    uploadedFrom: 0,      // word `uploadedFrom` on
    attribute: null,      // the [size, stride] the attribute was pointed with
    sent: null,           // [modelview version, projection version, colour] last sent

    // The two settings the menu changes, as the program last set them; kept
    // here, so known while the context is lost too.
    settings: function() {
      return { culling: !!QuennicGL.caps[0x0B44 /* GL_CULL_FACE */], ccw: QuennicGL.frontFace == 0x0901 /* GL_CCW */ };
    },

    reset: function() {
      QuennicGL.caps = {};
      QuennicGL.caps[0x0B71 /* GL_DEPTH_TEST */] = false;
      QuennicGL.caps[0x0B44 /* GL_CULL_FACE */] = false;
      QuennicGL.clearColor = [0, 0, 0, 0];
      QuennicGL.colour = [1, 1, 1, 1];
      QuennicGL.matrices = [QuennicGL.identity(new Float32Array(16)), QuennicGL.identity(new Float32Array(16))];
      QuennicGL.versions = [0, 0];
      QuennicGL.before = new Float64Array(16);
      QuennicGL.turn = new Float64Array(12);
    },

    fail: function(call, what) {
      throw new Error(call + ': ' + what + ' is not something this page\'s GL draws');
    },

    // Makes the canvas's context with the given attributes, or gives null.
    createContext: function(canvas, attributes) {
      var gl = canvas.getContext('webgl', attributes);
      if (!gl) return null;
      QuennicGL.gl = gl;
      QuennicGL.maxViewport = gl.getParameter(gl.MAX_VIEWPORT_DIMS);
      canvas.addEventListener('webglcontextlost', function() { QuennicGL.lost = true; });
      return gl;
    },

    // A restored context holds nothing: every setting is made again at once,
    // the shader and the vertex buffer at the next draw.
    restore: function() {
      var gl = QuennicGL.gl;
      QuennicGL.lost = false;
      QuennicGL.program = QuennicGL.buffer = QuennicGL.uniforms = null;
      QuennicGL.uploaded = QuennicGL.attribute = QuennicGL.sent = null;
      for (var cap in QuennicGL.caps) {
        if (QuennicGL.caps[cap]) gl.enable(+cap);
        else gl.disable(+cap);
      }
      gl.depthFunc(QuennicGL.depthFunc);
      gl.frontFace(QuennicGL.frontFace);
      gl.clearColor.apply(gl, QuennicGL.clearColor);
      gl.clearDepth(QuennicGL.clearDepth);
      if (QuennicGL.viewport) gl.viewport.apply(gl, QuennicGL.viewport);
    },

    kVertexShader: [
      'attribute vec4 a_position;',
      'uniform mat4 u_modelView;',
      'uniform mat4 u_projection;',
      'void main() {',
      '  vec4 eyePosition = u_modelView * a_position;',
      '  gl_Position = u_projection * eyePosition;',
      '}'].join('\n'),
    kFragmentShader: [
      'precision mediump float;',
      'uniform vec4 u_colour;',
      'void main() {',
      '  gl_FragColor = u_colour;',
      '}'].join('\n'),

    // Makes the shader and the vertex buffer; false if the context was lost
    // before its loss was told.
    makeProgram: function(gl) {
      var program = gl.createProgram();
      [[gl.VERTEX_SHADER, QuennicGL.kVertexShader], [gl.FRAGMENT_SHADER, QuennicGL.kFragmentShader]].forEach(
        function(stage) {
          var shader = gl.createShader(stage[0]);
          gl.shaderSource(shader, stage[1]);
          gl.compileShader(shader);
          gl.attachShader(program, shader);
        });
      gl.bindAttribLocation(program, 0, 'a_position');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
        if (gl.isContextLost()) return false;
        throw new Error('the page\'s shader does not link: ' + gl.getProgramInfoLog(program));
      }
      gl.useProgram(program);
      QuennicGL.program = program;
      QuennicGL.uniforms = {
        modelView: gl.getUniformLocation(program, 'u_modelView'),
        projection: gl.getUniformLocation(program, 'u_projection'),
        colour: gl.getUniformLocation(program, 'u_colour'),
      };
      QuennicGL.sent = [-1, -1, [NaN, NaN, NaN, NaN]];
      QuennicGL.buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, QuennicGL.buffer);
      gl.enableVertexAttribArray(0);
      return true;
    },

    // Makes the buffer hold the vertex array's bytes from `start` to `end`,
    // as words of 4 (the floats), sending the array up to `end` afresh only
    // if the buffer holds less or other bytes there.
    upload: function(gl, start, end) {
      var from = QuennicGL.vertexPointer >> 2;
      var held = QuennicGL.uploaded;
      if (held && QuennicGL.uploadedFrom == from && held.length >= end >> 2) {
        var i = start >> 2;
        while (i < end >> 2 && held[i] == HEAP32[from + i]) ++i;
        if (i == end >> 2) return;
      }
      QuennicGL.uploaded = HEAP32.slice(from, from + (end >> 2));
      QuennicGL.uploadedFrom = from;
      gl.bufferData(gl.ARRAY_BUFFER, QuennicGL.uploaded, gl.DYNAMIC_DRAW);
    },

    identity: function(m) {
      for (var i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1 : 0;
      return m;
    },

    before: null,         // a matrix as it was, while it is changed

    // m = m * n, both column-major, n's 16 numbers from n[at] on; with
    // `columns` 3, n is a turn: its last row and column are the identity's.
    multiply: function(m, n, at, columns) {
      var a = QuennicGL.before;
      a.set(m);
      for (var column = 0; column < columns; ++column) {
        var c = at + column * 4;
        for (var row = 0; row < 4; ++row) {
          var sum = n[c] * a[row] + n[c + 1] * a[4 + row] + n[c + 2] * a[8 + row];
          if (columns == 4) sum += n[c + 3] * a[12 + row];
          m[column * 4 + row] = sum;
        }
      }
    },
    turn: null,           // the columns of a rotation's upper 3x3, 4 apart

    changed: function() {
      QuennicGL.versions[QuennicGL.matrixMode]++;
      return QuennicGL.matrices[QuennicGL.matrixMode];
    },

    setCap: function(call, cap, on) {
      if (!(cap in QuennicGL.caps)) QuennicGL.fail(call, 'capability 0x' + cap.toString(16));
      QuennicGL.caps[cap] = on;
      if (on) QuennicGL.gl.enable(cap);
      else QuennicGL.gl.disable(cap);
    },
  },

  glEnable__deps: ['$QuennicGL'],
  glEnable: function(cap) {
    QuennicGL.setCap('glEnable', cap, true);
  },

  glDisable__deps: ['$QuennicGL'],
  glDisable: function(cap) {
    QuennicGL.setCap('glDisable', cap, false);
  },

  glIsEnabled__deps: ['$QuennicGL'],
  glIsEnabled: function(cap) {
    if (!(cap in QuennicGL.caps)) QuennicGL.fail('glIsEnabled', 'capability 0x' + cap.toString(16));
    return QuennicGL.caps[cap] ? 1 : 0;
  },

  glDepthFunc__deps: ['$QuennicGL'],
  glDepthFunc: function(func) {
    if (func < 0x0200 || func > 0x0207) QuennicGL.fail('glDepthFunc', 'function 0x' + func.toString(16));
    QuennicGL.depthFunc = func;
    QuennicGL.gl.depthFunc(func);
  },

  glFrontFace__deps: ['$QuennicGL'],
  glFrontFace: function(mode) {
    if (mode != 0x0900 /* GL_CW */ && mode != 0x0901 /* GL_CCW */)
      QuennicGL.fail('glFrontFace', 'mode 0x' + mode.toString(16));
    QuennicGL.frontFace = mode;
    QuennicGL.gl.frontFace(mode);
  },

  // NOTE: each draw is filled with one colour, so flat and smooth shading
  // look the same and neither needs anything done.
  glShadeModel__deps: ['$QuennicGL'],
  glShadeModel: function(mode) {
    if (mode != 0x1D00 /* GL_FLAT */ && mode != 0x1D01 /* GL_SMOOTH */)
      QuennicGL.fail('glShadeModel', 'mode 0x' + mode.toString(16));
  },

  glClearColor__deps: ['$QuennicGL'],
  glClearColor: function(r, g, b, a) {
    QuennicGL.clearColor = [r, g, b, a];
    QuennicGL.gl.clearColor(r, g, b, a);
  },

  glClearDepthf__deps: ['$QuennicGL'],
  glClearDepthf: function(depth) {
    QuennicGL.clearDepth = depth;
    QuennicGL.gl.clearDepth(depth);
  },

  glClear__deps: ['$QuennicGL'],
  glClear: function(mask) {
    if (mask & ~0x4500 /* colour, depth and stencil */) QuennicGL.fail('glClear', 'mask 0x' + mask.toString(16));
    QuennicGL.gl.clear(mask);
  },

  glViewport__deps: ['$QuennicGL'],
  glViewport: function(x, y, width, height) {
    QuennicGL.viewport = [x, y, width, height];
    QuennicGL.gl.viewport(x, y, width, height);
  },

  glFlush__deps: ['$QuennicGL'],
  glFlush: function() {
    QuennicGL.gl.flush();
  },

  // Only GL_MAX_VIEWPORT_DIMS: known from the start, and so also while the
  // context is lost.
  glGetIntegerv__deps: ['$QuennicGL'],
  glGetIntegerv: function(pname, params) {
    if (pname != 0x0D3A /* GL_MAX_VIEWPORT_DIMS */) QuennicGL.fail('glGetIntegerv', 'name 0x' + pname.toString(16));
    HEAP32[params >> 2] = QuennicGL.maxViewport[0];
    HEAP32[(params >> 2) + 1] = QuennicGL.maxViewport[1];
  },

  glColor4f__deps: ['$QuennicGL'],
  glColor4f: function(r, g, b, a) {
    var colour = QuennicGL.colour;
    colour[0] = Math.max(Math.min(r, 1), 0);
    colour[1] = Math.max(Math.min(g, 1), 0);
    colour[2] = Math.max(Math.min(b, 1), 0);
    colour[3] = Math.max(Math.min(a, 1), 0);
  },

  glMatrixMode__deps: ['$QuennicGL'],
  glMatrixMode: function(mode) {
    if (mode != 0x1700 /* GL_MODELVIEW */ && mode != 0x1701 /* GL_PROJECTION */)
      QuennicGL.fail('glMatrixMode', 'mode 0x' + mode.toString(16));
    QuennicGL.matrixMode = mode - 0x1700;
  },

  glLoadIdentity__deps: ['$QuennicGL'],
  glLoadIdentity: function() {
    QuennicGL.identity(QuennicGL.changed());
  },

  glMultMatrixf__deps: ['$QuennicGL'],
  glMultMatrixf: function(matrix) {
    QuennicGL.multiply(QuennicGL.changed(), HEAPF32, matrix >> 2, 4);
  },

  glTranslatef__deps: ['$QuennicGL'],
  glTranslatef: function(x, y, z) {
    var m = QuennicGL.changed();
    for (var row = 0; row < 4; ++row) m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
  },

  // A turn of `angle` degrees about the axis (x, y, z), right-handed.
  glRotatef__deps: ['$QuennicGL'],
  glRotatef: function(angle, x, y, z) {
    var length = Math.sqrt(x * x + y * y + z * z);
    if (!length) return;
    if (length != 1) {
      var inverse = 1 / length;
      x *= inverse;
      y *= inverse;
      z *= inverse;
    }
    var radians = angle * Math.PI / 180;
    var s = Math.sin(radians), c = Math.cos(radians), t = 1 - c;
    var turn = QuennicGL.turn;
    turn[0] = x * x * t + c;     turn[1] = y * x * t + z * s; turn[2] = z * x * t - y * s;
    turn[4] = x * y * t - z * s; turn[5] = y * y * t + c;     turn[6] = z * y * t + x * s;
    turn[8] = x * z * t + y * s; turn[9] = y * z * t - x * s; turn[10] = z * z * t + c;
    QuennicGL.multiply(QuennicGL.changed(), turn, 0, 3);
  },

  glEnableClientState__deps: ['$QuennicGL'],
  glEnableClientState: function(array) {
    if (array != 0x8074 /* GL_VERTEX_ARRAY */) QuennicGL.fail('glEnableClientState', 'array 0x' + array.toString(16));
    QuennicGL.vertexArray = true;
  },

  glVertexPointer__deps: ['$QuennicGL'],
  glVertexPointer: function(size, type, stride, pointer) {
    if (type != 0x1406 /* GL_FLOAT */) QuennicGL.fail('glVertexPointer', 'type 0x' + type.toString(16));
    if (size < 2 || size > 4 || stride < 0 || stride % 4 || pointer % 4)
      QuennicGL.fail('glVertexPointer', 'size ' + size + ', stride ' + stride + ' at ' + pointer);
    QuennicGL.vertexSize = size;
    QuennicGL.vertexStride = stride;
    QuennicGL.vertexPointer = pointer;
  },

  // Draws from the vertex array with the current matrices and colour,
  // making the shader and buffer first if this context has none, and
  // sending only what has changed since the last draw.
  glDrawArrays__deps: ['$QuennicGL'],
  glDrawArrays: function(mode, first, count) {
    if (mode > 6 /* GL_TRIANGLE_FAN */) QuennicGL.fail('glDrawArrays', 'mode 0x' + mode.toString(16));
    if (!QuennicGL.vertexArray) QuennicGL.fail('glDrawArrays', 'drawing with no vertex array');
    var gl = QuennicGL.gl;
    if (QuennicGL.lost || count <= 0) return;
    if (!QuennicGL.program && !QuennicGL.makeProgram(gl)) return;
    var size = QuennicGL.vertexSize;
    var stride = QuennicGL.vertexStride || size * 4;
    QuennicGL.upload(gl, first * stride, (first + count - 1) * stride + size * 4);
    var attribute = QuennicGL.attribute;
    if (!attribute || attribute[0] != size || attribute[1] != stride) {
      gl.vertexAttribPointer(0, size, gl.FLOAT, false, stride, 0);
      QuennicGL.attribute = [size, stride];
    }
    var sent = QuennicGL.sent, uniforms = QuennicGL.uniforms;
    if (sent[0] != QuennicGL.versions[0]) {
      gl.uniformMatrix4fv(uniforms.modelView, false, QuennicGL.matrices[0]);
      sent[0] = QuennicGL.versions[0];
    }
    if (sent[1] != QuennicGL.versions[1]) {
      gl.uniformMatrix4fv(uniforms.projection, false, QuennicGL.matrices[1]);
      sent[1] = QuennicGL.versions[1];
    }
    var colour = QuennicGL.colour, sentColour = sent[2];
    if (colour[0] != sentColour[0] || colour[1] != sentColour[1] || colour[2] != sentColour[2] ||
        colour[3] != sentColour[3]) {
      gl.uniform4fv(uniforms.colour, colour);
      for (var i = 0; i < 4; ++i) sentColour[i] = colour[i];
    }
    gl.drawArrays(mode, first, count);
  },
});
