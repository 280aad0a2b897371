// Runs before the node program: it sees the host's environment as it is (not the made-up HOME,
// USER and LANG of a browser page), and reads its wasm file from beside this script instead of
// fetching it (node's fetch takes no file paths).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (const made of ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_']) ENV[made] = undefined;
  for (const [key, value] of Object.entries(process.env)) ENV[key] = value;
});
Module['wasmBinary'] = require('fs').readFileSync(require('path').join(__dirname, 'barrage.wasm'));
Module['thisProgram'] = process.argv[1];
