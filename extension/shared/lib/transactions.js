// A mode switch is a transaction: the window as it was is journaled before anything changes, and
// every tab the switch opens is added to the journal as soon as it exists. Whatever stops the worker
// or the browser midway, Quorvel later asks for the open transactions and commits or rolls back
// each one from the journal.
import { canonicalUrl, isReportedTab, planApply, planMatches, planRollback, reportedAddress } from './logic.js';
import { invalidParams } from './errors.js';
import * as policy from './policy.js';
import * as requested from './requested.js';
import * as store from './store.js';
import * as tabs from './tabs.js';

const loadWaitMs = 20000;

function validPlan(params) {
    if (!params || typeof params.modeID !== 'string' || params.modeID === '')
        throw invalidParams('нет «modeID»');
    if (!Array.isArray(params.tabs))
        throw invalidParams('нет списка вкладок «tabs»');
    for (const row of params.tabs) {
        if (!row || typeof row.url !== 'string')
            throw invalidParams('у вкладки плана нет адреса');
    }
    return params;
}

function newTransactionID() {
    return crypto.randomUUID().toUpperCase();
}

// An entry is kept in parts: what the switch found and opens (the window before it, the addresses
// it opens; megabytes for a big mode) under a key of its own, written once; each tab the switch
// opens under a key of its own ("journal.<id>.opened.<n>"), one small write per tab however many
// came before; and the small part that changes at a few steps in "journal". Entries written before
// the split hold everything in "journal".
const largeParts = ['before', 'openedUrls'];
const largeKey = (id) => `journal.${id}`;
// A switch opens at most one tab per address it opens and a new-tab page.
const openedKeys = (id, openedUrls) => Array.from({ length: (openedUrls?.length ?? 0) + 1 },
    (_, index) => `journal.${id}.opened.${index}`);

async function journalEntry(id) {
    const journal = await store.read('journal', {});
    const entry = journal[id];
    if (!entry)
        return null;
    if (entry.before !== undefined)
        return entry;
    const large = await store.read(largeKey(id), { before: [], openedUrls: [] });
    const appended = await store.readMany(openedKeys(id, large.openedUrls));
    const opened = [...new Set([...entry.opened || [], ...Object.values(appended).filter(Number.isInteger)])];
    return { ...entry, ...large, opened };
}

async function saveEntry(entry) {
    const small = { ...entry };
    for (const part of largeParts)
        delete small[part];
    await store.update('journal', {}, (journal) => {
        journal[entry.id] = small;
    });
}

async function dropEntry(id, entry) {
    await store.update('journal', {}, (journal) => {
        delete journal[id];
    });
    await store.remove([largeKey(id), ...openedKeys(id, entry?.openedUrls)]);
}

// The window that shows the source mode. When none is known: the last focused normal window unless
// it shows another mode, else a window that shows none, else a new one.
async function windowForSwitch(sourceModeID, targetModeID) {
    const windowModes = await store.read('windowModes', {});
    for (const [windowId, modeID] of Object.entries(windowModes)) {
        if (modeID === sourceModeID && await tabs.windowExists(Number(windowId)))
            return { windowId: Number(windowId), created: [] };
    }
    const free = (windowId) => {
        const modeID = windowModes[String(windowId)];
        return modeID === undefined || modeID === sourceModeID || modeID === targetModeID;
    };
    const focused = await tabs.focusedNormalWindow();
    if (focused !== null && free(focused))
        return { windowId: focused, created: [] };
    const windows = await chrome.windows.getAll({ windowTypes: ['normal'] });
    const other = windows.find((window) => free(window.id));
    if (other)
        return { windowId: other.id, created: [] };
    const window = await chrome.windows.create({ focused: true });
    return { windowId: window.id, created: (window.tabs || []).map((tab) => tab.id) };
}

export async function rememberWindow(windowId, modeID) {
    await store.update('windowModes', {}, (windowModes) => {
        for (const key of Object.keys(windowModes)) {
            if (windowModes[key] === modeID || key === String(windowId))
                delete windowModes[key];
        }
        if (modeID)
            windowModes[String(windowId)] = modeID;
    });
}

// The browser started again and numbered its windows anew: no window shows a mode yet.
export async function forgetWindows() {
    await store.write('windowModes', {});
}

export async function forgetWindow(windowId) {
    await store.update('windowModes', {}, (windowModes) => {
        delete windowModes[String(windowId)];
    });
}

// A tab as the journal keeps it; null for a page of the extension that stands for no address.
function journaledRow(tab, requests) {
    const url = tabs.reportedUrl(tab);
    if (url === null)
        return null;
    return requested.addTo({ id: tab.id, url, title: tab.title || '', pinned: tab.pinned === true,
        active: tab.active === true, discarded: tab.discarded === true }, tab.id, requests);
}

// The window as it was before the switch, as Quorvel is told of it: the journal keeps every tab, for
// a rollback to put back, but an empty new-tab page is no tab of the mode.
function snapshotOfJournal(rows) {
    return rows.filter(isReportedTab).map((row) => {
        const shown = { url: row.url, nativeID: String(row.id), title: row.title, pinned: row.pinned,
            discarded: row.discarded, active: row.active };
        if (typeof row.requestedUrl === 'string')
            shown.requestedUrl = row.requestedUrl;
        return shown;
    });
}

export async function applyPlan(params) {
    const plan = validPlan(params);
    const started = Date.now();
    const targetModeID = plan.modeID;
    const sourceModeID = typeof plan.sourceModeID === 'string' && plan.sourceModeID !== '' ? plan.sourceModeID : targetModeID;
    const sameMode = targetModeID === sourceModeID;

    const { windowId, created } = await windowForSwitch(sourceModeID, targetModeID);
    const visible = await tabs.visibleTabs(windowId);
    const requests = await requested.all();
    const journaled = visible.filter((tab) => !created.includes(tab.id)).map((tab) => journaledRow(tab, requests))
        .filter(Boolean);
    const parked = await store.read('parked', {});
    const alive = new Set((await chrome.tabs.query({})).map((tab) => tab.id));
    const parkedTarget = tabs.parkedFor(parked, targetModeID, alive);
    const roles = (await store.read('roles', {}))[sourceModeID] || {};
    const redirects = await store.read('redirects', {});
    // A tab is matched by the address it stands for (a blocked page by the address it blocked, a
    // redirected page by the address asked for); a page of the extension without one stays.
    const reportedTabs = visible.map((tab) => ({ id: tab.id, pinned: tab.pinned === true,
        url: requests.get(tab.id) ?? tabs.reportedUrl(tab) })).filter((tab) => tab.url !== null);
    const decision = planApply({ plan, visibleTabs: reportedTabs, parkedTabs: parkedTarget, roles, sameMode, redirects });
    const windowModes = await store.read('windowModes', {});

    const entry = {
        id: newTransactionID(),
        format: 2,
        targetModeID,
        sourceModeID,
        createdAt: Date.now(),
        browserRun: await tabs.browserRun(),
        windowId,
        priorMode: windowModes[String(windowId)] || null,
        before: journaled,
        opened: [...created],
        openedUrls: decision.rows.filter((row) => row.reuse === null).map((row) => row.url),
        unparked: decision.rows.filter((row) => row.parked).map((row) => row.reuse),
        parkedBySwitch: [...decision.park, ...decision.close],
        atCommit: { sleep: decision.park, close: decision.close },
        placed: [],
    };
    await store.write(largeKey(entry.id), { before: entry.before, openedUrls: entry.openedUrls });
    await saveEntry(entry);
    try {
        return await carryOut({ entry, decision, plan, windowId, visible, started, sameMode });
    } catch (error) {
        // Quorvel gets no transaction id with an error, so it cannot roll back: undo it here.
        await rollback({ transactionID: entry.id }).catch((failure) => console.warn('Rollback after a failed switch:', failure));
        throw error;
    }
}

// Sends tabs to their addresses ({id, url} each) with no focus-policy rule in the way, and keeps the
// address asked for.
async function sendAll(sending) {
    await policy.exemptTabs(sending.map(({ id }) => id));
    for (const { id, url } of sending) {
        await requested.ask(id, url, false);
        await chrome.tabs.update(id, { url });
    }
}

async function sendTo(id, url) {
    await sendAll([{ id, url }]);
}

async function carryOut({ entry, decision, plan, windowId, visible, started, sameMode }) {
    const { modeID: targetModeID } = plan;
    const sourceModeID = entry.sourceModeID;
    const reused = decision.rows.filter((row) => row.reuse !== null).map((row) => row.reuse);
    await policy.exemptTabs(reused);
    const unparkedPins = await tabs.unpark(entry.unparked, windowId);
    const loading = [];
    let appended = 0;
    const journalOpened = async (id) => {
        entry.opened.push(id);
        await store.write(openedKeys(entry.id, entry.openedUrls)[appended++], id);
    };
    const sending = [];
    let activeId = null;
    for (let index = 0; index < decision.rows.length; ++index) {
        const row = decision.rows[index];
        let id = row.reuse;
        if (id === null) {
            // Journaled before it is sent anywhere, so a rollback finds it whatever it shows; sent
            // once all are open, exempted from the focus policy together.
            const tab = await chrome.tabs.create({ windowId, url: 'about:blank', pinned: row.pinned, active: false, index });
            id = tab.id;
            await journalOpened(id);
            sending.push({ id, url: row.url });
            loading.push(id);
        } else {
            const tab = await chrome.tabs.get(id);
            if (tab.pinned !== row.pinned)
                await chrome.tabs.update(id, { pinned: row.pinned });
            await chrome.tabs.move(id, { windowId, index });
            if (tabs.tabUrl(tab) !== tabs.reportedUrl(tab)) {
                // A page of the extension that stands for the planned address: the page itself now.
                await sendTo(id, row.url);
                loading.push(id);
            } else {
                await requested.ask(id, row.url, true);
                if (unparkedPins.has(id) && tab.discarded && row.active)
                    loading.push(id);
            }
        }
        row.id = id;
        if (row.active && activeId === null)
            activeId = id;
    }
    await sendAll(sending);
    entry.placed = decision.rows.map((row) => row.id);
    await saveEntry(entry);
    if (activeId === null && decision.rows.length > 0)
        activeId = decision.rows[0].id;
    if (activeId === null)
        activeId = decision.keep[0] ?? null;
    if (activeId === null && !sameMode) {
        // Nothing of the window would stay: a new-tab page keeps it open.
        const tab = await chrome.tabs.create({ windowId, active: true });
        await journalOpened(tab.id);
        activeId = tab.id;
    }
    if (activeId !== null)
        await chrome.tabs.update(activeId, { active: true });

    // The tabs the target does not show are only moved out of sight: they sleep or close at commit,
    // so that a rollback finds each of them as the user left it.
    const byId = new Map(visible.map((tab) => [tab.id, tab]));
    await tabs.park(sourceModeID, [...decision.park, ...decision.close].map((id) => byId.get(id)).filter(Boolean),
        { sleep: false });
    // Tabs were opened and moved while others still stood between them: lay the plan out again
    // now that only the kept tabs remain.
    for (let index = 0; index < decision.rows.length; ++index)
        await chrome.tabs.move(decision.rows[index].id, { windowId, index }).catch(() => {});

    await rememberWindow(windowId, targetModeID);
    await tabs.waitUntilLoaded(loading, started + loadWaitMs);
    const opened = new Set(entry.opened);
    await rememberRedirects(decision.rows.filter((row) => opened.has(row.id)));
    const redirected = await store.read('redirects', {});
    await store.update('roles', {}, (allRoles) => {
        const modeRoles = {};
        for (const row of plan.tabs) {
            if (typeof row.role !== 'string')
                continue;
            const url = canonicalUrl(row.url);
            modeRoles[url] = row.role;
            if (Object.hasOwn(redirected, url))
                modeRoles[redirected[url]] = row.role;
        }
        allRoles[targetModeID] = modeRoles;
    });
    return {
        transactionID: entry.id,
        targetSnapshot: await tabs.snapshot(windowId),
        sourceSnapshot: snapshotOfJournal(entry.before),
    };
}

// A page opened for a plan may end elsewhere (a redirect). The pair is kept so that the page's role
// follows it and a later plan can reuse a tab that shows it.
const redirectsKept = 500;

async function rememberRedirects(rows) {
    const found = [];
    for (const row of rows) {
        const tab = await chrome.tabs.get(row.id).catch(() => null);
        const planned = canonicalUrl(row.url);
        const shown = tab ? canonicalUrl(tabs.tabUrl(tab)) : planned;
        if (tab && tab.status === 'complete' && shown !== planned)
            found.push([planned, shown]);
    }
    if (found.length === 0)
        return;
    await store.update('redirects', {}, (redirects) => {
        for (const [planned, shown] of found) {
            delete redirects[planned];
            redirects[planned] = shown;
        }
        const keys = Object.keys(redirects);
        for (const key of keys.slice(0, Math.max(0, keys.length - redirectsKept)))
            delete redirects[key];
    });
}

// The switch's journal entry for a mode, the latest when there are several.
async function entryFor(modeID) {
    const journal = await store.read('journal', {});
    const entries = Object.values(journal).filter((entry) => entry.targetModeID === modeID)
        .sort((a, b) => a.createdAt - b.createdAt);
    return entries.length > 0 ? entries[entries.length - 1] : null;
}

async function windowOfMode(modeID) {
    const windowModes = await store.read('windowModes', {});
    let windowId = null;
    for (const [key, mode] of Object.entries(windowModes)) {
        if (mode === modeID && await tabs.windowExists(Number(key)))
            windowId = Number(key);
    }
    return windowId;
}

export async function verify(params) {
    const plan = validPlan(params);
    const windowId = await windowOfMode(plan.modeID) ?? await tabs.focusedNormalWindow();
    if (windowId === null)
        return { matches: false };
    // A planned tab the user closed while the switch ran is the user's edit of the mode.
    const entry = await entryFor(plan.modeID);
    const closedRows = [];
    for (const [position, id] of (entry && Array.isArray(entry.placed) ? entry.placed : []).entries()) {
        if (!await chrome.tabs.get(await tabs.currentId(id)).catch(() => null))
            closedRows.push(position);
    }
    // A page of the extension shows no planned page, whatever address it stands for.
    const requests = await requested.all();
    const shown = (await tabs.visibleTabs(windowId)).map((tab) => {
        const row = { url: tabs.tabUrl(tab), pinned: tab.pinned === true };
        return tabs.reportedUrl(tab) === row.url ? requested.addTo(row, tab.id, requests) : row;
    });
    return { matches: planMatches(plan.tabs, shown, closedRows) };
}

// What the strategy does to the tabs the switch moved out of sight happens now: they sleep, or
// close. A tab the user took back out of the parking meanwhile is left alone. The switch is settled
// once its entry is gone; the tabs follow as work of their own (given to later), as a big mode's
// tabs take longer than Quorvel waits for the reply, and meanwhile they stay parked, out of reports.
export async function commit(params, later = (work) => work()) {
    if (!params || typeof params.transactionID !== 'string')
        throw invalidParams('нет «transactionID»');
    const entry = await journalEntry(params.transactionID);
    await dropEntry(params.transactionID, entry);
    await policy.endExemption();
    if (entry && entry.atCommit)
        later(() => settleLeftTabs(entry.atCommit));
    return {};
}

async function settleLeftTabs({ sleep, close }) {
    const parked = await tabs.parkedIds();
    const stillParked = async (ids) => (await Promise.all(ids.map((id) => tabs.currentId(id))))
        .filter((id) => parked.has(id));
    const closing = await stillParked(close);
    if (closing.length > 0) {
        await chrome.tabs.remove(closing).catch(() => {});
        await tabs.forgetParked(closing);
    }
    const sleeping = [];
    for (const id of await stillParked(sleep)) {
        const tab = await chrome.tabs.get(id).catch(() => null);
        if (tab)
            sleeping.push(tab);
    }
    await tabs.sleepParked(sleeping);
}

export async function pending() {
    const journal = await store.read('journal', {});
    const transactions = Object.values(journal)
        .sort((a, b) => a.createdAt - b.createdAt)
        .map((entry) => ({ id: entry.id, targetModeID: entry.targetModeID, sourceModeID: entry.sourceModeID }));
    return { transactions };
}

export async function rollback(params) {
    if (!params || typeof params.transactionID !== 'string')
        throw invalidParams('нет «transactionID»');
    const entry = await journalEntry(params.transactionID);
    if (!entry)
        return {};
    const started = Date.now();

    // After a restart of the browser the journaled ids may name other tabs: they are matched by address.
    const sameWindow = entry.browserRun === await tabs.browserRun() && await tabs.windowExists(entry.windowId);
    let windowId = sameWindow ? entry.windowId : await tabs.focusedNormalWindow();
    if (windowId === null) {
        const window = await chrome.windows.create({ focused: true });
        windowId = window.id;
    }
    const requests = await requested.all();
    const current = (await tabs.visibleTabs(windowId)).map((tab) => journaledRow(tab, requests)).filter(Boolean);
    const stillParked = await tabs.parkedIds();
    const now = async (ids) => Promise.all(ids.map((id) => tabs.currentId(id)));
    // Rows journaled before pages of the extension were left out of reports may show one: such a
    // row stands for the address it blocked.
    const journaled = [];
    for (const row of entry.before) {
        const url = reportedAddress(row.url, tabs.ownOrigins());
        if (url !== null)
            journaled.push({ ...row, url, id: await tabs.currentId(row.id) });
    }
    const parkedBySwitch = await now(entry.parkedBySwitch);
    const actions = planRollback({
        journaled,
        current,
        parkedIds: sameWindow ? parkedBySwitch.filter((id) => stillParked.has(id)) : [],
        opened: await now(entry.opened),
        openedUrls: entry.openedUrls,
        unparked: await now(entry.unparked),
        sameWindow,
    });

    const idBySlot = new Map();
    for (const item of actions.layout) {
        if (item.id !== undefined)
            idBySlot.set(item.slot, item.id);
    }
    await policy.exemptTabs([...idBySlot.values()]);
    await tabs.unpark(actions.unpark, windowId);
    // A tab the switch moved out of sight that has left the parking list since still stands in the
    // group it was moved into.
    const leftParking = new Set(parkedBySwitch.filter((id) => !stillParked.has(id)));
    for (const item of actions.layout) {
        if (leftParking.has(item.id))
            await tabs.leaveGroup(item.id);
    }
    const loading = [];
    for (const reopen of actions.reopen) {
        const tab = await chrome.tabs.create({ windowId, url: 'about:blank', pinned: reopen.pinned, active: false });
        await sendTo(tab.id, reopen.url);
        idBySlot.set(reopen.slot, tab.id);
        loading.push(tab.id);
    }
    let index = 0;
    let activeId = null;
    for (const item of actions.layout) {
        const id = idBySlot.get(item.slot);
        const tab = await chrome.tabs.get(id).catch(() => null);
        if (!tab)
            continue;
        if (tab.pinned !== item.pinned)
            await chrome.tabs.update(id, { pinned: item.pinned });
        await chrome.tabs.move(id, { windowId, index: index++ });
        if (item.active)
            activeId = id;
    }
    if (activeId === null && actions.kept.length > 0)
        activeId = actions.kept[0];
    if (activeId !== null)
        await chrome.tabs.update(activeId, { active: true }).catch(() => {});

    if (actions.repark.length > 0) {
        const reparked = [];
        for (const id of actions.repark) {
            const tab = await chrome.tabs.get(id).catch(() => null);
            if (tab)
                reparked.push(tab);
        }
        await tabs.park(entry.targetModeID, reparked);
    }
    if (actions.close.length > 0)
        await chrome.tabs.remove(actions.close).catch(() => {});
    // Tabs sleep or wake as they did before the switch; the active one cannot sleep.
    for (const item of actions.layout) {
        const id = idBySlot.get(item.slot);
        if (id === undefined || loading.includes(id))
            continue;
        const tab = await chrome.tabs.get(id).catch(() => null);
        if (!tab)
            continue;
        if (item.discarded && !tab.discarded && id !== activeId)
            await tabs.discardTab(id);
        else if (!item.discarded && tab.discarded)
            await tabs.wakeTab(tab).catch(() => {});
    }

    if (entry.priorMode)
        await rememberWindow(windowId, entry.priorMode);
    else if (sameWindow)
        await rememberWindow(windowId, null);
    await tabs.waitUntilLoaded(loading, started + loadWaitMs);
    const windowSnapshot = await tabs.snapshot(windowId);
    await dropEntry(entry.id, entry);
    await policy.endExemption();
    return { windowSnapshot };
}

// With onlyWhenUnknown, a mode whose window still exists keeps it and nothing is adopted.
export async function adoptFocusedWindow(params) {
    if (!params || typeof params.modeID !== 'string' || params.modeID === '')
        throw invalidParams('нет «modeID»');
    if (params.onlyWhenUnknown === true && await windowOfMode(params.modeID) !== null)
        return { adopted: false };
    const windowId = await tabs.focusedNormalWindow();
    if (windowId === null)
        return { adopted: true, tabs: [] };
    await rememberWindow(windowId, params.modeID);
    return { adopted: true, tabs: await tabs.snapshot(windowId) };
}
