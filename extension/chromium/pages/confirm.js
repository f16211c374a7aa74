const target = location.hash.slice(1);
document.getElementById('address').textContent = target;
const continueButton = document.getElementById('continue');
continueButton.disabled = !/^https?:\/\//.test(target);
continueButton.addEventListener('click', async () => {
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
