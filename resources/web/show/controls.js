// The window's two controls, shown while the pointer moves: music of the user's own (an audio file,
// played in a loop from this computer, never uploaded anywhere) and full screen. A recording has none.

const hideAfter = 2500;  // milliseconds without a move

export function setUpControls(document, texts) {
  const controls = document.getElementById('controls');
  const input = document.getElementById('musicFile');
  const music = document.getElementById('music');
  const audio = document.getElementById('audio');
  const fullScreen = document.getElementById('fullScreen');
  controls.hidden = false;

  music.querySelector('span').textContent = texts.text('Music');
  const label = () => {
    fullScreen.textContent = texts.text(document.fullscreenElement ? 'Exit full screen' : 'Full screen');
  };
  label();
  fullScreen.disabled = !document.fullscreenEnabled;
  fullScreen.addEventListener('click', () => {
    if (document.fullscreenElement)
      document.exitFullscreen().catch(() => {});
    else
      document.documentElement.requestFullscreen().catch(() => {});
  });
  document.addEventListener('fullscreenchange', label);

  let playing = null;
  input.addEventListener('change', () => {
    const file = input.files && input.files[0];
    if (!file)
      return;
    if (playing !== null)
      URL.revokeObjectURL(playing);
    playing = URL.createObjectURL(file);
    audio.src = playing;
    audio.play().catch(() => {});
  });

  let timer = null;
  const wake = () => {
    controls.classList.add('awake');
    clearTimeout(timer);
    timer = setTimeout(() => controls.classList.remove('awake'), hideAfter);
  };
  document.addEventListener('pointermove', wake);
  document.addEventListener('keydown', wake);
  controls.addEventListener('focusin', wake);
  wake();
}
