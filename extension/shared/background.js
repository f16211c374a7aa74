// The connector's background code (a service worker in Chromium, an event page in Firefox): keeps a
// native messaging port to Quorvel's host, answers each request with one reply, and wakes up on
// browser events to reconnect after the browser stopped it.
import { backoffAfterLoss, browserKindFrom, wakeDecision } from './lib/logic.js';
import { ConnectorError, errorObject, invalidParams, tabNotFound } from './lib/errors.js';
import { partJoiner } from './lib/parts.js';
import * as policy from './lib/policy.js';
import * as requested from './lib/requested.js';
import * as tabs from './lib/tabs.js';
import * as transactions from './lib/transactions.js';

const hostName = 'com.quorvel.connector';
const protocolVersion = 2;
const reconnectAlarm = 'quorvel-reconnect';
const usageAlarm = 'quorvel-usage';

let port = null;
let retryTimer = null;
// {attempt, notBefore}: kept in session storage, so a worker woken by a focus change or an alarm
// while Quorvel is not running waits out the backoff instead of starting another host.
const backoffKey = 'reconnectBackoff';

// Every request and event that reads or changes tabs, the journal, the parking or the window map
// runs in turn: two switches interleaving their moves would journal a window that neither of them
// left behind, and a snapshot or a sleeping tab taken in the middle of a switch would file tabs
// into the wrong mode.
let serial = Promise.resolve();
function inTurn(work) {
    const run = serial.then(work, work);
    serial = run.catch(() => {});
    return run;
}

// Each reply must reach Quorvel before its own time-out (30 s for a switch and its rollback, 10 s
// for the rest), counted from its arrival; work that would overrun answers with an error and is
// settled by the journal. A request still waiting for its turn then is never carried out.
function withinDeadline(work, ms, onLate) {
    let timer;
    const late = new Promise((_, reject) => {
        timer = setTimeout(() => {
            onLate();
            reject(new ConnectorError('TIMEOUT', 'Браузер не успел выполнить операцию вовремя.', true));
        }, ms);
    });
    return Promise.race([work, late]).finally(() => clearTimeout(timer));
}

async function hello() {
    const brands = navigator.userAgentData ? navigator.userAgentData.brands : [];
    const browserKind = browserKindFrom({ brands, userAgent: navigator.userAgent, hasBraveApi: 'brave' in navigator,
        extensionUrl: chrome.runtime.getURL('') });
    return {
        protocolVersion,
        extensionVersion: chrome.runtime.getManifest().version,
        browser: navigator.userAgent,
        browserKind,
    };
}

async function selfTest() {
    const stages = [];
    let passed = true;
    const stage = async (name, check) => {
        try {
            const detail = await check();
            stages.push(`${name}: ${detail}`);
        } catch (error) {
            passed = false;
            stages.push(`${name}: ошибка (${error && error.message ? error.message : error})`);
        }
    };
    await stage('Хранилище', async () => {
        const key = 'quorvel.selfTest';
        const value = crypto.randomUUID();
        await chrome.storage.local.set({ [key]: value });
        const read = await chrome.storage.local.get(key);
        await chrome.storage.local.remove(key);
        const gone = await chrome.storage.local.get(key);
        if (read[key] !== value || gone[key] !== undefined)
            throw new Error('записанное значение не прочитано или не удалено');
        return 'запись, чтение и удаление работают';
    });
    await stage('Вкладки', async () => {
        const windows = await chrome.windows.getAll({ populate: true, windowTypes: ['normal'] });
        const count = windows.reduce((sum, window) => sum + window.tabs.length, 0);
        return `окон: ${windows.length}, вкладок: ${count}`;
    });
    await stage('Native Messaging', async () => {
        if (!port)
            throw new Error('порт не подключён');
        return 'порт подключён';
    });
    return { passed, stages };
}

async function setTabSleeping(params) {
    if (!params || typeof params.sleeping !== 'boolean')
        throw invalidParams('нет «sleeping»');
    const tab = await tabs.tabById(params.nativeID);
    if (params.sleeping) {
        if (tab.discarded)
            return { nativeID: String(tab.id) };
        const activeTab = () => new ConnectorError('TAB_ACTIVE',
            'Активную вкладку нельзя усыпить: сначала переключитесь на другую вкладку.', true);
        if (tab.active)
            throw activeTab();
        const slept = await tabs.discardTab(tab.id);
        if (slept !== null)
            return { nativeID: String(slept) };
        // The user may have switched to it meanwhile; Firefox then leaves it awake without a word.
        const now = await chrome.tabs.get(tab.id).catch(() => null);
        if (now && now.active)
            throw activeTab();
        throw new ConnectorError('DISCARD_FAILED', 'Браузер не смог усыпить вкладку.', true);
    }
    if (tab.discarded)
        await tabs.wakeTab(tab);
    return { nativeID: String(tab.id) };
}

async function activateTab(params) {
    const tab = await tabs.tabById(params && params.nativeID);
    await chrome.tabs.update(tab.id, { active: true });
    await chrome.windows.update(tab.windowId, { focused: true });
    return {};
}

async function closeTab(params) {
    const tab = await tabs.tabById(params && params.nativeID);
    try {
        await chrome.tabs.remove(tab.id);
    } catch {
        throw tabNotFound();
    }
    await tabs.forgetParked(tab.id);
    return {};
}

// The focused window's tabs; with "allWindows" also every normal window ("windows").
async function focusedSnapshot(params) {
    const windowId = await tabs.focusedNormalWindow();
    const reply = { tabs: windowId === null ? [] : await tabs.snapshot(windowId) };
    if (params.allWindows === true)
        reply.windows = await tabs.windowList();
    return reply;
}

const methods = {
    'connector.hello': { run: hello },
    'connector.pendingTransactions': { run: transactions.pending, serial: true },
    'connector.selfTest': { run: selfTest },
    'browser.applyPlan': { run: transactions.applyPlan, serial: true, long: true },
    'browser.verify': { run: transactions.verify, serial: true },
    'browser.commitTransaction': {
        run: (params) => transactions.commit(params, (work) => inTurn(work).catch((error) => console.warn('Left tabs not settled:', error))),
        serial: true,
    },
    'browser.rollback': { run: transactions.rollback, serial: true, long: true },
    'browser.adoptFocusedWindow': { run: transactions.adoptFocusedWindow, serial: true },
    'browser.configurePolicy': { run: policy.configurePolicy },
    'browser.snapshot': { run: focusedSnapshot, serial: true },
    'browser.setTabSleeping': { run: setTabSleeping, serial: true },
    'browser.activateTab': { run: activateTab, serial: true },
    'browser.closeTab': { run: closeTab, serial: true },
};

async function answer(request) {
    const method = methods[request.method];
    if (!method) {
        throw new ConnectorError('UNKNOWN_METHOD', `Коннектор не поддерживает метод «${String(request.method)}».`);
    }
    const params = request.params && typeof request.params === 'object' ? request.params : {};
    let late = false;
    const run = async () => {
        if (late)
            throw new ConnectorError('TIMEOUT', 'Браузер не успел выполнить операцию вовремя.', true);
        const result = await method.run(params);
        // A switch that ends after Quorvel stopped waiting is one it will never commit or roll
        // back (it has no transaction id): the window goes back as it was.
        if (late && result && typeof result.transactionID === 'string')
            await transactions.rollback({ transactionID: result.transactionID });
        return result;
    };
    const work = method.serial ? inTurn(run) : run();
    return withinDeadline(work, method.long ? 28000 : 9000, () => {
        late = true;
    });
}

// A message above the browser's limit comes from the host in parts; each port joins its own.
const joiners = new WeakMap();

function onPortMessage(received, from) {
    if (!joiners.has(from))
        joiners.set(from, partJoiner());
    const message = joiners.get(from)(received);
    if (!message || typeof message !== 'object' || typeof message.id !== 'string')
        return;
    answer(message).then(
        (result) => reply(from, { id: message.id, result: result || {} }),
        (error) => {
            console.warn(`Request ${message.method} failed:`, error);
            reply(from, { id: message.id, error: errorObject(error) });
        });
}

function reply(from, envelope) {
    try {
        from.postMessage(envelope);
    } catch (error) {
        console.warn('Reply lost, the host went away:', error);
    }
}

function connect() {
    if (port)
        return;
    clearTimeout(retryTimer);
    retryTimer = null;
    let opened;
    try {
        opened = chrome.runtime.connectNative(hostName);
    } catch (error) {
        console.warn('Cannot start the native host:', error);
        scheduleReconnect(0).catch(() => retryIn(5000));
        return;
    }
    port = opened;
    const connectedAt = Date.now();
    opened.onMessage.addListener((message) => onPortMessage(message, opened));
    opened.onDisconnect.addListener((closed) => {
        // Chromium tells why in lastError, Firefox in the port's error, and often not at all.
        const error = (closed && closed.error) || chrome.runtime.lastError;
        const reason = error && error.message ? error.message : 'closed';
        console.info(`Native host disconnected: ${reason}`);
        if (port === opened)
            port = null;
        scheduleReconnect(Date.now() - connectedAt).catch(() => retryIn(5000));
    });
}

function retryIn(delayMs) {
    if (retryTimer !== null || port)
        return;
    retryTimer = setTimeout(() => {
        retryTimer = null;
        connect();
    }, Math.max(0, delayMs));
}

async function scheduleReconnect(connectedMs) {
    const stored = (await chrome.storage.session.get(backoffKey))[backoffKey];
    const next = backoffAfterLoss(stored, { now: Date.now(), connectedMs });
    await chrome.storage.session.set({ [backoffKey]: next });
    retryIn(next.notBefore - Date.now());
}

async function wake() {
    if (port || retryTimer !== null)
        return;
    const stored = (await chrome.storage.session.get(backoffKey))[backoffKey];
    const decision = wakeDecision({ connected: port !== null, retryScheduled: retryTimer !== null, now: Date.now(),
        notBefore: stored ? stored.notBefore : 0 });
    if (decision.connect)
        connect();
    else if (decision.waitMs !== null)
        retryIn(decision.waitMs);
}

function awake() {
    wake().catch((error) => console.warn('Wake-up failed:', error));
}

chrome.runtime.onStartup.addListener(() => {
    // The browser numbers its windows anew at each start.
    inTurn(() => transactions.forgetWindows()).catch(() => {});
    awake();
    policy.applyPolicy().catch((error) => console.warn('Policy not applied at start-up:', error));
});
chrome.runtime.onInstalled.addListener(() => {
    awake();
    policy.applyPolicy().catch((error) => console.warn('Policy not applied after install:', error));
});
chrome.alarms.onAlarm.addListener((alarm) => {
    awake();
    // In turn with switches: running out of time moves open pages to the limit page.
    if (alarm.name === usageAlarm)
        inTurn(() => policy.tickUsage()).catch((error) => console.warn('Usage not counted:', error));
});
chrome.windows.onFocusChanged.addListener(() => {
    awake();
    inTurn(() => policy.tickUsage()).catch(() => {});
});
chrome.tabs.onUpdated.addListener((tabId, change, tab) => {
    if (change.url !== undefined)
        policy.forgetConfirmation(tabId, change.url).catch(() => {});
    if (change.status === 'complete')
        policy.showOwnPageAgain(tabId, tab).catch(() => {});
});
// Handled in turn, so after a switch that was running: what the event told may no longer hold by
// then (a switch parks the tab that was active a moment ago), so the tab is looked at again.
chrome.tabs.onUpdated.addListener((tabId, change) => {
    // A parked tab the user drags out of its group is in use again and belongs in snapshots.
    if (change.groupId === chrome.tabGroups.TAB_GROUP_ID_NONE)
        inTurn(() => tabs.forgetParkedIf(tabId, (tab) => tab.groupId === chrome.tabGroups.TAB_GROUP_ID_NONE)).catch(() => {});
});
chrome.tabs.onActivated.addListener(({ tabId }) => {
    // The connector never activates a parked tab; the user did, so it is in use again.
    inTurn(() => tabs.forgetParkedIf(tabId, (tab) => tab.active)).catch(() => {});
});
chrome.tabs.onRemoved.addListener((tabId) => {
    policy.forgetConfirmation(tabId).catch(() => {});
    policy.forgetShownAgain(tabId).catch(() => {});
});
chrome.windows.onRemoved.addListener((windowId) => {
    // A closed window shows no mode; the browser may give its id to a window it opens later.
    inTurn(() => transactions.forgetWindow(windowId)).catch(() => {});
});
requested.listenToNavigation();
// Only the confirmation page as the top page of its tab may let a site through: a site that frames
// it (visible or not) gets no answer.
function fromConfirmPage(sender) {
    const isConfirmPage = (url) => policy.isOwnPage(url) && new URL(url).pathname === '/pages/confirm.html';
    return sender.id === chrome.runtime.id && sender.frameId === 0 && isConfirmPage(sender.url)
        && !!sender.tab && isConfirmPage(sender.tab.url);
}

chrome.runtime.onMessage.addListener((message, sender, respond) => {
    if (message && message.type === 'confirmOnce' && fromConfirmPage(sender)) {
        policy.confirmOnce(sender.tab.id, message.url).then(respond, () => respond(false));
        return true;
    }
    return false;
});

// Created only when missing: creating an alarm again restarts its period, and a worker that the
// browser keeps stopping would then never see the minute of time counting come round.
for (const [name, periodInMinutes] of [[reconnectAlarm, 0.5], [usageAlarm, 1]]) {
    chrome.alarms.get(name).then((alarm) => {
        if (!alarm)
            chrome.alarms.create(name, { periodInMinutes });
    });
}
awake();
