// Where interface click sounds go. The sound manager does not play events yet, so the widgets hand
// their click to this seam: a player that the sound subsystem (or a test) installs, and the click
// volume on its 0 to 100 scale (25 until set). Without a player a click plays nothing.
#pragma once

#include <functional>
#include <string>

namespace ClickSound {

// (event path, volume 0..1)
using Player = std::function<void(const std::string& eventPath, float volume)>;

void SetPlayer(Player player);
float GetClickVolume();
void SetClickVolume(float volume);
// Plays the event as a 2D sound at the click volume / 100; nothing without a player.
void PlayClick(const std::string& eventPath);

}  // namespace ClickSound
