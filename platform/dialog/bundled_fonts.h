#pragma once

// Adds the fonts in the "fonts" folder beside the executable, for a system that has no CJK face
// of its own (a Windows folder carries one; an installed Linux build has none there and uses the
// system's fonts). Call once the toolkit is up, before any window is made.
void LoadBundledFonts();
