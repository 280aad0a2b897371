// The page in a phone-shaped browser: Debian's chromium driven by playwright-core, 844x390 CSS
// pixels at a device pixel ratio of 3, touch. The page comes from its own server on 127.0.0.1.
//
//   node tests/web/browser-test.mjs PAGE_DIR OUT_DIR
//
// Plays it as a thumb would: one finger walks on the joystick while a second drags the aiming
// panel and a third holds the fire button; checks through barrage.dump() that the player moved,
// the view turned and bullets were spent; that sound runs after the tap; that a reload finds
// the progress kept; that a second tab is turned away from the saves; that the page installs
// and starts offline; and writes a screenshot taken in the page's files (OUT_DIR/page.png).
// Prints its figures (load time to the first frame, installability) and one line per check;
// exits 1 when a check fails.
import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {mkdirSync, rmSync, writeFileSync} from 'node:fs';
import {join, resolve} from 'node:path';
import {createRequire} from 'node:module';

const require = createRequire(import.meta.url);
const {chromium} = require(process.env.PLAYWRIGHT_CORE || 'playwright-core');

const [pageDir, outDir] = process.argv.slice(2).map((p) => resolve(p));
if (!pageDir || !outDir) {
  console.error('usage: browser-test.mjs PAGE_DIR OUT_DIR');
  process.exit(2);
}
mkdirSync(outDir, {recursive: true});
const here = new URL('.', import.meta.url).pathname;

let failures = 0, passes = 0;
const testStart = Date.now();
function check(ok, what, detail = '') {
  if (ok) ++passes;
  else ++failures;
  const at = ((Date.now() - testStart) / 1000).toFixed(1);
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''} (${at} s)`);
}

async function startServer() {
  const server = spawn('python3', [join(here, '../../scripts/serve-web.py'), '--port', '0', pageDir],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  const [line] = await once(server.stdout, 'data');
  return {server, url: String(line).trim()};
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The centre of a screen object in CSS pixels, from the dump's screen pixels (origin bottom-left).
function cssCenter(dump, path, ratio) {
  const o = dump.objects.find((x) => x.path === path || x.path.endsWith('/' + path));
  if (!o) throw new Error('no ' + path + ' in the dump');
  const height = dump.screen ? dump.screen[1] : null;
  if (o.screenRect) {
    const [x, y, w, h] = o.screenRect;
    return {x: (x + w / 2) / ratio, y: (height - (y + h / 2)) / ratio};
  }
  return {x: o.position[0] / ratio, y: (height - o.position[1]) / ratio};
}

const find = (dump, path) => dump.objects.find((o) => o.path === path);

async function touches(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {type, touchPoints: points});
}

async function waitReady(page) {
  const started = Date.now();
  await page.waitForFunction(() => window.barrage && window.barrage.dump, null, {timeout: 60000});
  await page.evaluate(() => window.barrage.ready);
  return Date.now() - started;
}

async function play(page, cdp) {
  const ratio = await page.evaluate(() => Math.min(window.devicePixelRatio, 2));
  const before = await page.evaluate(() => window.barrage.dump());
  const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  before.screen = size;
  const fire = cssCenter(before, 'Canvas/FireButton', ratio);
  // The joystick's touch area is the lower left of the screen; the aiming panel the rest.
  const walk = {x: 140, y: 300}, aim = {x: 560, y: 180};
  await touches(cdp, 'touchStart', [{x: walk.x, y: walk.y, id: 1}]);
  await touches(cdp, 'touchStart', [{x: walk.x, y: walk.y, id: 1}, {x: aim.x, y: aim.y, id: 2}]);
  await touches(cdp, 'touchStart', [{x: walk.x, y: walk.y, id: 1}, {x: aim.x, y: aim.y, id: 2}, {x: fire.x, y: fire.y, id: 3}]);
  for (let i = 1; i <= 60; ++i) {
    await touches(cdp, 'touchMove', [{x: walk.x, y: walk.y - Math.min(i, 20) * 3, id: 1},
                                     {x: aim.x + i * 2, y: aim.y, id: 2}, {x: fire.x, y: fire.y, id: 3}]);
    await sleep(33);
  }
  await touches(cdp, 'touchEnd', []);
  await sleep(1500);  // the last stored counts reach IndexedDB
  const after = await page.evaluate(() => window.barrage.dump());
  return {before, after};
}

async function main() {
  const {server, url} = await startServer();
  // A profile of its own (installability is never granted to an incognito context).
  const profile = join(outDir, 'profile');
  rmSync(profile, {recursive: true, force: true});
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
    viewport: {width: 844, height: 390}, deviceScaleFactor: 3, isMobile: true, hasTouch: true,
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    const gameUrl = url + '?scene=Gatling&seed=3';
    await page.goto(gameUrl);
    const loadMs = await waitReady(page);
    console.log(`figure: page load to the first game frame ${loadMs} ms`);
    check(await page.evaluate(() => window.barrage.saving), 'the first tab keeps the saves (Web Lock)');

    // A screenshot through the script verb, into the page's files: the level once it has faded in.
    await page.evaluate(() => window.barrage.script('1.5 screenshot /start.png'));
    await page.waitForFunction(() => { try { window.barrage.readFile('/start.png'); return true; } catch (e) { return false; } });
    const png = await page.evaluate(() => Array.from(window.barrage.readFile('/start.png')));
    writeFileSync(join(outDir, 'page.png'), Buffer.from(png));
    check(png.length > 1000 && png[1] === 0x50 && png[2] === 0x4e && png[3] === 0x47,
          'the screenshot verb writes a PNG in the page', `${png.length} bytes`);
    const cdp = await context.newCDPSession(page);
    const {before, after} = await play(page, cdp);
    const p0 = find(before, 'Player'), p1 = find(after, 'Player');
    const moved = Math.hypot(p1.position[0] - p0.position[0], p1.position[2] - p0.position[2]);
    const turned = Math.abs(((p1.euler[1] - p0.euler[1] + 540) % 360) - 180);
    const spent = before.prefs._bulletCount === undefined ? 10000 - after.prefs._bulletCount
                                                          : before.prefs._bulletCount - after.prefs._bulletCount;
    check(moved > 0.5, 'one finger on the joystick walks the player', `${moved.toFixed(2)} units`);
    check(turned > 5, 'a second finger on the aiming panel turns the view', `${turned.toFixed(1)} degrees`);
    check(spent > 0, 'a third finger on the fire button spends bullets', `${spent} bullets`);
    const sound = await page.evaluate(() => ({state: window.barrage.audio.state, frames: window.barrage.audio.framesPulled,
                                              peak: window.barrage.audio.peak}));
    check(sound.state === 'running' && sound.frames > 0, 'sound runs after the tap',
          `${sound.state}, ${sound.frames} frames pulled, peak ${sound.peak.toFixed(3)}`);

    await page.screenshot({path: join(outDir, 'browser.png')});

    // The progress is kept across a reload.
    const kept = after.prefs._bulletCount;
    await page.reload();
    await waitReady(page);
    const reloaded = await page.evaluate(() => window.barrage.dump());
    check(reloaded.prefs._bulletCount === kept, 'a reload finds the progress kept',
          `${reloaded.prefs._bulletCount} bullets, ${kept} before`);

    // A second tab plays without saving and says so.
    const second = await context.newPage();
    await second.goto(gameUrl);
    await waitReady(second);
    const secondSaving = await second.evaluate(() => window.barrage.saving);
    const secondNote = await second.evaluate(() => document.getElementById('note').hidden ? '' : document.getElementById('note').textContent);
    check(!secondSaving && /without saving/.test(secondNote), 'a second tab is turned away from the saves', secondNote);
    await second.close();

    // Installable, and it starts with no network.
    const install = await cdp.send('Page.getInstallabilityErrors');
    const installErrors = install.installabilityErrors.map((e) => e.errorId);
    console.log(`figure: installability errors ${installErrors.length ? installErrors.join(', ') : 'none'}`);
    check(installErrors.length === 0, 'chromium finds the page installable', installErrors.join(', '));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    let offline = '';
    try {
      await page.reload();
      offline = `${await waitReady(page)} ms`;
    } catch (e) {
      offline = '';
      console.log(String(e).split('\n')[0]);
    }
    check(offline !== '', 'the page starts with no network', offline);
    await context.setOffline(false);
    check(errors.length === 0, 'no errors in the page', errors.slice(0, 3).join(' | '));
  } finally {
    await context.close();
    server.kill();
    rmSync(profile, {recursive: true, force: true});
  }
  console.log(`${passes} passed, ${failures} failed`);
  process.exit(failures ? 1 : 0);
}

main().catch((e) => {
  console.error('FAIL', e.stack || e);
  process.exit(1);
});
