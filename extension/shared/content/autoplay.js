// Media that starts without a recent click or key press is stopped: the mode asked for no
// autoplay. Playback the user starts goes on.
document.addEventListener('play', (event) => {
    const media = event.target;
    if (!(media instanceof HTMLMediaElement))
        return;
    if (navigator.userActivation && navigator.userActivation.isActive)
        return;
    media.pause();
}, true);
