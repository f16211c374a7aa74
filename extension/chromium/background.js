// The connector's service worker: keeps a native messaging port to Quorvel's host, answers each
// request with one reply, and wakes up on browser events to reconnect after the browser stopped it.
import { browserKindFrom, reconnectDelayMs } from './lib/logic.js';
import { ConnectorError, errorObject, invalidParams, tabNotFound } from './lib/errors.js';
import { partJoiner } from './lib/parts.js';
import * as policy from './lib/policy.js';
import * as tabs from './lib/tabs.js';
import * as transactions from './lib/transactions.js';

const hostName = 'com.quorvel.connector';
const protocolVersion = 2;
const reconnectAlarm = 'quorvel-reconnect';
const usageAlarm = 'quorvel-usage';

let port = null;
let attempt = 0;
let retryTimer = null;

// Requests that change windows run one after another: two switches interleaving their moves would
// journal a window that neither of them left behind.
let serial = Promise.resolve();
function inTurn(work) {
    const run = serial.then(work, work);
    serial = run.catch(() => {});
    return run;
}

// Each reply must reach Quorvel before its own time-out (30 s for a switch and its rollback, 10 s
// for the rest); work that would overrun answers with an error and is settled by the journal.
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
    const browserKind = browserKindFrom({ brands, userAgent: navigator.userAgent, hasBraveApi: 'brave' in navigator });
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
            return {};
        if (tab.active)
            throw new ConnectorError('TAB_ACTIVE', 'Активную вкладку нельзя усыпить: сначала переключитесь на другую вкладку.', true);
        const slept = await tabs.discardTab(tab.id);
        if (slept === null)
            throw new ConnectorError('DISCARD_FAILED', 'Браузер не смог усыпить вкладку.', true);
        return {};
    }
    if (tab.discarded)
        await chrome.tabs.reload(tab.id);
    return {};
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

async function focusedSnapshot() {
    const windowId = await tabs.focusedNormalWindow();
    return { tabs: windowId === null ? [] : await tabs.snapshot(windowId) };
}

const methods = {
    'connector.hello': { run: hello },
    'connector.pendingTransactions': { run: transactions.pending, serial: true },
    'connector.selfTest': { run: selfTest },
    'browser.applyPlan': { run: transactions.applyPlan, serial: true, long: true },
    'browser.verify': { run: transactions.verify, serial: true },
    'browser.commitTransaction': { run: transactions.commit, serial: true },
    'browser.rollback': { run: transactions.rollback, serial: true, long: true },
    'browser.adoptFocusedWindow': { run: transactions.adoptFocusedWindow, serial: true },
    'browser.configurePolicy': { run: policy.configurePolicy },
    'browser.snapshot': { run: focusedSnapshot },
    'browser.setTabSleeping': { run: setTabSleeping },
    'browser.activateTab': { run: activateTab },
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
        scheduleReconnect();
        return;
    }
    port = opened;
    const connectedAt = Date.now();
    opened.onMessage.addListener((message) => onPortMessage(message, opened));
    opened.onDisconnect.addListener(() => {
        const reason = chrome.runtime.lastError ? chrome.runtime.lastError.message : 'closed';
        console.info(`Native host disconnected: ${reason}`);
        if (port === opened)
            port = null;
        // A host that stayed a while was a working link: try again at once.
        if (Date.now() - connectedAt > 10000)
            attempt = 0;
        scheduleReconnect();
    });
}

function scheduleReconnect() {
    if (retryTimer !== null || port)
        return;
    const delay = reconnectDelayMs(attempt++);
    retryTimer = setTimeout(() => {
        retryTimer = null;
        connect();
    }, delay);
}

function wake() {
    connect();
}

chrome.runtime.onStartup.addListener(() => {
    wake();
    policy.applyPolicy().catch((error) => console.warn('Policy not applied at start-up:', error));
});
chrome.runtime.onInstalled.addListener(() => {
    wake();
    policy.applyPolicy().catch((error) => console.warn('Policy not applied after install:', error));
});
chrome.alarms.onAlarm.addListener((alarm) => {
    wake();
    if (alarm.name === usageAlarm)
        policy.tickUsage().catch((error) => console.warn('Usage not counted:', error));
});
chrome.windows.onFocusChanged.addListener(() => {
    wake();
    policy.tickUsage().catch(() => {});
});
chrome.tabs.onUpdated.addListener((tabId, change) => {
    if (change.url !== undefined)
        policy.forgetConfirmation(tabId, change.url).catch(() => {});
});
chrome.tabs.onUpdated.addListener((tabId, change) => {
    // A parked tab the user drags out of its group is in use again and belongs in snapshots.
    if (change.groupId === chrome.tabGroups.TAB_GROUP_ID_NONE)
        inTurn(() => tabs.forgetParked(tabId)).catch(() => {});
});
chrome.tabs.onActivated.addListener(({ tabId }) => {
    // The connector never activates a parked tab; the user did, so it is in use again.
    inTurn(() => tabs.forgetParked(tabId)).catch(() => {});
});
chrome.tabs.onRemoved.addListener((tabId) => {
    policy.forgetConfirmation(tabId).catch(() => {});
});
chrome.runtime.onMessage.addListener((message, sender, respond) => {
    const fromConfirmPage = sender.id === chrome.runtime.id && typeof sender.url === 'string'
        && sender.url.startsWith(chrome.runtime.getURL('pages/confirm.html'));
    if (message && message.type === 'confirmOnce' && sender.tab && fromConfirmPage) {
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
wake();
