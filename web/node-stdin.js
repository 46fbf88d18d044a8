// Emscripten 3.1.6 reads standard input in node through `fs`, but a module
// built as one file never loads `fs` itself: load it here.
if (typeof process == 'object' && typeof require == 'function') var fs = require('fs');
