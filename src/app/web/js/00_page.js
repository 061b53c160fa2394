// Wordlark's page (index.html) as the engine's web layer sees it: the ids of its elements, the folder the
// children's documents live in, and the names its history entries and its service worker (sw.js) answer to.
// These scripts come after the engine's layer (src/engine/web/js/layer/) in front of the program.
//
// The folder and the worker's message stay as they are for good: IndexedDB keeps every child's data under
// "/wordlark" (the documents folder is "/wordlark/documents", web_main.cpp), and a worker of an older build
// waits for "wordlark-activate".
WL.configure({
  canvas: 'wordlark-canvas',
  loading: 'wordlark-loading',
  textField: 'wordlark-text',
  camera: 'wordlark-camera',
  upright: 'wordlark-upright',
  filesRoot: '/wordlark',
  historyKey: 'wordlark',
  backEntry: 'wordlark-back',
  activateMessage: 'wordlark-activate',
  workerScript: 'sw.js',
  name: 'Wordlark',
  deviceName: 'Wordlark',
});
