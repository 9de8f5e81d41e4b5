//# allFunctionsCalledOnLoad
// (The comment above, first in velmor.js, tells the browser that all of the
// script's functions run while the page loads: it compiles them while the
// script arrives, off the page's thread, rather than each at its first call.)
