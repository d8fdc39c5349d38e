// fit_web.js - the page's fit of its canvas to the largest drawing buffer
// the GL gives: scaled down whole, keeping the page's shape, where the
// desktop's window keeps each side within the limit instead. Both follow
// tests/support/window_fit.txt.

mergeInto(LibraryManager.library, {
  // The canvas size, in pixels, for a page of width x height device pixels
  // and a limit of limitWidth x limitHeight: { width, height }, each at
  // least 1. The 1e-6 keeps a side that scales to a whole number whole.
  $quennicFitToLimit: function(width, height, limitWidth, limitHeight) {
    var shrink = Math.min(1, limitWidth / width, limitHeight / height);
    return {
      width: Math.max(1, Math.floor(width * shrink + 1e-6)),
      height: Math.max(1, Math.floor(height * shrink + 1e-6)),
    };
  },
});
