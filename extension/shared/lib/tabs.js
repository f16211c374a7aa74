// The browser's windows and tabs as the connector sees them: parked tabs of other modes are never
// part of a window's snapshot, or Quorvel would take them into the wrong mode.
import { tabNotFound } from './errors.js';
import { isReportedTab, listedWindow, reportedAddress } from './logic.js';
import * as requested from './requested.js';
import * as store from './store.js';

const parkedGroupTitle = 'Отложено';

export function tabUrl(tab) {
    return tab.url || tab.pendingUrl || '';
}

// The origins the extension's own pages are served from: the one the browser names, and the fixed
// one under the extension's id when the pages are served at a per-session address.
export function ownOrigins() {
    const named = chrome.runtime.getURL('');
    const origins = [named];
    try {
        const fixed = `${new URL(named).protocol}//${chrome.runtime.id}/`;
        if (fixed !== named)
            origins.push(fixed);
    } catch {
        // the browser's own address is always one
    }
    return origins;
}

// The address the tab stands for in reports: a page of the extension stands for the address it
// blocked; null when there is none (the tab is not reported).
export function reportedUrl(tab) {
    return reportedAddress(tabUrl(tab), ownOrigins());
}

export function connectorRow(tab, requests = new Map()) {
    const url = reportedUrl(tab);
    if (url === null)
        return null;
    const row = {
        url,
        nativeID: String(tab.id),
        title: tab.title || '',
        pinned: tab.pinned === true,
        discarded: tab.discarded === true,
        active: tab.active === true,
    };
    if (typeof tab.openerTabId === 'number')
        row.openerTabId = tab.openerTabId;
    requested.addTo(row, tab.id, requests);
    return isReportedTab(row) ? row : null;
}

// Discarding a tab may give it a new id. Quorvel still names it by the id it saw last, so the
// renames of this browser session are kept and followed.
async function renamedTabs() {
    return (await chrome.storage.session.get('renamedTabs')).renamedTabs || {};
}

export async function currentId(id) {
    const renamed = await renamedTabs();
    let current = id;
    for (let hops = 0; renamed[current] !== undefined && hops < 100; ++hops)
        current = renamed[current];
    return current;
}

// Answers the id the tab has afterwards, or null when it is not asleep. Chromium answers the tab
// (null when it refused); Firefox answers nothing, keeps the id, and leaves an active tab awake
// without a word, so there the tab is looked at again.
export async function discardTab(id) {
    let slept = await chrome.tabs.discard(id).catch(() => null);
    if (slept === undefined) {
        const tab = await chrome.tabs.get(id).catch(() => null);
        slept = tab && tab.discarded ? tab : null;
    }
    if (!slept)
        return null;
    if (slept.id !== id) {
        const renamed = await renamedTabs();
        renamed[id] = slept.id;
        await chrome.storage.session.set({ renamedTabs: renamed });
    }
    return slept.id;
}

// Loads a discarded tab's page again. Chromium reloads it with its history; Firefox's reload of a
// discarded tab can leave it on about:blank for good, while sending it to its address brings the
// page back.
export async function wakeTab(tab) {
    if (chrome.runtime.getURL('').startsWith('moz-extension:') && tab.url)
        await chrome.tabs.update(tab.id, { url: tab.url });
    else
        await chrome.tabs.reload(tab.id);
}

export async function tabById(nativeID) {
    const id = typeof nativeID === 'number' ? nativeID : Number.parseInt(String(nativeID ?? ''), 10);
    if (!Number.isInteger(id) || String(id) !== String(nativeID).trim())
        throw tabNotFound();
    try {
        return await chrome.tabs.get(await currentId(id));
    } catch {
        throw tabNotFound();
    }
}

// Window and tab ids hold only while the browser runs (Firefox numbers them from 1 again at each
// start, so an id from before a restart names another window or tab). Session storage lasts exactly
// as long: a mark kept there names this run of the browser.
export async function browserRun() {
    const stored = (await chrome.storage.session.get('browserRun')).browserRun;
    if (typeof stored === 'string')
        return stored;
    const run = crypto.randomUUID();
    await chrome.storage.session.set({ browserRun: run });
    return run;
}

export async function windowExists(windowId) {
    if (typeof windowId !== 'number')
        return false;
    try {
        const window = await chrome.windows.get(windowId);
        return window.type === 'normal';
    } catch {
        return false;
    }
}

export async function focusedNormalWindow() {
    try {
        const window = await chrome.windows.getLastFocused({ windowTypes: ['normal'] });
        if (window && window.type === 'normal')
            return window.id;
    } catch {
        // no window at all
    }
    const windows = await chrome.windows.getAll({ windowTypes: ['normal'] });
    return windows.length > 0 ? windows[0].id : null;
}

// Drops parking entries whose tab is gone (closed by the user, or a browser restart renumbered
// every tab) and answers the ids still parked, for every mode.
export async function parkedIds() {
    const parked = await store.read('parked', {});
    const alive = new Set((await chrome.tabs.query({})).map((tab) => tab.id));
    let changed = false;
    const ids = new Set();
    for (const modeID of Object.keys(parked)) {
        for (const entry of parked[modeID]) {
            const id = await currentId(entry.id);
            if (id !== entry.id) {
                entry.id = id;
                changed = true;
            }
        }
        const entries = parked[modeID].filter((entry) => alive.has(entry.id));
        if (entries.length !== parked[modeID].length)
            changed = true;
        if (entries.length === 0)
            delete parked[modeID];
        else
            parked[modeID] = entries;
        entries.forEach((entry) => ids.add(entry.id));
    }
    if (changed)
        await store.write('parked', parked);
    return ids;
}

export async function visibleTabs(windowId) {
    const hidden = await parkedIds();
    const tabs = await chrome.tabs.query({ windowId });
    return tabs.filter((tab) => !hidden.has(tab.id)).sort((a, b) => a.index - b.index);
}

export async function snapshot(windowId) {
    const requests = await requested.all();
    return (await visibleTabs(windowId)).map((tab) => connectorRow(tab, requests)).filter(Boolean);
}

// Every normal window in the browser's order, each with the rows its snapshot reports.
export async function windowList() {
    const windows = await chrome.windows.getAll({ windowTypes: ['normal'] });
    const list = [];
    for (const window of windows)
        list.push(listedWindow(window.id, await snapshot(window.id)));
    return list;
}

// The "Отложено" group a mode already has in the window, if any: one group per mode and window.
async function parkedGroup(modeID, windowId) {
    const entries = (await store.read('parked', {}))[modeID] || [];
    for (const entry of entries) {
        const tab = await chrome.tabs.get(entry.id).catch(() => null);
        if (tab && tab.windowId === windowId && typeof tab.groupId === 'number' && tab.groupId >= 0)
            return tab.groupId;
    }
    return null;
}

// Moves tabs out of sight into the mode's collapsed group at the end of the window. A pinned tab
// cannot join a group, so it is unpinned and pinned again when it comes back. With sleep, the tabs
// are also discarded; answers the ids the tabs have afterwards (a discarded tab may be renumbered).
export async function park(modeID, tabs, { sleep = true } = {}) {
    const ids = new Map();
    if (tabs.length === 0)
        return ids;
    const entries = [];
    const byWindow = new Map();
    for (const tab of tabs) {
        entries.push({ id: tab.id, url: reportedUrl(tab) ?? tabUrl(tab), pinned: tab.pinned === true });
        if (!byWindow.has(tab.windowId))
            byWindow.set(tab.windowId, []);
        byWindow.get(tab.windowId).push(tab);
    }
    const groups = new Map();
    for (const windowId of byWindow.keys())
        groups.set(windowId, await parkedGroup(modeID, windowId));
    // Hidden from snapshots from the first step on: a worker stopped halfway must not leave them
    // to be taken into the wrong mode.
    await store.update('parked', {}, (parked) => {
        parked[modeID] = [...(parked[modeID] || []), ...entries];
    });
    for (const [windowId, windowTabs] of byWindow) {
        for (const tab of windowTabs) {
            if (tab.pinned)
                await chrome.tabs.update(tab.id, { pinned: false });
        }
        const tabIds = windowTabs.map((tab) => tab.id);
        try {
            const existing = groups.get(windowId);
            const groupId = existing === null
                ? await chrome.tabs.group({ tabIds, createProperties: { windowId } })
                : await chrome.tabs.group({ tabIds, groupId: existing });
            await chrome.tabGroups.update(groupId, { collapsed: true, title: parkedGroupTitle });
            await chrome.tabGroups.move(groupId, { index: -1 });
        } catch {
            // Without groups the tabs still wait at the end of the window, hidden from snapshots.
            for (const id of tabIds)
                await chrome.tabs.move(id, { index: -1 }).catch(() => {});
        }
    }
    if (sleep)
        return sleepParked(tabs);
    return ids;
}

// Discards parked tabs that are still awake; answers the ids they have afterwards.
export async function sleepParked(tabs) {
    const ids = new Map();
    for (const tab of tabs) {
        const id = tab.discarded ? tab.id : (await discardTab(tab.id)) ?? tab.id;
        ids.set(tab.id, id);
    }
    await store.update('parked', {}, (parked) => {
        const renamed = new Map([...ids].filter(([from, to]) => from !== to));
        for (const key of Object.keys(parked))
            parked[key] = parked[key].map((entry) => renamed.has(entry.id) ? { ...entry, id: renamed.get(entry.id) } : entry);
    });
    return ids;
}

// Takes a tab out of its group. The browser freezes the pages of a collapsed group and thaws them
// when the group opens, not when a tab leaves it: the group is opened first.
export async function leaveGroup(id) {
    const tab = await chrome.tabs.get(id).catch(() => null);
    if (!tab || typeof tab.groupId !== 'number' || tab.groupId < 0)
        return;
    await chrome.tabGroups.update(tab.groupId, { collapsed: false }).catch(() => {});
    await chrome.tabs.ungroup(id).catch(() => {});
}

// Takes tabs out of the parking (of any mode) and back into the given window.
export async function unpark(ids, windowId) {
    if (ids.length === 0)
        return new Map();
    const wanted = new Set(ids);
    const parked = await store.read('parked', {});
    const pinnedById = new Map();
    for (const modeID of Object.keys(parked)) {
        parked[modeID] = parked[modeID].filter((entry) => {
            if (!wanted.has(entry.id))
                return true;
            pinnedById.set(entry.id, entry.pinned);
            return false;
        });
        if (parked[modeID].length === 0)
            delete parked[modeID];
    }
    await store.write('parked', parked);
    for (const id of ids) {
        await leaveGroup(id);
        const tab = await chrome.tabs.get(id).catch(() => null);
        if (tab && tab.windowId !== windowId)
            await chrome.tabs.move(id, { windowId, index: -1 }).catch(() => {});
    }
    return pinnedById;
}

// Takes one tab id, or a list of them.
export async function forgetParked(ids) {
    const gone = new Set(Array.isArray(ids) ? ids : [ids]);
    await store.update('parked', {}, (parked) => {
        for (const modeID of Object.keys(parked)) {
            parked[modeID] = parked[modeID].filter((entry) => !gone.has(entry.id));
            if (parked[modeID].length === 0)
                delete parked[modeID];
        }
    });
}

// Forgets a parked tab when it (still) is as the user's action left it.
export async function forgetParkedIf(id, stillSo) {
    const tab = await chrome.tabs.get(id).catch(() => null);
    if (tab && stillSo(tab))
        await forgetParked(id);
}

export function parkedFor(parked, modeID, alive) {
    return (parked[modeID] || []).filter((entry) => alive.has(entry.id));
}

// Waits until each tab has stopped loading (its final address after redirects is then known), or
// until the deadline: a page that never finishes must not hold the switch past Quorvel's time-out.
// Firefox reports a new tab sent to its page as complete on about:blank until the page's load
// begins.
export async function waitUntilLoaded(ids, deadline) {
    const pending = new Set(ids);
    while (pending.size > 0 && Date.now() < deadline) {
        for (const id of [...pending]) {
            const tab = await chrome.tabs.get(id).catch(() => null);
            if (!tab || tab.discarded
                || (tab.status === 'complete' && !(tab.url === 'about:blank' && await requested.notStarted(id))))
                pending.delete(id);
        }
        if (pending.size === 0)
            break;
        await new Promise((resolve) => setTimeout(resolve, Math.min(150, Math.max(0, deadline - Date.now()))));
    }
}
