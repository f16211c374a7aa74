import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, test } from 'node:test';

// The folders the build writes for each browser (assemble.cmake, as the build runs it).
const extensionDir = new URL('..', import.meta.url).pathname;
const scratch = mkdtempSync(join(tmpdir(), 'quorvel-extension-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

function assemble(browser) {
    const output = join(scratch, browser);
    execFileSync(process.env.QUORVEL_CMAKE || 'cmake', [`-DBROWSER=${browser}`, `-DOUTPUT=${output}`, '-P', join(extensionDir, 'assemble.cmake')]);
    return { output, manifest: JSON.parse(readFileSync(join(output, 'manifest.json'), 'utf8')) };
}

// Chromium derives an unpacked extension's id from its key: the SHA-256 of the key, its first 16
// bytes written with the letters a to p.
function chromiumId(key) {
    const digest = createHash('sha256').update(Buffer.from(key, 'base64')).digest('hex').slice(0, 32);
    return [...digest].map((digit) => String.fromCharCode(97 + Number.parseInt(digit, 16))).join('');
}

describe('the folder each browser loads', () => {
    // The ids the native host manifests that Quorvel writes allow.
    const cases = [
        ['chromium', (manifest) => {
            assert.equal(chromiumId(manifest.key), 'imhmigbbfnibdobedaklnnjhlfcpjhmn');
            assert.deepEqual(manifest.background, { service_worker: 'background.js', type: 'module' });
            assert.equal(manifest.browser_specific_settings, undefined);
        }],
        ['firefox', (manifest) => {
            assert.equal(manifest.browser_specific_settings.gecko.id, 'connector@quorvel.app');
            // Firefox refuses a manifest with only a service worker.
            assert.deepEqual(manifest.background, { scripts: ['background.js'], type: 'module' });
            assert.equal(manifest.key, undefined);
            // Firefox redirects a request only to a page open to sites: every page the policy sends
            // a navigation or a frame to.
            const open = manifest.web_accessible_resources.flatMap((entry) => entry.resources);
            for (const page of ['pages/blocked.html', 'pages/confirm.html', 'pages/blocked-frame.html'])
                assert.ok(open.includes(page), page);
        }],
    ];
    const common = JSON.parse(readFileSync(join(extensionDir, 'manifests/common.json'), 'utf8'));
    for (const [browser, check] of cases) {
        test(browser, () => {
            const { output, manifest } = assemble(browser);
            check(manifest);
            const own = JSON.parse(readFileSync(join(extensionDir, `manifests/${browser}.json`), 'utf8'));
            for (const [name, value] of Object.entries(common)) {
                if (!Object.hasOwn(own, name))
                    assert.deepEqual(manifest[name], value, name);
            }
            const named = [manifest.background.service_worker, ...(manifest.background.scripts || []),
                ...manifest.web_accessible_resources.flatMap((entry) => entry.resources), 'lib/logic.js', 'pages/blocked.html']
                .filter(Boolean);
            for (const file of named)
                assert.ok(existsSync(join(output, file)), `${browser} lacks ${file}`);
        });
    }
});
