// The address that was stopped travels after "#". Only a page the user sees as the whole tab may let
// the site through, and only for a click the user made: inside another page's frame (visible or
// not) the button stays off, and a click a script makes does nothing.
const target = location.hash.slice(1);
document.getElementById('address').textContent = target;
const continueButton = document.getElementById('continue');
const onTop = window.top === window;
continueButton.disabled = !onTop || !/^https?:\/\//.test(target);
continueButton.addEventListener('click', async (event) => {
    if (!event.isTrusted || window.top !== window)
        return;
    continueButton.disabled = true;
    const allowed = await chrome.runtime.sendMessage({ type: 'confirmOnce', url: target });
    if (allowed)
        location.replace(target);
    else
        continueButton.disabled = false;
});
document.getElementById('back').addEventListener('click', () => {
    if (history.length > 1)
        history.back();
    else
        window.close();
});
